#include "player.h"

#include "audio.h"
#include "world.h"

Vector2 playerPosition = {8.0f, 8.0f};
float playerRotation = 0.0f;
int playerHealth = 100;
int playerScene = 0;
float playerDamageFlash = 0.0f;
float playerLightEmission = 0.0f;
int playerHands = 1;
int player_current_hand_count = 1;
int player_hand_count_at_start_of_map = 1;
int player_next_gun_to_fire = 0;
int playerHandsAnimationFrames[MAX_HANDS];
int playerFrame = 0;
float playerHandsActivation = 0.0f;
float playerHandsSwingEnergy = 0.0f;
float playerRingVelocity = 0.0f;
float playerRingRotation = 0.0f;
// All zero at start: in use, cell 0, at rest; they fall out of view first.
Shell player_shell_fx[MAX_SHELLS];
float blackoutSize = 1.0f;
float blackoutSizeTarget = 0.0f;
int playerUI = 1;

Texture2D player_ui_texture_elements;
Texture2D player_hand_texture_sheet_pistol;

static const char PLAYER_SPAWN_MARKER[] = "PLAYERSPAWN";

// ---------------------------------------------------------------------------
// Life cycle, damage, pickups, spawn
// ---------------------------------------------------------------------------

void player_init(void) {
    player_ui_texture_elements = LoadTexture("Assets/ui.png");
    player_hand_texture_sheet_pistol = LoadTexture("Assets/pistol.png");
    player_hand_count_at_start_of_map = 1;
    player_reset();
}

void player_reset(void) {
    player_next_gun_to_fire = 0;
    player_current_hand_count = player_hand_count_at_start_of_map;
    playerHandsActivation = 0.0f;
    playerHandsSwingEnergy = 0.0f;
    for (int& frame : playerHandsAnimationFrames) {
        frame = 0;
    }
    blackoutSize = 1.0f;
    blackoutSizeTarget = 0.0f;
    playerUI = 1;
    playerHands = 1;
    playerHealth = 100;
    playerScene = 0;
}

// First tile (x, then y) carrying trigger number `id`, or false.
static bool player_find_trigger_tile(int id, int* tileX, int* tileY) {
    for (int x = 0; x < MAP_SIZE; x++) {
        for (int y = 0; y < MAP_SIZE; y++) {
            if (world.triggerIds[tile_index(x, y)] == id) {
                *tileX = x;
                *tileY = y;
                return true;
            }
        }
    }
    return false;
}

void player_teleport_to_spawn(void) {
    for (int id = 0; id < MAX_TRIGGERS; id++) {
        if (!TextIsEqual(world.triggers[id].data, PLAYER_SPAWN_MARKER)) {
            continue;
        }
        int x = 0;
        int y = 0;
        if (player_find_trigger_tile(id, &x, &y)) {
            playerPosition = Vector2{x + 0.5f, y + 0.5f};
            return;
        }
    }
}

void player_receive_damage(int amount) {
    if (playerScene != 0) {
        return;
    }
    int old = playerHealth;
    playerDamageFlash = 0.5f;
    playerHealth = old - amount;
    if (playerHealth > 0) {
        audio_play_sfx(SFX_PLAYER_PAIN);
    } else if (old > 0) {
        audio_play_sfx(SFX_PLAYER_DEATH);
        playerScene = 1;
    }
}

void player_pickup_gun(void) {
    player_current_hand_count += 1;
    playerHandsActivation = 0.0f;
    audio_play_sfx(SFX_PICKUP_GUN);
    if (player_current_hand_count > 6) {
        player_current_hand_count = MAX_HANDS;
        playerHands = 2;
    }
}

void player_pickup_health(void) {
    playerHealth += 20;
    audio_play_sfx(SFX_PICKUP_HEALTH);
}

// ---------------------------------------------------------------------------
// Movement, weapons, overlay: filled in by later work
// ---------------------------------------------------------------------------

void player_move(void) {
}

void player_update_weapons(void) {
}

Enemy* player_weapon_hitscan(void) {
    return nullptr;
}

void player_spawn_shell(float x, float y, float vx, float vy) {
    (void)x;
    (void)y;
    (void)vx;
    (void)vy;
}

void player_render_hands(void) {
}

void player_render_ui(void) {
}

void player_render_blackout(void) {
}

void player_render_number(int value, float x, float y) {
    (void)value;
    (void)x;
    (void)y;
}
