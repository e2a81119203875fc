#include "player.h"

#include <cmath>

#include "audio.h"
#include "content.h"
#include "controls.h"
#include "enemy.h"
#include "messagePopup.h"
#include "raycaster.h"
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

void player_teleport_to_spawn(void) {
    int x = 0;
    int y = 0;
    if (world_find_spawn_tile(&x, &y)) {
        playerPosition = Vector2{x + 0.5f, y + 0.5f};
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

static constexpr float PLAYER_WALK_SPEED = 0.0625f;  // tiles per frame
static constexpr float PLAYER_TURN_RATE = 0.0484f;   // radians per unit of turn input
static constexpr float PLAYER_SHELL_SHIFT = 60.0f;   // overlay pixels per radian turned
static constexpr float PLAYER_HANDS_RISE = 0.05f;
static constexpr float PLAYER_HANDS_FALL_DEAD = 0.0125f;
static constexpr float PLAYER_LIGHT_DECAY = 0.125f;
static constexpr float PLAYER_FLASH_STEP = 0.05f;
static constexpr float PLAYER_SWAY_GAIN = 0.05f;
static constexpr float PLAYER_SWAY_DECAY = 0.1f;
static constexpr float PLAYER_PICKUP_REACH_SQUARED = 1.0f;
static constexpr int PLAYER_SPAWNER_WINDOW = 64;       // tiles, centred on the tile left
static constexpr float PLAYER_FULL_TURN = 6.2831855f;  // 2 pi as a float
static constexpr float PLAYER_HALF_TURN = 3.1415927f;  // pi as a float
static constexpr double PLAYER_QUARTER_TURN = 1.5707963267948966;

static constexpr char PLAYER_DEATH_MESSAGE[] = "YOU DIED\nPRESS SPACE TO RESTART";

struct PlayerMouseSpeedKey {
    int key;
    const char* message;
    float sensitivity;
};

// Tested in this order every frame: with several keys held the last wins.
static const PlayerMouseSpeedKey PLAYER_MOUSE_SPEED_KEYS[] = {
    {KEY_ONE, "Mouse speed 1", 0.1f},    {KEY_TWO, "Mouse speed 2", 0.39f},
    {KEY_THREE, "Mouse speed 3", 0.68f}, {KEY_FOUR, "Mouse speed 4", 0.97f},
    {KEY_FIVE, "Mouse speed 5", 1.26f},  {KEY_SIX, "Mouse speed 6", 1.55f},
    {KEY_SEVEN, "Mouse speed 7", 1.84f}, {KEY_EIGHT, "Mouse speed 8", 2.13f},
    {KEY_NINE, "Mouse speed 9", 2.42f},  {KEY_ZERO, "Mouse speed 9000+", 14.6f},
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
    int forward =
        static_cast<int>(controls_down[CONTROL_FORWARD]) - static_cast<int>(controls_down[CONTROL_BACKWARD]);
    int strafe = static_cast<int>(controls_down[CONTROL_STEP_RIGHT]) -
                 static_cast<int>(controls_down[CONTROL_STEP_LEFT]);
    double r = playerRotation;
    float dx =
        static_cast<float>(forward * sin(r)) + static_cast<float>(strafe * sin(r + PLAYER_QUARTER_TURN));
    float dy =
        static_cast<float>(-forward * cos(r)) - static_cast<float>(strafe * cos(r + PLAYER_QUARTER_TURN));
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
    world_activate_spawners_in_rectangle(oldX - half, oldY - half, PLAYER_SPAWNER_WINDOW,
                                         PLAYER_SPAWNER_WINDOW);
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
// Weapons: pistols fired in turn, or the spinning ring of eight
// ---------------------------------------------------------------------------

static constexpr float PLAYER_MUZZLE_LIGHT = 255.0f;
static constexpr float PLAYER_ALERT_SIZE = 16.0f;         // tiles, on each pistol shot
static constexpr float PLAYER_RING_ACCELERATION = 0.05f;  // degrees per frame per frame
static constexpr float PLAYER_RING_DECELERATION = 0.1f;
static constexpr float PLAYER_RING_TOP_SPEED = 13.333333f;                 // 40/3 degrees per frame
static constexpr double PLAYER_RING_DOUBLE_HIT_SPEED = 4.444444444444445;  // 40/9
static constexpr float PLAYER_RING_SLOT = 45.0f;                           // degrees per gun
// The columns an enemy must reach to be hit: the centre of the view and five
// columns either side at a width of 320 (the same angle at any width).
static constexpr float PLAYER_HIT_BAND_HALF =
    5.0f * static_cast<float>(SCREEN_WIDTH) / static_cast<float>(LAYOUT_WIDTH);
static constexpr float PLAYER_HIT_BAND_LEFT = static_cast<float>(SCREEN_WIDTH / 2) - PLAYER_HIT_BAND_HALF;
static constexpr float PLAYER_HIT_BAND_RIGHT = static_cast<float>(SCREEN_WIDTH / 2) + PLAYER_HIT_BAND_HALF;

// Where each pistol throws its casing (casings move in layout coordinates,
// like the guns they fly from): the lower pair up and outwards, the
// upper pair (hanging upside down) down. With a, b = two draws mod 100:
// vx = vxSign * b / 40, vy = vySign * (a / 15 + vyBase).
struct PlayerShellThrow {
    float x;
    float y;
    float vxSign;
    float vySign;
    float vyBase;
};

static const PlayerShellThrow PLAYER_SHELL_THROWS[4] = {
    {250.0f, 170.0f, 1.0f, -1.0f, 4.0f},   // gun 0, and every gun past 3
    {100.0f, 170.0f, -1.0f, -1.0f, 4.0f},  // gun 1
    {260.0f, 80.0f, -1.0f, 1.0f, 2.0f},    // gun 2
    {70.0f, 80.0f, 1.0f, 1.0f, 2.0f},      // gun 3
};

// Gun count as a table bound: the count is 1..8 in play; a stray value must
// not index outside the eight animation entries.
static int player_gun_count(void) {
    if (player_current_hand_count < 1) {
        return 1;
    }
    return player_current_hand_count > MAX_HANDS ? MAX_HANDS : player_current_hand_count;
}

static void player_hit_under_aim(void) {
    Enemy* target = player_weapon_hitscan();
    if (target != nullptr) {
        enemy_hit(target);
    }
}

static void player_throw_pistol_shell(int gun) {
    const PlayerShellThrow& fling = PLAYER_SHELL_THROWS[gun >= 1 && gun <= 3 ? gun : 0];
    float a = static_cast<float>(prng_rand() % 100);
    float b = static_cast<float>(prng_rand() % 100);
    player_spawn_shell(fling.x, fling.y, fling.vxSign * (b / 40.0f),
                       fling.vySign * (a / 15.0f + fling.vyBase));
}

static void player_fire_pistol(int gun, int count) {
    enemy_alert_to_player_in_area(playerPosition.x, playerPosition.y, PLAYER_ALERT_SIZE, PLAYER_ALERT_SIZE);
    playerFrame = 1;
    playerHandsAnimationFrames[gun] = 1;
    player_throw_pistol_shell(gun);
    playerLightEmission = PLAYER_MUZZLE_LIGHT;
    audio_play_sfx(SFX_FIRE_PISTOL);
    player_hit_under_aim();
    player_next_gun_to_fire = (gun + 1) % count;
}

// Each pistol waits for its own recoil, and for the one before it to move
// off its firing picture, so held fire walks along the guns.
static void player_pistol_step(void) {
    int count = player_gun_count();
    int gun = player_next_gun_to_fire;
    if (gun < 0 || gun >= count) {
        gun = 0;
    }
    int prev = gun - 1 < 0 ? count - 1 : gun - 1;
    if (playerHandsAnimationFrames[prev] == 1 || playerHandsAnimationFrames[gun] != 0) {
        return;
    }
    if (IsMouseButtonDown(MOUSE_LEFT_BUTTON)) {
        player_fire_pistol(gun, count);
    }
}

// Ring slot (0..7) under an angle in degrees.
static int player_ring_slot(float degrees) {
    return trunc_clamped(degrees / PLAYER_RING_SLOT, 1 << 24) % MAX_HANDS;
}

// The gun that has just reached the bottom of the ring fires; fast enough,
// each pass scans twice.
static void player_fire_ring_gun(int gun, float velocity) {
    playerLightEmission = PLAYER_MUZZLE_LIGHT;
    playerHandsAnimationFrames[gun] = 1;
    audio_play_sfx(SFX_FIRE_PISTOL);
    player_hit_under_aim();
    if (velocity > PLAYER_RING_DOUBLE_HIT_SPEED) {
        player_hit_under_aim();
    }
    float r1 = static_cast<float>(prng_rand() % 100);
    float r2 = static_cast<float>(prng_rand() % 100);
    player_spawn_shell(160.0f, 190.0f, r2 / 40.0f + 5.0f, -(r1 / 15.0f + 4.0f));
}

static void player_ring_step(void) {
    if (!IsMouseButtonDown(MOUSE_LEFT_BUTTON) && !IsKeyDown(KEY_LEFT_CONTROL)) {
        playerRingVelocity -= PLAYER_RING_DECELERATION;
        if (playerRingVelocity < 0.0f) {
            playerRingVelocity = 0.0f;
        }
        return;
    }
    playerRingVelocity += PLAYER_RING_ACCELERATION;
    if (playerRingVelocity > PLAYER_RING_TOP_SPEED) {
        playerRingVelocity = PLAYER_RING_TOP_SPEED;
    }
    // The speed stays below one slot, so at most one gun passes per frame.
    int before = player_ring_slot(playerRingRotation);
    int after = player_ring_slot(playerRingRotation + playerRingVelocity);
    if (before != after) {
        player_fire_ring_gun((7 - before) % MAX_HANDS, playerRingVelocity);
    }
}

void player_update_weapons(void) {
    if (playerHands == 2) {
        player_ring_step();
    } else if (playerHands == 1) {
        player_pistol_step();
    }
}

// The nearest enemy whose projected span reaches the centre columns and that
// stands in front of the wall there, as the last drawn frame saw them.
Enemy* player_weapon_hitscan(void) {
    float best = raycaster_centre_column_distance;
    Enemy* hit = nullptr;
    for (Enemy& enemy : enemies) {
        if (!enemy.active || enemy.sprite == nullptr || !content_kind(enemy.kind).shootable) {
            continue;
        }
        const Sprite& sprite = *enemy.sprite;
        if (!(sprite.screenX <= PLAYER_HIT_BAND_RIGHT &&
              sprite.screenX + sprite.screenWidth >= PLAYER_HIT_BAND_LEFT)) {
            continue;
        }
        if (sprite.depth < best && sprite.depth > 0.0f) {
            best = sprite.depth;
            hit = &enemy;
        }
    }
    return hit;
}

void player_spawn_shell(float x, float y, float vx, float vy) {
    for (Shell& shell : player_shell_fx) {
        if (shell.frame >= 0) {
            continue;
        }
        shell.frame = prng_rand() % 10;
        shell.x = x;
        shell.y = y;
        shell.vx = vx;
        shell.vy = vy;
        shell.rotation = static_cast<float>((prng_rand() % 8) * 45);
        return;
    }
}

// ---------------------------------------------------------------------------
// Overlay: guns, casings, HUD, blackout bars
// ---------------------------------------------------------------------------
//
// The guns and casings are placed on the overlay's 320 x 240 layout and drawn
// VIEW_SCALE times larger (layout_x, layout_y); the HUD keeps to the view's
// lower corners and the bars span the whole view.

static constexpr float PLAYER_GUN_WIDTH = 96.0f;
static constexpr float PLAYER_GUN_HEIGHT = 160.0f;
static constexpr int PLAYER_PISTOLS_DRAWN = 6;
static constexpr int PLAYER_ANIMATION_STEPS = 6;  // at rest, fired, four recovering
static constexpr int PLAYER_CLOCK_PERIOD = 6;     // frames per animation step
static constexpr int PLAYER_SHELL_CELLS = 10;
static constexpr float PLAYER_SHELL_FLOOR = 250.0f;  // below this a casing is gone

// Where each pistol is drawn. With act the activation, sw the sway and
// a = |sw|, the destination point is
//   x = x0 + swayX * sw + actSwayX * act * sw + liftX * a
//   y = y0 + actY * act + liftY * a + swayY * sw
// and the picture turns by `rotation` degrees about it. Gun 0 is placed by
// its top-left corner, the others drawn 96 x 160 from origin (0, 0). The
// figures are layout pixels; the sway terms are scaled with the view.
struct PlayerGunPlace {
    bool byCorner;
    float sourceSign;  // -1 draws the picture mirrored
    float x0, swayX, actSwayX, liftX;
    float y0, actY, liftY, swayY;
    float rotation;
};

static const PlayerGunPlace PLAYER_GUN_PLACES[PLAYER_PISTOLS_DRAWN] = {
    {true, 1.0f, 200.0f, 1.0f, 0.0f, 0.0f, 240.0f, -100.0f, 1.0f, 0.0f, 0.0f},    // low right
    {false, -1.0f, 40.0f, 1.0f, 0.0f, 0.0f, 240.0f, -100.0f, 1.0f, 0.0f, 0.0f},   // low left
    {false, -1.0f, 330.0f, -1.0f, 0.0f, 0.0f, 0.0f, 100.0f, 1.0f, 0.0f, 180.0f},  // high right
    {false, 1.0f, 90.0f, -1.0f, 0.0f, 0.0f, 0.0f, 100.0f, 1.0f, 0.0f, 180.0f},    // high left
    {false, 1.0f, 90.0f, 0.0f, 1.0f, 1.0f, 120.0f, 0.0f, 0.0f, 1.0f, 90.0f},      // left side
    {false, -1.0f, 230.0f, 0.0f, -1.0f, 1.0f, 220.0f, 0.0f, 0.0f, 1.0f, -90.0f},  // right side
};

// Gun picture for an animation entry: at rest, firing, or recoil (2..5).
static Rectangle player_gun_cell(int entry, float sourceSign) {
    int cell = entry < 0 ? 0 : (entry > 2 ? 2 : entry);
    return Rectangle{PLAYER_GUN_WIDTH * static_cast<float>(cell), 0.0f, sourceSign * PLAYER_GUN_WIDTH,
                     PLAYER_GUN_HEIGHT};
}

// A picture of the sheet with its top-left corner at (x, y) of the view,
// enlarged as the overlay is.
static void player_draw_picture(Texture2D sheet, Rectangle source, float x, float y) {
    if constexpr (VIEW_SCALE == 1) {
        DrawTextureRec(sheet, source, Vector2{x, y}, WHITE);
    } else {
        DrawTexturePro(
            sheet, source,
            Rectangle{x, y, fabsf(source.width) * LAYOUT_SCALE, fabsf(source.height) * LAYOUT_SCALE},
            Vector2{0.0f, 0.0f}, 0.0f, WHITE);
    }
}

// sw and a come in view pixels (the layout's times VIEW_SCALE).
static void player_draw_pistol(int gun, float act, float sw, float a) {
    const PlayerGunPlace& place = PLAYER_GUN_PLACES[gun];
    float x = layout_x(place.x0) + place.swayX * sw + place.actSwayX * act * sw + place.liftX * a;
    float y = layout_y(place.y0) + place.actY * LAYOUT_SCALE * act + place.liftY * a + place.swayY * sw;
    Rectangle source = player_gun_cell(playerHandsAnimationFrames[gun], place.sourceSign);
    if (place.byCorner) {
        player_draw_picture(player_hand_texture_sheet_pistol, source, x, y);
        return;
    }
    DrawTexturePro(player_hand_texture_sheet_pistol, source,
                   Rectangle{x, y, PLAYER_GUN_WIDTH * LAYOUT_SCALE, PLAYER_GUN_HEIGHT * LAYOUT_SCALE},
                   Vector2{0.0f, 0.0f}, place.rotation, WHITE);
}

static void player_draw_pistols(void) {
    float act = playerHandsActivation;
    float sw = (20.0f - 15.0f * act) * static_cast<float>(sin(2.0f * playerHandsSwingEnergy)) * LAYOUT_SCALE;
    float a = fabsf(sw);
    int drawn = player_gun_count() < PLAYER_PISTOLS_DRAWN ? player_gun_count() : PLAYER_PISTOLS_DRAWN;
    for (int gun = 0; gun < drawn; gun++) {
        player_draw_pistol(gun, act, sw, a);
    }
}

// Eight guns hanging 50 layout pixels below the overlay's centre, turning
// with the ring.
static void player_draw_ring(void) {
    playerRingRotation += playerRingVelocity;
    while (playerRingRotation > 360.0f) {
        playerRingRotation -= 360.0f;
    }
    for (int gun = 0; gun < MAX_HANDS; gun++) {
        DrawTexturePro(player_hand_texture_sheet_pistol,
                       player_gun_cell(playerHandsAnimationFrames[gun], 1.0f),
                       Rectangle{layout_x(LAYOUT_WIDTH / 2), layout_y(LAYOUT_HEIGHT / 2),
                                 PLAYER_GUN_WIDTH * LAYOUT_SCALE, PLAYER_GUN_HEIGHT * LAYOUT_SCALE},
                       Vector2{48.0f * LAYOUT_SCALE, -50.0f * LAYOUT_SCALE},
                       static_cast<float>(gun) * 45.0f + playerRingRotation, WHITE);
    }
}

// The guns' and casings' animation clock: a step every sixth frame, and one
// more on a fresh click. Returns whether it stepped.
static bool player_tick_animation_clock(void) {
    bool ticks = playerFrame % PLAYER_CLOCK_PERIOD == 0 || IsMouseButtonPressed(MOUSE_LEFT_BUTTON);
    if (ticks) {
        for (int gun = 0; gun < player_gun_count(); gun++) {
            int& entry = playerHandsAnimationFrames[gun];
            if (entry != 0) {
                entry = (entry + 1) % PLAYER_ANIMATION_STEPS;
            }
        }
    }
    // Wrap long before overflow, at a multiple of the clock period.
    static constexpr int wrap = 2147483640;
    playerFrame = playerFrame >= wrap ? playerFrame - wrap + 1 : playerFrame + 1;
    return ticks;
}

static void player_move_and_draw_shells(bool clockTicked) {
    for (Shell& shell : player_shell_fx) {
        if (shell.frame < 0) {
            continue;
        }
        if (clockTicked) {
            shell.frame = (shell.frame + 1) % PLAYER_SHELL_CELLS;
        }
        shell.vx = shell.vx * 0.99f;
        shell.vy = shell.vy + 0.5f;
        shell.x += shell.vx;
        shell.y += shell.vy;
        DrawTexturePro(player_hand_texture_sheet_pistol,
                       Rectangle{16.0f * static_cast<float>(shell.frame), 192.0f, 16.0f, 32.0f},
                       Rectangle{layout_x(shell.x - 8.0f), layout_y(shell.y - 8.0f), 16.0f * LAYOUT_SCALE,
                                 32.0f * LAYOUT_SCALE},
                       Vector2{8.0f * LAYOUT_SCALE, 16.0f * LAYOUT_SCALE}, shell.rotation, WHITE);
        if (shell.y > PLAYER_SHELL_FLOOR) {
            shell.frame = -1;
        }
    }
}

void player_render_hands(void) {
    if (playerHands == 1) {
        player_draw_pistols();
    } else if (playerHands == 2) {
        player_draw_ring();
    }
    bool clockTicked = player_tick_animation_clock();
    player_move_and_draw_shells(clockTicked);
}

// The HUD's panels sit in the view's lower corners: 32 x 32 layout pixels
// each, with the health number and the glyph 13 pixels down into them.
static constexpr float PLAYER_HUD_PANEL = 32.0f * LAYOUT_SCALE;
static constexpr float PLAYER_HUD_TOP = static_cast<float>(SCREEN_HEIGHT) - PLAYER_HUD_PANEL;
static constexpr float PLAYER_HUD_TEXT_TOP = PLAYER_HUD_TOP + 13.0f * LAYOUT_SCALE;
static constexpr float PLAYER_HUD_RIGHT_PANEL = static_cast<float>(SCREEN_WIDTH) - PLAYER_HUD_PANEL;

void player_render_ui(void) {
    if (playerUI == 0) {
        return;
    }
    player_draw_picture(player_ui_texture_elements, Rectangle{0.0f, 0.0f, 32.0f, 32.0f}, 0.0f,
                        PLAYER_HUD_TOP);
    player_render_number(playerHealth, 6.0f * LAYOUT_SCALE, PLAYER_HUD_TEXT_TOP);
    player_draw_picture(player_ui_texture_elements, Rectangle{64.0f, 0.0f, 32.0f, 32.0f},
                        PLAYER_HUD_RIGHT_PANEL, PLAYER_HUD_TOP);
    player_draw_picture(player_ui_texture_elements, Rectangle{1.0f, 46.0f, 20.0f, 11.0f},
                        PLAYER_HUD_RIGHT_PANEL + 6.0f * LAYOUT_SCALE, PLAYER_HUD_TEXT_TOP);
}

// Three digits with leading zeros; negatives read 000, past 999 the wide
// glyph. (x, y) is in view pixels.
void player_render_number(int value, float x, float y) {
    if (value > 999) {
        player_draw_picture(player_ui_texture_elements, Rectangle{1.0f, 46.0f, 20.0f, 11.0f}, x, y);
        return;
    }
    int v = value < 0 ? 0 : value;
    const int digits[3] = {v / 100, (v / 10) % 10, v % 10};
    for (int i = 0; i < 3; i++) {
        Rectangle cell{static_cast<float>(7 * digits[i] + 1), 34.0f, 6.0f, 11.0f};
        player_draw_picture(player_ui_texture_elements, cell, x + 7.0f * LAYOUT_SCALE * static_cast<float>(i),
                            y);
    }
}

// Two black bars that open from the middle, a sixtieth of the way each frame;
// blackoutSize is each bar's height as a fraction of half the view. The
// height is counted in rows of the 320 x 240 layout, so the bars take as many
// frames to open at any view size.
void player_render_blackout(void) {
    blackoutSize += (blackoutSizeTarget - blackoutSize) / 60.0f;
    int layoutRows = trunc_clamped(blackoutSize * static_cast<float>(LAYOUT_HEIGHT / 2), LAYOUT_HEIGHT);
    int h = layoutRows * SCREEN_HEIGHT / LAYOUT_HEIGHT;
    DrawRectangle(0, 0, SCREEN_WIDTH, h, BLACK);
    DrawRectangle(0, SCREEN_HEIGHT - h, SCREEN_WIDTH, h, BLACK);
}
