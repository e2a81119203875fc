// Sound of the web build: the browser decodes the WAV effects and the OGG
// tracks and plays them through Web Audio (web_glue.js). The choice of
// voice and of the track that counts as playing is made here, as natively:
// 16 voices, the first idle one is used, and with all busy the voice started
// most recently is cut off and reused.
#include <cmath>
#include <cstdio>

#include "platform/web/web.h"

namespace {

constexpr int VOICES = 16;
constexpr int SOUNDS_MAX = 64;

bool audio_open = false;
float sound_volume[SOUNDS_MAX + 1];  // by sound id
unsigned int sound_count = 0;
unsigned int music_current = 0;  // the track started last, until unloaded
float audio_master = 1.0f;
int voice_latest = -1;

float volume_clamped(float v) {
    return std::isfinite(v) ? std::fmax(0.0f, std::fmin(1.0f, v)) : 0.0f;
}

}  // namespace

void InitAudioDevice(void) {
    if (audio_open)
        return;
    audio_open = web_js_audio_init(VOICES) != 0;
    if (!audio_open)
        fputs("WARNING: AUDIO: no Web Audio in this browser, playing silently\n", stderr);
}

void SetMasterVolume(float volume) {
    audio_master = std::isfinite(volume) ? std::fmax(0.0f, std::fmin(1.0f, volume)) : 1.0f;
    if (audio_open)
        web_js_audio_master(audio_master);
}

Sound LoadSound(const char* fileName) {
    if (!FileExists(fileName)) {
        platform_warn_missing("SOUND", fileName);
        return Sound{0, 0};
    }
    if (!audio_open || sound_count >= SOUNDS_MAX)
        return Sound{0, 0};
    unsigned int id = web_js_sound_load(fileName);
    if (id == 0) {
        platform_warn_missing("SOUND", fileName);
        return Sound{0, 0};
    }
    sound_count = id;
    sound_volume[id] = 1.0f;
    return Sound{id, 0};
}

void SetSoundVolume(Sound sound, float volume) {
    if (sound.id == 0 || sound.id > sound_count)
        return;
    sound_volume[sound.id] = std::isfinite(volume) ? volume : 0.0f;
}

void PlaySoundMulti(Sound sound) {
    if (!audio_open || sound.id == 0 || sound.id > sound_count)
        return;
    int voice = -1;
    for (int v = 0; v < VOICES; v++) {
        if (web_js_voice_busy(v) == 0) {
            voice = v;
            break;
        }
    }
    if (voice < 0)
        voice = voice_latest >= 0 ? voice_latest : 0;
    if (web_js_voice_play(voice, sound.id, volume_clamped(sound_volume[sound.id])) != 0)
        voice_latest = voice;
}

Music LoadMusicStream(const char* fileName) {
    if (!FileExists(fileName)) {
        platform_warn_missing("MUSIC", fileName);
        return Music{0, 0, false};
    }
    if (!audio_open)
        return Music{0, 0, false};
    unsigned int id = web_js_music_load(fileName);
    if (id == 0) {
        platform_warn_missing("MUSIC", fileName);
        return Music{0, 0, false};
    }
    return Music{id, 0, true};
}

// Starts the track from its beginning (once the browser has decoded it);
// it repeats until stopped. A track waiting for its decoding counts as
// playing, so a level change always stops it.
void PlayMusicStream(Music music) {
    if (!audio_open || music.id == 0)
        return;
    music_current = music.id;
    web_js_music_play(music.id);
}

bool IsMusicPlaying(Music music) {
    return audio_open && music.id != 0 && music.id == music_current;
}

// The game sets the volume of its track every frame; only a change goes to
// the browser.
void SetMusicVolume(Music music, float volume) {
    if (!audio_open || music.id == 0)
        return;
    static unsigned int last_track = 0;
    static float last_volume = -1.0f;
    float v = volume_clamped(volume);
    if (music.id == last_track && v == last_volume)
        return;
    last_track = music.id;
    last_volume = v;
    web_js_music_volume(music.id, v);
}

void UpdateMusicStream(Music) {
    // The browser feeds the track itself.
}

void UnloadMusicStream(Music music) {
    if (!audio_open || music.id == 0)
        return;
    if (music.id == music_current)
        music_current = 0;
    web_js_music_unload(music.id);
}
