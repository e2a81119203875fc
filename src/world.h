// The level: the World record and its map file, the texture atlas and sky,
// the light maps, movement against the grid and the area queries.
#pragma once

#include "tolve.h"

extern World world;
extern int32_t world_untriggered_spawners[MAP_TILES];
extern Sprite* world_pickup_sprites[MAX_PICKUPS];

extern uint32_t worldTextureColours[ATLAS_CELLS * CELL_TEXELS];
extern uint32_t* worldSkyColours;  // worldSkyWidth * worldSkyHeight words, rows from the top
extern int worldSkyWidth;
extern int worldSkyHeight;
extern bool world_has_sky;

extern int32_t worldSpriteLight[MAP_TILES];  // dynamic light of this frame

// Files of the current level: set by the shell's level load, read by
// world_init and world_load_textures.
extern const char* vantor_spritesheet_filepath;
extern const char* vantor_map_filepath;

// Loads the current level (the two files above): removes the gibs and
// enemies, cuts the sheet into the atlas, loads the sky and the map.
int world_init(void);
// The same from the given files; tools and tests call this one.
int world_init_from(const char* sheetPath, const char* mapPath);
int world_load(const char* path);
// A level held in memory in place of the map file `path` (a level source
// compiled by the game, or the last good copy of a map file it watches):
// world_load takes the record from `image` instead of reading that file.
// The caller keeps both alive; a null image reads files again.
void world_set_map_image(const char* path, const World* image);
// The level held in memory for `path`, or null when world_load reads it.
const World* world_map_image(const char* path);
void world_load_textures(void);
void world_load_textures_from(const char* sheetPath);

// The tile of the player's start: the first tile (x, then y) carrying the
// lowest trigger number whose text is "PLAYERSPAWN". False when no such
// trigger lies on any tile.
bool world_find_spawn_tile(int* tileX, int* tileY);

void world_calculate_light(void);
// Rebuilds worldSpriteLight from the lit sprites and the player's muzzle
// light (emission 0..255 around the player's position).
void world_calculate_sprite_lighting(Vector2 playerAt, float playerEmission);
int world_get_light(int x, int y);

Vector2 world_move_from_to(Vector2 from, Vector2 to);
void world_activate_spawners_in_rectangle(int x, int y, int w, int h);
void world_collect_pickups(Vector2 position, float reachSquared, int* guns, int* healths);
