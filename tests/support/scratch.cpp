/*
 * Creates uniquely named folders and keeps their paths in one list, which a single exit handler
 * walks to delete the folder trees.
 */
#include "scratch.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> scratch_folders;

int scratch_remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    // Children come first (FTW_DEPTH); a failure is left for the next entry.
    remove(path);
    // A nonzero result would end the walk and leave the remaining entries in place.
    return 0;
}

void scratch_remove_all(void) {
    for (const std::string& folder : scratch_folders) {
        nftw(folder.c_str(), scratch_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

}  // namespace

std::string scratch_folder_make(const std::string& prefix) {
    std::vector<char> name(prefix.begin(), prefix.end());
    name.insert(name.end(), {'X', 'X', 'X', 'X', 'X', 'X', '\0'});
    if (mkdtemp(name.data()) == nullptr) {
        return "";
    }
    // The list never shrinks, so it is empty just until the first success and the handler is
    // registered once.
    if (scratch_folders.empty()) {
        atexit(scratch_remove_all);
    }
    scratch_folders.emplace_back(name.data());
    return scratch_folders.back();
}
