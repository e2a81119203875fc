// The player: movement, weapons, hands and HUD, health and spawn.
#pragma once

#include "tolve.h"

extern Vector2 playerPosition;
extern float playerRotation;
extern int playerHealth;
extern int playerScene;  // 0 alive, 1 dead
extern float playerDamageFlash;
extern float playerLightEmission;
extern int playerHands;  // 1 pistols, 2 ring
extern int player_current_hand_count;
extern int player_hand_count_at_start_of_map;
extern int player_next_gun_to_fire;
extern int playerHandsAnimationFrames[MAX_HANDS];
extern int playerFrame;
extern float playerHandsActivation;
extern float playerHandsSwingEnergy;
extern float playerRingVelocity;
extern float playerRingRotation;
extern Shell player_shell_fx[MAX_SHELLS];
extern float blackoutSize;
extern float blackoutSizeTarget;
extern int playerUI;

extern Texture2D player_ui_texture_elements;
extern Texture2D player_hand_texture_sheet_pistol;

// Life cycle, damage, pickups, spawn.
void player_init(void);
void player_reset(void);
void player_teleport_to_spawn(void);
void player_receive_damage(int amount);
void player_pickup_gun(void);
void player_pickup_health(void);

// Per-frame movement and interaction.
void player_move(void);

// Weapons.
void player_update_weapons(void);
Enemy* player_weapon_hitscan(void);
void player_spawn_shell(float x, float y, float vx, float vy);

// Overlay: hands, casings, HUD, blackout bars.
void player_render_hands(void);
void player_render_ui(void);
void player_render_blackout(void);
void player_render_number(int value, float x, float y);
