// The frame buffer: where a screen pixel lands in the game's bottom-up buffer
// and in any described frame, and what falls off the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "pixelbuffer.h"

namespace {

constexpr uint32_t BLANK = 0xDEADBEEFu;
constexpr uint32_t INK = 0x01020304u;

// Indices of the words of `words` that are no longer BLANK.
std::vector<size_t> written(const uint32_t* words, size_t count) {
    // The indices come out in rising order, so the result can be compared directly with an
    // expected list. An empty list means nothing was written.
    std::vector<size_t> at;
    for (size_t i = 0; i < count; i++) {
        if (words[i] != BLANK) {
            at.push_back(i);
        }
    }
    return at;
}

TEST(PixelBuffer, ScreenPixelsLandBottomUpAndOffScreenOnesAreDropped) {
    ASSERT_TRUE(vantor_pixel_buffer_create());
    constexpr size_t WORDS = SCREEN_WIDTH * SCREEN_HEIGHT;
    std::vector<uint32_t> saved(pixeldata, pixeldata + WORDS);
    struct Case {
        int x, y;
        std::vector<size_t> words;
    };
    // At 320 x 240: (319, 0) is word 76799, (0, 239) word 0, (0, 0) word 76480.
    constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;
    const Case cases[] = {
        {W - 1, 0, {WORDS - 1}},
        {0, H - 1, {0}},
        {0, 0, {WORDS - W}},
        {W, 0, {}},
        {0, H, {}},
        {-1, 5, {}},
        {5, -1, {}},
        {INT_MIN, 0, {}},
    };
    for (const Case& c : cases) {
        std::fill(pixeldata, pixeldata + WORDS, BLANK);
        vantor_draw_pixel(c.x, c.y, INK);
        EXPECT_EQ(written(pixeldata, WORDS), c.words) << c.x << ", " << c.y;
    }
    EXPECT_EQ(vantor_pixel_row(H - 1), pixeldata);
    std::copy(saved.begin(), saved.end(), pixeldata);
}

TEST(PixelBuffer, DescribedFramesKeepTheirRowOrder) {
    uint32_t words[3 * 2];
    for (bool bottomUp : {false, true}) {
        const PixelFrame frame{words, 3, 2, bottomUp};
        std::fill(std::begin(words), std::end(words), BLANK);
        pixelframe_store(frame, 2, 1, INK);
        pixelframe_store(frame, 3, 0, INK);
        pixelframe_store(frame, 0, 2, INK);
        pixelframe_store(frame, -1, 0, INK);
        // Pixel (2, 1) is word 1 * 3 + 2 = 5 from the top and (2 - 1 - 1) * 3 + 2 = 2 bottom up.
        // The other three stores fall outside and leave no trace.
        EXPECT_EQ(written(words, 6), std::vector<size_t>{bottomUp ? 2u : 5u}) << bottomUp;
        // Bottom up, row 0 starts at word 3 and row 1 at word 0, so the step has to be negative.
        EXPECT_EQ(pixelframe_row(frame, 0) + pixelframe_row_step(frame), pixelframe_row(frame, 1))
            << bottomUp;
    }
}

}  // namespace
