// Files written whole or not at all (see file_write.h).
#include "platform/file_write.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries at most this many names before giving up (each taken one means
// another writer of the same file from a process of the same id elsewhere).
constexpr int WRITE_NAME_TRIES = 100;
constexpr size_t WRITE_NAME_KEPT = 128;

// Names handed out by this process; with the process id it makes a name
// no other writer of the same folder uses at the same time.
std::atomic<unsigned> write_names_made{0};

// The folder part of `path` ("." for a bare name) into `folder`.
bool write_folder_of(const char* path, char* folder, size_t size) {
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
        return snprintf(folder, size, ".") < static_cast<int>(size);
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= size)
        return false;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return true;
}

// Creates a new file beside `path` for writing, never one that exists;
// its name goes into `temporary`. -1 with errno set on failure.
int write_create_beside(const char* path, char* temporary, size_t size) {
    const char* slash = strrchr(path, '/');
    int folderLength = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
    const char* name = path + folderLength;
    // At most the first WRITE_NAME_KEPT characters of the name, so that any
    // name the folder takes leaves room for the rest.
    int nameLength = static_cast<int>(strnlen(name, WRITE_NAME_KEPT));
    for (int attempt = 0; attempt < WRITE_NAME_TRIES; attempt++) {
        unsigned serial = write_names_made.fetch_add(1) + 1;
        int length = snprintf(temporary, size, "%.*s.%.*s.%ld-%u.tmp", folderLength, path, nameLength, name,
                              static_cast<long>(getpid()), serial);
        if (length < 0 || static_cast<size_t>(length) >= size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool write_all(int fd, const unsigned char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file that writing `path` replaces: the one a link names.
const char* write_target(const char* path, char* resolved) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved) != nullptr)
        return resolved;
    return path;
}

}  // namespace

bool platform_write_temporary(const char* path, const void* data, size_t size, char* temporary,
                              size_t temporarySize) {
    if (path == nullptr || temporary == nullptr || temporarySize == 0 || (data == nullptr && size > 0)) {
        errno = EINVAL;
        return false;
    }
    temporary[0] = '\0';
    int fd = write_create_beside(path, temporary, temporarySize);
    if (fd < 0)
        return false;
    // An existing file keeps its permissions (not a set-id bit, which a
    // write would have cleared); a new one has what open gave it.
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 0777);
    bool ok = write_all(fd, static_cast<const unsigned char*>(data), size);
    // Some file systems cannot flush (EINVAL); their data is as safe as
    // they make it.
    ok = ok && (fsync(fd) == 0 || errno == EINVAL);
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary);
        errno = error;
    }
    return ok;
}

void platform_sync_folder_of(const char* path) {
    char folder[PATH_MAX];
    if (path == nullptr || !write_folder_of(path, folder, sizeof(folder)))
        return;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int error = errno;
    fsync(fd);
    close(fd);
    errno = error;
}

bool platform_write_file(const char* path, const void* data, size_t size) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    char resolved[PATH_MAX];
    const char* target = write_target(path, resolved);
    char temporary[PATH_MAX];
    if (!platform_write_temporary(target, data, size, temporary, sizeof(temporary)))
        return false;
    if (rename(temporary, target) != 0) {
        int error = errno;
        unlink(temporary);
        errno = error;
        return false;
    }
    platform_sync_folder_of(target);
    return true;
}
