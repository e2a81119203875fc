// assetgen: writes the game's pictures, sounds, music and font.
// Usage: assetgen <assets-folder> [<docs-folder>]
// The output depends on nothing but this program: same bytes on every run.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "assets.h"
#include "sheet.h"
#include "writers.h"

static const char* kFontSource = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
static const char* kFontLicence = "/usr/share/doc/fonts-ebgaramond/copyright";

static void write_pictures(const std::string& out, const std::string& docs) {
    const char* names[3] = {"prison", "dock", "ship"};
    for (int t = 0; t < 3; t++) {
        Canvas sheet = make_sheet(static_cast<Theme>(t));
        write_png(out + "/" + names[t] + ".png", sheet);
        if (!docs.empty())
            write_png(docs + "/cells-" + names[t] + ".png", make_contact_sheet(sheet));
    }
    write_png(out + "/sky.png", make_sky());
    write_png(out + "/pistol.png", make_pistol());
    write_png(out + "/ui.png", make_ui());
}

// The game loads its font under a fixed file name; say what the file really is.
static void write_font_licence(const std::string& path) {
    std::ifstream in(kFontLicence, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + kFontLicence);
    std::ofstream out(path, std::ios::binary);
    out << "YoungSerif-Regular.otf is EB Garamond 12 Regular by Georg Duffner, copied\n"
           "unmodified from Debian's fonts-ebgaramond package ("
        << kFontSource
        << ").\n"
           "Only the file name differs: it is the name the game loads. The font is\n"
           "licensed under the SIL Open Font License 1.1; Debian's copyright file\n"
           "for the package follows.\n\n"
        << in.rdbuf();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <assets-folder> [<docs-folder>]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], docs = argc > 2 ? argv[2] : "";
    try {
        make_dirs(out + "/sfx");
        if (!docs.empty())
            make_dirs(docs);
        write_pictures(out, docs);
        copy_file(kFontSource, out + "/YoungSerif-Regular.otf");
        write_font_licence(out + "/YoungSerif-Regular.LICENSE.txt");
        write_sound_effects(out + "/sfx");
        write_music(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
