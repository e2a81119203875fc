/*
 * Drives the game from start-up to quitting, with one call of vantorline_tick per frame. A tick
 * first runs vantorline_update, which switches level if asked, moves the actors and the player,
 * and has the raycaster render the view. vantorline_draw_to_window then uploads that view, draws
 * the overlays on top and shows the result scaled up. Level changes go through
 * vantorline_load_level, steered by the current index and the is_needing_next_map flag that event
 * triggers raise. vantorline_init must run first, since it creates the pixel buffer, the window
 * and the render target that a tick uses.
 */
#include "vantorline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio.h"
#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "gib.h"
#include "messagePopup.h"
#include "player.h"
#include "raycaster.h"
#include "sprite.h"
#include "world.h"

// The order is the order of play, and the same index serves as the theme number in
// vantor_map_override_theme.
const VantorLevel vantor_levels[VANTOR_LEVEL_COUNT] = {
    {"Assets/prison.png", "Assets/PRISON.MAP", "PRISON BREAK", 1},
    {"Assets/dock.png", "Assets/DOCK.MAP", "DOCK DANGER", 2},
    {"Assets/ship.png", "Assets/SHIP.MAP", "SHIP SHAPE", 3},
};

RenderTexture2D vantor_renderTexture;
bool vantor_quit = false;

int vantor_current_level_index = 0;
// False until the first level is loaded, which makes the first update load it.
bool vantor_game_in_progress = false;
// Raised by trigger_activate_event and acted on at the start of an update, so the world is not
// replaced halfway through a tick.
bool is_needing_next_map = false;
const char* vantor_map_override = nullptr;
int vantor_map_override_level = 0;
int vantor_map_override_theme = -1;
static_assert(CONTENT_THEME_COUNT == VANTOR_LEVEL_COUNT, "one look per level of the cycle");

static const char* const VANTOR_FONT_PATH = MESSAGE_FONT_PATH;
static const char* const VANTOR_ICON_PATH = "Assets/icons/tolve-64.png";

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void vantorline_init(void) {
    vantor_load_config();
    // The buffer lives for the whole run; all zero before the first frame.
    if (!vantor_pixel_buffer_create()) {
        fputs("TOLVE: out of memory for the pixel buffer\n", stderr);
        exit(1);
    }
    // The window brings the graphics context with it, so the render texture and the font can only
    // be loaded after this call.
    InitWindow(SCREEN_WIDTH * WINDOW_SCALE, SCREEN_HEIGHT * WINDOW_SCALE, "TOLVE");
    SetTargetFPS(60);
    // Replaces raylib's default exit key, Escape, which vantorline_update handles itself on
    // release.
    SetExitKey(KEY_F4);
    Image icon = LoadImage(VANTOR_ICON_PATH);
    SetWindowIcon(icon);
    UnloadImage(icon);
    vantor_renderTexture = LoadRenderTexture(SCREEN_WIDTH, SCREEN_HEIGHT);
    vantor_font_ui = LoadFont(VANTOR_FONT_PATH);
    audio_init();
    player_init();
    enemy_init();
    sprite_init();
}

// ---------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------

const char* vantor_level_map(int index) {
    // Adding the count before the second remainder brings negative indices into range: -1 gives
    // (-1 + 3) % 3 = 2, and 4 gives 1.
    index = ((index % VANTOR_LEVEL_COUNT) + VANTOR_LEVEL_COUNT) % VANTOR_LEVEL_COUNT;
    bool overridden = vantor_map_override != nullptr && index == vantor_map_override_level;
    return overridden ? vantor_map_override : vantor_levels[index].map;
}

void vantorline_load_level(int levelIndex) {
    // Only 0..2 occur; keep a stray index from reading past the table.
    int index = ((levelIndex % VANTOR_LEVEL_COUNT) + VANTOR_LEVEL_COUNT) % VANTOR_LEVEL_COUNT;
    const VantorLevel& level = vantor_levels[index];
    bool themed = vantor_map_override != nullptr && index == vantor_map_override_level &&
                  vantor_map_override_theme >= 0 && vantor_map_override_theme < VANTOR_LEVEL_COUNT;
    // Only the sheet and the music follow the theme; the title and the map are still chosen by the
    // level's own index.
    const VantorLevel& look = themed ? vantor_levels[vantor_map_override_theme] : level;
    player_reset();
    // Must come before the title is shown, or it would wipe the title, and before world_init
    // overwrites the trigger records that hold the old level's message texts.
    messagepopup_clear();
    vantor_spritesheet_filepath = look.spritesheet;
    vantor_map_filepath = vantor_level_map(index);
    audio_play_music(look.music);
    messagepopup_show_message(level.title);
    // Reads the sheet and map paths from the two globals set above, so they have to be assigned
    // first.
    world_init();
    // Set before the teleport, so a position chosen there wins over this one.
    playerPosition = Vector2{8.0f, 8.0f};
    player_teleport_to_spawn();
    vantor_game_in_progress = true;
    playerRotation = 0.0f;
}

static void vantorline_next_level(void) {
    // Taken before the load resets the player, so it holds the count carried out of the finished
    // level.
    player_hand_count_at_start_of_map = player_current_hand_count;
    vantor_current_level_index = (vantor_current_level_index + 1) % VANTOR_LEVEL_COUNT;
    vantorline_load_level(vantor_current_level_index);
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

bool vantorline_update(void) {
    if (!vantor_game_in_progress) {
        vantorline_load_level(vantor_current_level_index);
    }
    if (is_needing_next_map) {
        vantorline_next_level();
    }
    // Cleared after the load, so a request raised while the level is being set up is dropped
    // instead of skipping a level.
    is_needing_next_map = false;

    controls_tick();
    gib_tick_all();
    enemy_tick_all();
    player_move();
    // Runs after player_move, so the player's light is centred on the same position the view is
    // rendered from.
    world_calculate_sprite_lighting(playerPosition, playerLightEmission);
    raycaster_render(playerPosition.x, playerPosition.y, playerRotation);

    if (playerScene == 1 && IsKeyPressed(KEY_SPACE)) {
        // The reloaded level shows its first frame on the next tick.
        vantorline_load_level(vantor_current_level_index);
        // raylib polls input in EndDrawing, which this tick never reaches, so an Escape release
        // seen now is still there for the next tick's quit check.
        return false;
    }
    // A quit signal from outside (Ctrl+C, kill, a closed terminal) ends the
    // run as releasing Escape does.
    if (IsKeyReleased(KEY_ESCAPE) || platform_quit_signalled()) {
        vantor_quit = true;
        controls_reset_mouse();
    }
    return true;
}

void vantorline_tick(void) {
    if (vantorline_update()) {
        vantorline_draw_to_window();
        audio_tick();
    }
}

Color vantor_damage_tint(float damageFlash) {
    // Truncate to 16 bits, then keep the low byte of the complement, so the
    // tint is defined for any flash value (only 0..1 occur in play).
    float scaled = damageFlash * 255.0f;
    int16_t t = 0;
    // Converting a float outside the range of int16_t is undefined, so such values keep t at 0 and
    // show no tint.
    if (std::isfinite(scaled) && scaled > -32768.0f && scaled < 32768.0f) {
        t = static_cast<int16_t>(scaled);
    }
    unsigned char c = static_cast<unsigned char>(~t & 0xFF);
    return Color{255, c, c, 255};
}

void vantorline_draw_overlays(void) {
    // Replaces the whole texture with the rendered view, so it has to precede the overlays, which
    // would otherwise be overwritten.
    UpdateTexture(vantor_renderTexture.texture, pixeldata);
    BeginTextureMode(vantor_renderTexture);
    player_render_hands();
    player_render_ui();
    player_render_blackout();
    messagepopup_render();
    EndTextureMode();
}

void vantorline_draw_to_window(void) {
    vantorline_draw_overlays();
    Color tint = vantor_damage_tint(playerDamageFlash);
    BeginDrawing();
    // The negative source height flips the picture, because render textures are stored bottom row
    // first; row 0 of the pixel buffer therefore lands at the bottom of the window.
    DrawTexturePro(
        vantor_renderTexture.texture,
        Rectangle{0.0f, 0.0f, static_cast<float>(SCREEN_WIDTH), -static_cast<float>(SCREEN_HEIGHT)},
        Rectangle{0.0f, 0.0f, static_cast<float>(SCREEN_WIDTH * WINDOW_SCALE),
                  static_cast<float>(SCREEN_HEIGHT * WINDOW_SCALE)},
        Vector2{0.0f, 0.0f}, 0.0f, tint);
    EndDrawing();
}

// ---------------------------------------------------------------------------
// Settings file: 13 key bindings, mouse sensitivity, two volumes (64 bytes)
// ---------------------------------------------------------------------------

static const char* const VANTOR_CONFIG_NAME = "config.cc";
static_assert(CONFIG_BINDINGS == CONTROL_SLOTS, "the file holds one binding per control slot");

static void vantor_config_defaults(void) {
    controls_set_defaults();
    audio_set_defaults();
}

// A NaN or infinity in a volume would poison the mix for the whole run; such
// a value counts as missing.
static float vantor_config_volume(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// A NaN sensitivity would turn the view by NaN every frame and counts as
// missing; an infinite one is clamped like any other value out of range.
static float vantor_config_sensitivity(float value) {
    return std::isnan(value) ? 1.0f : value;
}

bool vantor_find_data(const char* given, const char* program) {
    char looked[4096];
    if (platform_data_find(given, looked, sizeof(looked))) {
        return true;
    }
    fprintf(stderr,
            "%s: no Assets/ folder in %s; start the game from the folder that holds Assets/ or give --data "
            "DIR\n",
            program, looked);
    return false;
}

const char* vantor_config_path(void) {
    // Static because the caller gets a pointer to it; a later call may rewrite the same buffer. A
    // folder of at most 3999 characters plus "/config.cc" always fits.
    static char path[4096];
    char folder[4000];
    if (FileExists(VANTOR_CONFIG_NAME) ||
        !platform_user_folder(PLATFORM_FOLDER_CONFIG, folder, sizeof(folder))) {
        return VANTOR_CONFIG_NAME;
    }
    snprintf(path, sizeof(path), "%s/%s", folder, VANTOR_CONFIG_NAME);
    return path;
}

bool vantor_apply_config(const ConfigFile& config) {
    memcpy(controls_button_mapping, config.bindings, sizeof(config.bindings));
    controls_set_mouse_sensitivity(vantor_config_sensitivity(config.mouseSensitivity));
    audio_set_sfx_volume(vantor_config_volume(config.sfxVolume, 0.8f));
    audio_set_music_volume(vantor_config_volume(config.musicVolume, 0.8f));
    // Follows the copy of the bindings, so whatever the record holds in these two slots is
    // overridden.
    controls_button_mapping[8] = KEY_ONE;
    controls_button_mapping[9] = KEY_TWO;
    // Checked last, so the defaults are applied on top of the values just taken from the record.
    if (controls_button_mapping[CONTROL_FORWARD] == 0) {
        vantor_config_defaults();
        return false;
    }
    return true;
}

void vantor_load_config(void) {
    const char* configPath = vantor_config_path();
    if (!FileExists(configPath)) {
        vantor_config_defaults();
        return;
    }
    // Judged by its size before it is read, so a huge file is never read.
    long long fileSize = 0;
    unsigned char* data = platform_load_file_of_size(configPath, CONFIG_FILE_SIZE, &fileSize);
    if (data == nullptr) {
        // A negative size marks a file that could not be read; otherwise it is the actual size,
        // which the other warning reports.
        if (fileSize < 0) {
            platform_warn("TOLVE: settings file \"%s\" cannot be read; the default settings apply\n",
                          configPath);
        } else {
            platform_warn(
                "TOLVE: settings file \"%s\" ignored: %lld bytes, not %zu; the default settings apply\n",
                configPath, fileSize, CONFIG_FILE_SIZE);
        }
        vantor_config_defaults();
        return;
    }
    ConfigFile config;
    memcpy(&config, data, sizeof(config));
    UnloadFileData(data);
    // The result can be ignored, since a blank record has already been replaced by the defaults.
    vantor_apply_config(config);
}
