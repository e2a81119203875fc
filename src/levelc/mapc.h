// mapc: compiles a readable level source (levels/*.lvl) into the map file
// the game loads, the 359,284-byte image of the World record. The source
// format, every directive and every check are described in docs/levels.md.
#pragma once

#include <string>
#include <vector>

#include "tolve.h"

// Compiles source text; `name` is the file name used in error lines. Fills
// `out` (zeroed first) and returns true when there were no errors. Every
// error is appended as one line "name:line:column: message".
// Warnings (legal but probably unintended) go to `warnings` when given, as
// "name:line:column: warning: message"; they do not fail the compile.
// `theme`, when given, gets the look the source names with `theme` (an index
// into CONTENT_THEME_NAMES) or -1; the map file has no room for it, so only
// a game that compiles the source itself plays with it.
bool mapc_compile(const std::string& name, const std::string& text, World& out,
                  std::vector<std::string>& errors, std::vector<std::string>* warnings = nullptr,
                  int* theme = nullptr);

// The game's message font, read from a font file, so that compiles warn
// about a message line wider than the view shows (see MESSAGE_WIDEST_LINE).
// False, and no width check, when the file cannot be read or used.
// (message_font.cpp, which needs FreeType.)
bool mapc_load_message_font(const std::string& path);
// The same from glyph advances already read (PLATFORM_FONT_GLYPHS of them,
// from the space on); null turns the width check off.
void mapc_set_message_font(const float* advances);

// Width in pixels of a message's widest line as the game sets it, or -1
// without a font.
float mapc_message_width(const std::string& text);

// Reads and compiles a file; a file that cannot be read is one error.
bool mapc_compile_file(const std::string& path, World& out, std::vector<std::string>& errors,
                       std::vector<std::string>* warnings = nullptr, int* theme = nullptr);
