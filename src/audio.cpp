#include "audio.h"

Sound audio_sfx_fire_pistol;
Sound audio_sfx_player_pain;
Sound audio_sfx_player_death;
Sound audio_sfx_pickup_gun;
Sound audio_sfx_pickup_health;
Sound audio_sfx_dog_attack;
Sound audio_sfx_dog_pain;
Sound audio_sfx_dog_alert;
Sound audio_sfx_dog_death;
Sound audio_sfx_monk_attack;
Sound audio_sfx_monk_shoot;
Sound audio_sfx_rocketeer_shoot;
Sound audio_sfx_monk_death;
Sound audio_sfx_floater_attack;
Sound audio_sfx_floater_death;
Sound audio_sfx_wood;

Music currentMusic;
float audio_sfx_volume = 0.8f;
float audio_music_volume = 0.8f;

static constexpr float AUDIO_DEFAULT_VOLUME = 0.8f;
static constexpr int AUDIO_SFX_COUNT = 16;
static constexpr int AUDIO_TRACK_COUNT = 3;

// Effects by id; entry 0 is unused so an id indexes the table directly.
static Sound* const audio_sfx_by_id[AUDIO_SFX_COUNT + 1] = {
    nullptr,
    &audio_sfx_fire_pistol,
    &audio_sfx_player_pain,
    &audio_sfx_player_death,
    &audio_sfx_pickup_gun,
    &audio_sfx_pickup_health,
    &audio_sfx_dog_attack,
    &audio_sfx_dog_pain,
    &audio_sfx_dog_alert,
    &audio_sfx_dog_death,
    &audio_sfx_monk_attack,
    &audio_sfx_monk_shoot,
    &audio_sfx_rocketeer_shoot,
    &audio_sfx_monk_death,
    &audio_sfx_floater_attack,
    &audio_sfx_floater_death,
    &audio_sfx_wood,
};

struct AudioSfxFile {
    Sound* sound;
    const char* path;
};

// Loading order of the effect files at start-up.
static const AudioSfxFile audio_sfx_files[AUDIO_SFX_COUNT] = {
    {&audio_sfx_fire_pistol, "Assets/sfx/bang_01.wav"},
    {&audio_sfx_pickup_gun, "Assets/sfx/pickup_gun.wav"},
    {&audio_sfx_pickup_health, "Assets/sfx/pickup_health.wav"},
    {&audio_sfx_dog_alert, "Assets/sfx/dog_alert.wav"},
    {&audio_sfx_dog_pain, "Assets/sfx/dog_pain.wav"},
    {&audio_sfx_dog_death, "Assets/sfx/dog_death.wav"},
    {&audio_sfx_dog_attack, "Assets/sfx/dog_attack.wav"},
    {&audio_sfx_player_pain, "Assets/sfx/oof.wav"},
    {&audio_sfx_player_death, "Assets/sfx/die.wav"},
    {&audio_sfx_wood, "Assets/sfx/wood.wav"},
    {&audio_sfx_monk_attack, "Assets/sfx/monk_attack_1.wav"},
    {&audio_sfx_monk_death, "Assets/sfx/monk_die_1.wav"},
    {&audio_sfx_monk_shoot, "Assets/sfx/monk_shoot_1.wav"},
    {&audio_sfx_rocketeer_shoot, "Assets/sfx/monk_shoot_2.wav"},
    {&audio_sfx_floater_death, "Assets/sfx/floater_die.wav"},
    {&audio_sfx_floater_attack, "Assets/sfx/floater_attack.wav"},
};

// Music tracks by id; entry 0 is unused.
static const char* const audio_track_files[AUDIO_TRACK_COUNT + 1] = {
    nullptr,
    "Assets/prison_break.ogg",
    "Assets/docks.ogg",
    "Assets/ship.ogg",
};

static float audio_clamp_volume(float volume) {
    if (volume < 0.0f) {
        return 0.0f;
    }
    if (volume > 1.0f) {
        return 1.0f;
    }
    return volume;
}

void audio_init(void) {
    InitAudioDevice();
    SetMasterVolume(1.0f);
    // Whatever the settings file asked for, play starts at the default.
    audio_set_defaults();
    for (const AudioSfxFile& file : audio_sfx_files) {
        *file.sound = LoadSound(file.path);
    }
}

void audio_play_sfx(int id) {
    if (id < 1 || id > AUDIO_SFX_COUNT) {
        return;
    }
    Sound sound = *audio_sfx_by_id[id];
    SetSoundVolume(sound, audio_sfx_volume);
    PlaySoundMulti(sound);
}

void audio_play_music(int id) {
    // Release any loaded track, playing or not, so two never overlap and
    // the requested one always starts from its beginning.
    if (currentMusic.id != 0) {
        UnloadMusicStream(currentMusic);
    }
    currentMusic = Music{};
    if (id < 1 || id > AUDIO_TRACK_COUNT) {
        return;
    }
    currentMusic = LoadMusicStream(audio_track_files[id]);
    PlayMusicStream(currentMusic);
}

void audio_tick(void) {
    if (!IsMusicPlaying(currentMusic)) {
        return;
    }
    SetMusicVolume(currentMusic, audio_music_volume);
    UpdateMusicStream(currentMusic);
}

void audio_set_sfx_volume(float volume) {
    audio_sfx_volume = audio_clamp_volume(volume);
}

void audio_set_music_volume(float volume) {
    audio_music_volume = audio_clamp_volume(volume);
}

void audio_set_defaults(void) {
    audio_sfx_volume = AUDIO_DEFAULT_VOLUME;
    audio_music_volume = AUDIO_DEFAULT_VOLUME;
}
