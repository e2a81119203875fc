// Seamless 32x32 surface materials and the decorations drawn over them.
#pragma once
#include "canvas.h"

// Materials: every one tiles with itself in both directions.
Canvas tex_stone_blocks(const Ramp& stone, const Ramp& mortar, uint32_t seed, int row_h = 8, int min_w = 8);
Canvas tex_bricks(const Ramp& brick, const Ramp& mortar, uint32_t seed);
// One function serves floors and walls, with vertical choosing which way the boards run. The
// themes pass plank_w values of 5, 6 and 8.
Canvas tex_planks(const Ramp& wood, uint32_t seed, bool vertical, int plank_w = 8);
Canvas tex_plates(const Ramp& metal, uint32_t seed, int plate_h = 16, bool rivets = true);
Canvas tex_plaster(const Ramp& plaster, uint32_t seed);
Canvas tex_pipes(const Ramp& pipe, const Ramp& back, uint32_t seed);
Canvas tex_crates(const Ramp& wood, uint32_t seed);
// The themes use 7 or 8 points for floor slabs and 40 for fine cobbles; a higher count means
// smaller stones.
Canvas tex_cells(const Ramp& stone, const Ramp& mortar, uint32_t seed, int points);  // flagstones, cobbles
Canvas tex_water(const Ramp& water, uint32_t seed);
Canvas tex_speckle(const Ramp& base, uint32_t seed, float contrast, int grain);
Canvas tex_checker_plate(const Ramp& metal, uint32_t seed);
Canvas tex_beams(const Ramp& wood, const Ramp& back, uint32_t seed);
Canvas tex_cloth(const Ramp& cloth, uint32_t seed, bool folds);
Canvas tex_grille(const Ramp& metal, uint32_t seed);

// Adjust a whole surface: positive brightens by shifting ramp steps.
void tone(Canvas& c, float f);

// Decorations drawn over a material.
void deco_cracks(Canvas& c, uint32_t seed, int count);
void deco_moss(Canvas& c, const Ramp& moss, uint32_t seed, float amount, bool from_top);
void deco_streaks(Canvas& c, const Ramp& rust, uint32_t seed, int count);
// The rectangle is in cell pixels and has to fit the 32x32 surface: y 24 with h 8 ends exactly on
// the last row, 31.
void deco_vent(Canvas& c, const Ramp& metal, int x, int y, int w, int h);
void deco_blood(Canvas& c, uint32_t seed, int count);
void deco_studs(Canvas& c, const Ramp& metal, int step);
void deco_plaque(Canvas& c, const Ramp& plate, const std::string& text, Rgba ink, int y);
void deco_arrow(Canvas& c, Rgba col);
void deco_tally(Canvas& c, Rgba col, uint32_t seed);
void deco_glow_niche(Canvas& c, const Ramp& dark, const Ramp& flame, bool round);
// The glass ramp also carries the colour of the light: the prison and ship themes pass their flame
// ramp for the lit window.
void deco_window(Canvas& c, const Ramp& frame, const Ramp& glass, bool lit, bool barred, bool round);
// items must point to at least nitems ramps, since the count is the only sign of where the array
// ends.
void deco_shelves(Canvas& c, const Ramp& wood, const Ramp* items, int nitems, uint32_t seed);
void deco_banner(Canvas& c, const Ramp& cloth, const Ramp& trim);
void deco_shackles(Canvas& c, const Ramp& iron);
// style is a plain number; the dock, prison and ship themes use 0 to 5.
void deco_door(Canvas& c, const Ramp& body, const Ramp& trim, int style);
void deco_gauges(Canvas& c, const Ramp& panel, const Ramp& brass, bool lamps);
void deco_cornice(Canvas& c, const Ramp& stone);
void deco_stripe(Canvas& c, Rgba a, Rgba b, int y0, int h);
