// Images in main memory, on every platform: sub-rectangles and colour
// arrays of 8-bit RGBA pictures, rows from the top. Only reading and
// writing files differs between the native layer and the page.
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

Image platform_image_empty(void) {
    return Image{nullptr, 0, 0, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

// Float to int for rectangle edges: truncation, with NaN and huge values
// pinned so the clipping below stays in int range.
static int image_coord(float v) {
    if (!(v > -1.0e9f))
        return v != v ? 0 : -1000000000;
    if (v > 1.0e9f)
        return 1000000000;
    return static_cast<int>(v);
}

Image ImageFromImage(Image image, Rectangle rec) {
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return platform_image_empty();
    int x0 = image_coord(rec.x), y0 = image_coord(rec.y);
    int x1 = x0 + image_coord(rec.width), y1 = y0 + image_coord(rec.height);
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > image.width)
        x1 = image.width;
    if (y1 > image.height)
        y1 = image.height;
    if (x1 <= x0 || y1 <= y0)
        return platform_image_empty();
    int w = x1 - x0, h = y1 - y0;
    unsigned char* out = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
    if (out == nullptr)
        return platform_image_empty();
    const unsigned char* src = static_cast<const unsigned char*>(image.data);
    for (int y = 0; y < h; y++) {
        memcpy(out + static_cast<size_t>(y) * w * 4,
               src + (static_cast<size_t>(y0 + y) * image.width + x0) * 4, static_cast<size_t>(w) * 4);
    }
    return Image{out, w, h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

Color* LoadImageColors(Image image) {
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return nullptr;
    size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
    Color* out = static_cast<Color*>(malloc(bytes));
    if (out != nullptr)
        memcpy(out, image.data, bytes);
    return out;
}

void UnloadImageColors(Color* colors) {
    free(colors);
}

void UnloadImage(Image image) {
    // Every image's pixels come from malloc.
    free(image.data);
}
