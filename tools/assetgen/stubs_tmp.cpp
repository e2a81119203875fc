/*
 * Defines write_music with an empty body, so calling it writes nothing.
 */
#include "assets.h"
#include "sheet.h"
void write_music(const std::string&) {}
