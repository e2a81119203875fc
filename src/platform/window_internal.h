// What the window's units share: opening and events (window.cpp), the
// software presentation into the window surface (window_surface.cpp) and
// the presentation through a renderer (window_gpu.cpp). Private to
// src/platform/; the SDL objects stay inside the .cpp files, which find the
// window again by its id.
#pragma once

#include <cstdint>

#include "platform/internal.h"
#include "platform/present.h"

// --- the window (window.cpp) -------------------------------------------------
extern uint32_t window_id;                // SDL's id of the window; 0 before it opens
extern bool window_visible_driver;        // false for the dummy and offscreen drivers
extern PlatformSurface window_frame;      // the logical frame
extern int window_unit_w, window_unit_h;  // size of the picture shown at scale 1
extern bool window_frame_kept;            // the last frame was shown from its kept base and overlays

// The kept base picture of this frame, or nullptr when the frame went into
// the logical frame; also sets the unit size of this frame's picture.
const PlatformSurface* window_kept_base(void);

// --- F12 pictures (screenshot.cpp) --------------------------------------------
// Asks for the next presented frame to be saved.
void platform_screenshot_request(void);
// Before a frame is presented: saves it when asked to.
void platform_screenshot_present(void);

// --- software path (window_surface.cpp) ------------------------------------------
// The window surface must be black-filled and written whole next frame.
extern bool window_bars_dirty;
void window_surface_present(void);
// Forgets which surface was last written (the renderer came or went).
void window_surface_forget(void);
// What the window surface shows now as 32-bit words; nullptr when it cannot be read.
const uint32_t* window_surface_output(int* width, int* height, PresentFormat* format, int* pitchWords);

// --- straight to an X server (window_x11.cpp) -----------------------------------
// A shared-memory image exactly the size of the picture, which the X server
// copies into the window; the bars around it are filled by the server.
struct WindowX11Image {
    unsigned char* pixels;  // row 0, the picture's top row
    int pitch;              // bytes per row
    PresentFormat format;
    bool fresh;  // new this frame: it holds nothing yet
};
// The image for a width x height picture in the window, once the server
// has read what was last sent from it; false where the window is not on an
// X server that shares memory with this process, in a visual the blit
// writes (then SDL's window surface is used).
bool window_x11_image(int width, int height, WindowX11Image* out);
// Sends the window rows [top, bottom) of the picture at `at` (all of them,
// and the black bars around it of a windowW x windowH window, with `bars`),
// without waiting for the server.
void window_x11_send(const PresentPlacement& at, int top, int bottom, bool bars, int windowW, int windowH);
// Lets go of the image (the window was replaced, or the renderer took over).
void window_x11_forget(void);
// True while the X image shows the picture.
bool window_x11_active(void);
// The whole window as the X server shows it (for the tests' read-back).
const uint32_t* window_x11_output(int* width, int* height, PresentFormat* format, int* pitchWords);

// --- accelerated path (window_gpu.cpp) -------------------------------------------
// Drops any renderer, then makes one when the presentation mode and the
// driver call for it.
void window_gpu_choose(void);
bool window_gpu_active(void);
void window_gpu_present(void);
// The last frame read back from the renderer (RGBA words, rows from the
// top), or nullptr when none was read.
const uint32_t* window_gpu_output(int* width, int* height);
