#include "assets.h"
#include "sheet.h"
void write_sound_effects(const std::string&) {}
void write_music(const std::string&) {}
