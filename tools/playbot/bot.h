// The playthrough bot's brain: it reads the game's state (never writes it)
// and decides, once per tick, which controls a player would hold. It plans
// a path over the tile grid with the game's own movement rules, turns with
// the mouse and walks along it, and stops to shoot the enemies it can see.
#pragma once

#include "tolve.h"

// What the bot holds during the next tick.
struct BotControls {
    bool forward;
    bool stepLeft;
    bool stepRight;
    bool fire;
    bool restart;  // Space, after death
    int mouseDx;   // pointer motion in pixels (the pointer is captured)
};

// Where the bot goes. Exit: straight for the level's exit (or the trap that
// opens the way), fetching guns near the way and health when hurt.
// Thorough: first every pickup, message, alarm and spawner it can reach,
// nearest first, the exit last, as a careful first-time player would.
enum BotStyle {
    BOT_STYLE_EXIT,
    BOT_STYLE_THOROUGH
};

void bot_set_style(BotStyle style);
// A first-time player's hand and eyes instead of a perfect one: it notices
// only enemies in front of it, reacts after a moment, turns at a hand's
// speed, and its aim overshoots and wanders before it settles. Its own
// random draws come from `seed` (never the game's generator).
void bot_set_human(bool human, uint32_t seed);
// Surveys the level and forgets the plan; call when a level (re)starts.
void bot_reset(void);
// Decides the controls for the next tick from the state after this one.
BotControls bot_decide(void);
// The goals of this attempt it gave up on, as "gun at (x, y)" (kinds: gun,
// health, spawner, message, alarm, trap).
int bot_unreached_count(void);
const char* bot_unreached_name(int i);
