// Sound effects by id and one streamed music track per level.
#pragma once

#include "tolve.h"

enum AudioSfx {
    SFX_FIRE_PISTOL = 1,
    SFX_PLAYER_PAIN = 2,
    SFX_PLAYER_DEATH = 3,
    SFX_PICKUP_GUN = 4,
    SFX_PICKUP_HEALTH = 5,
    SFX_DOG_ATTACK = 6,
    SFX_DOG_PAIN = 7,
    SFX_DOG_ALERT = 8,
    SFX_DOG_DEATH = 9,
    SFX_MONK_ATTACK = 10,
    SFX_MONK_SHOOT = 11,
    SFX_ROCKETEER_SHOOT = 12,
    SFX_MONK_DEATH = 13,
    SFX_FLOATER_ATTACK = 14,
    SFX_FLOATER_DEATH = 15,
    SFX_WOOD = 16,
};

extern Sound audio_sfx_fire_pistol;
extern Sound audio_sfx_player_pain;
extern Sound audio_sfx_player_death;
extern Sound audio_sfx_pickup_gun;
extern Sound audio_sfx_pickup_health;
extern Sound audio_sfx_dog_attack;
extern Sound audio_sfx_dog_pain;
extern Sound audio_sfx_dog_alert;
extern Sound audio_sfx_dog_death;
extern Sound audio_sfx_monk_attack;
extern Sound audio_sfx_monk_shoot;
extern Sound audio_sfx_rocketeer_shoot;
extern Sound audio_sfx_monk_death;
extern Sound audio_sfx_floater_attack;
extern Sound audio_sfx_floater_death;
extern Sound audio_sfx_wood;

// One row per effect: its id, the global that holds it once loaded and its
// file, in the order the files are loaded at start-up.
struct AudioSfxInfo {
    int id;
    Sound* sound;
    const char* path;
};
inline constexpr int AUDIO_SFX_COUNT = 16;
extern const AudioSfxInfo audio_sfx_table[AUDIO_SFX_COUNT];
// The row of effect `id`; nullptr for an id outside 1..AUDIO_SFX_COUNT.
const AudioSfxInfo* audio_sfx_info(int id);

// The effects played since start-up (ids 1..16 only), for the demos' state
// hash: how many, and a 64-bit FNV-1a over their ids as little-endian i32s,
// in the order played.
extern uint32_t audio_sfx_played_count;
extern uint64_t audio_sfx_played_hash;
// Starts both afresh (audio_init does; so does a test that replays a run).
void audio_sfx_log_reset(void);

extern Music currentMusic;
extern float audio_sfx_volume;
extern float audio_music_volume;

void audio_init(void);
void audio_play_sfx(int id);
void audio_play_music(int id);
void audio_tick(void);
void audio_set_sfx_volume(float volume);
void audio_set_music_volume(float volume);
void audio_set_defaults(void);
