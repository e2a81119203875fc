// The level compiler: parses a level source, fills a World record and checks
// what the game itself never checks (see mapc.h for the source format).
#include "mapc.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "compiler.h"

namespace mapc {

void Compiler::warning(int line, int col, const std::string& message) {
    if (warnings != nullptr) {
        warnings->push_back(name + ":" + std::to_string(line) + ":" + std::to_string(col) +
                            ": warning: " + message);
    }
}

void Compiler::error(Pos p, const std::string& message) {
    errors.push_back(name + ":" + std::to_string(p.line) + ":" + std::to_string(p.col) + ": " + message);
}

bool Compiler::compile(const std::string& text) {
    memset(&out, 0, sizeof(World));
    parse(text);
    apply_tiles();
    apply_edges();
    std::vector<SpriteSpec> markSprites;
    apply_marks(markSprites);
    sprites.insert(sprites.end(), markSprites.begin(), markSprites.end());
    write_triggers();
    write_sprites();
    check_placement();
    check_reachability();
    return errors.empty();
}

}  // namespace mapc

bool mapc_compile(const std::string& name, const std::string& text, World& out,
                  std::vector<std::string>& errors, std::vector<std::string>* warnings) {
    size_t before = errors.size();
    auto compiler = std::make_unique<mapc::Compiler>(name, errors, out);
    compiler->warnings = warnings;
    compiler->compile(text);
    // One mistake in a grid can repeat on every row; the first lines tell it.
    const size_t shown = 40;
    if (errors.size() - before > shown) {
        size_t hidden = errors.size() - before - shown;
        errors.resize(before + shown);
        errors.push_back(name + ":1:1: ... and " + std::to_string(hidden) + " more errors");
    }
    return errors.size() == before;
}

bool mapc_compile_file(const std::string& path, World& out, std::vector<std::string>& errors,
                       std::vector<std::string>* warnings) {
    // Binary mode hands over the bytes as they are on every platform; parse() deals with the
    // carriage returns. If the file cannot be opened, the record is left untouched.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ":1:1: cannot read the file");
        return false;
    }
    // Reads the whole file at once. An empty file gives an empty text, which then fails for lack
    // of a "PLAYERSPAWN" tile.
    std::stringstream text;
    text << in.rdbuf();
    return mapc_compile(path, text.str(), out, errors, warnings);
}
