// The pixel buffer the 3D view is drawn into, and the description of any
// frame the renderer can draw into (the game's buffer, a tool's picture, a
// test's scratch frame).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tolve.h"

// A block of 32-bit RGBA words holding `height` rows of `width` pixels.
// The game's own buffer keeps its rows bottom-up (screen row 0 is stored
// last), which is how the render texture wants them; a picture written to a
// file keeps them top-down.
struct PixelFrame {
    uint32_t* pixels;
    int width;
    int height;
    bool bottomUp;
};

// Screen row y of a frame (y = 0 at the top), and the distance in words from
// one screen row to the next one down.
inline uint32_t* pixelframe_row(const PixelFrame& frame, int y) {
    int stored = frame.bottomUp ? frame.height - 1 - y : y;
    return frame.pixels + static_cast<ptrdiff_t>(stored) * frame.width;
}

inline ptrdiff_t pixelframe_row_step(const PixelFrame& frame) {
    return frame.bottomUp ? -static_cast<ptrdiff_t>(frame.width) : static_cast<ptrdiff_t>(frame.width);
}

// Stores a colour at screen (x, y) of a frame; anything outside it is ignored.
inline void pixelframe_store(const PixelFrame& frame, int32_t x, int32_t y, uint32_t colour) {
    if (static_cast<uint32_t>(y) < static_cast<uint32_t>(frame.height) &&
        static_cast<uint32_t>(x) < static_cast<uint32_t>(frame.width)) {
        pixelframe_row(frame, y)[x] = colour;
    }
}

// The game's SCREEN_WIDTH x SCREEN_HEIGHT buffer, rows bottom-up; allocated
// once at start-up.
extern uint32_t* pixeldata;

// Allocates the game's buffer (all zero) unless it exists; false when the
// memory cannot be had.
bool vantor_pixel_buffer_create(void);

// The game's buffer as a frame.
inline PixelFrame vantor_screen_frame(void) {
    return PixelFrame{pixeldata, SCREEN_WIDTH, SCREEN_HEIGHT, true};
}

// Screen row y of the game's buffer.
inline uint32_t* vantor_pixel_row(int y) {
    return pixeldata + (SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH;
}

// Stores a colour at screen (x, y); anything off the screen is ignored
// (coordinates are compared as unsigned, so negatives drop too).
inline void vantor_draw_pixel(int32_t x, int32_t y, uint32_t colour) {
    if (static_cast<uint32_t>(y) < static_cast<uint32_t>(SCREEN_HEIGHT) &&
        static_cast<uint32_t>(x) < static_cast<uint32_t>(SCREEN_WIDTH)) {
        vantor_pixel_row(y)[x] = colour;
    }
}
