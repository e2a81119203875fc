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

#include <algorithm>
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
// Entries are only appended, so an id stays good once given out; id 0 is left free to mean no
// sound.
std::vector<LoadedSound> sounds;  // sound id i + 1
// A slot is free while its music pointer is null, and is reused after an unload.
LoadedMusic musics[MUSIC_SLOTS];
// Goes up with each load, so an old Music value does not match a newer stream that took over its
// slot.
unsigned int music_next_id = 1;
unsigned int music_current = 0;  // id of the stream started last
unsigned int voice_sound[PLATFORM_VOICES];
int voice_latest = -1;  // voice started most recently

// --- the limiter ----------------------------------------------------------------

constexpr int LIMIT_LOOKAHEAD = 64;                // frames
constexpr int LIMIT_WINDOW = LIMIT_LOOKAHEAD + 1;  // frames whose least need sets the gain
constexpr float LIMIT_CEILING = 0.944f;            // -0.5 dBFS
constexpr float LIMIT_RELEASE = 0.000378f;         // per frame: 1 - exp(-1 / (0.06 s * 44100))
constexpr int LIMIT_QUEUE = 128;                   // a power of two above LIMIT_WINDOW
// Frames in a row that need no gain after which every held window is 1 too.
constexpr int LIMIT_SETTLED = LIMIT_WINDOW + LIMIT_LOOKAHEAD - 1;

std::atomic<bool> limiter_on{true};  // tests turn it off to hear the plain mix

// The least need over the window is kept as a queue of needs that rise from
// front to back, each with the frame it belongs to: a new need drops every
// later-queued need that is not below it, and the front leaves once its
// frame is out of the window. The front is the least, for a few steps a
// frame on average instead of a pass over the whole window.
struct Limiter {
    float delay[LIMIT_LOOKAHEAD][2] = {};  // the frames still to come out
    float held[LIMIT_LOOKAHEAD] = {};      // the least gain of each window ending there
    float heldSum = LIMIT_LOOKAHEAD;
    float gain = 1.0f;
    int slot = 0;  // frame number modulo LIMIT_LOOKAHEAD
    unsigned int frame = 0;
    float queueNeed[LIMIT_QUEUE] = {};
    unsigned int queueFrame[LIMIT_QUEUE] = {};
    int queueFront = 0, queueLength = 0;
    int quiet = 0;      // frames in a row that needed no gain, at most LIMIT_SETTLED
    bool rest = false;  // every held window is 1, the sum is exact and the gain has stopped moving
};
Limiter limiter;
Limiter limiter_alone;  // the tests' own, apart from the device's

// A queue holding only the frame before the next: every need in the window
// is 1, and the latest of equal needs is the one to keep.
void limiter_queue_calm(Limiter& l) {
    l.queueFront = 0;
    l.queueLength = 1;
    l.queueNeed[0] = 1.0f;
    l.queueFrame[0] = l.frame - 1;
}

void limiter_reset(Limiter& l) {
    l = Limiter{};
    for (float& g : l.held)
        g = 1.0f;
    limiter_queue_calm(l);
    l.quiet = LIMIT_SETTLED;
    l.rest = true;
}

float limiter_least(Limiter& l, float need) {
    while (l.frame - l.queueFrame[l.queueFront] >= static_cast<unsigned int>(LIMIT_WINDOW)) {
        l.queueFront = (l.queueFront + 1) & (LIMIT_QUEUE - 1);
        l.queueLength--;
    }
    while (l.queueLength > 0 && l.queueNeed[(l.queueFront + l.queueLength - 1) & (LIMIT_QUEUE - 1)] >= need)
        l.queueLength--;
    int back = (l.queueFront + l.queueLength) & (LIMIT_QUEUE - 1);
    l.queueNeed[back] = need;
    l.queueFrame[back] = l.frame;
    l.queueLength++;
    return l.queueNeed[l.queueFront];
}

// The frame that has waited the look-ahead leaves the delay line at the
// current gain, and this one takes its place.
inline void limiter_delay(Limiter& l, float* frame) {
    float left = frame[0], right = frame[1];
    frame[0] = l.delay[l.slot][0] * l.gain;
    frame[1] = l.delay[l.slot][1] * l.gain;
    l.delay[l.slot][0] = left;
    l.delay[l.slot][1] = right;
    l.slot = (l.slot + 1) & (LIMIT_LOOKAHEAD - 1);
    l.frame++;
}

// Frame by frame: the gain frame n needs is the ceiling over its peak; the
// least of those over the window n-L..n, averaged over the last L windows,
// never exceeds the need of frame n-L (every window averaged holds it), so
// frame n-L leaves the delay line scaled by at most what it needs and the
// gain moves smoothly on the way down. On the way up it eases back.
void limiter_step(Limiter& l, float* frame) {
    float left = frame[0], right = frame[1];
    float peak = std::fmax(std::fabs(left), std::fabs(right));
    float need = peak > LIMIT_CEILING ? LIMIT_CEILING / peak : 1.0f;
    l.quiet = need == 1.0f ? std::min(l.quiet + 1, LIMIT_SETTLED) : 0;
    float least = limiter_least(l, need);
    l.heldSum += least - l.held[l.slot];
    l.held[l.slot] = least;
    // The running sum drifts by rounding; one pass a window sets it again.
    if (l.slot == 0) {
        l.heldSum = 0.0f;
        for (float g : l.held)
            l.heldSum += g;
    }
    float smooth = std::fmin(1.0f, l.heldSum / LIMIT_LOOKAHEAD);
    float eased = smooth < l.gain ? smooth : l.gain + (smooth - l.gain) * LIMIT_RELEASE;
    // Settled once nothing in reach needs a gain and easing no longer moves
    // it (it may stop a rounding step short of 1 and then stays there).
    l.rest = l.quiet == LIMIT_SETTLED && l.heldSum == LIMIT_LOOKAHEAD && eased == l.gain;
    l.gain = eased;
    limiter_delay(l, frame);
}

// At rest a frame that needs no gain changes nothing but the delay line:
// its window's least is 1, every held window stays 1 and the sum stays
// exact, so the gain stays where it stopped. Such frames go through here;
// the first one that needs a gain goes the long way.
void limiter_run(Limiter& l, float* frames, int count) {
    for (int i = 0; i < count; i++) {
        float* frame = frames + 2 * i;
        if (l.rest) {
            if (!(std::fabs(frame[0]) > LIMIT_CEILING) && !(std::fabs(frame[1]) > LIMIT_CEILING)) {
                limiter_delay(l, frame);
                continue;
            }
            limiter_queue_calm(l);
        }
        limiter_step(l, frame);
    }
}

void SDLCALL limiter_postmix(void*, Uint8* stream, int bytes) {
    if (limiter_on.load(std::memory_order_relaxed))
        limiter_run(limiter, reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

int volume_to_mix(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also comes out as 0. In
    // between, 0.5 gives 64 of the mixer's 128 steps.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

LoadedMusic* music_slot(unsigned int id) {
    for (LoadedMusic& m : musics) {
        // Free slots hold id 0, so without the first test a Music that failed to load would match
        // one of them.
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
    limiter_reset(limiter);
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
    // NaN and infinities give full volume; finite values are clamped, so 2.5 becomes 1.0.
    audio_master = std::isfinite(volume) ? std::fmax(0.0f, std::fmin(1.0f, volume)) : 1.0f;
    if (!audio_open)
        return;
    Mix_MasterVolume(volume_to_mix(audio_master));
    // The mixer's master volume scales effect channels but not music, so the current stream's
    // level has to be multiplied and set again here.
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
    // A channel keeps the level of whatever it played last, so it is set on every start. A later
    // SetSoundVolume reaches only plays that start after it.
    Mix_Volume(voice, volume_to_mix(s.volume));
    if (Mix_PlayChannel(voice, s.chunk, 0) < 0)
        return;
    // Recorded only after a successful start, and not cleared when the sound ends; readers must
    // also ask whether the channel is still playing.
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
    // The mixer has a single music level, so switching streams must bring in the new stream's own
    // volume.
    music_apply_volume(*m);
    Mix_PlayMusic(m->music, -1);
}

bool IsMusicPlaying(Music music) {
    // The mixer only tells whether some music plays; comparing ids ties that to this stream.
    return audio_open && music.id != 0 && music.id == music_current && Mix_PlayingMusic() != 0;
}

void SetMusicVolume(Music music, float volume) {
    LoadedMusic* m = music_slot(music.id);
    if (m == nullptr)
        return;
    // Kept for a stream that is not current too, and applied once PlayMusicStream starts it.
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
    // Only the current stream is halted, so unloading another one leaves the music running.
    // Clearing the slot afterwards makes a second unload of the same id return early.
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
    // The playing test hides the id left behind by a sound that has finished.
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

void platform_test_limiter_reset(void) {
    limiter_reset(limiter_alone);
}

void platform_test_limiter_run(float* frames, int count) {
    limiter_run(limiter_alone, frames, count);
}

unsigned int platform_test_music_playing(void) {
    return audio_open && Mix_PlayingMusic() != 0 ? music_current : 0;
}
