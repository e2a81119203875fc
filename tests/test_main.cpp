// Test entry: every test process runs without a display or a sound card
// (unless its environment names a driver, as the audio tests do).
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

int main(int argc, char** argv) {
    platform_use_headless(PLATFORM_HEADLESS_UNLESS_NAMED);
    // The user's own settings and pictures are never a test's to read or
    // write, and an installed copy of the game's data is never read. Each
    // test process has its own folders, new ones in its scratch folder:
    // CTest runs them side by side, and a process id comes round again.
    std::string user = test_scratch_path("user");
    setenv("XDG_CONFIG_HOME", (user + "/config").c_str(), 1);
    setenv("XDG_PICTURES_DIR", (user + "/pictures").c_str(), 1);
    setenv("XDG_DATA_DIRS", (user + "/data").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
