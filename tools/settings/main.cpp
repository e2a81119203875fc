// tolve-settings: shows and writes the game's 64-byte settings file
// ("config.cc": 13 key bindings, mouse sensitivity, music and effects
// volume) with readable names instead of raw key codes.
//
//   tolve-settings                         show config.cc (or the defaults)
//   tolve-settings set forward=UP back=DOWN sensitivity=1.5
//   tolve-settings --file other.cc reset
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <climits>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio.h"
#include "cli.h"
#include "controls.h"
#include "platform/file_write.h"
#include "vantorline.h"

namespace {

// The file is the game's own ConfigFile record, byte for byte.
static_assert(CONFIG_BINDINGS == CONTROL_SLOTS);
using SettingsFile = ConfigFile;

// The setting names of the 13 binding slots. Slots 8 and 9 are always 1 and
// 2 in the game whatever the file says; 0, 10 and 11 do nothing.
const char* const SLOT_NAMES[CONTROL_SLOTS] = {
    "slot0", "forward", "back",  "step-left", "step-right", "turn-left",  "turn-right",
    "act",   "slot8",   "slot9", "slot10",    "slot11",     "act-button",
};

// One row of a name table. The same rows serve both directions: code to name when settings are
// shown, name to code when they are set.
struct KeyName {
    const char* name;
    int code;
};

// The keys whose names can't be worked out from their codes. A row added here is picked up by
// key_name, key_code and the --keys list alike, so the names must stay distinct, also when case is
// ignored.
const KeyName KEY_NAMES[] = {
    {"SPACE", KEY_SPACE},
    {"APOSTROPHE", KEY_APOSTROPHE},
    {"COMMA", KEY_COMMA},
    {"MINUS", KEY_MINUS},
    {"PERIOD", KEY_PERIOD},
    {"SLASH", KEY_SLASH},
    {"SEMICOLON", KEY_SEMICOLON},
    {"EQUAL", KEY_EQUAL},
    {"LEFT_BRACKET", KEY_LEFT_BRACKET},
    {"BACKSLASH", KEY_BACKSLASH},
    {"RIGHT_BRACKET", KEY_RIGHT_BRACKET},
    {"GRAVE", KEY_GRAVE},
    {"ESCAPE", KEY_ESCAPE},
    {"ENTER", KEY_ENTER},
    {"TAB", KEY_TAB},
    {"BACKSPACE", KEY_BACKSPACE},
    {"INSERT", KEY_INSERT},
    {"DELETE", KEY_DELETE},
    {"RIGHT", KEY_RIGHT},
    {"LEFT", KEY_LEFT},
    {"DOWN", KEY_DOWN},
    {"UP", KEY_UP},
    {"PAGE_UP", KEY_PAGE_UP},
    {"PAGE_DOWN", KEY_PAGE_DOWN},
    {"HOME", KEY_HOME},
    {"END", KEY_END},
    {"CAPS_LOCK", KEY_CAPS_LOCK},
    {"SCROLL_LOCK", KEY_SCROLL_LOCK},
    {"NUM_LOCK", KEY_NUM_LOCK},
    {"PRINT_SCREEN", KEY_PRINT_SCREEN},
    {"PAUSE", KEY_PAUSE},
    {"KP_DECIMAL", KEY_KP_DECIMAL},
    {"KP_DIVIDE", KEY_KP_DIVIDE},
    {"KP_MULTIPLY", KEY_KP_MULTIPLY},
    {"KP_SUBTRACT", KEY_KP_SUBTRACT},
    {"KP_ADD", KEY_KP_ADD},
    {"KP_ENTER", KEY_KP_ENTER},
    {"KP_EQUAL", KEY_KP_EQUAL},
    {"LEFT_SHIFT", KEY_LEFT_SHIFT},
    {"LEFT_CONTROL", KEY_LEFT_CONTROL},
    {"LEFT_ALT", KEY_LEFT_ALT},
    {"LEFT_SUPER", KEY_LEFT_SUPER},
    {"RIGHT_SHIFT", KEY_RIGHT_SHIFT},
    {"RIGHT_CONTROL", KEY_RIGHT_CONTROL},
    {"RIGHT_ALT", KEY_RIGHT_ALT},
    {"RIGHT_SUPER", KEY_RIGHT_SUPER},
    {"MENU", KEY_KB_MENU},
};

// Kept apart from KEY_NAMES because LEFT and RIGHT are also arrow keys. binding_name and
// settings_set pick the table by slot.
const KeyName BUTTON_NAMES[] = {
    {"LEFT", MOUSE_LEFT_BUTTON}, {"RIGHT", MOUSE_RIGHT_BUTTON}, {"MIDDLE", MOUSE_MIDDLE_BUTTON}};

// Name of a key code: letters and digits are themselves, F1..F12, KP_0..KP_9,
// the table above, -1 "none"; anything else is shown as its number.
void key_name(int code, char* out, size_t size) {
    if (code == -1) {
        snprintf(out, size, "none");
    } else if (code >= KEY_A && code <= KEY_Z) {
        // Letter and digit codes equal their ASCII values, so the code prints directly as a
        // character: 87 gives W.
        snprintf(out, size, "%c", code);
    } else if (code >= KEY_ZERO && code <= KEY_NINE) {
        snprintf(out, size, "%c", code);
    } else if (code >= KEY_F1 && code <= KEY_F12) {
        snprintf(out, size, "F%d", code - KEY_F1 + 1);
    } else if (code >= KEY_KP_0 && code <= KEY_KP_9) {
        snprintf(out, size, "KP_%d", code - KEY_KP_0);
    } else {
        // The number is written first and stays as the fallback. A match in the table then
        // overwrites it.
        snprintf(out, size, "%d", code);
        for (const KeyName& k : KEY_NAMES) {
            if (k.code == code)
                snprintf(out, size, "%s", k.name);
        }
    }
}

// The reverse of key_name for typed names, ignoring case. *code is written only on success; false
// means the name is unknown.
bool key_code(const char* name, int* code) {
    size_t n = strlen(name);
    if (strcasecmp(name, "none") == 0) {
        *code = -1;
        return true;
    }
    // Setting bit 0x20 turns an upper-case ASCII letter into lower case and leaves a lower-case
    // one alone. Both w and W give 22 after 'a' is taken off, hence KEY_A + 22.
    if (n == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
        *code = KEY_A + ((name[0] | 0x20) - 'a');
        return true;
    }
    // A single digit means the key with that digit on it, not a raw code: "5" becomes KEY_ZERO +
    // 5.
    if (n == 1 && name[0] >= '0' && name[0] <= '9') {
        *code = KEY_ZERO + (name[0] - '0');
        return true;
    }
    // One loop covers two families. f runs from 1 to 12 for F1 to F12, while f - 1 gives the
    // keypad digit, so f = 1 tests F1 and then KP_0. The f <= 10 test stops the keypad names at
    // KP_9.
    for (int f = 1; f <= 12; f++) {
        char text[8];
        snprintf(text, sizeof(text), "F%d", f);
        if (strcasecmp(name, text) == 0) {
            *code = KEY_F1 + f - 1;
            return true;
        }
        snprintf(text, sizeof(text), "KP_%d", f - 1);
        if (f <= 10 && strcasecmp(name, text) == 0) {
            *code = KEY_KP_0 + f - 1;
            return true;
        }
    }
    for (const KeyName& k : KEY_NAMES) {
        if (strcasecmp(name, k.name) == 0) {
            *code = k.code;
            return true;
        }
    }
    return false;
}

// Same approach as key_name: the number is the fallback, and a matching row replaces it.
void button_name(int code, char* out, size_t size) {
    snprintf(out, size, "%d", code);
    for (const KeyName& b : BUTTON_NAMES) {
        if (b.code == code)
            snprintf(out, size, "%s", b.name);
    }
}

// Accepts only the names in BUTTON_NAMES, ignoring case. Unlike key_code it knows no "none".
bool button_code(const char* name, int* code) {
    for (const KeyName& b : BUTTON_NAMES) {
        if (strcasecmp(name, b.name) == 0) {
            *code = b.code;
            return true;
        }
    }
    return false;
}

// The game's own defaults, taken from its tables.
SettingsFile settings_defaults(void) {
    // The defaults are read from global state, so both setters must run first. They overwrite
    // whatever an earlier settings_in_play left in the same globals.
    controls_set_defaults();
    audio_set_defaults();
    SettingsFile s;
    memcpy(s.bindings, controls_button_mapping, sizeof(s.bindings));
    s.mouseSensitivity = controls_mouse_sensitivity;
    s.musicVolume = audio_music_volume;
    s.sfxVolume = audio_sfx_volume;
    return s;
}

// Reads the file as the game judges it: missing, not 64 bytes, or with no
// forward binding (0) means the defaults. Returns why when it is not used.
const char* settings_read(const char* path, SettingsFile* s) {
    *s = settings_defaults();
    FILE* f = fopen(path, "rb");
    if (f == nullptr)
        return "missing";
    // Read into a local record, so a short or rejected file can't leave *s half filled. *s keeps
    // the defaults set above until every check has passed.
    SettingsFile read;
    size_t got = fread(&read, 1, sizeof(read), f);
    // fread stops after 64 bytes whether or not more follow. Asking for one further byte is what
    // tells a 64-byte file from a longer one.
    bool longer = fgetc(f) != EOF;
    fclose(f);
    if (got != sizeof(read) || longer)
        return "not 64 bytes";
    if (read.bindings[CONTROL_FORWARD] == 0)
        return "blank (forward is 0)";
    *s = read;
    return nullptr;
}

// What the game makes of a record: its own cleaning, run on a copy.
SettingsFile settings_in_play(const SettingsFile& stored) {
    SettingsFile s = stored;
    // The outcome is taken from the control and audio globals, not from s, so each field is copied
    // back below. Calling this therefore changes those globals as a side effect.
    vantor_apply_config(s);
    memcpy(s.bindings, controls_button_mapping, sizeof(s.bindings));
    s.mouseSensitivity = controls_mouse_sensitivity;
    s.musicVolume = audio_music_volume;
    s.sfxVolume = audio_sfx_volume;
    return s;
}

// The slot decides how a code is read: act-button holds a mouse button, the other slots hold keys.
void binding_name(int slot, int code, char* out, size_t size) {
    if (slot == CONTROL_ACT_MOUSE) {
        button_name(code, out, size);
    } else {
        key_name(code, out, size);
    }
}

// Compares bits rather than values. A NaN matches an identical NaN, which == would call different,
// and 0.0 differs from -0.0.
bool same_float(float a, float b) {
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Prints the settings the game will use for the stored record, after one
// comment line for each value the file holds that the game uses otherwise.
void settings_show(const SettingsFile& stored) {
    SettingsFile s = settings_in_play(stored);
    // Two buffers, because the stored and the used name appear in the same printf.
    char text[32], held[32];
    // Starts at 1, so slot0 is neither compared nor printed; settings_set doesn't accept it
    // either.
    for (int slot = 1; slot < CONTROL_SLOTS; slot++) {
        if (stored.bindings[slot] != s.bindings[slot]) {
            binding_name(slot, stored.bindings[slot], held, sizeof(held));
            binding_name(slot, s.bindings[slot], text, sizeof(text));
            printf("# the file holds %s=%s; the game uses %s\n", SLOT_NAMES[slot], held, text);
        }
    }
    const char* names[3] = {"sensitivity", "music", "effects"};
    const float heldValues[3] = {stored.mouseSensitivity, stored.musicVolume, stored.sfxVolume};
    const float usedValues[3] = {s.mouseSensitivity, s.musicVolume, s.sfxVolume};
    for (int i = 0; i < 3; i++) {
        if (!same_float(heldValues[i], usedValues[i])) {
            printf("# the file holds %s=%g; the game uses %g\n", names[i], heldValues[i], usedValues[i]);
        }
    }
    // These lines use the same NAME=VALUE form and names that settings_set takes. Notes start with
    // # to set them apart.
    for (int slot = 1; slot < CONTROL_SLOTS; slot++) {
        binding_name(slot, s.bindings[slot], text, sizeof(text));
        printf("%s=%s\n", SLOT_NAMES[slot], text);
    }
    printf("sensitivity=%g\nmusic=%g\neffects=%g\n", s.mouseSensitivity, s.musicVolume, s.sfxVolume);
}

bool parse_float(const char* text, float* value) {
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double v = strtod(text, &end);
    // Turns down an empty value ("music="), trailing text ("1.5x"), and "inf" or "nan". NaN has to
    // be stopped here, since both range comparisons in set_float would be false for it and let it
    // through.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v))
        return false;
    *value = static_cast<float>(v);
    return true;
}

bool set_float(const char* name, const char* value, float low, float high, float* field) {
    float v = 0.0f;
    // The range test runs on the float, not on strtod's double. Typed 0.1 becomes exactly 0.1f and
    // passes as the lower limit; as a double it would be slightly below 0.1f and be refused.
    // *field is untouched on failure.
    if (!parse_float(value, &v) || v < low || v > high) {
        fprintf(stderr, "tolve-settings: %s must be a number from %g to %g, not \"%s\"\n", name, low, high,
                value);
        return false;
    }
    *field = v;
    return true;
}

// Applies one NAME=VALUE to the record.
bool settings_set(SettingsFile* s, const char* assignment) {
    // Splits at the first '=', so any further one belongs to the value.
    const char* equals = strchr(assignment, '=');
    if (equals == nullptr) {
        fprintf(stderr, "tolve-settings: expected NAME=VALUE, not \"%s\"\n", assignment);
        return false;
    }
    char name[32];
    size_t length = static_cast<size_t>(equals - assignment);
    // Copies at most 31 characters. No setting name is that long, so a name cut short matches
    // nothing and ends as an unknown setting.
    snprintf(name, sizeof(name), "%.*s", static_cast<int>(length < sizeof(name) ? length : sizeof(name) - 1),
             assignment);
    const char* value = equals + 1;
    // Setting names must match in exact case, unlike key and button names. The limits passed here
    // are repeated in the help text of PROGRAM and should change together with it.
    if (strcmp(name, "sensitivity") == 0)
        return set_float(name, value, 0.1f, 3.0f, &s->mouseSensitivity);
    if (strcmp(name, "music") == 0)
        return set_float(name, value, 0.0f, 1.0f, &s->musicVolume);
    if (strcmp(name, "effects") == 0)
        return set_float(name, value, 0.0f, 1.0f, &s->sfxVolume);
    for (int slot = 1; slot < CONTROL_SLOTS; slot++) {
        if (strcmp(name, SLOT_NAMES[slot]) != 0)
            continue;
        int code = 0;
        bool mouse = slot == CONTROL_ACT_MOUSE;
        // The slot picks the lookup, so act-button=LEFT stores the left mouse button while
        // forward=LEFT stores the left arrow key. "none" stores -1, which is not the 0 in forward
        // that makes settings_read drop a file.
        if (!(mouse ? button_code(value, &code) : key_code(value, &code))) {
            fprintf(stderr, "tolve-settings: unknown %s \"%s\" for %s (see --keys)\n",
                    mouse ? "mouse button" : "key", value, name);
            return false;
        }
        s->bindings[slot] = code;
        return true;
    }
    fprintf(stderr, "tolve-settings: unknown setting \"%s\" (see --help)\n", name);
    return false;
}

// Writes the whole record with the shared careful writer: a write that
// fails (a full disk, a file size limit) leaves the old file as it was. A
// link is followed: the file it names is replaced.
bool settings_write(const char* path, const SettingsFile& s) {
    struct stat st;
    // Checked before writing, because the error message depends on whether a file was there
    // beforehand.
    bool existed = stat(path, &st) == 0;
    if (!platform_write_file(path, &s, sizeof(s))) {
        fprintf(stderr, "tolve-settings: cannot write %s (%s); %s\n", path, strerror(errno),
                existed ? "the file is left as it was" : "nothing was written");
        return false;
    }
    return true;
}

// Each value is the position of its row in OPTIONS, and main compares the result of cli_next with
// it. A new option needs the same place in both, and the count in PROGRAM raised.
enum Option {
    OPTION_FILE,
    OPTION_KEYS
};

const CliOption OPTIONS[] = {
    {"--file", "FILE", "the settings file to show or write instead"},
    {"--keys", nullptr, "list every key name and exit"},
};

const CliProgram PROGRAM = {
    "tolve-settings",
    "[--file FILE] [show | set NAME=VALUE... | reset]",
    "Shows or writes the game's settings file: config.cc in the folder the game\n"
    "is started from when there is one, else ~/.config/tolve/config.cc (under\n"
    "$XDG_CONFIG_HOME when set), the folder made when first written; --file\n"
    "names another. `show` (the default) prints what the game will use; `set`\n"
    "changes the named settings and keeps the rest; `reset` writes the defaults.\n"
    "\n"
    "Settings:\n"
    "  forward back step-left step-right turn-left turn-right   keys (see --keys)\n"
    "  act                  a key; stored, not used in play\n"
    "  act-button           LEFT, RIGHT or MIDDLE; stored, not used in play\n"
    "  slot8 slot9          stored, but the game always puts 1 and 2 there\n"
    "  slot10 slot11        stored, not used\n"
    "  sensitivity          mouse speed, 0.1 to 3.0\n"
    "  music effects        volumes, 0 to 1; stored, but the game starts its\n"
    "                       sound at 0.8",
    OPTIONS,
    2,
    "Example: tolve-settings set forward=UP back=DOWN turn-left=LEFT\n"
    "         turn-right=RIGHT sensitivity=1.5",
};

// Letters, digits, F keys, keypad digits and "none" are spelled out because key_code works them
// out without a table. The mouse buttons are also written by hand, so a change to BUTTON_NAMES
// must be repeated here.
void print_keys(void) {
    printf("Keys: A..Z, 0..9, F1..F12, KP_0..KP_9, none");
    for (const KeyName& k : KEY_NAMES)
        printf(", %s", k.name);
    printf("\nMouse buttons (act-button): LEFT, RIGHT, MIDDLE\n");
}

// The game's own settings file lives in the user's settings folder unless
// the working directory holds one; writing there makes the folder first.
bool settings_make_folder(const char* path) {
    std::string folder(path);
    size_t slash = folder.rfind('/');
    // A bare "config.cc" lies in the working directory and "/config.cc" in the root, so neither
    // needs a folder made. For "a/b/config.cc" the folder is "a/b".
    if (slash == std::string::npos || slash == 0)
        return true;
    folder.resize(slash);
    if (platform_make_folders(folder.c_str()))
        return true;
    fprintf(stderr, "tolve-settings: cannot create the folder %s\n", folder.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = vantor_config_path();
    bool ownFile = false;
    // Holds the command word and its assignments together, so one call takes at most 63
    // assignments.
    const char* words[64];
    int count = 0;
    CliParser parser;
    cli_begin(&parser, &PROGRAM, argc, argv);
    // Words are only collected here and acted on after the loop, so --file applies to the command
    // wherever the parser meets it. --keys ends the program at once.
    for (int next = cli_next(&parser); next != CLI_END; next = cli_next(&parser)) {
        if (next == CLI_STOP)
            return parser.status;
        if (next == OPTION_KEYS) {
            print_keys();
            return 0;
        }
        if (next == OPTION_FILE) {
            path = parser.values[0];
            ownFile = true;
        } else if (count == static_cast<int>(sizeof(words) / sizeof(words[0]))) {
            return cli_usage_error(&parser, "too many settings at once");
        } else {
            words[count++] = parser.values[0];
        }
    }
    const char* command = count > 0 ? words[0] : "show";
    SettingsFile settings;
    // Read before the command is chosen: show prints this record and set builds on it, so with an
    // unusable file set starts from the defaults. reset ignores it.
    const char* unused = settings_read(path, &settings);
    if (strcmp(command, "show") == 0 && count <= 1) {
        if (unused != nullptr)
            printf("# %s: %s, so the game uses these defaults\n", path, unused);
        else
            printf("# %s\n", path);
        settings_show(settings);
        return 0;
    }
    if (strcmp(command, "reset") == 0 && count == 1) {
        // The folder comes first, as the write needs it. With --file this step is skipped, so no
        // folder is made here for a path the user named.
        if ((!ownFile && !settings_make_folder(path)) || !settings_write(path, settings_defaults()))
            return 1;
        printf("# wrote %s\n", path);
        return 0;
    }
    if (strcmp(command, "set") == 0 && count > 1) {
        // Assignments apply in order, so a repeated name keeps its last value. One bad assignment
        // exits with 2 before anything is written; a failed write exits with 1.
        for (int i = 1; i < count; i++) {
            if (!settings_set(&settings, words[i]))
                return 2;
        }
        if ((!ownFile && !settings_make_folder(path)) || !settings_write(path, settings))
            return 1;
        printf("# wrote %s\n", path);
        // Shown after writing so the user sees where the game departs from what was just stored,
        // as when slot8=Q is saved but the game uses 1.
        settings_show(settings);
        return 0;
    }
    return cli_usage_error(&parser, "expected show, set NAME=VALUE... or reset");
}
