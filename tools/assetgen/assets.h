// Entry points of each kind of content the generator makes.
#pragma once
#include <string>

#include "canvas.h"

Canvas make_sky();
Canvas make_pistol();
Canvas make_ui();
Canvas make_contact_sheet(const Canvas& sheet);
// The program's icon, size x size pixels (16, 32, 48, 64, 128 or 256).
Canvas make_icon(int size);
// Writes the sixteen effects into `dir`.
void write_sound_effects(const std::string& dir);
// Writes the three level tracks into `dir`.
void write_music(const std::string& dir);
