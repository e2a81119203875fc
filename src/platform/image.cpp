// Images in main memory: PNG reading and writing (libpng's simplified
// interface), sub-rectangles and colour arrays. Every image is 8-bit RGBA,
// rows from the top.
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

static Image image_empty(void) {
    return Image{nullptr, 0, 0, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

// Decodes a whole PNG file held in memory; nullptr when libpng refuses it
// or it is larger than any texture may be (checked before the pixels are
// allocated, so a header cannot ask for gigabytes).
static unsigned char* image_decode_png(const unsigned char* file, size_t size, int* width, int* height) {
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, file, size) == 0)
        return nullptr;
    if (png.width == 0 || png.height == 0 || png.width > PLATFORM_TEXTURE_SIZE_MAX ||
        png.height > PLATFORM_TEXTURE_SIZE_MAX) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    unsigned char* rgba = static_cast<unsigned char*>(malloc(PNG_IMAGE_SIZE(png)));
    if (rgba == nullptr) {
        png_image_free(&png);
        return nullptr;
    }
    if (png_image_finish_read(&png, nullptr, rgba, 0, nullptr) == 0) {  // frees its own state
        free(rgba);
        return nullptr;
    }
    *width = static_cast<int>(png.width);
    *height = static_cast<int>(png.height);
    return rgba;
}

Image LoadImage(const char* fileName) {
    unsigned int size = 0;
    unsigned char* file = LoadFileData(fileName, &size);
    if (file == nullptr)
        return image_empty();  // already reported
    int w = 0, h = 0;
    unsigned char* rgba = image_decode_png(file, size, &w, &h);
    UnloadFileData(file);
    if (rgba == nullptr) {
        platform_warn_missing("IMAGE", fileName);
        return image_empty();
    }
    return Image{rgba, w, h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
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
        return image_empty();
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
        return image_empty();
    int w = x1 - x0, h = y1 - y0;
    unsigned char* out = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
    if (out == nullptr)
        return image_empty();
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

bool ExportImage(Image image, const char* fileName) {
    if (image.data == nullptr || image.width <= 0 || image.height <= 0 || fileName == nullptr)
        return false;
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, fileName, 0, image.data, 0, nullptr) != 0;
}
