// The sky: a dusk gradient with clouds, stars, a moon and far hills,
// seamless from the right edge back to the left.
#include "assets.h"

#include <cmath>

// Paints the sky from back to front on one canvas: gradient, clouds and stars in a single pass,
// then the moon, then the far and near hills, each covering what lies beneath. The width must stay
// a multiple of 128, the largest noise cell, or the noise no longer meets itself at the edges.
static constexpr int kW = 1280, kH = 120;

// Value noise that repeats every kW pixels across.
static float sky_noise(float x, float y, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    // Cell sizes 128, 64, 32, 16 and 8 divide 1280 exactly, giving 10 to 160 cells per turn.
    // Dividing by norm afterwards undoes the growth from adding layers.
    for (int cell = 128; cell >= 8; cell /= 2) {
        sum += vnoise(x, y, cell, kW / cell, seed + static_cast<uint32_t>(cell)) * amp;
        norm += amp;
        amp *= 0.55f;
    }
    return sum / norm;
}

static Rgba gradient(float t) {  // t: 0 top .. 1 horizon
    const Rgba stops[5] = {rgb(18, 16, 44), rgb(44, 34, 84), rgb(108, 56, 110), rgb(206, 96, 88),
                           rgb(250, 170, 96)};
    constexpr float at[5] = {0.f, 0.35f, 0.62f, 0.85f, 1.f};
    // Finds the first stop at or beyond t and blends within that stretch: t = 0.5 lies 0.15 /
    // 0.27, or 56%, of the way from the second colour to the third.
    for (int i = 0; i < 4; i++)
        if (t <= at[i + 1])
            return mix(stops[i], stops[i + 1], (t - at[i]) / (at[i + 1] - at[i]));
    return stops[4];
}

Canvas make_sky() {
    Canvas c(kW, kH);
    constexpr float kTwoPi = 6.2831853f;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            float t = static_cast<float>(y) / static_cast<float>(kH - 1);
            // banded gradient with ordered dithering between bands
            float q = t * 14.f + (bayer4(x, y) - 0.5f);
            Rgba col = gradient(std::round(q) / 14.f);
            float n = sky_noise(static_cast<float>(x), static_cast<float>(y) * 2.6f, 11u);
            // The cloud threshold drops from 0.52 at the top to 0.44 at the bottom, so cover
            // thickens towards the horizon.
            float cloud = n - 0.52f + t * 0.08f;
            if (cloud > 0.f) {
                float lit = clampf(0.35f + t * 0.9f - (n - 0.52f) * 2.f);
                Rgba dark = rgb(52, 36, 76), bright = rgb(246, 150, 120);
                Rgba cc = mix(dark, bright, std::round(lit * 4.f + bayer4(x, y) - 0.5f) / 4.f);
                col = cloud > 0.04f ? cc : mix(col, cc, 0.5f);
            } else if (t < 0.55f && hashf(x, y, 5) > 0.9975f) {
                col = hashf(x, y, 6) > 0.5f ? rgb(250, 246, 220) : rgb(170, 180, 230);
            }
            c.set(x, y, col);
        }
    // moon
    for (int y = 10; y < 50; y++)
        for (int x = 290; x < 330; x++) {
            float dx = static_cast<float>(x) - 310.f, dy = static_cast<float>(y) - 30.f,
                  d = std::sqrt(dx * dx + dy * dy);
            if (d < 11.f) {
                float crater = sky_noise(static_cast<float>(x) * 6.f, static_cast<float>(y) * 6.f, 3u);
                c.set(x, y, mix(rgb(250, 240, 210), rgb(200, 190, 180), clampf((crater - 0.4f) * 3.f)));
            } else if (d < 18.f && hashf(x, y, 8) < (18.f - d) / 14.f) {
                c.set(x, y, mix(c.get(x, y), rgb(200, 170, 200), 0.3f));
            }
        }
    // two ranges of hills, whole numbers of waves across so the ends meet
    for (int x = 0; x < kW; x++) {
        float u = static_cast<float>(x) / static_cast<float>(kW) * kTwoPi;
        float far = 96.f - 7.f * dm::sin(u * 3.f) - 4.f * dm::sin(u * 7.f + 1.f) -
                    6.f * sky_noise(static_cast<float>(x), 0.f, 21u);
        float near = 108.f - 5.f * dm::sin(u * 5.f + 2.f) - 3.f * dm::sin(u * 13.f) -
                     4.f * sky_noise(static_cast<float>(x), 50.f, 22u);
        for (int y = static_cast<int>(far); y < kH; y++)
            c.set(x, y,
                  mix(rgb(96, 60, 104), rgb(130, 80, 110),
                      static_cast<float>(y - static_cast<int>(far)) / 30.f));
        for (int y = static_cast<int>(near); y < kH; y++)
            c.set(x, y, rgb(44, 30, 60));
    }
    return c;
}
