// mapc SOURCE.lvl OUTPUT.MAP: compiles a level source into a map file.
// Errors go to standard error as "file:line:column: message"; the map file
// is written only when there are none. Warnings are printed and do not stop it.
// Message lines are measured with the game's font, found as the game finds
// it (Assets/ in the working folder) or in the Assets/ folder beside the
// source's folder (levels/../Assets).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "mapc.h"
#include "messagePopup.h"

// Without the font the map is still made; one line says the widths of its
// messages went unchecked.
static bool mapc_find_font(const char* source) {
    std::string beside = source;
    size_t slash = beside.find_last_of('/');
    beside = (slash == std::string::npos ? std::string("..") : beside.substr(0, slash) + "/..") + "/" +
             MESSAGE_FONT_PATH;
    return mapc_load_message_font(MESSAGE_FONT_PATH) || mapc_load_message_font(beside);
}

static bool mapc_has_messages(const World& map) {
    for (const Trigger& t : map.triggers) {
        if (t.type == TRIGGER_MESSAGE && t.data[0] != '\0')
            return true;
    }
    return false;
}

static void mapc_usage(FILE* out) {
    fputs(
        "usage: mapc SOURCE.lvl OUTPUT.MAP\n"
        "\n"
        "Compiles a level source into the map file the game reads. The level format\n"
        "(directives, layers, special cells, checks) is described in docs/levels.md;\n"
        "play the result with: tolve --map OUTPUT.MAP [--level N]\n",
        out);
}

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        mapc_usage(stdout);
        return 0;
    }
    if (argc != 3) {
        mapc_usage(stderr);
        return 2;
    }
    bool font = mapc_find_font(argv[1]);
    auto map = std::make_unique<World>();
    std::vector<std::string> errors, warnings;
    bool ok = mapc_compile_file(argv[1], *map, errors, &warnings);
    if (!font && mapc_has_messages(*map))
        fprintf(stderr, "mapc: warning: no usable font %s: message widths not checked\n", MESSAGE_FONT_PATH);
    for (const std::string& w : warnings)
        fprintf(stderr, "%s\n", w.c_str());
    if (!ok) {
        for (const std::string& e : errors)
            fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    FILE* f = fopen(argv[2], "wb");
    if (f == nullptr || fwrite(map.get(), sizeof(World), 1, f) != 1) {
        fprintf(stderr, "mapc: cannot write %s\n", argv[2]);
        if (f)
            fclose(f);
        return 1;
    }
    if (fclose(f) != 0) {
        fprintf(stderr, "mapc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
