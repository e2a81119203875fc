#include "assets.h"
#include "sheet.h"
void prop_cells(Canvas&, const Palette&) {}
void pickup_cells(Canvas&, const Palette&) {}
Canvas make_sky() { return Canvas(1280, 120); }
Canvas make_pistol() { return Canvas(288, 224); }
Canvas make_ui() { return Canvas(128, 64); }
void write_sound_effects(const std::string&) {}
void write_music(const std::string&) {}
