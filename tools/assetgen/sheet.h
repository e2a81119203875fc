// Level sheets: 512x512 atlases of 256 cells, one per level theme.
#pragma once
#include "canvas.h"

enum Theme {
    THEME_PRISON = 0,
    THEME_DOCK = 1,
    THEME_SHIP = 2
};

// The small set of material ramps a level is painted with.
struct Palette {
    Theme theme;
    uint32_t seed;
    Ramp stone, mortar, brick, plaster, wood, dark_wood, iron, brass, cloth, flame, glass, leaf, water;
    Ramp robe, skin, fur, uniform, flesh, bone;
};

Palette palette_for(Theme t);
Canvas make_sheet(Theme t);

// Parts of a sheet, each filling its own cell range.
void surfaces_prison(Canvas& sheet, const Palette& p);
void surfaces_dock(Canvas& sheet, const Palette& p);
void surfaces_ship(Canvas& sheet, const Palette& p);
void seethrough_cells(Canvas& sheet, const Palette& p);
void creature_cells(Canvas& sheet, const Palette& p);
void prop_cells(Canvas& sheet, const Palette& p);
void pickup_cells(Canvas& sheet, const Palette& p);
