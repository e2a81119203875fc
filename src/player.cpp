#include "player.h"

#include <cmath>

#include "audio.h"
#include "controls.h"
#include "messagePopup.h"
#include "sprite.h"
#include "trigger.h"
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
// Movement and interaction
// ---------------------------------------------------------------------------

static constexpr float PLAYER_WALK_SPEED = 0.0625f;      // tiles per frame
static constexpr float PLAYER_TURN_RATE = 0.0484f;       // radians per unit of turn input
static constexpr float PLAYER_SHELL_SHIFT = 60.0f;       // overlay pixels per radian turned
static constexpr float PLAYER_HANDS_RISE = 0.05f;
static constexpr float PLAYER_HANDS_FALL_DEAD = 0.0125f;
static constexpr float PLAYER_LIGHT_DECAY = 0.125f;
static constexpr float PLAYER_FLASH_STEP = 0.05f;
static constexpr float PLAYER_SWAY_GAIN = 0.05f;
static constexpr float PLAYER_SWAY_DECAY = 0.1f;
static constexpr float PLAYER_PICKUP_REACH_SQUARED = 1.0f;
static constexpr int PLAYER_SPAWNER_WINDOW = 64;         // tiles, centred on the tile left
static constexpr float PLAYER_FULL_TURN = 6.2831855f;    // 2 pi as a float
static constexpr float PLAYER_HALF_TURN = 3.1415927f;    // pi as a float
static constexpr double PLAYER_QUARTER_TURN = 1.5707963267948966;

static const char PLAYER_DEATH_MESSAGE[] = "YOU DIED\nPRESS SPACE TO RESTART";

struct PlayerMouseSpeedKey {
    int key;
    const char* message;
    float sensitivity;
};

// Tested in this order every frame: with several keys held the last wins.
static const PlayerMouseSpeedKey PLAYER_MOUSE_SPEED_KEYS[] = {
    {KEY_ONE, "Mouse speed 1", 0.1f},     {KEY_TWO, "Mouse speed 2", 0.39f},
    {KEY_THREE, "Mouse speed 3", 0.68f},  {KEY_FOUR, "Mouse speed 4", 0.97f},
    {KEY_FIVE, "Mouse speed 5", 1.26f},   {KEY_SIX, "Mouse speed 6", 1.55f},
    {KEY_SEVEN, "Mouse speed 7", 1.84f},  {KEY_EIGHT, "Mouse speed 8", 2.13f},
    {KEY_NINE, "Mouse speed 9", 2.42f},   {KEY_ZERO, "Mouse speed 9000+", 14.6f},
};

// Tile number of a player coordinate; the grid keeps the player on the map,
// the clamp only guards the conversion.
static int player_tile_of(float coordinate) {
    return trunc_clamped(coordinate, 4 * MAP_SIZE);
}

static void player_collect_pickups(void) {
    int guns = 0;
    int healths = 0;
    world_collect_pickups(playerPosition, PLAYER_PICKUP_REACH_SQUARED, &guns, &healths);
    for (int i = 0; i < guns; i++) {
        player_pickup_gun();
    }
    for (int i = 0; i < healths; i++) {
        player_pickup_health();
    }
}

// Keeps the facing in [0, 2 pi]; exactly 2 pi stays. A facing so large that
// adding a turn no longer changes it is brought near the range first, so the
// loops always end.
static float player_wrap_rotation(float rotation) {
    if (!std::isfinite(rotation)) {
        return 0.0f;
    }
    if (rotation < -4.0f * PLAYER_FULL_TURN || rotation > 4.0f * PLAYER_FULL_TURN) {
        rotation = fmodf(rotation, PLAYER_FULL_TURN);
    }
    while (rotation < 0.0f) {
        rotation += PLAYER_FULL_TURN;
    }
    while (rotation > PLAYER_FULL_TURN) {
        rotation -= PLAYER_FULL_TURN;
    }
    return rotation;
}

static void player_turn(void) {
    float keys = static_cast<float>(controls_down[CONTROL_TURN_RIGHT]) -
                 static_cast<float>(controls_down[CONTROL_TURN_LEFT]);
    float turn = (keys + controls_input_x) * PLAYER_TURN_RATE;
    playerRotation += turn;
    // Casings in flight stay where they were in the world: they drift
    // across the overlay against the turn.
    for (Shell& shell : player_shell_fx) {
        shell.x -= turn * PLAYER_SHELL_SHIFT;
    }
    playerRotation = player_wrap_rotation(playerRotation);
}

// The step of this frame, PLAYER_WALK_SPEED long whatever the direction, or
// zero; advances or settles the walking sway.
static Vector2 player_walk_step(void) {
    int forward = static_cast<int>(controls_down[CONTROL_FORWARD]) - static_cast<int>(controls_down[CONTROL_BACKWARD]);
    int strafe = static_cast<int>(controls_down[CONTROL_STEP_RIGHT]) - static_cast<int>(controls_down[CONTROL_STEP_LEFT]);
    double r = playerRotation;
    float dx = static_cast<float>(forward * sin(r)) + static_cast<float>(strafe * sin(r + PLAYER_QUARTER_TURN));
    float dy = static_cast<float>(-forward * cos(r)) - static_cast<float>(strafe * cos(r + PLAYER_QUARTER_TURN));
    float len = sqrtf(dx * dx + dy * dy);
    if (len > 0.0f) {
        dx = dx / len * PLAYER_WALK_SPEED;
        dy = dy / len * PLAYER_WALK_SPEED;
        playerHandsSwingEnergy += len > 1.0f ? PLAYER_SWAY_GAIN : len / 20.0f;
    } else {
        dx = 0.0f;
        dy = 0.0f;
        float energy = playerHandsSwingEnergy;
        playerHandsSwingEnergy = energy > PLAYER_SWAY_DECAY ? energy - PLAYER_SWAY_DECAY : 0.0f;
    }
    while (playerHandsSwingEnergy > PLAYER_HALF_TURN) {
        playerHandsSwingEnergy -= PLAYER_HALF_TURN;
    }
    return Vector2{dx, dy};
}

// Solid sprites push the target aside (also when standing still), the grid
// then decides; entering a new tile fires its trigger and wakes the
// spawners around the tile just left.
static void player_step(Vector2 step) {
    Vector2 old = playerPosition;
    Vector2 target = sprite_collision(old.x + step.x, old.y + step.y);
    playerPosition = world_move_from_to(old, target);
    int oldX = player_tile_of(old.x);
    int oldY = player_tile_of(old.y);
    int newX = player_tile_of(playerPosition.x);
    int newY = player_tile_of(playerPosition.y);
    if (oldX == newX && oldY == newY) {
        return;
    }
    trigger_tile_entered(newX, newY);
    int half = PLAYER_SPAWNER_WINDOW / 2;
    world_activate_spawners_in_rectangle(oldX - half, oldY - half, PLAYER_SPAWNER_WINDOW, PLAYER_SPAWNER_WINDOW);
}

static void player_handle_mouse_capture(void) {
    if (IsMouseButtonPressed(MOUSE_LEFT_BUTTON)) {
        DisableCursor();
        controls_reset_mouse();
    }
    if (IsMouseButtonPressed(MOUSE_RIGHT_BUTTON)) {
        EnableCursor();
    }
}

static void player_handle_mouse_speed_keys(void) {
    for (const PlayerMouseSpeedKey& row : PLAYER_MOUSE_SPEED_KEYS) {
        if (IsKeyDown(row.key)) {
            messagepopup_show_message(row.message);
            controls_mouse_sensitivity = row.sensitivity;
        }
    }
}

void player_move(void) {
    if (playerScene == 1) {
        playerHandsActivation = fmaxf(playerHandsActivation - PLAYER_HANDS_FALL_DEAD, 0.0f);
        playerDamageFlash = fminf(playerDamageFlash + PLAYER_FLASH_STEP, 1.0f);
        messagepopup_show_message(PLAYER_DEATH_MESSAGE);
        return;
    }
    player_collect_pickups();
    playerHandsActivation = fminf(playerHandsActivation + PLAYER_HANDS_RISE, 1.0f);
    if (playerLightEmission > 0.0f) {
        playerLightEmission = playerLightEmission - playerLightEmission * PLAYER_LIGHT_DECAY;
    }
    playerDamageFlash = fmaxf(playerDamageFlash - PLAYER_FLASH_STEP, 0.0f);
    player_turn();
    player_step(player_walk_step());
    player_update_weapons();
    player_handle_mouse_capture();
    player_handle_mouse_speed_keys();
}

// ---------------------------------------------------------------------------
// Weapons, overlay: filled in by later work
// ---------------------------------------------------------------------------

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
