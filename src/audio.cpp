#include "audio.h"

Sound audio_sfx_fire_pistol;
Sound audio_sfx_player_pain;
Sound audio_sfx_player_death;
Sound audio_sfx_pickup_gun;
Sound audio_sfx_pickup_health;
Sound audio_sfx_dog_attack;
Sound audio_sfx_dog_pain;
Sound audio_sfx_dog_alert;
Sound audio_sfx_dog_death;
Sound audio_sfx_monk_attack;
Sound audio_sfx_monk_shoot;
Sound audio_sfx_rocketeer_shoot;
Sound audio_sfx_monk_death;
Sound audio_sfx_floater_attack;
Sound audio_sfx_floater_death;
Sound audio_sfx_wood;

Music currentMusic;
float audio_sfx_volume = 0.8f;
float audio_music_volume = 0.8f;

void audio_init(void) {
}

void audio_play_sfx(int id) {
    (void)id;
}

void audio_play_music(int id) {
    (void)id;
}

void audio_tick(void) {
}

void audio_set_sfx_volume(float volume) {
    (void)volume;
}

void audio_set_music_volume(float volume) {
    (void)volume;
}

void audio_set_defaults(void) {
}
