// TEMPORARY: no-op platform so the tree links while the SDL layer is written.
// Files and images are real; everything else does nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/platform.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

// Gives the game a platform to link against in which the window, drawing, input, sound and text
// calls return at once with fixed values. The image and file functions do real work: they hand the
// caller a heap block, which goes back through the matching unload function. No function here
// keeps state between calls.
void InitWindow(int, int, const char*) {}
void SetTargetFPS(int) {}
void SetExitKey(int) {}
void BeginDrawing(void) {}
void EndDrawing(void) {}
// Carries the requested size back, so code reading the texture's width and height gets real
// numbers; every target shares id 1.
RenderTexture2D LoadRenderTexture(int w, int h) { return RenderTexture2D{1, {1, w, h, 1, 7}, {}}; }
void UpdateTexture(Texture2D, const void*) {}
void BeginTextureMode(RenderTexture2D) {}
void EndTextureMode(void) {}
Texture2D LoadTexture(const char*) { return Texture2D{}; }
void DrawTexturePro(Texture2D, Rectangle, Rectangle, Vector2, float, Color) {}
void DrawTextureRec(Texture2D, Rectangle, Vector2, Color) {}
void DrawRectangle(int, int, int, int, Color) {}
bool IsKeyDown(int) { return false; }
bool IsKeyPressed(int) { return false; }
bool IsKeyReleased(int) { return false; }
bool IsMouseButtonDown(int) { return false; }
bool IsMouseButtonPressed(int) { return false; }
int GetMouseX(void) { return 0; }
void SetMousePosition(int, int) {}
bool IsCursorHidden(void) { return false; }
void DisableCursor(void) {}
void EnableCursor(void) {}
bool IsGamepadAvailable(int) { return false; }
float GetGamepadAxisMovement(int, int) { return 0.0f; }

Image LoadImage(const char* fileName) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand any PNG to four bytes per pixel, which the
    // copies below rely on; n is not used.
    unsigned char* data = stbi_load(fileName, &w, &h, &n, 4);
    if (data == nullptr) {
        return Image{nullptr, 0, 0, 1, 7};
    }
    return Image{data, w, h, 1, 7};
}

Image ImageFromImage(Image image, Rectangle rec) {
    int x0 = (int)rec.x, y0 = (int)rec.y, w = (int)rec.width, h = (int)rec.height;
    // Cutting the left edge also shrinks the width, so the right edge stays put: x -3 with width
    // 10 becomes x 0 with width 7.
    if (x0 < 0) { w += x0; x0 = 0; }
    if (y0 < 0) { h += y0; y0 = 0; }
    if (x0 + w > image.width) w = image.width - x0;
    if (y0 + h > image.height) h = image.height - y0;
    if (w <= 0 || h <= 0 || image.data == nullptr) return Image{nullptr, 0, 0, 1, 7};
    unsigned char* out = (unsigned char*)malloc((size_t)w * h * 4);
    for (int y = 0; y < h; y++) {
        // Source rows are image.width pixels apart, output rows only w. With a width of 16, x0 12
        // and y0 2, the first row starts at byte (2 * 16 + 12) * 4 = 176.
        memcpy(out + (size_t)y * w * 4, (unsigned char*)image.data + ((size_t)(y0 + y) * image.width + x0) * 4, (size_t)w * 4);
    }
    return Image{out, w, h, 1, 7};
}

// Returns a separate copy, so the image can be unloaded first.
Color* LoadImageColors(Image image) {
    if (image.data == nullptr || image.width <= 0 || image.height <= 0) return nullptr;
    size_t bytes = (size_t)image.width * image.height * 4;
    Color* out = (Color*)malloc(bytes);
    memcpy(out, image.data, bytes);
    return out;
}
void UnloadImageColors(Color* colors) { free(colors); }
void UnloadImage(Image image) { free(image.data); }

Font LoadFont(const char*) { return Font{32, 0, 0}; }
Vector2 MeasureTextEx(Font, const char*, float, float) { return Vector2{0, 0}; }
void DrawTextEx(Font, const char*, Vector2, float, float, Color) {}
// A null on either side compares unequal, even null with null.
bool TextIsEqual(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

void InitAudioDevice(void) {}
void SetMasterVolume(float) {}
Sound LoadSound(const char*) { return Sound{}; }
void SetSoundVolume(Sound, float) {}
void PlaySoundMulti(Sound) {}
Music LoadMusicStream(const char*) { return Music{}; }
void PlayMusicStream(Music) {}
bool IsMusicPlaying(Music) { return false; }
void SetMusicVolume(Music, float) {}
void UpdateMusicStream(Music) {}
void UnloadMusicStream(Music) {}

bool FileExists(const char* fileName) {
    struct stat st;
    // A directory does not count as a file.
    return fileName != nullptr && stat(fileName, &st) == 0 && S_ISREG(st.st_mode);
}

unsigned char* LoadFileData(const char* fileName, unsigned int* bytesRead) {
    *bytesRead = 0;
    FILE* f = fopen(fileName, "rb");
    if (!f) return nullptr;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    // An empty file still gets one byte, since malloc(0) may return null and look like a failed
    // open.
    unsigned char* data = (unsigned char*)malloc(size > 0 ? (size_t)size : 1);
    size_t got = fread(data, 1, (size_t)size, f);
    fclose(f);
    *bytesRead = (unsigned int)got;
    return data;
}
void UnloadFileData(unsigned char* data) { free(data); }
