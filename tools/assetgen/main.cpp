// assetgen: writes the game's pictures, sounds, music and font.
// Usage: assetgen ASSETS-FOLDER [DOCS-FOLDER]
// The output depends on nothing but this program: same bytes on every run.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "assets.h"
#include "cli.h"
#include "sheet.h"
#include "writers.h"

// Command-line entry point that fills an assets folder. main reads one or two folder names,
// creates the directories, then runs the picture, font, sound and music writers in turn. Failures
// inside those steps travel as exceptions to the single handler in main, which prints the reason
// and returns 1. Files written before a failure are left in place.
static const char* kFontSource = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
// The usual sizes of a desktop's icon theme; the game's window takes the 64.
static const int kIconSizes[] = {16, 32, 48, 64, 128, 256};
static const char* kFontLicence = "/usr/share/doc/fonts-ebgaramond/copyright";

static void write_pictures(const std::string& out, const std::string& docs) {
    const char* names[3] = {"prison", "dock", "ship"};
    for (int t = 0; t < 3; t++) {
        // The loop index doubles as the Theme value, so names must stay in the order of that enum.
        Canvas sheet = make_sheet(static_cast<Theme>(t));
        write_png(out + "/" + names[t] + ".png", sheet);
        if (!docs.empty())
            write_png(docs + "/cells-" + names[t] + ".png", make_contact_sheet(sheet));
    }
    write_png(out + "/sky.png", make_sky());
    write_png(out + "/pistol.png", make_pistol());
    write_png(out + "/ui.png", make_ui());
    make_dirs(out + "/icons");
    for (int size : kIconSizes)
        write_png(out + "/icons/tolve-" + std::to_string(size) + ".png", make_icon(size));
}

// The game loads its font under a fixed file name; say what the file really is.
static void write_font_licence(const std::string& path) {
    std::ifstream in(kFontLicence, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + kFontLicence);
    std::ostringstream text;
    // The explanation comes first and the package's own text is streamed in after it. Reading and
    // writing whole buffers in binary keeps that text byte for byte.
    text << "YoungSerif-Regular.otf is EB Garamond 12 Regular by Georg Duffner, copied\n"
            "unmodified from Debian's fonts-ebgaramond package ("
         << kFontSource
         << ").\n"
            "Only the file name differs: it is the name the game loads. The font is\n"
            "licensed under the SIL Open Font License 1.1; Debian's copyright file\n"
            "for the package follows.\n\n"
         << in.rdbuf();
    std::string bytes = text.str();
    if (!cli_write_file(path.c_str(), bytes.data(), bytes.size()))
        throw std::runtime_error("cannot write " + path);
}

// Filled by position, so the values must keep the order of CliProgram's fields.
static const CliProgram kProgram = {
    "assetgen",
    "[options] ASSETS-FOLDER [DOCS-FOLDER]",
    "Writes every picture, sound, the music and the font the game reads into\n"
    "ASSETS-FOLDER (normally Assets/), creating it, and the contact sheets of\n"
    "the sprite sheets into DOCS-FOLDER when given. The output depends on\n"
    "nothing but this program: the same bytes on every run.",
    nullptr,
    0,
    "Example: assetgen Assets docs",
};

int main(int argc, char** argv) {
    CliParser parser;
    cli_begin(&parser, &kProgram, argc, argv);
    const char* folders[2];
    int count = 0;
    // Any status but CLI_RUN ends the program here and becomes its exit code, before a folder is
    // touched.
    if (int status = cli_read_arguments(&parser, folders, 2, &count); status != CLI_RUN)
        return status;
    if (count == 0)
        return cli_usage_error(&parser, "no ASSETS-FOLDER given");
    // A null second folder becomes an empty string, which write_pictures and the check below take
    // as a request for no contact sheets.
    const std::string out = folders[0], docs = folders[1] ? folders[1] : "";
    try {
        // Comes before the writers because they put files straight into out and out/sfx.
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
