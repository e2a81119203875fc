// The level: the World record and its map file, the texture atlas and sky,
// the light maps, movement against the grid and the area queries.
#pragma once

#include "tolve.h"

extern World world;
extern int32_t world_untriggered_spawners[MAP_TILES];
extern Sprite* world_pickup_sprites[MAX_PICKUPS];

extern uint32_t worldTextureColours[ATLAS_CELLS * CELL_TEXELS];
extern uint32_t* worldSkyColours;   // worldSkyWidth * worldSkyHeight words, rows from the top
extern int worldSkyWidth;
extern int worldSkyHeight;
extern bool world_has_sky;

extern int32_t worldSpriteLight[MAP_TILES]; // dynamic light of this frame

int world_init(void);
int world_load(const char* path);
void world_load_textures(void);

void world_calculate_light(void);
void world_calculate_sprite_lighting(void);
int world_get_light(int x, int y);

Vector2 world_move_from_to(Vector2 from, Vector2 to);
void world_activate_spawners_in_rectangle(int x, int y, int w, int h);
void world_collect_pickups(Vector2 position, float reachSquared, int* guns, int* healths);
