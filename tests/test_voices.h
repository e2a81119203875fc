// Waiting for the sixteen effect voices to fall silent, so a test sees only
// the voices it starts itself.
#pragma once

#include <unistd.h>

#include "platform/platform_test.h"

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
