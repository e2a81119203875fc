// Every file the game and its tools write goes through platform_write_file:
// whole or not at all, the old file kept when a write fails, no temporary
// file left behind, and two writers of one file at once each leaving a
// whole file, never a mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/file_write.h"
#include "test_support.h"

namespace {

class FileWrite : public testing::Test {
protected:
    void SetUp() override {
        static int made = 0;
        folder = test_scratch_path("file-write-" + std::to_string(++made));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    // Every name in the folder, sorted: what a writer left there.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            return found;
        while (dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                found.push_back(entry->d_name);
        }
        closedir(dir);
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }
    static void put(const std::string& path, const std::string& text) {
        ASSERT_TRUE(platform_write_file(path.c_str(), text.data(), text.size()))
            << path << ": " << strerror(errno);
    }
    static mode_t mode_of(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::string folder;
};

TEST_F(FileWrite, ANewFileGetsTheModeFopenWouldGiveAndAnOldOneKeepsItsOwn) {
    const struct {
        mode_t umask;
        mode_t made;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        std::string path = at("new-" + std::to_string(c.umask));
        mode_t before = umask(c.umask);
        bool written = platform_write_file(path.c_str(), "abc", 3);
        umask(before);
        ASSERT_TRUE(written);
        EXPECT_EQ(mode_of(path), c.made) << "umask " << std::oct << c.umask;
        EXPECT_EQ(test_read_file(path), "abc");
    }
    std::string old = at("old");
    put(old, "first");
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    put(old, "second, longer");
    EXPECT_EQ(mode_of(old), 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(test_read_file(old), "second, longer");
    EXPECT_EQ(names(), (std::vector<std::string>{"new-18", "new-2", "new-63", "old"})) << "no temporary left";
}

TEST_F(FileWrite, ALinkIsFollowedAndStaysALinkAndAnyNameTheFolderTakesIsWritten) {
    const std::string longest(255, 'n');  // the longest name of a file here
    put(at(longest), "long");
    EXPECT_EQ(test_read_file(at(longest)), "long");
    ASSERT_EQ(unlink(at(longest).c_str()), 0);
    put(at("target"), "old");
    ASSERT_EQ(symlink("target", at("link").c_str()), 0);
    put(at("link"), "new");
    struct stat st;
    ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test_read_file(at("target")), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"link", "target"}));
}

// A write that fails, wherever it fails, leaves the file that was there as
// it was, no temporary file, and errno saying why.
TEST_F(FileWrite, AFailedWriteLeavesTheOldFileAndNothingElse) {
    put(at("kept"), "the old content");
    ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
    const std::vector<std::string> before = names();
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* what;
        std::string path;
        rlim_t sizeLimit;  // RLIM_INFINITY: none
        int error;
    };
    const Case cases[] = {
        {"a full disk (a file size limit)", at("kept"), 4096, EFBIG},
        {"no room at all", at("kept"), 0, EFBIG},
        {"a folder where the file goes", at("folder"), RLIM_INFINITY, EISDIR},
        {"a folder that does not exist", at("none/kept"), RLIM_INFINITY, ENOENT},
        {"a name too long for the folder", at(std::string(300, 'n')), RLIM_INFINITY, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        // The limit stands for the one write only: exceeding it is an error
        // (EFBIG) instead of the signal that would end the test program.
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = std::min(c.sizeLimit, saved.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limited);
        errno = 0;
        bool written = platform_write_file(c.path.c_str(), big.data(), big.size());
        int error = errno;
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": " << strerror(error);
        EXPECT_EQ(test_read_file(at("kept")), "the old content") << c.what;
        EXPECT_EQ(names(), before) << c.what;
    }
}

// Two programs writing one file at once: each rename puts a whole file in
// place, so a reader only ever finds one writer's bytes, all of them.
TEST_F(FileWrite, TwoWritersOfOneFileAtOnceEachLeaveAWholeFile) {
    const std::string path = at("shared.bin");
    const size_t size = 1 << 20;
    const int rounds = 20;
    pid_t writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            std::vector<char> bytes(size, static_cast<char>('A' + w));
            for (int r = 0; r < rounds; r++) {
                if (!platform_write_file(path.c_str(), bytes.data(), bytes.size()))
                    _exit(1);
            }
            _exit(0);
        }
    }
    // Read while they write, then once more when both are done.
    int reads = 0, mixed = 0;
    auto check = [&]() {
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr)
            return;  // not written yet
        std::string text = test_read_stream(f);
        reads++;
        bool whole = text.size() == size && (text[0] == 'A' || text[0] == 'B') &&
                     text.find_first_not_of(text[0]) == std::string::npos;
        mixed += whole ? 0 : 1;
    };
    int done = 0;
    int statuses[2] = {-1, -1};
    while (done < 2) {
        check();
        for (int w = 0; w < 2; w++) {
            if (writers[w] > 0 && waitpid(writers[w], &statuses[w], WNOHANG) == writers[w]) {
                writers[w] = 0;
                done++;
            }
        }
    }
    check();
    for (int status : statuses) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write of both succeeded";
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(names(), (std::vector<std::string>{"shared.bin"}));
}

}  // namespace
