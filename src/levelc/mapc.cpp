// The level compiler: parses a level source, fills a World record and checks
// what the game itself never checks (see mapc.h for the source format).
#include "mapc.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "compiler.h"
#include "messagePopup.h"
#include "platform/font_metrics.h"
#include "platform/text_measure.h"

namespace mapc {

namespace {
// Shared by all compiles in the process, and changed through mapc_set_message_font.
bool fontLoaded = false;
float fontAdvances[PLATFORM_FONT_GLYPHS];
}  // namespace

// Measures line by line so the widest can be named; on a tie the earlier line keeps the number.
// Text ending in a newline has an empty last line, which is measured too.
float message_width(const std::string& text, int* widestLine) {
    if (!fontLoaded)
        return -1.0f;
    float widest = -1.0f;
    size_t start = 0;
    for (int line = 1;; line++) {
        size_t end = text.find('\n', start);
        std::string one = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        float w = platform_text_widest_line(
            one.c_str(), MESSAGE_FONT_SIZE / static_cast<float>(PLATFORM_FONT_BASE_SIZE), MESSAGE_SPACING,
            [](unsigned char ch) {
                // A byte outside the font is measured as '?', which also keeps the index inside
                // the table.
                bool printable =
                    ch >= PLATFORM_FONT_FIRST_CHAR && ch < PLATFORM_FONT_FIRST_CHAR + PLATFORM_FONT_GLYPHS;
                return fontAdvances[(printable ? ch : '?') - PLATFORM_FONT_FIRST_CHAR];
            },
            nullptr);
        if (w > widest) {
            widest = w;
            if (widestLine != nullptr)
                *widestLine = line;
        }
        if (end == std::string::npos)
            return widest;
        start = end + 1;
    }
}

void Compiler::check_message_widths() {
    for (const auto& [n, d] : triggers) {
        int line = 1;
        // Other trigger types get -1, as does a missing font, so the one comparison below covers
        // both cases.
        float width = d.type == TRIGGER_MESSAGE ? message_width(d.text, &line) : -1.0f;
        if (width > MESSAGE_WIDEST_LINE) {
            warning(d.textPos.line, d.textPos.col,
                    "line " + std::to_string(line) + " of message " + std::to_string(n) + " is " +
                        std::to_string(static_cast<int>(std::ceil(width))) + " pixels wide; at most " +
                        std::to_string(static_cast<int>(MESSAGE_WIDEST_LINE)) + " fit the view");
        }
    }
}

void Compiler::warning(int line, int col, const std::string& message) {
    if (warnings != nullptr) {
        warnings->push_back(name + ":" + std::to_string(line) + ":" + std::to_string(col) +
                            ": warning: " + message);
    }
}

void Compiler::error(Pos p, const std::string& message) {
    errors.push_back(name + ":" + std::to_string(p.line) + ":" + std::to_string(p.col) + ": " + message);
}

// The passes go on after errors, so one run reports as many as it can. Their order matters: marks
// count the tiles that write_triggers checks, and the sprite records must be written before
// check_reachability reads them.
bool Compiler::compile(const std::string& text) {
    memset(&out, 0, sizeof(World));
    parse(text);
    apply_tiles();
    apply_edges();
    std::vector<SpriteSpec> markSprites;
    apply_marks(markSprites);
    // Sprites from `sprite` lines take the first records, those from marks follow in grid order.
    sprites.insert(sprites.end(), markSprites.begin(), markSprites.end());
    write_triggers();
    check_message_widths();
    write_sprites();
    check_placement();
    check_reachability();
    return errors.empty();
}

}  // namespace mapc

bool mapc_compile(const std::string& name, const std::string& text, World& out,
                  std::vector<std::string>& errors, std::vector<std::string>* warnings, int* theme) {
    // The caller's list may already hold errors, so success is judged by growth and not by
    // emptiness.
    size_t before = errors.size();
    // Holds two position arrays with an entry for every map tile, so it goes on the heap and not
    // on the stack.
    auto compiler = std::make_unique<mapc::Compiler>(name, errors, out);
    compiler->warnings = warnings;
    compiler->compile(text);
    if (theme != nullptr)
        *theme = compiler->theme;
    // One mistake in a grid can repeat on every row; the first lines tell it.
    constexpr size_t shown = 40;
    // With 2 earlier errors and 100 new ones, the list is cut to 42 and a line for the other 60 is
    // added. That still leaves it longer than before, so the result stays false.
    if (errors.size() - before > shown) {
        size_t hidden = errors.size() - before - shown;
        errors.resize(before + shown);
        errors.push_back(name + ":1:1: ... and " + std::to_string(hidden) + " more errors");
    }
    return errors.size() == before;
}

// The advances are copied, so the caller's array may go away afterwards. Null leaves the old
// numbers in place but switches their use off.
void mapc_set_message_font(const float* advances) {
    mapc::fontLoaded = advances != nullptr;
    if (advances != nullptr)
        memcpy(mapc::fontAdvances, advances, sizeof(mapc::fontAdvances));
}

float mapc_message_width(const std::string& text) {
    return mapc::message_width(text, nullptr);
}

bool mapc_compile_file(const std::string& path, World& out, std::vector<std::string>& errors,
                       std::vector<std::string>* warnings, int* theme) {
    // Binary mode hands over the bytes as they are; parse() drops the '\r' of a line ending
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ":1:1: cannot read the file");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return mapc_compile(path, text.str(), out, errors, warnings, theme);
}
