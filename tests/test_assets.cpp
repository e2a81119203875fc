// The committed game content: picture sizes and cell layout, the sound
// effect files and their format, the music tracks and the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_test.h"
#include "test_support.h"

namespace {

// Four bytes per texel, row after row. A picture that failed to load keeps w and h at 0, and at()
// checks no bounds, so tests must assert the size before they read texels. black() ignores alpha.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }
    bool black(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

// Gives an empty Picture on failure, which the callers' size assertions then report. The copy
// takes four bytes per texel and must be made before UnloadImage releases the image.
Picture load(const std::string& path) {
    Picture p;
    Image img = LoadImage(path.c_str());
    if (img.data == nullptr)
        return p;
    p.w = img.width;
    p.h = img.height;
    const uint8_t* bytes = static_cast<const uint8_t*>(img.data);
    p.rgba.assign(bytes, bytes + (size_t)p.w * p.h * 4);
    UnloadImage(img);
    return p;
}

// A missing file gives an empty vector, so callers check the size before they look at the bytes.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Black and coloured texel counts of one atlas cell.
struct CellCount {
    int black = 0, coloured = 0;
};

// Cells are 32 x 32 texels, 16 to a row: cell 70 is column 6, row 4, and starts at texel (192,
// 128). The two counts add up to 1024.
CellCount count_cell(const Picture& sheet, int n) {
    CellCount c;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            (sheet.black((n % 16) * 32 + x, (n / 16) * 32 + y) ? c.black : c.coloured)++;
    return c;
}

const char* const kSheets[] = {"Assets/prison.png", "Assets/dock.png", "Assets/ship.png"};

// Both ends of a range are included, so {64, 75} gives 12 cells.
std::vector<int> cells(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> out;
    for (auto [lo, hi] : ranges)
        for (int n = lo; n <= hi; n++)
            out.push_back(n);
    return out;
}

TEST(Assets, LevelSheetsFollowTheCellConventions) {
    // Together the four groups name each cell from 0 to 255 exactly once. A cell that gets a new
    // use has to move from one group to another, or the test fails on it.
    const auto opaque = cells({{0, 63}, {240, 244}});
    const auto see_through = cells({{64, 75}});
    const auto sprites = cells({{144, 223}});
    const auto unused = cells({{76, 143}, {224, 239}, {245, 255}});
    for (const char* path : kSheets) {
        SCOPED_TRACE(path);
        Picture sheet = load(path);
        // A wrong size ends the whole test here, which keeps the texel reads below inside the
        // sheet.
        ASSERT_EQ(sheet.w, 512);
        ASSERT_EQ(sheet.h, 512);
        for (int n : opaque)
            EXPECT_EQ(count_cell(sheet, n).black, 0) << "opaque cell " << n << " has transparent texels";
        for (int n : see_through) {
            CellCount c = count_cell(sheet, n);
            EXPECT_GT(c.black, 0) << "see-through cell " << n << " has no holes";
            EXPECT_GT(c.coloured, 0) << "see-through cell " << n << " is empty";
        }
        for (int n : sprites) {
            CellCount c = count_cell(sheet, n);
            EXPECT_GT(c.black, 0) << "sprite cell " << n << " has no transparent background";
            // Asking for more than 20 of the 1024 texels keeps a few stray ones from passing as a
            // sprite.
            EXPECT_GT(c.coloured, 20) << "sprite cell " << n << " is empty";
        }
        for (int n : unused)
            EXPECT_EQ(count_cell(sheet, n).coloured, 0) << "cell " << n << " is documented as unused";
    }
}

// A directional creature looks left in exactly the mirror image of looking
// right, and walkers stand on the floor row of their cells.
TEST(Assets, CreaturesFaceTheRightWayAndStandOnTheFloor) {
    for (int t = 0; t < 3; t++) {
        SCOPED_TRACE(kSheets[t]);
        Picture sheet = load(kSheets[t]);
        ASSERT_EQ(sheet.w, 512);
        for (int base : {160, 192}) {
            for (int moving = 0; moving < 2; moving++)
                for (int p = 0; p < 2; p++) {
                    // The views to the right are 2 and 3 cells into a group of eight, those to the
                    // left 6 and 7. For base 160, moving, p = 1, cell 171 is compared with cell
                    // 175.
                    int right = base + moving * 8 + 2 + p, left = base + moving * 8 + 6 + p;
                    int mismatches = 0;
                    for (int y = 0; y < 32; y++)
                        for (int x = 0; x < 32; x++) {
                            const uint8_t* a = sheet.at((right % 16) * 32 + x, (right / 16) * 32 + y);
                            // 31 - x reads the left-facing cell backwards, so x = 0 is compared
                            // with its last column. All four bytes have to match, alpha included.
                            const uint8_t* b = sheet.at((left % 16) * 32 + 31 - x, (left / 16) * 32 + y);
                            mismatches += std::memcmp(a, b, 4) != 0;
                        }
                    EXPECT_EQ(mismatches, 0) << "cells " << right << " and " << left;
                }
            // The floater has already been through the mirror check above; the skip leaves out
            // just the check for feet.
            const bool floats = t == 2 && base == 160;  // the ship's floater hovers
            if (floats)
                continue;
            // All 18 cells of the creature are checked, and one texel that is not black in the
            // bottom row, 31, is enough to count as standing.
            for (int n = base; n <= base + 17; n++) {
                bool foot = false;
                for (int x = 0; x < 32; x++)
                    foot = foot || !sheet.black((n % 16) * 32 + x, (n / 16) * 32 + 31);
                EXPECT_TRUE(foot) << "creature cell " << n << " floats above the floor";
            }
        }
    }
}

TEST(Assets, SkyWrapsSeamlessly) {
    Picture sky = load("Assets/sky.png");
    ASSERT_EQ(sky.w, 1280);
    // The loops below read rows 0 to 119, so a lower sky has to stop the test here.
    ASSERT_GE(sky.h, 120);
    // Average over 120 rows of the red, green and blue differences added together: two columns
    // that differ by 1 in each channel have a gap of 3.
    auto column_gap = [&](int a, int b) {
        double sum = 0;
        for (int y = 0; y < 120; y++)
            for (int c = 0; c < 3; c++)
                sum += std::abs((int)sky.at(a, y)[c] - (int)sky.at(b, y)[c]);
        return sum / 120.0;
    };
    // x runs from 100 to 1100, which is 11 pairs of neighbours, hence the division by 11 to get
    // their mean.
    double typical = 0;
    for (int x = 100; x < 1200; x += 100)
        typical += column_gap(x, x + 1) / 11.0;
    // The last column meets the first when the sky wraps. With a typical gap of 3 the seam may
    // reach 10; the added 4 leaves some room when the sky is so smooth that twice the typical gap
    // is close to 0.
    EXPECT_LT(column_gap(1279, 0), typical * 2.0 + 4.0);
    for (int y = 0; y < 120; y++)
        EXPECT_FALSE(sky.black(640, y));
}

// Counts texels of a rectangle that are drawn (alpha) and that glow.
struct Coverage {
    int drawn = 0, bright = 0;
};

// Texels with alpha 0 are skipped whatever colour they hold. Bright means strong red and green
// with blue left open, so yellow and white both count. The rectangle must lie inside the picture.
Coverage coverage(const Picture& p, int x0, int y0, int w, int h) {
    Coverage c;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const uint8_t* px = p.at(x, y);
            if (px[3] == 0)
                continue;
            c.drawn++;
            if (px[0] > 230 && px[1] > 180)
                c.bright++;
        }
    return c;
}

TEST(Assets, PistolFramesShowTheGunFlashAndCasings) {
    Picture gun = load("Assets/pistol.png");
    // The width holds three gun cells of 96, and the height reaches the end of the casings row,
    // 192 + 32.
    ASSERT_GE(gun.w, 288);
    ASSERT_GE(gun.h, 224);
    EXPECT_EQ(gun.at(0, 0)[3], 0) << "the background must be see-through for the overlay";
    for (int c = 0; c < 3; c++)
        EXPECT_GT(coverage(gun, 96 * c, 0, 96, 100).drawn, 1000) << "gun cell " << c;
    // Both cells are measured over the same top 40 rows, so bright texels of the gun itself count
    // on both sides and the extra 100 have to come from the flash.
    EXPECT_GT(coverage(gun, 96, 0, 96, 40).bright, coverage(gun, 0, 0, 96, 40).bright + 100)
        << "no muzzle flash";
    for (int c = 0; c < 10; c++)
        EXPECT_GT(coverage(gun, 16 * c, 192, 16, 32).drawn, 10) << "casing " << c;
}

TEST(Assets, HudHasPanelsDigitsAndInfinity) {
    Picture ui = load("Assets/ui.png");
    ASSERT_GE(ui.w, 96);
    ASSERT_GE(ui.h, 57);
    // 1024 is 32 x 32: the panel may not have a single texel with alpha 0.
    EXPECT_EQ(coverage(ui, 0, 0, 32, 32).drawn, 1024);
    EXPECT_EQ(coverage(ui, 64, 0, 32, 32).drawn, 1024);
    EXPECT_GT(coverage(ui, 1, 46, 20, 11).drawn, 30);
    std::vector<std::vector<bool>> digits;
    // A mask holds the shape of a digit as 6 x 11 flags and ignores colour. Digits are 7 texels
    // apart, so digit 9 covers x = 64 to 69. Each mask is compared with those before it, which
    // covers each pair once.
    for (int d = 0; d < 10; d++) {
        std::vector<bool> mask;
        for (int y = 34; y < 45; y++)
            for (int x = 7 * d + 1; x < 7 * d + 7; x++)
                mask.push_back(ui.at(x, y)[3] != 0);
        EXPECT_GT(std::count(mask.begin(), mask.end(), true), 12) << "digit " << d;
        for (size_t o = 0; o < digits.size(); o++)
            EXPECT_NE(mask, digits[o]) << "digits " << o << " and " << d << " look alike";
        digits.push_back(mask);
    }
}

struct Wav {
    int rate = 0, channels = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};

// Reads a little-endian number from its highest byte down: the bytes 44 AC (hex) give AC44, or
// 44100. The caller has to make sure the bytes exist, and more than 4 do not fit the result.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | b[at + (size_t)i];
    return v;
}

// Walks the chunks after the 12-byte header and picks out the format and the samples. A file
// without that header gives a default Wav, whose format 0 fails the PCM assertion.
Wav read_wav(const std::string& path) {
    Wav w;
    std::vector<uint8_t> b = read_file(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = le(b, at + 4, 4);
        // A chunk that claims more bytes than the file has ends the walk, keeping what earlier
        // chunks gave.
        if (at + 8 + size > b.size())
            break;
        if (!std::memcmp(b.data() + at, "fmt ", 4)) {
            w.format = (int)le(b, at + 8, 2);
            w.channels = (int)le(b, at + 10, 2);
            w.rate = (int)le(b, at + 12, 4);
            w.bits = (int)le(b, at + 22, 2);
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            // i + 1 < size drops an odd last byte. The cast restores the sign: FFFF (hex) becomes
            // -1.
            for (size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back((int16_t)le(b, at + 8 + i, 2));
        }
        // Chunks are padded to an even length without counting the pad in their size: a chunk of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

// Slides a window of rate / 10 samples along in half-window steps, so a loud moment on the border
// of one window falls inside the next. At 44100 that is 4410 samples in steps of 2205. A sound
// shorter than one window gives 0.
double loudest_tenth_rms(const Wav& w) {
    size_t win = (size_t)w.rate / 10;
    double best = 0;
    for (size_t i = 0; i + win <= w.samples.size(); i += win / 2) {
        double sum = 0;
        for (size_t j = i; j < i + win; j++)
            sum += (double)w.samples[j] * w.samples[j];
        best = std::max(best, sum / (double)win);
    }
    // best is a mean of squares, so one root at the end is enough. Dividing by 32768 makes full
    // scale 1: a steady 16384 gives 0.5.
    return std::sqrt(best) / 32768.0;
}

TEST(Assets, SoundEffectsAreShortCleanAndBalanced) {
    const char* names[16] = {"bang_01",      "oof",          "die",        "pickup_gun",     "pickup_health",
                             "dog_attack",   "dog_pain",     "dog_alert",  "dog_death",      "monk_attack_1",
                             "monk_shoot_1", "monk_shoot_2", "monk_die_1", "floater_attack", "floater_die",
                             "wood"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Wav w = read_wav(std::string("Assets/sfx/") + name + ".wav");
        ASSERT_EQ(w.format, 1) << "not PCM";
        EXPECT_EQ(w.bits, 16);
        ASSERT_GT(w.rate, 0);
        // front() and back() below need at least one sample.
        ASSERT_FALSE(w.samples.empty());
        EXPECT_LT((double)w.samples.size() / w.channels / w.rate, 1.5);
        EXPECT_LT(std::abs(w.samples.front()), 300) << "starts with a click";
        EXPECT_LT(std::abs(w.samples.back()), 300) << "ends with a click";
        int peak = 0;
        for (int16_t s : w.samples)
            peak = std::max(peak, std::abs((int)s));
        EXPECT_LT(peak, 32000) << "clipped";
        double loud = loudest_tenth_rms(w);
        // The two limits keep the effects within about 9 dB of each other, as 0.35 / 0.12 is
        // roughly 2.9.
        EXPECT_GT(loud, 0.12);
        EXPECT_LT(loud, 0.35);
    }
}

// Duration of an Ogg Vorbis file from its last granule position and the
// sample rate in the identification header.
double ogg_seconds(const std::vector<uint8_t>& b) {
    static const uint8_t ident[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    // The sample rate starts 12 bytes into this header: 7 bytes of marker, 4 of version and 1 for
    // the channel count. With its own 4 bytes that makes the 16 required below.
    auto it = std::search(b.begin(), b.end(), ident, ident + 7);
    if (it == b.end() || b.end() - it < 16)
        return 0;
    uint32_t rate = le(b, (size_t)(it - b.begin()) + 12, 4);
    size_t last = std::string::npos;
    // Keeps the last page marker found. Stopping 27 bytes early, the length of a page header
    // without its table, keeps the position read below inside the file.
    for (size_t i = 0; i + 27 < b.size(); i++)
        if (b[i] == 'O' && b[i + 1] == 'g' && b[i + 2] == 'g' && b[i + 3] == 'S')
            last = i;
    if (last == std::string::npos || rate == 0)
        return 0;
    uint64_t granule = (uint64_t)le(b, last + 6, 4) | ((uint64_t)le(b, last + 10, 4) << 32);
    // The position counts samples per channel, so 2646000 at 44100 is 60 seconds. The failure
    // paths return 0, which is below the shortest length allowed.
    return (double)granule / rate;
}

TEST(Assets, MusicTracksAreLoopLengthOggVorbis) {
    for (const char* path : {"Assets/prison_break.ogg", "Assets/docks.ogg", "Assets/ship.ogg"}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> b = read_file(path);
        ASSERT_GT(b.size(), 4u);
        EXPECT_EQ(std::memcmp(b.data(), "OggS", 4), 0);
        EXPECT_LE(b.size(), 2200000u);
        double seconds = ogg_seconds(b);
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
    }
}

TEST(Assets, FontIsAnOpenTypeFileWithItsLicence) {
    std::vector<uint8_t> font = read_file("Assets/YoungSerif-Regular.otf");
    ASSERT_GT(font.size(), 4u);
    // OTTO marks an OpenType font with CFF outlines, and the bytes 0, 1 start one with TrueType
    // outlines; both are accepted.
    EXPECT_TRUE(std::memcmp(font.data(), "OTTO", 4) == 0 || (font[0] == 0 && font[1] == 1));
    std::vector<uint8_t> licence = read_file("Assets/YoungSerif-Regular.LICENSE.txt");
    std::string text(licence.begin(), licence.end());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE"), std::string::npos);
}

}  // namespace

// The desktop's icon sizes, each square and opaque in the middle, and the
// window of a started game shows the 64.
TEST(Assets, IconsComeInEveryDesktopSizeAndTheWindowHasOne) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        Picture icon = load("Assets/icons/tolve-" + std::to_string(size) + ".png");
        ASSERT_EQ(icon.w, size) << size;
        ASSERT_EQ(icon.h, size) << size;
        EXPECT_EQ(icon.at(size / 2, size / 2)[3], 255) << size;
        EXPECT_LT(icon.at(0, 0)[3], 255) << size << ": the corners are rounded off";
    }
    // The window has to exist before its icon size can be asked for, so the game is started first.
    test_init_game_once();
    EXPECT_EQ(platform_test_window_icon_size(), 64);
}
