// Waiting for the sixteen effect voices to fall silent, so a test sees only
// the voices it starts itself.
#pragma once

#include <unistd.h>

#include <array>

#include "audio.h"
#include "platform/platform_test.h"

// The sixteen effect globals in id order (id 1 first), from the game's table.
inline const std::array<Sound*, AUDIO_SFX_COUNT> EFFECTS = [] {
    std::array<Sound*, AUDIO_SFX_COUNT> byId{};
    for (int id = 1; id <= AUDIO_SFX_COUNT; id++) {
        byId[id - 1] = audio_sfx_info(id)->sound;
    }
    return byId;
}();

// Keeps the loaded effects across a test that runs audio_init somewhere
// without the sound files, so later tests in the same process still hear them.
struct SavedEffects {
    Sound saved[AUDIO_SFX_COUNT];
    SavedEffects() {
        for (int i = 0; i < AUDIO_SFX_COUNT; i++) {
            saved[i] = *EFFECTS[i];
        }
    }
    ~SavedEffects() {
        for (int i = 0; i < AUDIO_SFX_COUNT; i++) {
            *EFFECTS[i] = saved[i];
        }
    }
};

inline bool test_voices_idle(void) {
    for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
        if (platform_test_voice_sound(voice) != 0) {
            return false;
        }
    }
    return true;
}

// Effects last under two seconds; give up after three.
inline bool test_wait_for_idle_voices(void) {
    for (int waited = 0; waited < 300 && !test_voices_idle(); waited++) {
        usleep(10000);
    }
    return test_voices_idle();
}

// Whether any voice is playing the sound with this id.
inline bool test_voice_plays(unsigned int soundId) {
    for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
        if (soundId != 0 && platform_test_voice_sound(voice) == soundId) {
            return true;
        }
    }
    return false;
}
