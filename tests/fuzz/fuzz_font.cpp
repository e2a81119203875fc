// Fuzz target: font file bytes. A font that loads is measured and drawn
// into the overlay with every byte value and a few line breaks; one that
// does not must be refused cleanly, and text drawn with it skipped.
#include "fuzz_support.h"
#include "vantorline.h"

namespace {
char fuzz_text[300];

void fuzz_fill_text(void) {
    int n = 0;
    for (int c = 1; c < 256; c++) {
        fuzz_text[n++] = static_cast<char>(c);
        if (c % 64 == 0) {
            fuzz_text[n++] = '\n';
        }
    }
    fuzz_text[n] = '\0';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = fuzz_scratch_path("fuzz.otf");
    if (fuzz_text[0] == '\0') {
        fuzz_fill_text();
    }
    fuzz_write_file(path, data, size);
    Font font = LoadFont(path.c_str());
    BeginTextureMode(vantor_renderTexture);
    for (float size : {16.0f, 1.0f, 300.0f}) {
        Vector2 box = MeasureTextEx(font, fuzz_text, size, 1.0f);
        DrawTextEx(font, fuzz_text, Vector2{160.0f - box.x / 2.0f, 120.0f - box.y / 2.0f}, size, 1.0f, WHITE);
    }
    EndTextureMode();
    // Each input's font goes again, or a long run grows by every one of them.
    UnloadFont(font);
    return 0;
}
