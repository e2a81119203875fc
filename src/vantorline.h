// Game shell: start-up, the per-frame tick, presentation of the pixel
// buffer, the level cycle and the settings file.
#pragma once

#include "pixelbuffer.h"
#include "tolve.h"

struct VantorLevel {
    const char* spritesheet;
    const char* map;
    const char* title;
    int music;  // track id for audio_play_music
};

inline constexpr int VANTOR_LEVEL_COUNT = 3;
extern const VantorLevel vantor_levels[VANTOR_LEVEL_COUNT];

extern RenderTexture2D vantor_renderTexture;
extern bool vantor_quit;

extern int vantor_current_level_index;
extern bool vantor_game_in_progress;
extern bool is_needing_next_map;
// A map file played instead of the shipped one whenever level
// `vantor_map_override_level` loads (a level designer's test map); null for none.
extern const char* vantor_map_override;
extern int vantor_map_override_level;
// The look (sheet and music) of that map: the index of the level whose
// look it takes (a level source's `theme`), or -1 for the level's own.
extern int vantor_map_override_theme;

void vantorline_init(void);
void vantorline_tick(void);
// Every step of a tick before the presentation (the level switch, controls,
// actors, player, light, the rendered view, restart and quit); false when
// the level restarted and the tick shows nothing. vantorline_tick is this,
// then vantorline_draw_to_window (which also reads the input) and the music.
bool vantorline_update(void);
void vantorline_draw_to_window(void);
// The view and its overlays (guns, casings, HUD, bars, message) into the
// render target; the part of vantorline_draw_to_window that moves the
// overlays' clocks. The rest only shows the target in the window.
void vantorline_draw_overlays(void);
void vantorline_load_level(int levelIndex);

// Red tint of the presented frame for a damage flash of 0..1.
Color vantor_damage_tint(float damageFlash);

// Finds the game's data (see platform_data_find: the working directory's
// Assets/, `given`, the install beside the program, XDG_DATA_DIRS); when
// nothing holds it, one line on standard error, starting with `program`,
// lists where it looked, and false.
bool vantor_find_data(const char* given, const char* program);

// The map file level `index` plays: --map's for the level it was given
// for, else the level's own.
const char* vantor_level_map(int index);

// The settings file: "config.cc" when the working directory holds one, else
// config.cc in the user's settings folder ($XDG_CONFIG_HOME/tolve, by
// default ~/.config/tolve; it need not exist). The game reads it and
// tolve-settings writes it.
const char* vantor_config_path(void);
// Reads the settings file (key bindings, mouse sensitivity) or applies
// defaults; a file of the wrong size is ignored with one line naming it.
void vantor_load_config(void);
// Puts a settings record into play as the game does with the file's: NaN
// and infinite values cleaned, values limited, slots 8 and 9 made the keys
// 1 and 2, and a record whose walk-forward binding is 0 taken as blank (the
// defaults, and false). tolve-settings shows what this makes of a file.
bool vantor_apply_config(const ConfigFile& config);
