/*
 * Reduces the running game to one number for comparing replays, and ties a demo to the settings
 * and map it was made with. The state hash feeds game state through one shared accumulator, so the
 * order of the calls is part of the result. Recording puts the settings in play and a hash of the
 * current level's map into the header. Opening a replay checks and selects the header's level
 * first and compares maps after that, stopping playback on a refusal.
 */
#include "demo.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "audio.h"
#include "controls.h"
#include "enemy.h"
#include "player.h"
#include "vantorline.h"
#include "world.h"

namespace {

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;

// Shared by the demo_hash_ helpers below, each of which continues from where the last one stopped.
// Only demo_state_hash resets it, so the helpers mean nothing outside a call to it.
uint64_t demo_hash_state = FNV_OFFSET;

// Nothing marks where one value ends and the next begins: only order and width tell fields apart.
// Adding, dropping or reordering a field changes every state hash.
void demo_hash_bytes(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        // XOR comes before the multiplication, as FNV-1a requires. The unsigned product wraps
        // modulo 2^64, which is part of the algorithm.
        demo_hash_state = (demo_hash_state ^ p[i]) * FNV_PRIME;
    }
}

void demo_hash_i32(int32_t v) {
    demo_hash_bytes(&v, sizeof(v));
}

void demo_hash_f32(float v) {
    // Hashes the bit pattern, so 0.0f and -0.0f give different hashes although they compare equal.
    demo_hash_bytes(&v, sizeof(v));
}

void demo_hash_u8(uint8_t v) {
    demo_hash_bytes(&v, sizeof(v));
}

void demo_hash_player(void) {
    demo_hash_f32(playerPosition.x);
    demo_hash_f32(playerPosition.y);
    demo_hash_f32(playerRotation);
    demo_hash_i32(playerHealth);
    demo_hash_i32(playerScene);
    demo_hash_f32(playerDamageFlash);
    demo_hash_f32(playerLightEmission);
    demo_hash_i32(playerHands);
    demo_hash_i32(player_current_hand_count);
    demo_hash_i32(player_hand_count_at_start_of_map);
    demo_hash_i32(player_next_gun_to_fire);
    for (int frame : playerHandsAnimationFrames) {
        demo_hash_i32(frame);
    }
    demo_hash_i32(playerFrame);
    demo_hash_f32(playerHandsActivation);
    demo_hash_f32(playerHandsSwingEnergy);
    demo_hash_f32(playerRingVelocity);
    demo_hash_f32(playerRingRotation);
}

// Turns the pointer into a table position, since addresses can differ between runs. A null sprite
// gives -1.
int32_t demo_sprite_index(const Sprite* sprite) {
    if (sprite < world.sprites || sprite >= world.sprites + MAX_SPRITES) {
        return -1;
    }
    return static_cast<int32_t>(sprite - world.sprites);
}

void demo_hash_enemies(void) {
    for (const Enemy& e : enemies) {
        demo_hash_u8(e.active);
        // Removing an enemy clears only its flag, so the old fields stay in the record and must
        // not count. The flag itself is hashed for free records too, so the same enemy in record 3
        // or record 5 gives different hashes.
        if (!e.active) {
            continue;
        }
        demo_hash_i32(demo_sprite_index(e.sprite));
        demo_hash_i32(e.kind);
        demo_hash_i32(e.ticks);
        demo_hash_i32(e.frame);
        demo_hash_i32(e.baseFrame);
        demo_hash_i32(e.animPhase);
        demo_hash_f32(e.speed);
        demo_hash_f32(e.velocityX);
        demo_hash_f32(e.velocityY);
        demo_hash_i32(e.action);
        demo_hash_i32(e.flashTicks);
        demo_hash_i32(e.health);
        demo_hash_i32(e.timer);
    }
}

void demo_hash_sprites(void) {
    for (const Sprite& s : world.sprites) {
        demo_hash_u8(s.active);
        if (!s.active) {
            continue;
        }
        demo_hash_u8(s.solid);
        demo_hash_u8(s.directional);
        demo_hash_f32(s.angle);
        demo_hash_i32(s.frame);
        demo_hash_f32(s.x);
        demo_hash_f32(s.y);
        demo_hash_f32(s.z);
        demo_hash_i32(s.light);
        demo_hash_u8(s.flash);
        demo_hash_i32(s.priority);
    }
}

}  // namespace

uint64_t demo_state_hash(void) {
    demo_hash_state = FNV_OFFSET;
    demo_hash_i32(vantor_current_level_index);
    demo_hash_player();
    demo_hash_enemies();
    demo_hash_sprites();
    for (const Trigger& t : world.triggers) {
        demo_hash_u8(t.activationCount);
    }
    demo_hash_bytes(world.walls, sizeof(world.walls));
    demo_hash_f32(controls_mouse_sensitivity);
    demo_hash_bytes(&audio_sfx_played_count, sizeof(audio_sfx_played_count));
    demo_hash_bytes(&audio_sfx_played_hash, sizeof(audio_sfx_played_hash));
    return demo_hash_state;
}

// A demo's settings block is a settings file's record ("config.cc").
static_assert(sizeof(ConfigFile) == DEMO_SETTINGS_SIZE);
// Lets the bindings be copied whole in both directions below without overrunning either array.
static_assert(sizeof(ConfigFile::bindings) == sizeof(controls_button_mapping));

void demo_settings_pack(unsigned char out[DEMO_SETTINGS_SIZE]) {
    ConfigFile config{};
    memcpy(config.bindings, controls_button_mapping, sizeof(config.bindings));
    config.mouseSensitivity = controls_mouse_sensitivity;
    config.musicVolume = audio_music_volume;
    config.sfxVolume = audio_sfx_volume;
    memcpy(out, &config, sizeof(config));
}

// Only the bindings and the mouse speed steer a replay; a NaN speed is the
// default one.
void demo_settings_apply(const unsigned char in[DEMO_SETTINGS_SIZE]) {
    ConfigFile config;
    // Copied out because a plain byte array need not be aligned for a ConfigFile.
    memcpy(&config, in, sizeof(config));
    memcpy(controls_button_mapping, config.bindings, sizeof(controls_button_mapping));
    float sensitivity = config.mouseSensitivity;
    // NaN is the one value unequal to itself. It must be caught here because both comparisons in
    // the setter's clamp are false for it, so it would be stored. Other values are clamped: 5.0
    // becomes 3.0.
    controls_set_mouse_sensitivity(sensitivity == sensitivity ? sensitivity : 1.0f);
}

uint64_t demo_file_hash(const char* path) {
    // A local accumulator, so hashing a map leaves demo_hash_state alone.
    uint64_t hash = FNV_OFFSET;
    // A level compiled from its source is hashed as the record it made.
    if (const World* image = world_map_image(path)) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(image);
        for (size_t i = 0; i < WORLD_FILE_SIZE; i++) {
            hash = (hash ^ bytes[i]) * FNV_PRIME;
        }
        return hash;
    }
    unsigned int size = 0;
    // Only a file of a map's size is read; anything else is no map, and
    // hashes as nothing.
    bool mapSized = platform_file_size(path) == static_cast<long long>(WORLD_FILE_SIZE);
    // When nothing is loaded, size stays 0, the loop is skipped and the result is FNV_OFFSET.
    unsigned char* data = mapSized ? LoadFileData(path, &size) : nullptr;
    for (unsigned int i = 0; i < size; i++) {
        hash = (hash ^ data[i]) * FNV_PRIME;
    }
    UnloadFileData(data);
    return hash;
}

void demo_record_header(void) {
    unsigned char settings[DEMO_SETTINGS_SIZE];
    demo_settings_pack(settings);
    const char* map = vantor_level_map(vantor_current_level_index);
    platform_demo_record_header(vantor_current_level_index, settings, demo_file_hash(map), map);
}

bool demo_open_replay(const char* path, const char* program, DemoHeader* header) {
    if (!platform_demo_play(path, header)) {
        return false;
    }
    // The level comes from the demo file, so its range is checked before it is used to look up a
    // map.
    if (header->startLevel < 0 || header->startLevel >= VANTOR_LEVEL_COUNT) {
        fprintf(stderr, "%s: demo %s refused: starting level %d does not exist\n", program, path,
                header->startLevel);
        platform_demo_stop();
        return false;
    }
    vantor_current_level_index = header->startLevel;
    // Set before demo_check_map, so that a map given for the replay is the one compared.
    vantor_map_override_level = header->startLevel;
    if (!demo_check_map(*header, path, program)) {
        platform_demo_stop();
        return false;
    }
    return true;
}

bool demo_check_map(const DemoHeader& header, const char* path, const char* program) {
    if (!header.hasMap) {
        return true;
    }
    const char* map = vantor_level_map(header.startLevel);
    uint64_t hash = demo_file_hash(map);
    // The contents decide, not the name: a renamed copy of the same map passes.
    if (hash == header.mapHash) {
        return true;
    }
    fprintf(stderr,
            "%s: demo %s refused: it was made on the map %s (hash %016" PRIx64
            "), this game plays %s (hash "
            "%016" PRIx64 "); give that map with --map\n",
            program, path, header.mapName, header.mapHash, map, hash);
    return false;
}
