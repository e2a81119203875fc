// The picture sent straight to an X server through a shared-memory image
// of the picture's own size, rather than through SDL's window surface.
//
// SDL's surface is the size of the whole window, and the server copies
// whole rows of it fastest; but at 1920 x 1080 and 2560 x 1440 a third and
// a quarter of every such row is black bar. An image as wide as the picture
// is copied on the same fast path (its rows are whole rows of the image),
// with only the picture's bytes: the server spends about a third less per
// frame. The bars are filled by the server itself when the window needs
// them. Where there is no X server, no shared-memory extension or a visual
// this does not handle, nothing here is used and SDL's surface shows the
// picture instead.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform_test.h"
#include "platform/window_internal.h"

#if defined(TOLVE_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
// Xlib names an integer type Font, as the platform names its font record:
// Xlib's is renamed while its headers are read.
#define Font XlibFont
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#undef Font
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

bool x11_allowed = true;
bool x11_unusable = false;  // tried and failed on this display: never again

struct X11Picture {
    Display* display;
    Window window;
    GC gc;
    XImage* image;
    XShmSegmentInfo segment;
    PresentFormat format;
};
X11Picture x11 = {nullptr, 0, nullptr, nullptr, {}, {0, 0, 0, 0}};
// The request that last sent the image, until the server is known to have
// read it; 0 when it has.
unsigned long x11_sent_serial = 0;
uint32_t* x11_read_back = nullptr;  // the tests' copy of the window
size_t x11_read_back_size = 0;

// Set by the error handler around the calls that may be refused: attaching
// the shared memory (a server on another machine refuses it) and reading
// the window back.
bool x11_attach_failed = false;
int x11_note_error(Display*, XErrorEvent*) {
    x11_attach_failed = true;
    return 0;
}

// Waits until the server has read the image sent last, before it is
// written again. The put asked for a completion event, which carries the
// number of the last request the server handled; by the next frame it has
// long arrived, and reading what the connection holds (without waiting)
// is enough. Only a server still busy with it costs a round trip.
void x11_wait_sent(void) {
    if (x11_sent_serial == 0)
        return;
    XEventsQueued(x11.display, QueuedAfterReading);
    if (static_cast<long>(LastKnownRequestProcessed(x11.display) - x11_sent_serial) < 0)
        XSync(x11.display, False);
    x11_sent_serial = 0;
}

void x11_drop_image(void) {
    if (x11.image == nullptr)
        return;
    x11_sent_serial = 0;
    XShmDetach(x11.display, &x11.segment);
    XSync(x11.display, False);
    x11.image->data = nullptr;  // the segment is not XDestroyImage's to free
    XDestroyImage(x11.image);
    shmdt(x11.segment.shmaddr);
    x11.image = nullptr;
}

// The display and window behind SDL's window, with a GC. SDL may replace
// the X window behind the same SDL window (for an OpenGL renderer), so the
// window is asked for every frame; that reads SDL's own record, no server.
bool x11_connect(SDL_Window* handle) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(handle, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    if (x11.display == info.info.x11.display && x11.window == info.info.x11.window && x11.gc != nullptr)
        return true;
    x11_drop_image();
    if (x11.gc != nullptr)
        XFreeGC(x11.display, x11.gc);
    x11.display = info.info.x11.display;
    x11.window = info.info.x11.window;
    x11.gc = nullptr;
    if (!XShmQueryExtension(x11.display))
        return false;
    XGCValues values;
    values.graphics_exposures = False;
    x11.gc = XCreateGC(x11.display, x11.window, GCGraphicsExposures, &values);
    return x11.gc != nullptr;
}

// The window's visual as a 32-bit pixel format; false for any other depth
// or byte order.
bool x11_format(XImage* image, PresentFormat* format) {
    bool native = (image->byte_order == LSBFirst) == (SDL_BYTEORDER == SDL_LIL_ENDIAN);
    if (image->bits_per_pixel != 32 || !native)
        return false;
    auto shift = [](unsigned long mask) { return mask == 0 ? -1 : __builtin_ctzl(mask); };
    int r = shift(image->red_mask), g = shift(image->green_mask), b = shift(image->blue_mask);
    if (r < 0 || g < 0 || b < 0 || image->red_mask >> r != 0xFF || image->green_mask >> g != 0xFF ||
        image->blue_mask >> b != 0xFF)
        return false;
    *format = PresentFormat{r, g, b, 0};
    return true;
}

// A shared image of w x h for the window's visual; false when the server
// cannot share memory with this process. The image keeps a pointer to its
// segment's record, so that record is the global one.
bool x11_make_image(int w, int h) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x11.display, x11.window, &attributes) || attributes.depth != 24)
        return false;
    XShmSegmentInfo& segment = x11.segment;
    segment = XShmSegmentInfo{};
    XImage* image =
        XShmCreateImage(x11.display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                        nullptr, &segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image == nullptr)
        return false;
    PresentFormat format;
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
    segment.shmid = x11_format(image, &format) ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address == reinterpret_cast<void*>(-1)) {
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = False;
    x11_attach_failed = false;
    XSync(x11.display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(x11_note_error);
    Status attached = XShmAttach(x11.display, &segment);
    XSync(x11.display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes when both sides have let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || x11_attach_failed) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(address);
        return false;
    }
    x11.image = image;
    x11.format = format;
    return true;
}

}  // namespace

bool window_x11_image(int width, int height, WindowX11Image* out) {
    if (!x11_allowed || x11_unusable || width <= 0 || height <= 0)
        return false;
    SDL_Window* handle = SDL_GetWindowFromID(window_id);
    if (handle == nullptr || !x11_connect(handle)) {
        x11_unusable = true;
        return false;
    }
    bool fresh = false;
    if (x11.image == nullptr || x11.image->width != width || x11.image->height != height) {
        x11_drop_image();
        if (!x11_make_image(width, height)) {
            x11_unusable = true;
            return false;
        }
        fresh = true;
    }
    x11_wait_sent();
    *out = WindowX11Image{reinterpret_cast<unsigned char*>(x11.image->data), x11.image->bytes_per_line,
                          x11.format, fresh};
    return true;
}

void window_x11_send(const PresentPlacement& at, int top, int bottom, bool bars, int windowW, int windowH) {
    if (x11.image == nullptr)
        return;
    if (bars) {
        XSetForeground(x11.display, x11.gc, 0);  // black in the 24-bit visuals used here
        XRectangle around[4] = {
            {0, 0, static_cast<unsigned short>(windowW), static_cast<unsigned short>(at.y)},
            {0, static_cast<short>(at.y + at.height), static_cast<unsigned short>(windowW),
             static_cast<unsigned short>(windowH - at.y - at.height)},
            {0, static_cast<short>(at.y), static_cast<unsigned short>(at.x),
             static_cast<unsigned short>(at.height)},
            {static_cast<short>(at.x + at.width), static_cast<short>(at.y),
             static_cast<unsigned short>(windowW - at.x - at.width), static_cast<unsigned short>(at.height)},
        };
        XRectangle nonEmpty[4];
        int count = 0;
        for (const XRectangle& r : around) {
            if (r.width > 0 && r.height > 0)
                nonEmpty[count++] = r;
        }
        if (count > 0)
            XFillRectangles(x11.display, x11.window, x11.gc, nonEmpty, count);
        top = at.y;
        bottom = at.y + at.height;
    }
    if (bottom > top) {
        // Whole rows of the image, which the server copies on its fast path.
        unsigned long serial = NextRequest(x11.display);
        XShmPutImage(x11.display, x11.window, x11.gc, x11.image, 0, top - at.y, at.x, top,
                     static_cast<unsigned>(at.width), static_cast<unsigned>(bottom - top), True);
        x11_sent_serial = serial != 0 ? serial : 1;
    }
    XFlush(x11.display);
}

void window_x11_forget(void) {
    x11_drop_image();
}

const uint32_t* window_x11_output(int* width, int* height, PresentFormat* format, int* pitchWords) {
    if (x11.image == nullptr)
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x11.display, x11.window, &attributes))
        return nullptr;
    // A window reaching past the screen's edge cannot be read: an error, not an exit.
    x11_attach_failed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(x11_note_error);
    XImage* shot = XGetImage(x11.display, x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(x11.display, False);
    XSetErrorHandler(previous);
    if (shot == nullptr || x11_attach_failed) {
        if (shot != nullptr)
            XDestroyImage(shot);
        return nullptr;
    }
    size_t need = static_cast<size_t>(shot->width) * static_cast<size_t>(shot->height);
    if (need > x11_read_back_size) {
        free(x11_read_back);
        x11_read_back = static_cast<uint32_t*>(malloc(need * sizeof(uint32_t)));
        x11_read_back_size = x11_read_back != nullptr ? need : 0;
    }
    const uint32_t* out = nullptr;
    if (x11_read_back != nullptr && x11_format(shot, format)) {
        for (int y = 0; y < shot->height; y++)
            memcpy(x11_read_back + static_cast<size_t>(y) * shot->width,
                   shot->data + static_cast<ptrdiff_t>(y) * shot->bytes_per_line,
                   static_cast<size_t>(shot->width) * sizeof(uint32_t));
        *width = shot->width;
        *height = shot->height;
        *pitchWords = shot->width;
        out = x11_read_back;
    }
    XDestroyImage(shot);
    return out;
}

bool window_x11_active(void) {
    return x11_allowed && !x11_unusable && x11.image != nullptr;
}

void platform_test_x11_present(bool allowed) {
    x11_allowed = allowed;
    if (!allowed)
        x11_drop_image();
    platform_window_damaged();
}

#else

bool window_x11_image(int, int, WindowX11Image*) {
    return false;
}
void window_x11_send(const PresentPlacement&, int, int, bool, int, int) {}
void window_x11_forget(void) {}
const uint32_t* window_x11_output(int*, int*, PresentFormat*, int*) {
    return nullptr;
}
bool window_x11_active(void) {
    return false;
}
void platform_test_x11_present(bool allowed) {
    (void)allowed;
    platform_window_damaged();
}

#endif
