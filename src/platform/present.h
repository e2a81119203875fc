// Presentation of a finished frame into the window: where the picture lands
// (letterbox), and the fused nearest-neighbour blit that tints the small
// source picture and enlarges it straight into a 32-bit window surface.
// Private to src/platform/; pure functions, so the tests and benchmarks can
// run them on plain memory.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Where the picture goes in the window: top-left corner, size and the
// whole-number scale of the source picture.
struct PresentPlacement {
    int x;
    int y;
    int width;
    int height;
    int scale;
};

// Largest whole-number scale (at least 1) at which a unitW x unitH picture
// fits an outW x outH window, centred; the rest of the window is black bars.
PresentPlacement present_fit(int unitW, int unitH, int outW, int outH);

// The size to open the window at: the asked size when it fits a screen's
// usable area with room for a title bar of `decoration` pixels, else the
// largest whole multiple of the unitW x unitH picture that does (at least x1).
struct PresentSize {
    int width;
    int height;
};
PresentSize present_open_size(int askW, int askH, int unitW, int unitH, int usableW, int usableH,
                              int decoration);

// Whether a renderer really draws on a GPU: SDL's name and accelerated flag
// for it and, for OpenGL, the driver's GL_RENDERER string (nullptr when it
// could not be read). SDL's own software renderer and the CPU rasterisers
// behind OpenGL (llvmpipe, softpipe, SwiftShader) are slower than the
// surface path.
bool present_renderer_is_gpu(const char* rendererName, bool accelerated, const char* glRenderer);

// Whether probing for a GPU renderer is worth its cost: creating one loads
// the whole OpenGL stack (tens of megabytes, and a slower first frame),
// which on a machine without a graphics device only finds a CPU
// rasteriser. `deviceNodes` is how many graphics device nodes the system
// shows (-1 where it cannot say), `forceSoftware` the value of
// LIBGL_ALWAYS_SOFTWARE (nullptr when unset).
bool present_gpu_worth_probing(int deviceNodes, const char* forceSoftware);

// The presentation path: a forced mode wins; the automatic one takes the
// renderer only on a display that shows something, with a real GPU.
bool present_use_renderer(int mode, bool visibleDriver, bool rendererIsGpu);

// Bit positions of a 32-bit pixel format: red, green and blue as 8-bit
// fields at these shifts; `alpha` is OR-ed into every word (0 when the
// format has no alpha, else its opaque mask).
struct PresentFormat {
    int rshift;
    int gshift;
    int bshift;
    uint32_t alpha;
};

inline constexpr PresentFormat PRESENT_FORMAT_RGBA32 = {0, 8, 16, 0xFF000000u};

// Writes the sw x sh source (rows bottom-up when `bottomUp`) multiplied by
// `tint` and shown opaque, each pixel as a scale x scale block, with its
// top-left corner at (x0, y0) of a destination of `pitch` bytes per row.
// The caller makes sure the whole block fits the destination. With `keep`,
// the source rows are also copied there, top row first.
void present_blit(const Color* source, int sw, int sh, bool bottomUp, Color tint, void* destination,
                  int pitch, int x0, int y0, int scale, const PresentFormat& format, Color* keep = nullptr);

// Asks ahead for the rows [top, top + rows) of a destination, x from `left`
// for `width` pixels: one line of each 4 KB page they cross. Window memory
// lies untouched between frames, so each page's first store would otherwise
// wait for its address translation in the middle of the blit.
void present_warm_rows(const void* destination, int pitch, int left, int top, int rows, int width);

// Source rows a blit warms ahead of the one it writes.
inline constexpr int PRESENT_WARM_AHEAD = 2;

// Fills a w x h rectangle of a 32-bit destination with opaque black.
void present_fill_black(void* destination, int pitch, int x, int y, int w, int h,
                        const PresentFormat& format);

// The colour of one 32-bit destination word, back as RGBA.
Color present_colour_of(uint32_t word, const PresentFormat& format);

// Two tints that colour the picture alike (the blit leaves alpha alone).
inline bool present_same_tint(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
