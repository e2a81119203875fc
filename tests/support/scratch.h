// Scratch folders of test and fuzz processes: removed when the process ends.
#pragma once

#include <string>

// Creates a new folder (mode 0700) named `prefix` followed by six random
// characters and returns its path, or "" when none can be made. It is
// removed with everything in it when the process exits normally. Links
// inside are removed, never followed, so a link into the repository leaves
// its target alone. The name is never one that exists already: a folder
// left behind by a process that was killed (whose process id a later
// process may get) is never taken over with its old files in it.
std::string scratch_folder_make(const std::string& prefix);
