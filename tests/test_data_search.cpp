// Where the game finds its data and its settings: Assets/ in the working
// directory first, then the given folder, the install beside the program,
// XDG_DATA_DIRS; config.cc in the working directory, else in the user's
// settings folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controls.h"
#include "test_support.h"
#include "vantorline.h"

namespace {

void write_text(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fputs(text, f);
    fclose(f);
}

// A scratch tree: an empty folder to start in, and data folders each
// holding Assets/marker.txt with their own name in it.
class DataSearch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
        root = test_scratch_path("data-search");
        for (const char* dir : {"", "/empty", "/given", "/given/Assets", "/xdg1", "/xdg2", "/xdg2/tolve",
                                "/xdg2/tolve/Assets", "/config"}) {
            mkdir((root + dir).c_str(), 0700);
        }
        write_text(root + "/given/Assets/marker.txt", "given");
        write_text(root + "/xdg2/tolve/Assets/marker.txt", "xdg2");
        const char* dirs = getenv("XDG_DATA_DIRS");
        savedDirs = dirs ? dirs : "";
        ASSERT_EQ(chdir((root + "/empty").c_str()), 0);
    }
    void TearDown() override {
        setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
        ASSERT_EQ(chdir(home), 0);
        ASSERT_TRUE(platform_data_find(nullptr, nullptr, 0));  // the repository's Assets/ again
    }
    std::string marker() {
        unsigned int size = 0;
        unsigned char* data = LoadFileData("Assets/marker.txt", &size);
        std::string text(reinterpret_cast<char*>(data), data ? size : 0);
        UnloadFileData(data);
        return text;
    }
    char home[4096];
    std::string root, savedDirs;
};

TEST_F(DataSearch, TakesTheFirstPlaceThatHoldsAssetsInOrder) {
    setenv("XDG_DATA_DIRS", (root + "/xdg1:relative/dir::" + root + "/xdg2").c_str(), 1);
    char looked[4096] = "";
    // The given folder comes before the data dirs, as a folder holding
    // Assets/ or as the Assets folder itself.
    ASSERT_TRUE(platform_data_find((root + "/given").c_str(), looked, sizeof(looked)));
    EXPECT_EQ(marker(), "given");
    EXPECT_TRUE(FileExists("Assets/marker.txt"));
    EXPECT_TRUE(DirectoryExists("Assets"));
    EXPECT_FALSE(FileExists("marker.txt")) << "only paths under Assets/ are data paths";
    ASSERT_TRUE(platform_data_find((root + "/given/Assets/").c_str(), looked, sizeof(looked)));
    EXPECT_EQ(marker(), "given");
    // Without one, the data dirs in their order; relative entries skipped.
    ASSERT_TRUE(platform_data_find(nullptr, looked, sizeof(looked)));
    EXPECT_EQ(marker(), "xdg2");
    EXPECT_EQ(std::string(platform_data_folder()), root + "/xdg2/tolve/Assets");
    // The working directory's own Assets/ wins over everything.
    mkdir("Assets", 0700);
    write_text("Assets/marker.txt", "here");
    ASSERT_TRUE(platform_data_find((root + "/given").c_str(), looked, sizeof(looked)));
    EXPECT_EQ(marker(), "here");
    EXPECT_STREQ(platform_data_folder(), "Assets");
    unlink("Assets/marker.txt");
    rmdir("Assets");
}

TEST_F(DataSearch, NothingFoundListsEveryPlaceTried) {
    setenv("XDG_DATA_DIRS", (root + "/xdg1").c_str(), 1);
    char looked[4096] = "";
    ASSERT_FALSE(platform_data_find((root + "/empty").c_str(), looked, sizeof(looked)));
    std::string said(looked);
    std::string here = root + "/empty, " + root + "/empty, ";
    EXPECT_EQ(said.find(here), 0u) << said;
    EXPECT_NE(said.find("/share/tolve, " + root + "/xdg1/tolve"), std::string::npos) << said;
    EXPECT_FALSE(FileExists("Assets/marker.txt"));
    // Unset, the data dirs are the usual two.
    unsetenv("XDG_DATA_DIRS");
    ASSERT_FALSE(platform_data_find(nullptr, looked, sizeof(looked)));
    said = looked;
    EXPECT_NE(said.find("/usr/local/share/tolve, /usr/share/tolve"), std::string::npos) << said;
    EXPECT_FALSE(platform_data_folder_valid((root + "/empty").c_str()));
    EXPECT_FALSE(platform_data_folder_valid((root + "/nowhere").c_str()));
    EXPECT_TRUE(platform_data_folder_valid((root + "/given").c_str()));
}

TEST_F(DataSearch, SettingsComeFromTheWorkingDirectoryElseTheUserFolder) {
    const char* saved = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    EXPECT_EQ(std::string(vantor_config_path()), root + "/config/tolve/config.cc");
    // A file there is what the game reads.
    mkdir((root + "/config/tolve").c_str(), 0700);
    ConfigFile config{{0, KEY_UP, KEY_DOWN, 65, 68, 81, 69, 32, 49, 50, -1, -1, 0}, 1.0f, 0.8f, 0.8f};
    std::string userFile = test_write_file("user-config", &config, sizeof(config));
    ASSERT_EQ(rename(userFile.c_str(), (root + "/config/tolve/config.cc").c_str()), 0);
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_UP);
    // One in the working directory comes first, even a file the game ignores.
    write_text("config.cc", "short");
    EXPECT_STREQ(vantor_config_path(), "config.cc");
    vantor_load_config();
    EXPECT_EQ(controls_button_mapping[CONTROL_FORWARD], KEY_W);
    unlink("config.cc");
    // Without XDG_CONFIG_HOME, ~/.config.
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_STREQ(vantor_config_path(), "/home/player/.config/tolve/config.cc");
    setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    unlink((root + "/config/tolve/config.cc").c_str());
    controls_set_defaults();
}

}  // namespace
