// Where the game's files live: the data folder (the game names every data
// file "Assets/..."; this unit decides which folder that is), the user's
// own folders for settings and pictures, and creating folders.
//
// The data folder is looked for in a fixed order: Assets/ in the working
// directory (as a game started from its source tree has always found it),
// the folder given on the command line, the install's own data folder next
// to the program (<prefix>/games/tolve reads <prefix>/share/tolve), then each
// of XDG_DATA_DIRS with "/tolve".
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/internal.h"

namespace {

constexpr char DATA_PREFIX[] = "Assets/";
constexpr size_t DATA_PREFIX_LENGTH = sizeof(DATA_PREFIX) - 1;

// The Assets folder in use when it is not the working directory's; empty
// while game paths are read as they stand.
char data_assets[PATH_MAX];

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Assets folder a candidate stands for: DIR/Assets, or DIR itself when
// it is an Assets folder. Empty when neither is there.
std::string assets_of(const std::string& dir) {
    if (dir.empty())
        return "";
    std::string inside = dir + (dir.back() == '/' ? "" : "/") + "Assets";
    if (is_directory(inside))
        return inside;
    size_t end = dir.find_last_not_of('/');
    size_t slash = end == std::string::npos ? std::string::npos : dir.rfind('/', end);
    std::string base = end == std::string::npos ? "" : dir.substr(slash + 1, end - slash);
    if (base == "Assets" && is_directory(dir))
        return dir;
    return "";
}

// <prefix>/share/tolve for a program installed one folder under the prefix
// (<prefix>/games/NAME, or bin); empty when its own path cannot be read.
std::string installed_data_folder(void) {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return "";
    exe[n] = '\0';
    std::string path(exe);
    size_t slash = path.rfind('/');
    size_t parent = slash == std::string::npos || slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
    if (parent == std::string::npos)
        return "";
    return path.substr(0, parent) + "/share/tolve";
}

void candidates_add(std::string* list, const std::string& place) {
    if (!list->empty())
        *list += ", ";
    *list += place;
}

// Kept as a full path, so a later change of folder cannot lose it.
bool data_use(const std::string& assets) {
    char full[PATH_MAX];
    if (assets.empty() || realpath(assets.c_str(), full) == nullptr)
        return false;
    memcpy(data_assets, full, strlen(full) + 1);
    return true;
}

}  // namespace

bool platform_data_folder_valid(const char* dir) {
    return dir != nullptr && !assets_of(dir).empty();
}

bool platform_data_find(const char* given, char* looked, unsigned long lookedSize) {
    data_assets[0] = '\0';
    std::string places;
    if (is_directory("Assets"))
        return true;
    char here[PATH_MAX];
    candidates_add(&places, getcwd(here, sizeof(here)) != nullptr ? here : ".");
    if (given != nullptr) {
        if (data_use(assets_of(given)))
            return true;
        candidates_add(&places, given);
    }
    std::string installed = installed_data_folder();
    if (!installed.empty()) {
        if (data_use(assets_of(installed)))
            return true;
        candidates_add(&places, installed);
    }
    // Relative entries are not meant to be in the list; they are skipped.
    const char* dirs = getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        std::string entry =
            list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        start = colon == std::string::npos ? list.size() + 1 : colon + 1;
        if (entry.empty() || entry[0] != '/')
            continue;
        std::string dir = entry + (entry.back() == '/' ? "" : "/") + "tolve";
        if (data_use(assets_of(dir)))
            return true;
        candidates_add(&places, dir);
    }
    if (looked != nullptr && lookedSize > 0)
        snprintf(looked, lookedSize, "%s", places.c_str());
    return false;
}

const char* platform_data_folder(void) {
    return data_assets[0] != '\0' ? data_assets : "Assets";
}

const char* platform_data_path(const char* path, char* out, unsigned long size) {
    if (data_assets[0] == '\0' || path == nullptr)
        return path;
    if (strcmp(path, "Assets") == 0)
        return data_assets;
    if (strncmp(path, DATA_PREFIX, DATA_PREFIX_LENGTH) != 0)
        return path;
    int n = snprintf(out, size, "%s/%s", data_assets, path + DATA_PREFIX_LENGTH);
    return n > 0 && static_cast<size_t>(n) < size ? out : path;
}

bool platform_user_folder(PlatformUserFolder which, char* out, unsigned long size) {
    const char* variable = which == PLATFORM_FOLDER_CONFIG ? "XDG_CONFIG_HOME" : "XDG_PICTURES_DIR";
    const char* underHome = which == PLATFORM_FOLDER_CONFIG ? ".config" : "Pictures";
    const char* base = getenv(variable);
    int n = 0;
    // As with every XDG folder, a relative setting is ignored.
    if (base != nullptr && base[0] == '/') {
        n = snprintf(out, size, "%s/tolve", base);
    } else {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return false;
        n = snprintf(out, size, "%s/%s/tolve", home, underHome);
    }
    return n > 0 && static_cast<size_t>(n) < size;
}

bool platform_make_folders(const char* path) {
    std::string part;
    std::string whole(path != nullptr ? path : "");
    if (whole.empty())
        return false;
    size_t at = 0;
    while (at != std::string::npos) {
        at = whole.find('/', at + 1);
        part = whole.substr(0, at);
        if (part.empty() || is_directory(part))
            continue;
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return is_directory(whole);
}
