#include "levelsource.h"

#include <cstring>
#include <string>
#include <vector>

#include "content.h"
#include "mapc.h"
#include "messagePopup.h"
#include "platform/font_metrics.h"
#include "player.h"
#include "vantorline.h"
#include "world.h"

namespace {

// The level played for the --map file, and the record a reload is read
// into before it is known to be good.
World levelsource_image;
World levelsource_scratch;

const char* levelsource_path = nullptr;  // the file watched, null when none
bool levelsource_recording = false;
long long levelsource_stamp_time = -1;
long long levelsource_stamp_size = -1;
int levelsource_ticks = 0;

char levelsource_popup[MESSAGE_MAX_LENGTH + 1];  // the popup keeps a pointer to it

// The compiler warns about a message line wider than the view once it knows
// the game's font: read from the data, as soon as the data has been found.
void levelsource_load_font(void) {
    static bool loaded = false;
    if (loaded || !FileExists(MESSAGE_FONT_PATH)) {
        return;
    }
    loaded = true;
    unsigned int size = 0;
    unsigned char* data = LoadFileData(MESSAGE_FONT_PATH, &size);
    float advances[PLATFORM_FONT_GLYPHS];
    bool read = data != nullptr && platform_font_advances(data, size, advances);
    UnloadFileData(data);
    mapc_set_message_font(read ? advances : nullptr);
}

// Reads and compiles a source into `out`; the look it names into `theme`.
bool levelsource_compile(const char* path, World& out, int* theme, std::vector<std::string>& errors,
                         std::vector<std::string>& warnings) {
    long long size = platform_file_size(path);
    if (size < 0) {
        errors.push_back(std::string(path) + ":1:1: cannot read the file");
        return false;
    }
    if (size > LEVELSOURCE_MAX_BYTES) {
        errors.push_back(std::string(path) + ":1:1: " + std::to_string(size) +
                         " bytes: too large for a level source (at most " +
                         std::to_string(LEVELSOURCE_MAX_BYTES) + ")");
        return false;
    }
    unsigned int read = 0;
    unsigned char* data = size > 0 ? LoadFileData(path, &read) : nullptr;
    if (size > 0 && data == nullptr) {
        errors.push_back(std::string(path) + ":1:1: cannot read the file");
        return false;
    }
    std::string text(reinterpret_cast<const char*>(data), read);
    UnloadFileData(data);
    levelsource_load_font();
    return mapc_compile(path, text, out, errors, &warnings, theme);
}

// Reads a map file into `out`, judged by its size first.
bool levelsource_read_map(const char* path, World& out, std::vector<std::string>& errors) {
    long long size = 0;
    unsigned char* data = platform_load_file_of_size(path, WORLD_FILE_SIZE, &size);
    if (data == nullptr) {
        errors.push_back(size < 0 ? std::string(path) + ": cannot read the map file"
                                  : std::string(path) + ": not a map file: " + std::to_string(size) +
                                        " bytes, a map holds " + std::to_string(WORLD_FILE_SIZE));
        return false;
    }
    memcpy(&out, data, WORLD_FILE_SIZE);
    UnloadFileData(data);
    return true;
}

// The scratch record becomes the level played for `path`.
void levelsource_take(const char* path, int theme) {
    memcpy(&levelsource_image, &levelsource_scratch, sizeof(World));
    world_set_map_image(path, &levelsource_image);
    vantor_map_override_theme = theme;
}

// Appends `word` to the popup text, starting a new line when the line would
// be wider than the view shows.
void levelsource_popup_add(std::string& text, std::string& line, const std::string& word) {
    std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && MeasureTextEx(vantor_font_ui, longer.c_str(), MESSAGE_FONT_SIZE, MESSAGE_SPACING).x >
                             MESSAGE_WIDEST_LINE) {
        text += line + "\n";
        line = word;
    } else {
        line = longer;
    }
}

// "NAME, line L:" over the compiler's message, broken into lines that fit
// the view and cut to what the popup shows.
void levelsource_set_popup(const std::string& first) {
    std::string where, message = first;
    std::string prefix = std::string(levelsource_path) + ":";
    const char* base = strrchr(levelsource_path, '/');
    base = base != nullptr ? base + 1 : levelsource_path;
    if (first.compare(0, prefix.size(), prefix) == 0) {
        std::string rest = first.substr(prefix.size());
        size_t colon = rest.find(':');
        size_t second = colon == std::string::npos ? std::string::npos : rest.find(':', colon + 1);
        bool numbered = colon != std::string::npos && colon > 0 &&
                        rest.find_first_not_of("0123456789") == colon && second != std::string::npos;
        where = std::string(base) + (numbered ? ", line " + rest.substr(0, colon) : "") + ":";
        message = numbered ? rest.substr(second + 1) : rest;
    } else {
        where = std::string(base) + ":";
    }
    size_t start = message.find_first_not_of(' ');
    message = start == std::string::npos ? "" : message.substr(start);
    std::string text = where + "\n", line;
    for (size_t at = 0; at < message.size();) {
        size_t end = message.find(' ', at);
        if (end == std::string::npos)
            end = message.size();
        if (end > at)
            levelsource_popup_add(text, line, message.substr(at, end - at));
        at = end + 1;
    }
    text += line;
    if (text.size() > MESSAGE_MAX_LENGTH)
        text = text.substr(0, MESSAGE_MAX_LENGTH - 3) + "...";
    snprintf(levelsource_popup, sizeof(levelsource_popup), "%s", text.c_str());
}

// The level is loaded again where it is being played; the player stays
// where it stood if that tile is still open.
void levelsource_reload_in_place(void) {
    if (!vantor_game_in_progress || vantor_current_level_index != vantor_map_override_level) {
        return;
    }
    Vector2 position = playerPosition;
    float facing = playerRotation;
    vantorline_load_level(vantor_current_level_index);
    bool inside = position.x >= 0.0f && position.y >= 0.0f && position.x < static_cast<float>(MAP_SIZE) &&
                  position.y < static_cast<float>(MAP_SIZE);
    if (inside && !content_tile_blocks(world, static_cast<int>(position.x), static_cast<int>(position.y))) {
        playerPosition = position;
        playerRotation = facing;
    }
}

}  // namespace

bool levelsource_is_source(const char* path) {
    size_t length = path != nullptr ? strlen(path) : 0;
    return length >= 4 && strcasecmp(path + length - 4, ".lvl") == 0;
}

bool levelsource_open(const char* path, FILE* err, int* errorCount) {
    std::vector<std::string> errors, warnings;
    int theme = -1;
    bool ok = levelsource_compile(path, levelsource_scratch, &theme, errors, warnings);
    for (const std::string& line : warnings) {
        fprintf(err, "%s\n", line.c_str());
    }
    for (const std::string& line : errors) {
        fprintf(err, "%s\n", line.c_str());
    }
    if (errorCount != nullptr) {
        *errorCount = static_cast<int>(errors.size());
    }
    if (ok) {
        levelsource_take(path, theme);
    }
    return ok;
}

void levelsource_watch(const char* path, bool recording) {
    levelsource_path = path;
    levelsource_recording = recording;
    levelsource_ticks = 0;
    levelsource_popup[0] = '\0';
    if (path == nullptr || !platform_file_stamp(path, &levelsource_stamp_time, &levelsource_stamp_size)) {
        levelsource_stamp_time = levelsource_stamp_size = -1;
    }
}

void levelsource_poll(void) {
    if (levelsource_path == nullptr || ++levelsource_ticks < LEVELSOURCE_POLL_TICKS) {
        return;
    }
    levelsource_ticks = 0;
    long long time = -1, size = -1;
    if (!platform_file_stamp(levelsource_path, &time, &size)) {
        time = size = -1;  // gone for now (an editor between writing and renaming): wait
    }
    if (time == levelsource_stamp_time && size == levelsource_stamp_size) {
        return;
    }
    levelsource_stamp_time = time;
    levelsource_stamp_size = size;
    if (time >= 0) {
        levelsource_reload();
    }
}

bool levelsource_reload(void) {
    if (levelsource_path == nullptr) {
        return false;
    }
    std::vector<std::string> errors, warnings;
    int theme = -1;
    bool source = levelsource_is_source(levelsource_path);
    bool ok = source ? levelsource_compile(levelsource_path, levelsource_scratch, &theme, errors, warnings)
                     : levelsource_read_map(levelsource_path, levelsource_scratch, errors);
    for (const std::string& line : warnings) {
        platform_warn("%s\n", line.c_str());
    }
    if (!ok) {
        for (const std::string& line : errors) {
            platform_warn("%s\n", line.c_str());
        }
        platform_warn("TOLVE: %s %s; the last good level plays on\n", levelsource_path,
                      source ? "does not compile" : "cannot be played");
        levelsource_set_popup(errors.empty() ? std::string(levelsource_path) : errors.front());
        messagepopup_show_message(levelsource_popup);
        return false;
    }
    levelsource_popup[0] = '\0';
    levelsource_take(levelsource_path, theme);
    levelsource_reload_in_place();
    platform_print("TOLVE: reloaded %s%s\n", levelsource_path,
                   levelsource_recording ? " (the recording will not replay from here on)" : "");
    fflush(stdout);  // seen at once by whoever started the game, even through a pipe
    return true;
}

const char* levelsource_error_text(void) {
    return levelsource_popup;
}

bool levelsource_take_map_option(CliParser* parser, const char* value) {
    if (levelsource_is_source(value)) {
        int errors = 0;
        // A folder, a FIFO or a device is no source (nor read as one).
        if (!cli_readable(value) || platform_file_size(value) < 0) {
            cli_fail(parser, CLI_EXIT_FAILED, "--map: cannot read the level source \"%s\"", value);
            return false;
        }
        if (!levelsource_open(value, parser->err, &errors)) {
            cli_fail(parser, CLI_EXIT_FAILED, "--map: the level source \"%s\" does not compile (%d error%s)",
                     value, errors, errors == 1 ? "" : "s");
            return false;
        }
        return true;
    }
    long long size = cli_readable(value) ? platform_file_size(value) : -1;
    if (size < 0) {
        cli_fail(parser, CLI_EXIT_FAILED, "--map: cannot read the map file \"%s\"", value);
        return false;
    }
    if (size != static_cast<long long>(WORLD_FILE_SIZE)) {
        cli_fail(parser, CLI_EXIT_FAILED, "--map: \"%s\" is not a map file: %lld bytes, a map holds %zu",
                 value, size, WORLD_FILE_SIZE);
        return false;
    }
    return true;
}
