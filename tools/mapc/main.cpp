// mapc [options] SOURCE.lvl OUTPUT.MAP: compiles a level source into a map file.
// Errors go to standard error as "file:line:column: message"; the map file
// is written only when there are none. Warnings are printed and do not stop it.
// Message lines are measured with the game's font, found as the game finds
// it (Assets/ in the working folder), in the Assets/ folder beside the
// source's folder (levels/../Assets), or in the installed game's data.
#include <cstdio>
#include <memory>
#include <string>

#include "cli.h"
#include "mapc.h"
#include "messagePopup.h"

// Without the font the map is still made; one line says the widths of its
// messages went unchecked.
static bool mapc_find_font(const char* source) {
    std::string beside = source;
    size_t slash = beside.find_last_of('/');
    beside = (slash == std::string::npos ? std::string("..") : beside.substr(0, slash) + "/..") + "/" +
             MESSAGE_FONT_PATH;
    if (mapc_load_message_font(MESSAGE_FONT_PATH) || mapc_load_message_font(beside))
        return true;
    // An installed mapc measures with the installed game's font.
    char where[4096];
    return platform_data_find(nullptr, nullptr, 0) &&
           mapc_load_message_font(platform_data_path(MESSAGE_FONT_PATH, where, sizeof(where)));
}

static bool mapc_has_messages(const World& map) {
    for (const Trigger& t : map.triggers) {
        if (t.type == TRIGGER_MESSAGE && t.data[0] != '\0')
            return true;
    }
    return false;
}

static const CliProgram mapc_program = {
    "mapc",
    "[options] SOURCE.lvl OUTPUT.MAP",
    "Compiles a level source into the map file the game reads. The level format\n"
    "(directives, layers, special cells, checks) is described in docs/levels.md.\n"
    "Errors are printed as \"file:line:column: message\" and no map file is\n"
    "written; warnings are printed and do not stop it.",
    nullptr,
    0,
    "Play the result with: tolve --map OUTPUT.MAP [--level N]",
};

int main(int argc, char** argv) {
    CliParser parser;
    cli_begin(&parser, &mapc_program, argc, argv);
    const char* paths[2];
    int count = 0;
    if (int status = cli_read_arguments(&parser, paths, 2, &count); status != CLI_RUN)
        return status;
    if (count < 2)
        return cli_usage_error(&parser, "needs SOURCE.lvl and OUTPUT.MAP");
    if (!cli_readable(paths[0]))
        return cli_fail(&parser, CLI_EXIT_FAILED, "cannot read the level source \"%s\"", paths[0]);
    bool font = mapc_find_font(paths[0]);
    auto map = std::make_unique<World>();
    std::vector<std::string> errors, warnings;
    bool ok = mapc_compile_file(paths[0], *map, errors, &warnings);
    if (!font && mapc_has_messages(*map))
        fprintf(stderr, "mapc: warning: no usable font %s: message widths not checked\n", MESSAGE_FONT_PATH);
    for (const std::string& w : warnings)
        fprintf(stderr, "%s\n", w.c_str());
    if (!ok) {
        for (const std::string& e : errors)
            fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    // The old map stays whole if the new one cannot be written.
    if (!cli_write_file(paths[1], map.get(), sizeof(World)))
        return cli_fail(&parser, CLI_EXIT_FAILED, "cannot write %s", paths[1]);
    return 0;
}
