// Scratch folders of test and fuzz processes: removed when the process ends.
#pragma once

#include <string>

// Creates `path` (mode 0700) and removes it with everything in it when the
// process exits normally. Links inside are removed, never followed, so a
// link into the repository leaves its target alone. False when the folder
// cannot be created.
bool scratch_folder_make(const std::string& path);
