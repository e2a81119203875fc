// The playthrough bot's brain: it reads the game's state (never writes it)
// and decides, once per tick, which controls a player would hold: it plans
// a path over the grid to the level's exit (or to a trap that opens the
// way), turns with the mouse and walks along it, and stops to shoot the
// enemies it can see.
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

// Forgets the plan; call when a level (re)starts.
void bot_reset(void);
// Decides the controls for the next tick from the state after this one.
BotControls bot_decide(void);
