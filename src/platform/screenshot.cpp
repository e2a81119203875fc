// F12: the picture on screen saved as a PNG file under the user's pictures
// folder ($XDG_PICTURES_DIR/tolve, else ~/Pictures/tolve). It is the frame
// at the size the game asked for its window (the kept picture and overlays
// drawn into the full-size frame), whatever size the window has now. Only
// the presentation is involved: the game's state never sees it.
//
// The file is written whole and flushed under a temporary name, and linked
// to its final name only then, which also never replaces an existing picture.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "platform/file_write.h"
#include "platform/platform_test.h"
#include "platform/window_internal.h"

namespace {

bool screenshot_wanted = false;
char screenshot_last[PLATFORM_PATH_MAX];

// Links the finished temporary file to the first free name of
// tolve-YYYYMMDD-HHMMSS[-N].png; false (errno set) when none can be made.
bool screenshot_place(const char* temp, const char* folder, char* path, size_t size) {
    time_t now = time(nullptr);
    tm local;
    char stamp[32];
    if (localtime_r(&now, &local) == nullptr || strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local) == 0)
        snprintf(stamp, sizeof(stamp), "%ld", static_cast<long>(now));
    for (int n = 1; n < 1000; n++) {
        int length = n == 1 ? snprintf(path, size, "%s/tolve-%s.png", folder, stamp)
                            : snprintf(path, size, "%s/tolve-%s-%d.png", folder, stamp, n);
        if (length <= 0 || static_cast<size_t>(length) >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (link(temp, path) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace

void platform_screenshot_request(void) {
    screenshot_wanted = true;
}

const char* platform_screenshot_last(void) {
    return screenshot_last;
}

bool platform_screenshot_save(const Color* pixels, int width, int height) {
    char folder[PLATFORM_PATH_MAX];
    char temp[PLATFORM_PATH_MAX + 32];
    char path[PLATFORM_PATH_MAX + 32];
    if (!platform_user_folder(PLATFORM_FOLDER_PICTURES, folder, sizeof(folder))) {
        platform_warn("TOLVE: cannot save the picture: neither XDG_PICTURES_DIR nor HOME names a folder\n");
        return false;
    }
    if (!platform_make_folders(folder)) {
        platform_warn("TOLVE: cannot save the picture: cannot create %s: %s\n", folder, strerror(errno));
        return false;
    }
    snprintf(path, sizeof(path), "%s/tolve-picture.png", folder);
    snprintf(temp, sizeof(temp), "%s", path);
    Image image{const_cast<Color*>(pixels), width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    size_t size = 0;
    unsigned char* bytes = pixels != nullptr ? platform_image_encode_png(image, &size) : nullptr;
    if (bytes == nullptr) {
        platform_warn("TOLVE: cannot save the picture: cannot write %s: %s\n", temp,
                      "the picture cannot be encoded");
        return false;
    }
    bool written = platform_write_temporary(path, bytes, size, temp, sizeof(temp));
    int error = errno;
    free(bytes);
    if (!written) {
        platform_warn("TOLVE: cannot save the picture: cannot write %s: %s\n", temp, strerror(error));
        return false;
    }
    bool placed = screenshot_place(temp, folder, path, sizeof(path));
    error = errno;
    unlink(temp);
    if (!placed) {
        platform_warn("TOLVE: cannot save the picture in %s: %s\n", folder, strerror(error));
        return false;
    }
    platform_sync_folder_of(path);
    snprintf(screenshot_last, sizeof(screenshot_last), "%s", path);
    platform_print("TOLVE: saved the picture on screen as %s\n", path);
    return true;
}

void platform_screenshot_present(void) {
    if (!screenshot_wanted)
        return;
    screenshot_wanted = false;
    PlatformSurface* frame = platform_window_frame();
    if (frame != nullptr)
        platform_screenshot_save(frame->pixels, frame->width, frame->height);
}
