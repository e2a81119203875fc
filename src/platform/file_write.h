// The one way the game and every tool write a file: whole or not at all.
// Needs nothing but the C library, so tools that link no platform (the
// level compiler, the asset generator) share it through the command line's
// library.
#pragma once

#include <cstddef>

// Replaces `path` with the `size` bytes at `data`. The bytes go to a new
// file of a name no other writer has, in the same folder (two programs
// writing one file at once each write their own and one of the two whole
// files wins), are flushed to the disk, and that file is renamed over
// `path`; the folder is flushed after it, so a power cut leaves the old file
// or the new one, never an empty one. A link is followed: the file it names
// is replaced and the link stays. An existing file keeps its permission
// bits; a new one gets 0666 less the umask, as fopen would give it.
// False on any failure, with errno saying why, `path` as it was and no
// temporary file left behind; the caller says so in one line naming it.
bool platform_write_file(const char* path, const void* data, size_t size);

// The first half of that, for a writer that places the file itself (the
// screenshot links it to a name that must not exist yet): writes and
// flushes a new file beside `path` and puts its name, hidden and ending in
// ".tmp", into `temporary`. The caller removes it after placing it. On
// failure nothing is left and `temporary` holds the name that was tried.
bool platform_write_temporary(const char* path, const void* data, size_t size, char* temporary,
                              size_t temporarySize);

// Flushes the folder that holds `path`, so a name just renamed or linked
// into it lasts. Where a file system cannot flush a folder, nothing is said.
void platform_sync_folder_of(const char* path);
