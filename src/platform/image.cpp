// PNG files read and written with libpng's simplified interface. Every
// image is 8-bit RGBA, rows from the top; what is done with one in memory
// is in image_pixels.cpp.
#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_write.h"
#include "platform/internal.h"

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
        return platform_image_empty();  // already reported
    int w = 0, h = 0;
    unsigned char* rgba = image_decode_png(file, size, &w, &h);
    UnloadFileData(file);
    if (rgba == nullptr) {
        platform_warn_missing("IMAGE", fileName);
        return platform_image_empty();
    }
    return Image{rgba, w, h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

unsigned char* platform_image_encode_png(Image image, size_t* size) {
    *size = 0;
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return nullptr;
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Asked once for the size, then written into a buffer of that size.
    png_alloc_size_t length = 0;
    if (png_image_write_to_memory(&png, nullptr, &length, 0, image.data, 0, nullptr) == 0 || length == 0)
        return nullptr;
    unsigned char* bytes = static_cast<unsigned char*>(malloc(length));
    if (bytes == nullptr)
        return nullptr;
    if (png_image_write_to_memory(&png, bytes, &length, 0, image.data, 0, nullptr) == 0) {
        free(bytes);
        return nullptr;
    }
    *size = length;
    return bytes;
}

bool ExportImage(Image image, const char* fileName) {
    if (fileName == nullptr)
        return false;
    size_t size = 0;
    unsigned char* bytes = platform_image_encode_png(image, &size);
    if (bytes == nullptr)
        return false;
    // Whole or not at all: a failed write never leaves a broken picture
    // where a good one was.
    bool written = platform_write_file(fileName, bytes, size);
    int error = errno;
    free(bytes);
    errno = error;
    return written;
}
