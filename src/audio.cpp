/*
 * Plays sound effects by id and streams one music track at a time through raylib. A compile-time
 * index turns an effect id into its row of audio_sfx_table, which names both the file to load and
 * the global that receives the sound. audio_init must run first, since it opens the device and
 * fills those globals. After that audio_play_sfx logs and plays effects, while audio_play_music
 * swaps the track held in currentMusic and audio_tick keeps it fed. The volume setters only store
 * a level, which is applied at the next play or tick.
 */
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

// An id of 0 means no track is loaded, so the first audio_play_music has nothing to unload.
Music currentMusic;
uint32_t audio_sfx_played_count = 0;
uint64_t audio_sfx_played_hash = 0;
float audio_sfx_volume = 0.8f;
float audio_music_volume = 0.8f;

static constexpr float AUDIO_DEFAULT_VOLUME = 0.8f;
static constexpr uint64_t AUDIO_LOG_OFFSET = 0xcbf29ce484222325ull;
static constexpr uint64_t AUDIO_LOG_PRIME = 0x100000001b3ull;
// The range check in audio_play_music lets ids up to this count reach audio_track_files, so a new
// track needs both a higher count and a path.
static constexpr int AUDIO_TRACK_COUNT = 3;

// Rows need not follow id order because lookups go through audio_sfx_index: SFX_PLAYER_PAIN is id
// 2 but sits in row 7, counting from 0.
constexpr AudioSfxInfo audio_sfx_table[AUDIO_SFX_COUNT] = {
    {SFX_FIRE_PISTOL, &audio_sfx_fire_pistol, "Assets/sfx/bang_01.wav"},
    {SFX_PICKUP_GUN, &audio_sfx_pickup_gun, "Assets/sfx/pickup_gun.wav"},
    {SFX_PICKUP_HEALTH, &audio_sfx_pickup_health, "Assets/sfx/pickup_health.wav"},
    {SFX_DOG_ALERT, &audio_sfx_dog_alert, "Assets/sfx/dog_alert.wav"},
    {SFX_DOG_PAIN, &audio_sfx_dog_pain, "Assets/sfx/dog_pain.wav"},
    {SFX_DOG_DEATH, &audio_sfx_dog_death, "Assets/sfx/dog_death.wav"},
    {SFX_DOG_ATTACK, &audio_sfx_dog_attack, "Assets/sfx/dog_attack.wav"},
    {SFX_PLAYER_PAIN, &audio_sfx_player_pain, "Assets/sfx/oof.wav"},
    {SFX_PLAYER_DEATH, &audio_sfx_player_death, "Assets/sfx/die.wav"},
    {SFX_WOOD, &audio_sfx_wood, "Assets/sfx/wood.wav"},
    {SFX_MONK_ATTACK, &audio_sfx_monk_attack, "Assets/sfx/monk_attack_1.wav"},
    {SFX_MONK_DEATH, &audio_sfx_monk_death, "Assets/sfx/monk_die_1.wav"},
    {SFX_MONK_SHOOT, &audio_sfx_monk_shoot, "Assets/sfx/monk_shoot_1.wav"},
    {SFX_ROCKETEER_SHOOT, &audio_sfx_rocketeer_shoot, "Assets/sfx/monk_shoot_2.wav"},
    {SFX_FLOATER_DEATH, &audio_sfx_floater_death, "Assets/sfx/floater_die.wav"},
    {SFX_FLOATER_ATTACK, &audio_sfx_floater_attack, "Assets/sfx/floater_attack.wav"},
};

// Row of each id, worked out by the compiler: entry 0 is unused so an id
// indexes it directly, and an id missing from the table or listed twice
// stops the build.
struct AudioSfxIndex {
    int row[AUDIO_SFX_COUNT + 1];
};

static constexpr AudioSfxIndex audio_sfx_index_build(void) {
    AudioSfxIndex index{};
    for (int i = 0; i <= AUDIO_SFX_COUNT; i++) {
        index.row[i] = -1;
    }
    for (int r = 0; r < AUDIO_SFX_COUNT; r++) {
        // A repeated id overwrites the earlier row. With 16 rows for 16 ids, that leaves some
        // other id at -1, which audio_sfx_index_complete then catches.
        index.row[audio_sfx_table[r].id] = r;
    }
    return index;
}

static constexpr AudioSfxIndex audio_sfx_index = audio_sfx_index_build();

static constexpr bool audio_sfx_index_complete(void) {
    int rows = 0;
    for (int id = 1; id <= AUDIO_SFX_COUNT; id++) {
        // The test for -1 comes first so that an unclaimed id is never used to index the table.
        rows += audio_sfx_index.row[id] >= 0 && audio_sfx_table[audio_sfx_index.row[id]].id == id;
    }
    return rows == AUDIO_SFX_COUNT;
}
static_assert(audio_sfx_index_complete(), "every effect id 1..16 has exactly one row");

const AudioSfxInfo* audio_sfx_info(int id) {
    if (id < 1 || id > AUDIO_SFX_COUNT) {
        return nullptr;
    }
    // No check for -1 is needed here, as the static_assert has proved that ids in this range have
    // a row.
    return &audio_sfx_table[audio_sfx_index.row[id]];
}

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

void audio_sfx_log_reset(void) {
    audio_sfx_played_count = 0;
    audio_sfx_played_hash = AUDIO_LOG_OFFSET;
}

static void audio_sfx_log(int id) {
    audio_sfx_played_count++;
    for (int byte = 0; byte < 4; byte++) {
        // Bytes go in lowest first whatever the machine's byte order, and the zero ones count too:
        // id 10 feeds 10, 0, 0, 0. XOR before multiply is what makes it FNV-1a; swapping them
        // would change every recorded hash.
        audio_sfx_played_hash =
            (audio_sfx_played_hash ^ ((static_cast<uint32_t>(id) >> (8 * byte)) & 0xFFu)) * AUDIO_LOG_PRIME;
    }
}

void audio_init(void) {
    audio_sfx_log_reset();
    // The device has to be open before LoadSound is called below.
    InitAudioDevice();
    SetMasterVolume(1.0f);
    // Whatever the settings file asked for, play starts at the default.
    audio_set_defaults();
    for (const AudioSfxInfo& effect : audio_sfx_table) {
        *effect.sound = LoadSound(effect.path);
    }
}

void audio_play_sfx(int id) {
    const AudioSfxInfo* effect = audio_sfx_info(id);
    if (effect == nullptr) {
        return;
    }
    // Logged whatever the volume, so muting effects does not alter the count or hash.
    audio_sfx_log(id);
    Sound sound = *effect->sound;
    SetSoundVolume(sound, audio_sfx_volume);
    PlaySoundMulti(sound);
}

void audio_play_music(int id) {
    // Release any loaded track, playing or not, so two never overlap and
    // the requested one always starts from its beginning.
    if (currentMusic.id != 0) {
        UnloadMusicStream(currentMusic);
    }
    // Clearing the handle means an id outside 1..3 simply stops the music, and a later call cannot
    // unload the same stream twice.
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
    // Set on every tick so that a volume change is heard while the track plays. UpdateMusicStream
    // refills the stream's buffers, so this function has to be called regularly.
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
