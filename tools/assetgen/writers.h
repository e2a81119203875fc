// File output: PNG, 16-bit PCM WAV, Ogg Vorbis, plain copies and folders.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"

void make_dirs(const std::string& path);
void write_png(const std::string& path, const Canvas& c);
// Mono samples in [-1, 1].
void write_wav(const std::string& path, const std::vector<float>& samples, int rate);
// Interleaved stereo samples in [-1, 1]; a fixed stream serial keeps output stable.
void write_ogg(const std::string& path, const std::vector<float>& stereo, int rate, int serial,
               float quality);
void copy_file(const std::string& from, const std::string& to);
