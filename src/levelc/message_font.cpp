// Reading the message font for the compiler's width warnings. Apart from the
// rest of the compiler because it takes FreeType: the game, which compiles
// level sources without those warnings, and the web page do not link it.
#include <fstream>
#include <iterator>

#include "mapc.h"
#include "platform/font_metrics.h"

bool mapc_load_message_font(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float advances[PLATFORM_FONT_GLYPHS];
    bool loaded =
        (in.good() || in.eof()) && !bytes.empty() &&
        platform_font_advances(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), advances);
    mapc_set_message_font(loaded ? advances : nullptr);
    return loaded;
}
