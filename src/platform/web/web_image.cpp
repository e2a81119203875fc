// Images of the web build: PNG files are decoded by the browser before the
// game starts (tolve-page.js) and copied into the game's memory here; the
// rest is the shared image_pixels.cpp.
#include <cstdlib>

#include "platform/web/web.h"

Image LoadImage(const char* fileName) {
    int w = 0, h = 0;
    void* rgba = fileName != nullptr ? web_js_image_load(fileName, &w, &h) : nullptr;
    if (rgba == nullptr || w <= 0 || h <= 0) {
        free(rgba);
        platform_warn_missing("IMAGE", fileName);
        return platform_image_empty();
    }
    return Image{rgba, w, h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

bool ExportImage(Image, const char*) {
    return false;  // a page writes no files
}
