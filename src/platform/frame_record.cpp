// The frame drawn onto the window, kept as a base blit and a list of
// overlays until the presentation shows it at the window's own size. Shared
// by the native and the web window; it touches no device.
#include <algorithm>
#include <cmath>

#include "platform/internal.h"

// Starts zeroed: with logical null, both keep functions return false and the replay draws nothing.
PlatformFrame platform_frame = {};

namespace {

// The kept base, drawn as the game asked: the whole texture over the whole
// full-size frame.
void frame_draw_base(const PlatformCanvas& canvas, const PlatformSurface* frame) {
    const PlatformSurface* base = platform_texture_surface(platform_frame.base.texture);
    if (base == nullptr)
        return;
    // A negative source height asks for a vertical flip. The record holds only the flag, so the
    // sign is put back here.
    float sh = static_cast<float>(base->height) * (platform_frame.base.flip_y ? -1.0f : 1.0f);
    platform_canvas_texture(
        canvas, base, Rectangle{0, 0, static_cast<float>(base->width), sh},
        Rectangle{0, 0, static_cast<float>(frame->width), static_cast<float>(frame->height)}, Vector2{0, 0},
        0.0f, platform_frame.base.tint);
}

// Texture id 0 marks a plain rectangle, with tint as its fill colour. Overlays are drawn in the
// order they were kept, so later ones land on top.
void frame_draw_overlay(const PlatformCanvas& canvas, const PlatformOverlay& o) {
    if (o.texture == 0) {
        platform_canvas_rectangle(canvas, o.dest, o.tint);
    } else {
        platform_canvas_texture(canvas, platform_texture_surface(o.texture), o.source, o.dest, o.origin,
                                o.rotation, o.tint);
    }
}

// From here on the frame is the full-size software frame.
PlatformSurface* frame_go_logical(void) {
    PlatformSurface* frame = platform_frame.logical;
    if (frame == nullptr || platform_frame.drawn)
        return frame;
    // Once set, later calls return the frame at once and the keep functions refuse new entries
    // until platform_frame_begin.
    platform_frame.drawn = true;
    if (platform_frame.base.set) {
        PlatformCanvas canvas = platform_canvas_of(frame);
        frame_draw_base(canvas, frame);
        for (int i = 0; i < platform_frame.overlay_count; i++)
            frame_draw_overlay(canvas, platform_frame.overlays[i]);
    }
    // The entries are now pixels in the frame. Left in the list, the overlays would be drawn a
    // second time by platform_frame_replay.
    platform_frame.base.set = false;
    platform_frame.overlay_count = 0;
    return frame;
}

// An overlay needs a kept base beneath it and a free slot. Callers rely on this check before they
// write at overlays[overlay_count].
bool frame_keeps_overlays(void) {
    return platform_frame.logical != nullptr && !platform_frame.drawn && platform_frame.base.set &&
           platform_frame.overlay_count < PLATFORM_OVERLAYS_MAX;
}

// A whole, upright, opaque texture over the whole frame at a whole-number scale.
bool frame_is_base(const PlatformSurface* s, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                   Color tint) {
    const PlatformSurface* frame = platform_frame.logical;
    // A source height of -s->height is the whole texture flipped, so it is accepted too.
    bool whole = source.x == 0.0f && source.y == 0.0f && source.width == static_cast<float>(s->width) &&
                 (source.height == static_cast<float>(s->height) || source.height == -s->height);
    bool covers = dest.x == 0.0f && dest.y == 0.0f && dest.width == static_cast<float>(frame->width) &&
                  dest.height == static_cast<float>(frame->height) && origin.x == 0.0f && origin.y == 0.0f &&
                  rotation == 0.0f;
    // Both axes must divide evenly and by the same factor. In a 1280 x 960 frame a 640 x 480
    // texture gives 2 and 2 and passes; 640 x 960 gives 2 and 1 and is refused.
    bool wholeScale = frame->width % s->width == 0 && frame->height % s->height == 0 &&
                      frame->width / s->width == frame->height / s->height;
    return whole && covers && wholeScale && tint.a == 255;
}

}  // namespace

// Reopens recording and forgets the previous entries. It leaves the logical surface and its pixels
// as they are.
void platform_frame_begin(void) {
    platform_frame.drawn = false;
    platform_frame.base.set = false;
    platform_frame.overlay_count = 0;
}

bool platform_frame_keep_texture(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                                 float rotation, Color tint) {
    const PlatformSurface* s = platform_texture_surface(texture.id);
    if (platform_frame.logical == nullptr || platform_frame.drawn || s == nullptr)
        return false;
    // The first texture kept has to qualify as the base. After that every texture is an overlay,
    // even one that would cover the whole frame.
    if (!platform_frame.base.set) {
        if (!frame_is_base(s, source, dest, origin, rotation, tint))
            return false;
        // Source and dest need no storing, as frame_is_base has fixed them to the whole texture
        // and the whole frame; only the flip and the tint can vary.
        platform_frame.base = PlatformBaseBlit{true, texture.id, source.height < 0.0f, tint};
        return true;
    }
    if (!frame_keeps_overlays())
        return false;
    platform_frame.overlays[platform_frame.overlay_count++] =
        PlatformOverlay{texture.id, source, dest, origin, rotation, tint};
    return true;
}

bool platform_frame_keep_rectangle(Rectangle rect, Color color) {
    if (!frame_keeps_overlays())
        return false;
    platform_frame.overlays[platform_frame.overlay_count++] =
        PlatformOverlay{0, Rectangle{0, 0, 0, 0}, rect, Vector2{0, 0}, 0.0f, color};
    return true;
}

// Entries hold texture ids, not pixels, so this has to run before the texture is altered. If the
// base or an overlay uses it, the record is drawn into the logical frame while the old pixels are
// still there. Without a base there are no overlays either, hence the early return.
void platform_frame_texture_changing(unsigned int texture) {
    if (!platform_frame.base.set)
        return;
    bool read = platform_frame.base.texture == texture;
    for (int i = 0; i < platform_frame.overlay_count && !read; i++)
        read = platform_frame.overlays[i].texture == texture;
    if (read)
        frame_go_logical();
}

// Asking for the frame ends recording: what was kept is drawn into it first, so the caller sees
// complete pixels. The result is null while there is no logical surface.
PlatformSurface* platform_window_frame(void) {
    return frame_go_logical();
}

// Draws only the overlays, not the base. After frame_go_logical the list is empty and this adds
// nothing.
void platform_frame_replay(const PlatformCanvas& canvas, const PresentPlacement& at) {
    const PlatformSurface* frame = platform_frame.logical;
    if (frame == nullptr || frame->width <= 0 || at.width <= 0)
        return;
    // Full-size frame coordinates to window pixels; exactly 1 at 1280 x 960.
    float k = static_cast<float>(at.width) / static_cast<float>(frame->width);
    float ox = static_cast<float>(at.x), oy = static_cast<float>(at.y);
    // The clip is narrowed on a copy to where the canvas clip and the placement overlap, so an
    // overlay reaching past the frame's edge does not spill into the window around it.
    PlatformCanvas clipped = canvas;
    clipped.clip_x0 = std::max(canvas.clip_x0, at.x);
    clipped.clip_y0 = std::max(canvas.clip_y0, at.y);
    clipped.clip_x1 = std::min(canvas.clip_x1, at.x + at.width);
    clipped.clip_y1 = std::min(canvas.clip_y1, at.y + at.height);
    for (int i = 0; i < platform_frame.overlay_count; i++) {
        // Working on a copy keeps the record in frame coordinates, so it can still be replayed at
        // another size or drawn into the logical frame.
        PlatformOverlay o = platform_frame.overlays[i];
        // With a frame 1280 wide shown 1920 wide at x = 100, k is 1.5: an overlay at x = 200 and
        // 40 wide lands at 400 and is 60 wide.
        o.dest = Rectangle{ox + o.dest.x * k, oy + o.dest.y * k, o.dest.width * k, o.dest.height * k};
        // The origin is relative to dest, so it is scaled but not shifted. Source stays in texture
        // pixels and rotation does not depend on scale.
        o.origin = Vector2{o.origin.x * k, o.origin.y * k};
        frame_draw_overlay(clipped, o);
    }
}

bool platform_frame_overlay_rows(const PresentPlacement& at, int* top, int* bottom) {
    const PlatformSurface* frame = platform_frame.logical;
    *top = *bottom = at.y;
    if (platform_frame.overlay_count == 0 || frame == nullptr || frame->width <= 0 || at.width <= 0)
        return false;
    // The same mapping as the replay, in double so no edge rounds inwards.
    double k = static_cast<double>(at.width) / frame->width;
    double low = at.y + at.height, high = at.y;
    for (int i = 0; i < platform_frame.overlay_count; i++) {
        const PlatformOverlay& o = platform_frame.overlays[i];
        double y = at.y + o.dest.y * k, h = o.dest.height * k;
        double oy = o.origin.y * k, ox = o.origin.x * k, w = o.dest.width * k;
        double from = y - oy, to = y - oy + h;  // a rectangle ignores its origin and rotation
        if (o.texture != 0 && o.rotation != 0.0f) {
            // Turned about (dest.x, dest.y): no farther from it than its farthest corner.
            double r = std::max(std::hypot(ox, oy), std::hypot(w - ox, h - oy));
            r = std::max(r, std::max(std::hypot(ox, h - oy), std::hypot(w - ox, oy)));
            from = y - r;
            to = y + r;
        } else if (o.texture == 0) {
            from = y;
            to = y + h;
        }
        if (!std::isfinite(from) || !std::isfinite(to)) {
            from = at.y;  // nothing to bound it by: the whole picture
            to = at.y + at.height;
        }
        low = std::min(low, from);
        high = std::max(high, to);
    }
    // A pixel is covered by its centre, so a row beyond each edge is enough.
    low = std::max(std::floor(low) - 1.0, static_cast<double>(at.y));
    high = std::min(std::ceil(high) + 1.0, static_cast<double>(at.y + at.height));
    if (!(high > low))
        return false;
    *top = static_cast<int>(low);
    *bottom = static_cast<int>(high);
    return true;
}
