// Files: existence checks and whole-file reads, relative to the working
// directory. A file that cannot be read gives the empty result and one
// warning line on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/internal.h"

void platform_warn_missing(const char* what, const char* fileName) {
    fprintf(stderr, "WARNING: %s: could not load \"%s\"\n", what, fileName ? fileName : "(null)");
}

bool FileExists(const char* fileName) {
    struct stat st;
    return fileName != nullptr && stat(fileName, &st) == 0 && S_ISREG(st.st_mode);
}

unsigned char* LoadFileData(const char* fileName, unsigned int* bytesRead) {
    unsigned int ignored = 0;
    if (bytesRead == nullptr) bytesRead = &ignored;
    *bytesRead = 0;
    if (!FileExists(fileName)) {
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    FILE* f = fopen(fileName, "rb");
    if (f == nullptr) {
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    // Anything above what a 32-bit count can report is not a game file.
    if (size < 0 || size > 0x7FFFFFFFL || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        platform_warn_missing("FILEIO", fileName);
        return nullptr;
    }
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

bool TextIsEqual(const char* text1, const char* text2) {
    return text1 != nullptr && text2 != nullptr && strcmp(text1, text2) == 0;
}
