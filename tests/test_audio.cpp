// Sound effects by id on sixteen voices, one music track at a time, and
// silent play when files or the sound device are missing.
#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "audio.h"
#include "platform/platform_test.h"
#include "test_support.h"
#include "test_voices.h"
#include "vantorline.h"

namespace {

// Starts each test with the game initialised, the device open and no voice busy, and stops the
// music afterwards. A failed assertion in SetUp keeps the test body from running.
class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        test_init_game_once();
        ASSERT_TRUE(platform_test_audio_open()) << "the dummy sound device should open";
        // A sound left over from an earlier test would hold a voice, and tests that expect certain
        // voices or silence would then fail.
        ASSERT_TRUE(test_wait_for_idle_voices());
    }
    void TearDown() override { audio_play_music(0); }
    // Writes one sound id per voice, so the array needs room for PLATFORM_VOICES entries.
    void snapshot(unsigned int* voices) {
        for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
            voices[voice] = platform_test_voice_sound(voice);
        }
    }
};

TEST_F(AudioTest, EveryEffectIsLoadedAndDistinct) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NE(EFFECTS[i]->id, 0u) << "effect " << i + 1;
        // Comparing with earlier effects alone covers each pair once. Ids are shown from 1, while
        // the array counts from 0.
        for (int j = 0; j < i; j++) {
            EXPECT_NE(EFFECTS[i]->id, EFFECTS[j]->id) << "effects " << j + 1 << " and " << i + 1;
        }
    }
}

// The effect table names every id once, each with its own global and file.
TEST_F(AudioTest, EffectTableHasOneRowPerIdWithItsOwnFile) {
    for (int id = 1; id <= AUDIO_SFX_COUNT; id++) {
        const AudioSfxInfo* row = audio_sfx_info(id);
        // The row is read right below, so a missing one has to end the test here.
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->id, id);
        EXPECT_TRUE(FileExists(row->path)) << row->path;
        for (int other = 1; other < id; other++) {
            EXPECT_NE(audio_sfx_info(other)->sound, row->sound) << other << " and " << id;
            EXPECT_STRNE(audio_sfx_info(other)->path, row->path) << other << " and " << id;
        }
    }
    // The values next to both ends of the range and a negative one have to give no row.
    for (int id : {0, AUDIO_SFX_COUNT + 1, -1}) {
        EXPECT_EQ(audio_sfx_info(id), nullptr) << id;
    }
}

// Each id plays the sound read from its own file: the file loaded again
// gives the same samples as the effect the id plays, and no other effect's.
TEST_F(AudioTest, EachIdPlaysTheFileOfItsName) {
    struct Pair {
        int id;
        Sound* global;
        const char* path;
    };
    // Written out by hand instead of read from the effect table, so two rows swapped in that table
    // show up as a mismatch.
    const Pair pairs[] = {
        {1, &audio_sfx_fire_pistol, "Assets/sfx/bang_01.wav"},
        {2, &audio_sfx_player_pain, "Assets/sfx/oof.wav"},
        {3, &audio_sfx_player_death, "Assets/sfx/die.wav"},
        {4, &audio_sfx_pickup_gun, "Assets/sfx/pickup_gun.wav"},
        {5, &audio_sfx_pickup_health, "Assets/sfx/pickup_health.wav"},
        {6, &audio_sfx_dog_attack, "Assets/sfx/dog_attack.wav"},
        {7, &audio_sfx_dog_pain, "Assets/sfx/dog_pain.wav"},
        {8, &audio_sfx_dog_alert, "Assets/sfx/dog_alert.wav"},
        {9, &audio_sfx_dog_death, "Assets/sfx/dog_death.wav"},
        {10, &audio_sfx_monk_attack, "Assets/sfx/monk_attack_1.wav"},
        {11, &audio_sfx_monk_shoot, "Assets/sfx/monk_shoot_1.wav"},
        {12, &audio_sfx_rocketeer_shoot, "Assets/sfx/monk_shoot_2.wav"},
        {13, &audio_sfx_monk_death, "Assets/sfx/monk_die_1.wav"},
        {14, &audio_sfx_floater_attack, "Assets/sfx/floater_attack.wav"},
        {15, &audio_sfx_floater_death, "Assets/sfx/floater_die.wav"},
        {16, &audio_sfx_wood, "Assets/sfx/wood.wav"},
    };
    // Missing samples count as different, so two effects that both failed to load are not taken
    // for the same sound.
    auto same_samples = [](const Sound& a, const Sound& b) {
        unsigned int sizeA = 0;
        unsigned int sizeB = 0;
        const unsigned char* samplesA = platform_test_sound_samples(a.id, &sizeA);
        const unsigned char* samplesB = platform_test_sound_samples(b.id, &sizeB);
        return samplesA != nullptr && samplesB != nullptr && sizeA == sizeB &&
               memcmp(samplesA, samplesB, sizeA) == 0;
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.path);
        Sound fresh = LoadSound(pair.path);
        ASSERT_NE(fresh.id, 0u);
        // Each file is compared with all sixteen effects and may match just its own, so two files
        // with the same content fail as well.
        for (const Pair& other : pairs) {
            EXPECT_EQ(same_samples(*other.global, fresh), other.id == pair.id) << "id " << other.id;
        }
        EXPECT_EQ(audio_sfx_info(pair.id)->sound, pair.global) << "id " << pair.id;
        // The play counter is compared before and after the call, so the check does not depend on
        // which voice was taken or on earlier plays.
        unsigned long before = platform_test_sound_plays(pair.global->id);
        audio_play_sfx(pair.id);
        EXPECT_EQ(platform_test_sound_plays(pair.global->id), before + 1) << "id " << pair.id;
    }
}

TEST_F(AudioTest, IdsOutsideOneToSixteenPlayNothing) {
    for (int id : {0, 17, -1, 1000, INT32_MIN}) {
        audio_play_sfx(id);
    }
    // SetUp waited for idle voices, so a busy one here could come from these calls alone.
    EXPECT_TRUE(test_voices_idle());
}

// Ids name effects in the order of the table, whatever order they load in.
TEST_F(AudioTest, SeventeenthEffectReplacesTheMostRecentVoice) {
    // Started in order on idle voices, id 1 lands on voice 0 and id 16 on voice 15. The check on
    // before confirms this, since the rest of the test builds on it.
    for (int id = 1; id <= 16; id++) {
        audio_play_sfx(id);
    }
    unsigned int before[PLATFORM_VOICES];
    snapshot(before);
    for (int voice = 0; voice < PLATFORM_VOICES; voice++) {
        EXPECT_EQ(before[voice], EFFECTS[voice]->id) << "voice " << voice;
    }
    // No voice is free now, so the newest sound, on the last voice, has to give way. The same
    // effect is already playing from id 5, and that older voice must carry on untouched.
    audio_play_sfx(SFX_PICKUP_HEALTH);
    unsigned int after[PLATFORM_VOICES];
    snapshot(after);
    for (int voice = 0; voice < PLATFORM_VOICES - 1; voice++) {
        EXPECT_EQ(after[voice], before[voice]) << "voice " << voice << " plays on";
    }
    EXPECT_EQ(after[PLATFORM_VOICES - 1], audio_sfx_pickup_health.id);
}

TEST_F(AudioTest, OneTrackAtATimeAlwaysFromTheStart) {
    audio_play_music(1);
    unsigned int first = platform_test_music_playing();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(IsMusicPlaying(currentMusic));

    // Reloading the same level starts a fresh stream of the same track.
    audio_play_music(1);
    // A different stream id shows that the track was loaded anew and not just rewound.
    unsigned int again = platform_test_music_playing();
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, first);

    audio_play_music(2);
    unsigned int second = platform_test_music_playing();
    EXPECT_NE(second, again);
    EXPECT_EQ(second, currentMusic.id);
    // currentMusic already holds the new track, so the old stream is asked about through a Music
    // value made from its id.
    EXPECT_FALSE(IsMusicPlaying(Music{again, 0, true})) << "the old track has stopped";

    // Every replaced track is released: many level loads never run out.
    for (int load = 0; load < 10; load++) {
        // Cycles through tracks 1, 2 and 3; the tenth load, with load = 9, is track 1 again.
        audio_play_music(load % 3 + 1);
    }
    EXPECT_EQ(platform_test_music_playing(), currentMusic.id);
    EXPECT_NE(currentMusic.id, 0u);

    audio_play_music(0);
    EXPECT_EQ(platform_test_music_playing(), 0u);
    // A tick with no track playing has to be harmless.
    audio_tick();
}

TEST_F(AudioTest, VolumesAreLimitedAndDefaultToFourFifths) {
    // Pairs of the volume set and the volume expected: -0.5 is raised to 0 and 4 is lowered to 1.
    // Values inside the range must come back unchanged, so exact comparison works.
    const float cases[][2] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {4.0f, 1.0f}};
    for (const auto& c : cases) {
        audio_set_sfx_volume(c[0]);
        audio_set_music_volume(c[0]);
        EXPECT_EQ(audio_sfx_volume, c[1]);
        EXPECT_EQ(audio_music_volume, c[1]);
    }
    // Coming last, this also puts back the volumes the loop changed, which later tests in the same
    // process would otherwise inherit.
    audio_set_defaults();
    EXPECT_EQ(audio_sfx_volume, 0.8f);
    EXPECT_EQ(audio_music_volume, 0.8f);
}

TEST_F(AudioTest, EveryLevelLoadStartsItsTrackAfresh) {
    test_console_begin();
    vantorline_load_level(0);
    unsigned int first = platform_test_music_playing();
    // Loading level 0 twice must give two stream ids, even though the track is the same.
    vantorline_load_level(0);
    unsigned int reloaded = platform_test_music_playing();
    vantorline_load_level(1);
    unsigned int next = platform_test_music_playing();
    test_console_end();
    EXPECT_NE(first, 0u);
    EXPECT_NE(reloaded, 0u);
    EXPECT_NE(reloaded, first);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, reloaded);
}

// Without the files the game plays on silently.
TEST_F(AudioTest, MissingFilesArePlayedAsSilence) {
    SavedEffects keep;
    // A track has to be playing first, or the later check that it stopped would prove nothing.
    audio_play_music(1);
    ASSERT_NE(platform_test_music_playing(), 0u);

    char home[4096];
    ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
    std::string empty = test_scratch_path("no-assets");
    mkdir(empty.c_str(), 0700);
    // Asset paths are relative, so working from an empty folder makes all of them missing at once.
    ASSERT_EQ(chdir(empty.c_str()), 0);
    audio_init();
    for (int id = 1; id <= 16; id++) {
        audio_play_sfx(id);
    }
    audio_play_music(2);
    audio_tick();
    // The results are stored now and checked after the return to the old folder: a failed
    // assertion here would leave the test and strand the rest of the process in the empty folder.
    bool silent = test_voices_idle();
    unsigned int music = platform_test_music_playing();
    unsigned int current = currentMusic.id;

    ASSERT_EQ(chdir(home), 0);
    EXPECT_TRUE(silent);
    EXPECT_EQ(music, 0u) << "the previous track stopped and no new one started";
    EXPECT_EQ(current, 0u);
}

// Run by its own test entry with a sound driver that does not exist.
TEST(NoSoundDevice, DISABLED_GameRunsSilently) {
    test_init_game_once();
    ASSERT_FALSE(platform_test_audio_open());
    for (int id = 1; id <= 16; id++) {
        audio_play_sfx(id);
    }
    test_console_begin();
    for (int frame = 0; frame < 3; frame++) {
        vantorline_tick();
    }
    test_console_end();
    EXPECT_TRUE(vantor_game_in_progress);
    EXPECT_EQ(platform_test_music_playing(), 0u);
    EXPECT_FALSE(IsMusicPlaying(currentMusic));
    // The volume setting has its default even though there is no device to apply it to.
    EXPECT_EQ(audio_music_volume, 0.8f);
}

// Through SDL's disk audio device (the ctest entry sets SDL_AUDIODRIVER=disk
// and SDL_DISKAUDIOFILE): one effect alone, then eight loud ones at once,
// first with the limiter off and then on. The plain burst goes past full
// scale; limited, no sample reaches it, the burst keeps most of its
// loudness, and the lone effect is exactly as loud as without the limiter.
struct Island {
    // One stretch of sound. end is one past the last audible sample, and peak can be above 1.0
    // because the samples are floats.
    size_t begin, end;  // in samples
    float peak;
    double rms;
};

// Splits the samples wherever at least gap quiet ones lie between two audible ones. With gap = 3,
// the samples 0.5, 0, 0, 0.5, 0, 0, 0, 0.5 give two islands, 0 to 4 and 7 to 8: two quiet samples
// join, three split.
std::vector<Island> sound_islands(const std::vector<float>& s, size_t gap) {
    std::vector<Island> islands;
    // Starting at gap lets a sound in the very first sample open an island; with 0, back() below
    // would be called on an empty list.
    size_t quiet = gap;
    for (size_t i = 0; i < s.size(); i++) {
        bool sound = std::fabs(s[i]) > 1e-5f;
        if (sound && quiet >= gap)
            islands.push_back(Island{i, i + 1, 0.0f, 0.0});
        // The counter may be reset only after the test above has used it, or no second island
        // would ever open.
        quiet = sound ? 0 : quiet + 1;
        if (sound)
            islands.back().end = i + 1;
    }
    for (Island& is : islands) {
        double sum = 0.0;
        for (size_t i = is.begin; i < is.end; i++) {
            is.peak = std::fmax(is.peak, std::fabs(s[i]));
            sum += static_cast<double>(s[i]) * s[i];
        }
        // Short silences inside an island count towards its length and lower the result a little.
        is.rms = std::sqrt(sum / static_cast<double>(is.end - is.begin));
    }
    return islands;
}

TEST(DiskAudio, DISABLED_LimitedBurstNeverReachesFullScale) {
    const char* file = getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(file, nullptr);
    InitAudioDevice();
    ASSERT_TRUE(platform_test_audio_open());
    SetMasterVolume(1.0f);
    const char* loud[] = {"bang_01", "dog_alert",   "monk_shoot_1", "monk_shoot_2",
                          "die",     "floater_die", "monk_die_1",   "dog_attack"};
    std::vector<Sound> burst;
    for (const char* name : loud) {
        burst.push_back(LoadSound((std::string(TOLVE_SOURCE_DIR "/Assets/sfx/") + name + ".wav").c_str()));
        ASSERT_NE(burst.back().id, 0u) << name;
        SetSoundVolume(burst.back(), 0.8f);  // the game's effects volume
    }
    Sound alone = LoadSound(TOLVE_SOURCE_DIR "/Assets/sfx/pickup_health.wav");
    SetSoundVolume(alone, 0.8f);
    auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // The same sounds are played in both rounds, so what differs between them comes from the
    // limiter.
    for (bool limited : {false, true}) {
        platform_test_audio_limiter(limited);
        // Each wait has to outlast the sound before it by more than 100 ms, or two sounds merge
        // into one island and the count below is wrong.
        wait(300);
        PlaySoundMulti(alone);
        wait(1100);
        for (Sound s : burst)
            PlaySoundMulti(s);
        wait(1700);
    }
    // The device is closed before the file is read, so nothing is still being written to it.
    CloseAudioDevice();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is raw floats; the division drops a partial one at the end.
    std::vector<float> samples(bytes.size() / sizeof(float));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::vector<Island> islands = sound_islands(samples, 2 * 44100 / 10);  // 100 ms of stereo silence
    ASSERT_EQ(islands.size(), 4u) << "one effect, a burst, then both again with the limiter";
    const Island &plainAlone = islands[0], &plainBurst = islands[1];
    const Island &limitedAlone = islands[2], &limitedBurst = islands[3];
    // Shows that the burst really is too loud, without which the limited result would prove
    // nothing.
    EXPECT_GE(plainBurst.peak, 1.0f) << "the burst would clip without the limiter";
    EXPECT_LT(limitedBurst.peak, 1.0f);
    // A device would clip the plain burst at full scale; limited, it keeps
    // most of that loudness.
    double sum = 0.0;
    for (size_t i = plainBurst.begin; i < plainBurst.end; i++) {
        // Imitates a device that clips: a sample of 1.4 counts as 1.0, while 0.6 stays as it is.
        double v = std::fmin(1.0, std::fabs(static_cast<double>(samples[i])));
        sum += v * v;
    }
    double clippedRms = std::sqrt(sum / static_cast<double>(plainBurst.end - plainBurst.begin));
    // -3 dB is a factor of about 0.71, so the limited burst keeps at least that share of the
    // clipped level.
    EXPECT_GT(20.0 * std::log10(limitedBurst.rms / clippedRms), -3.0) << "limited, not muted";
    EXPECT_LT(plainAlone.peak, 0.9f);
    double change = 20.0 * std::log10(limitedAlone.rms / plainAlone.rms);
    // 0.5 dB allows a difference of about 6 percent either way.
    EXPECT_LT(std::fabs(change), 0.5) << change << " dB";
}

}  // namespace
