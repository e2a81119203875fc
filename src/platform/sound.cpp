// Sound through SDL2_mixer: 16 voices for effects and one music stream.
// Without an audio device every call does nothing and the game runs silent.
//
// The voices are mixed in 32-bit float, which holds a sum of loud effects
// without clipping, and a limiter on the mixed output (SDL_mixer's postmix
// hook, on the audio thread only) brings any peak under full scale before
// SDL hands the samples to the device. It looks 64 frames (1.5 ms) ahead,
// so the gain is already down when a peak arrives and comes back over about
// 60 ms; where nothing would reach its ceiling the gain stays exactly 1.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/internal.h"
#include "platform/platform_test.h"

namespace {

struct LoadedSound {
    Mix_Chunk* chunk;
    float volume;
    unsigned long plays;  // PlaySoundMulti calls, for the tests
};

struct LoadedMusic {
    unsigned int id;
    Mix_Music* music;
    float volume;
};

constexpr int MUSIC_SLOTS = 8;

bool audio_open = false;
float audio_master = 1.0f;
std::vector<LoadedSound> sounds;  // sound id i + 1
LoadedMusic musics[MUSIC_SLOTS];
unsigned int music_next_id = 1;
unsigned int music_current = 0;  // id of the stream started last
unsigned int voice_sound[PLATFORM_VOICES];
int voice_latest = -1;  // voice started most recently

// --- the limiter ----------------------------------------------------------------

constexpr int LIMIT_LOOKAHEAD = 64;         // frames
constexpr float LIMIT_CEILING = 0.944f;     // -0.5 dBFS
constexpr float LIMIT_RELEASE = 0.000378f;  // per frame: 1 - exp(-1 / (0.06 s * 44100))

std::atomic<bool> limiter_on{true};  // tests turn it off to hear the plain mix

struct Limiter {
    float delay[LIMIT_LOOKAHEAD][2] = {};  // the frames still to come out
    float need[LIMIT_LOOKAHEAD + 1] = {};  // the gain each recent frame needs
    float held[LIMIT_LOOKAHEAD] = {};      // the least gain of each window ending there
    float heldSum = LIMIT_LOOKAHEAD;
    float gain = 1.0f;
    int at = 0;
};
Limiter limiter;

void limiter_reset(void) {
    limiter = Limiter{};
    for (float& g : limiter.need)
        g = 1.0f;
    for (float& g : limiter.held)
        g = 1.0f;
}

// Frame by frame: the gain frame n needs is the ceiling over its peak; the
// least of those over the window n-L..n, averaged over the last L windows,
// never exceeds the need of frame n-L (every window averaged holds it), so
// frame n-L leaves the delay line scaled by at most what it needs and the
// gain moves smoothly on the way down. On the way up it eases back.
void limiter_run(float* frames, int count) {
    Limiter& l = limiter;
    for (int i = 0; i < count; i++) {
        float left = frames[2 * i], right = frames[2 * i + 1];
        float peak = std::fmax(std::fabs(left), std::fabs(right));
        l.need[l.at % (LIMIT_LOOKAHEAD + 1)] = peak > LIMIT_CEILING ? LIMIT_CEILING / peak : 1.0f;
        float least = 1.0f;
        for (float g : l.need)
            least = std::fmin(least, g);
        int slot = l.at % LIMIT_LOOKAHEAD;
        l.heldSum += least - l.held[slot];
        l.held[slot] = least;
        // The running sum drifts by rounding; one pass a window sets it again.
        if (slot == 0) {
            l.heldSum = 0.0f;
            for (float g : l.held)
                l.heldSum += g;
        }
        float smooth = std::fmin(1.0f, l.heldSum / LIMIT_LOOKAHEAD);
        l.gain = smooth < l.gain ? smooth : l.gain + (smooth - l.gain) * LIMIT_RELEASE;
        float outLeft = l.delay[slot][0] * l.gain, outRight = l.delay[slot][1] * l.gain;
        l.delay[slot][0] = left;
        l.delay[slot][1] = right;
        frames[2 * i] = outLeft;
        frames[2 * i + 1] = outRight;
        l.at = (l.at + 1) % (LIMIT_LOOKAHEAD * (LIMIT_LOOKAHEAD + 1));
    }
}

void SDLCALL limiter_postmix(void*, Uint8* stream, int bytes) {
    if (limiter_on.load(std::memory_order_relaxed))
        limiter_run(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

int volume_to_mix(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

LoadedMusic* music_slot(unsigned int id) {
    for (LoadedMusic& m : musics) {
        if (id != 0 && m.id == id)
            return &m;
    }
    return nullptr;
}

void music_apply_volume(const LoadedMusic& m) {
    Mix_VolumeMusic(volume_to_mix(m.volume * audio_master));
}

}  // namespace

void InitAudioDevice(void) {
    if (audio_open)
        return;
    // Float and two channels, whatever the device takes: SDL converts after
    // the limiter.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        platform_warn("WARNING: AUDIO: no audio device, playing silently (%s)\n", SDL_GetError());
        return;
    }
    limiter_reset();
    Mix_SetPostMix(limiter_postmix, nullptr);
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(PLATFORM_VOICES);
    audio_open = true;
}

// Stops every voice and the music and lets the device go; what was loaded
// is freed with it.
void CloseAudioDevice(void) {
    if (!audio_open)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    for (LoadedSound& s : sounds)
        Mix_FreeChunk(s.chunk);
    sounds.clear();
    for (LoadedMusic& m : musics) {
        if (m.music != nullptr)
            Mix_FreeMusic(m.music);
        m = LoadedMusic{0, nullptr, 1.0f};
    }
    music_current = 0;
    voice_latest = -1;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_open = false;
}

void SetMasterVolume(float volume) {
    audio_master = std::isfinite(volume) ? std::fmax(0.0f, std::fmin(1.0f, volume)) : 1.0f;
    if (!audio_open)
        return;
    Mix_MasterVolume(volume_to_mix(audio_master));
    if (LoadedMusic* m = music_slot(music_current))
        music_apply_volume(*m);
}

Sound LoadSound(const char* fileName) {
    if (!FileExists(fileName)) {
        platform_warn_missing("SOUND", fileName);
        return Sound{0, 0};
    }
    if (!audio_open)
        return Sound{0, 0};
    char where[PLATFORM_PATH_MAX];
    Mix_Chunk* chunk = Mix_LoadWAV(platform_data_path(fileName, where, sizeof(where)));
    if (chunk == nullptr) {
        platform_warn_missing("SOUND", fileName);
        return Sound{0, 0};
    }
    sounds.push_back(LoadedSound{chunk, 1.0f, 0});
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    unsigned int frame_bytes =
        static_cast<unsigned int>(channels > 0 ? channels : 1) * (SDL_AUDIO_BITSIZE(format) / 8);
    return Sound{static_cast<unsigned int>(sounds.size()), frame_bytes > 0 ? chunk->alen / frame_bytes : 0};
}

void SetSoundVolume(Sound sound, float volume) {
    if (sound.id == 0 || sound.id > sounds.size())
        return;
    sounds[sound.id - 1].volume = std::isfinite(volume) ? volume : 0.0f;
}

// The first idle voice; with all 16 busy, the voice started most recently is
// cut off and reused.
void PlaySoundMulti(Sound sound) {
    if (!audio_open || sound.id == 0 || sound.id > sounds.size())
        return;
    sounds[sound.id - 1].plays++;
    int voice = -1;
    for (int v = 0; v < PLATFORM_VOICES; v++) {
        if (Mix_Playing(v) == 0) {
            voice = v;
            break;
        }
    }
    if (voice < 0) {
        voice = voice_latest >= 0 ? voice_latest : 0;
        Mix_HaltChannel(voice);
    }
    const LoadedSound& s = sounds[sound.id - 1];
    Mix_Volume(voice, volume_to_mix(s.volume));
    if (Mix_PlayChannel(voice, s.chunk, 0) < 0)
        return;
    voice_sound[voice] = sound.id;
    voice_latest = voice;
}

Music LoadMusicStream(const char* fileName) {
    if (!FileExists(fileName)) {
        platform_warn_missing("MUSIC", fileName);
        return Music{0, 0, false};
    }
    if (!audio_open)
        return Music{0, 0, false};
    LoadedMusic* slot = nullptr;
    for (LoadedMusic& m : musics) {
        if (m.music == nullptr) {
            slot = &m;
            break;
        }
    }
    char where[PLATFORM_PATH_MAX];
    Mix_Music* music = slot ? Mix_LoadMUS(platform_data_path(fileName, where, sizeof(where))) : nullptr;
    if (music == nullptr) {
        platform_warn_missing("MUSIC", fileName);
        return Music{0, 0, false};
    }
    *slot = LoadedMusic{music_next_id++, music, 1.0f};
    return Music{slot->id, 0, true};
}

// Starts the stream from its beginning; it repeats until stopped.
void PlayMusicStream(Music music) {
    LoadedMusic* m = audio_open ? music_slot(music.id) : nullptr;
    if (m == nullptr)
        return;
    music_current = m->id;
    music_apply_volume(*m);
    Mix_PlayMusic(m->music, -1);
}

bool IsMusicPlaying(Music music) {
    return audio_open && music.id != 0 && music.id == music_current && Mix_PlayingMusic() != 0;
}

void SetMusicVolume(Music music, float volume) {
    LoadedMusic* m = music_slot(music.id);
    if (m == nullptr)
        return;
    m->volume = std::isfinite(volume) ? volume : 0.0f;
    if (m->id == music_current)
        music_apply_volume(*m);
}

void UpdateMusicStream(Music) {
    // SDL_mixer feeds the stream from its own thread.
}

void UnloadMusicStream(Music music) {
    LoadedMusic* m = music_slot(music.id);
    if (m == nullptr)
        return;
    if (m->id == music_current) {
        Mix_HaltMusic();
        music_current = 0;
    }
    Mix_FreeMusic(m->music);
    *m = LoadedMusic{0, nullptr, 1.0f};
}

// ---------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------

bool platform_test_audio_open(void) {
    return audio_open;
}

unsigned int platform_test_voice_sound(int voice) {
    if (!audio_open || voice < 0 || voice >= PLATFORM_VOICES || Mix_Playing(voice) == 0)
        return 0;
    return voice_sound[voice];
}

unsigned long platform_test_sound_plays(unsigned int soundId) {
    if (soundId == 0 || soundId > sounds.size())
        return 0;
    return sounds[soundId - 1].plays;
}

const unsigned char* platform_test_sound_samples(unsigned int soundId, unsigned int* bytes) {
    *bytes = 0;
    if (soundId == 0 || soundId > sounds.size())
        return nullptr;
    *bytes = sounds[soundId - 1].chunk->alen;
    return sounds[soundId - 1].chunk->abuf;
}

void platform_test_audio_limiter(bool on) {
    limiter_on.store(on, std::memory_order_relaxed);
}

unsigned int platform_test_music_playing(void) {
    return audio_open && Mix_PlayingMusic() != 0 ? music_current : 0;
}
