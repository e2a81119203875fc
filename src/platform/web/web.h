// Shared state of the web platform units, and the JavaScript functions of
// web_glue.js they call. Private to src/platform/web/.
#pragma once

#include "platform/internal.h"

extern "C" {
// frame and clock
void web_js_present(const void* pixels, int width, int height);
double web_js_now_ms(void);
unsigned int web_js_time_seed(void);
void web_js_game_ended(void);
// a replayed demo ran out after `ticks` ticks, leaving the state hash `hash`
void web_js_demo_ended(int ticks, const char* hash);
// pictures and fonts prepared by the page
void* web_js_image_load(const char* path, int* width, int* height);
int web_js_font_rasterise(const char* path, float pixelHeight, int firstChar, int count, int cellW, int cellH,
                          void* atlas, float* metrics);
// pointer
void web_js_pointer_lock(int lock);
// sound
int web_js_audio_init(int voices);
// 1 once sound is open (or cannot be) and every sound loaded is decoded
int web_js_audio_settled(void);
void web_js_audio_master(float volume);
unsigned int web_js_sound_load(const char* path);
unsigned int web_js_voice_busy(int voice);
int web_js_voice_play(int voice, unsigned int sound, float volume);
unsigned int web_js_music_load(const char* path);
void web_js_music_play(unsigned int track);
void web_js_music_volume(unsigned int track, float volume);
void web_js_music_unload(unsigned int track);
}

// --- window (web_window.cpp) ---------------------------------------------
// True once EndDrawing has finished a frame that is not on the canvas yet.
bool web_window_take_frame(void);
// Puts the last finished frame on the canvas.
void web_window_show_frame(void);

// --- input (web_input.cpp) -----------------------------------------------
// Registers the browser's keyboard, mouse and pointer-lock listeners.
void web_input_listen(void);
