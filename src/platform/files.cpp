// Files: existence checks and whole-file reads, relative to the working
// directory, with the game's data paths read from the data folder
// (paths.cpp). A file that cannot be read gives the empty result and one
// warning line on standard error.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/internal.h"
#include "platform/platform_test.h"

namespace {

// Console lines go to the terminal, or to these buffers while a test
// captures them. Fixed size: what does not fit is dropped.
constexpr size_t CONSOLE_CAPTURE_MAX = 16384;
// Longer text is cut to 8191 characters and a terminator by vsnprintf, whether it is bound for the
// terminal or a capture buffer.
constexpr size_t CONSOLE_LINE_MAX = 8192;
struct ConsoleCapture {
    char text[CONSOLE_CAPTURE_MAX];
    size_t length;
};
bool console_capturing = false;
bool console_quiet = false;
ConsoleCapture console_out, console_err;

// The last byte is kept for the terminator: with length 16380, room is 3, so "hello" is stored as
// "hel". Once length reaches 16383, room is 0 and further text is dropped.
void console_append(ConsoleCapture* c, const char* text) {
    size_t room = CONSOLE_CAPTURE_MAX - 1 - c->length;
    size_t n = strnlen(text, room);
    memcpy(c->text + c->length, text, n);
    c->length += n;
    c->text[c->length] = '\0';
}

void console_vwrite(FILE* stream, ConsoleCapture* capture, const char* format, va_list args) {
    char line[CONSOLE_LINE_MAX];
    vsnprintf(line, sizeof(line), format, args);
    if (console_capturing) {
        console_append(capture, line);
    } else {
        fputs(line, stream);
        // Flushed per call, so the text shows at once even when the stream is a buffered pipe or
        // file.
        fflush(stream);
    }
}

}  // namespace

void platform_print(const char* format, ...) {
    // Quiet drops these lines before capture too, so a test sees nothing here while quiet is on;
    // platform_warn does not look at the flag.
    if (console_quiet)
        return;
    va_list args;
    va_start(args, format);
    console_vwrite(stdout, &console_out, format, args);
    va_end(args);
}

void platform_console_quiet(bool quiet) {
    console_quiet = quiet;
}

void platform_warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    console_vwrite(stderr, &console_err, format, args);
    va_end(args);
}

static int files_log_level = LOG_WARNING;

void SetTraceLogLevel(int logLevel) {
    files_log_level = logLevel;
}

bool platform_log_warnings(void) {
    // The level is a threshold: setting it above LOG_WARNING silences platform_warn_missing, but
    // not direct calls to platform_warn.
    return files_log_level <= LOG_WARNING;
}

void platform_warn_missing(const char* what, const char* fileName) {
    if (!platform_log_warnings())
        return;
    platform_warn("WARNING: %s: could not load \"%s\"\n", what, fileName ? fileName : "(null)");
}

// Switching either way empties both buffers, so a test must read the captured text before it turns
// capture off.
void platform_test_console_capture(bool on) {
    console_capturing = on;
    console_out.length = console_err.length = 0;
    console_out.text[0] = console_err.text[0] = '\0';
}

const char* platform_test_console_out(void) {
    return console_out.text;
}

const char* platform_test_console_err(void) {
    return console_err.text;
}

bool FileExists(const char* fileName) {
    char where[PLATFORM_PATH_MAX];
    fileName = platform_data_path(fileName, where, sizeof(where));
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a directory does not.
    return fileName != nullptr && stat(fileName, &st) == 0 && S_ISREG(st.st_mode);
}

long long platform_file_size(const char* fileName) {
    char where[PLATFORM_PATH_MAX];
    fileName = platform_data_path(fileName, where, sizeof(where));
    struct stat st;
    // Unlike FileExists, this also asks for read permission, so an existing but unreadable file
    // gives -1.
    if (fileName == nullptr || stat(fileName, &st) != 0 || !S_ISREG(st.st_mode) ||
        access(fileName, R_OK) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

// Both outputs are written only on success. The time joins seconds and nanoseconds into one count:
// 2 s and 5 ns give 2000000005.
bool platform_file_stamp(const char* fileName, long long* modifiedNs, long long* size) {
    char where[PLATFORM_PATH_MAX];
    fileName = platform_data_path(fileName, where, sizeof(where));
    struct stat st;
    if (fileName == nullptr || stat(fileName, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    *size = static_cast<long long>(st.st_size);
    return true;
}

bool DirectoryExists(const char* dirPath) {
    char where[PLATFORM_PATH_MAX];
    dirPath = platform_data_path(dirPath, where, sizeof(where));
    struct stat st;
    return dirPath != nullptr && stat(dirPath, &st) == 0 && S_ISDIR(st.st_mode);
}

// The caller releases the result with UnloadFileData. An empty file gives a non-null pointer with
// a count of 0, which tells it apart from a failure.
unsigned char* LoadFileData(const char* fileName, unsigned int* bytesRead) {
    unsigned int ignored = 0;
    if (bytesRead == nullptr)
        bytesRead = &ignored;
    *bytesRead = 0;
    // Checked before opening because fopen can succeed on a directory in read mode on Linux.
    if (!FileExists(fileName)) {
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    char where[PLATFORM_PATH_MAX];
    FILE* f = fopen(platform_data_path(fileName, where, sizeof(where)), "rb");
    if (f == nullptr) {
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    // Stays -1 if the seek fails, so the range check below handles a failed seek and a failed
    // ftell alike.
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // Anything above what a 32-bit count can report is not a game file.
    if (size < 0 || size > 0x7FFFFFFFL || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    // malloc(0) may return null, which would make an empty file look like a failed allocation;
    // hence at least one byte.
    unsigned char* data = static_cast<unsigned char*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    size_t got = data ? fread(data, 1, static_cast<size_t>(size), f) : 0;
    fclose(f);
    if (data == nullptr) {
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    *bytesRead = static_cast<unsigned int>(got);
    return data;
}

void UnloadFileData(unsigned char* data) {
    free(data);
}

// The size is compared before loading, so a missing file (-1) or one of another length returns
// null without a read or a warning, and fileSize tells which it was.
unsigned char* platform_load_file_of_size(const char* fileName, unsigned int size, long long* fileSize) {
    *fileSize = platform_file_size(fileName);
    unsigned int read = 0;
    unsigned char* data = *fileSize == static_cast<long long>(size) ? LoadFileData(fileName, &read) : nullptr;
    // The file may change between the size check and the read, so the count actually read is
    // compared as well.
    if (data != nullptr && read != size) {
        UnloadFileData(data);
        data = nullptr;
    }
    return data;
}

// A null equals nothing, not even another null.
bool TextIsEqual(const char* text1, const char* text2) {
    return text1 != nullptr && text2 != nullptr && strcmp(text1, text2) == 0;
}
