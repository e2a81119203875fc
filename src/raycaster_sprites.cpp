// Sprites: projection to screen rectangles, insertion into the column
// lists, and drawing.
#include "raycaster_internal.h"

#include <iterator>

namespace raycaster_internal {

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------

// A sprite that passed the projection and can be drawn this frame.
struct VisibleSprite {
    Sprite* sprite;
    int texture;
    int light;
    float left;    // screenX
    float right;   // screenX + screenWidth
    int firstRow;  // the screen rows it covers, first..lastRow - 1 (none when lastRow <= firstRow)
    int lastRow;
};

static VisibleSprite visibleSprites[MAX_SPRITES];
static int visibleSpriteCount = 0;

// The texture rows down a sprite: row k of the square reads trunc(t), with t
// a running single-precision sum (0, then + step per row), so the square
// splits into runs of rows that read one texture row each: run i covers rows
// begin[i] .. begin[i + 1] - 1 and reads texture row row[i]. Rows the sum
// takes past 31 keep row 31. Worked out once per sprite and frame, when the
// sprite is first drawn.
// A sprite shorter than this changes texture row nearly every screen row, so
// it is drawn row by row (each row's texture row from `texelRow`, indexed
// from the square's top) rather than in runs.
constexpr int SPRITE_ROW_BY_ROW = 2 * TEXTURE_SIZE;

struct SpriteRows {
    int count;
    int begin[TEXTURE_SIZE + 1];
    int row[TEXTURE_SIZE];
    uint8_t texelRow[SPRITE_ROW_BY_ROW];
};
static SpriteRows spriteRows[MAX_SPRITES];
static bool spriteRowsReady[MAX_SPRITES];

// Frame of a sprite after its directional offset (64-bit so no map value
// can overflow it).
static int64_t sprite_texture(const Sprite& sprite) {
    int64_t texture = sprite.frame;
    if (sprite.directional) {
        float a = sprite.angle - camera.rotation;
        if (a < 0.0f) {
            a += 6.2831855f;
        }
        // The first bound is a float; the others are compared in double, so
        // a = 2.3561945f (just below 3/4 pi as a double) still counts as +2.
        double wide = a;
        if (a < 0.7853982f) {
            texture += 0;
        } else if (wide < 2.35619455575943) {
            texture += 2;
        } else if (wide < 3.9269909262657166) {
            texture += 4;
        } else if (wide < 5.497787296772003) {
            texture += 6;
        }
    }
    return texture;
}

// A sprite whose position is not finite is not projected: its rectangle
// and depth are zeroed so neither the drawing nor the weapons see it. One
// off the grid is drawn like any other; its light comes from the nearest
// tile of the map.
static bool sprite_is_placeable(const Sprite& sprite) {
    return std::isfinite(sprite.x) && std::isfinite(sprite.y) && std::isfinite(sprite.z);
}

static void project_sprite(Sprite& sprite) {
    float dx = sprite.x - camera.px;
    float dy = sprite.y - camera.py;
    float invDet = 1.0f / (camera.planeX * -camera.cosT - camera.planeY * camera.sinT);
    float tX = invDet * (-camera.cosT * dx - camera.sinT * dy);
    float depth = invDet * (camera.planeX * dy - camera.planeY * dx);
    int size;
    int half;
    if (depth > 0.0f && depth < 0.1f) {
        depth = 0.1f;
        size = SPRITE_NEAR_SIZE;
        half = SPRITE_NEAR_SIZE / 2;
    } else {
        // At depth exactly 0 the clamps give a huge square; it is never drawn.
        size = depth != 0.0f ? trunc_clamped(std::fabs(WALL_ROWS / depth), SCREEN_COORD_LIMIT)
                             : SCREEN_COORD_LIMIT;
        half = size / 2;
    }
    sprite.screenX =
        static_cast<float>(trunc_clamped((tX / depth + 1.0f) * HALF_WIDTH, SCREEN_COORD_LIMIT) - half);
    sprite.screenY = static_cast<float>(
        HORIZON - trunc_clamped(sprite.z * SPRITE_RISE_SCALE / depth, SCREEN_COORD_LIMIT) - half);
    sprite.screenWidth = static_cast<float>(size);
    sprite.screenHeight = static_cast<float>(size);
    sprite.depth = depth;
}

void project_sprites(void) {
    visibleSpriteCount = 0;
    memset(spriteRowsReady, 0, sizeof(spriteRowsReady));
    for (Sprite& sprite : world.sprites) {
        if (!sprite.active) {
            continue;
        }
        if (!sprite_is_placeable(sprite)) {
            sprite.screenX = sprite.screenY = sprite.screenWidth = sprite.screenHeight = 0.0f;
            sprite.depth = 0.0f;
            continue;
        }
        project_sprite(sprite);
        int64_t texture = sprite_texture(sprite);
        float right = sprite.screenX + sprite.screenWidth;
        // Frames outside the atlas are not drawn.
        if (!(sprite.depth > SPRITE_MIN_DEPTH) || texture < 0 || texture >= ATLAS_CELLS || right <= 0.0f ||
            sprite.screenX > static_cast<float>(SCREEN_WIDTH - 1)) {
            continue;
        }
        int light = sprite.light > 0 ? SELF_LIT
                                     : world_get_light(trunc_clamped(sprite.x, SCREEN_COORD_LIMIT),
                                                       trunc_clamped(sprite.y, SCREEN_COORD_LIMIT));
        int top = trunc_clamped(sprite.screenY, SCREEN_COORD_LIMIT);
        int end = trunc_clamped(sprite.screenY + sprite.screenHeight, SCREEN_COORD_LIMIT);
        visibleSprites[visibleSpriteCount++] =
            VisibleSprite{&sprite,          static_cast<int>(texture),   light, sprite.screenX, right,
                          std::max(top, 0), std::min(end, SCREEN_HEIGHT)};
    }
}

static inline void insert_sprite(ColumnList& list, const VisibleSprite& visible) {
    float depth = visible.sprite->depth;
    int slot = 0;
    while (slot < list.count && list.entries[slot].distance < depth) {
        slot++;
    }
    for (int k = list.count; k > slot; k--) {
        list.entries[k] = list.entries[k - 1];
    }
    list.entries[slot] = ColumnHit{HIT_SPRITE, depth, visible.texture, 0, visible.light, visible.sprite};
    list.count++;
}

// Per column, one bit per visible sprite that reaches it, in table order:
// a column finds its sprites without testing every one of them.
constexpr int SPRITE_WORDS = MAX_SPRITES / 64;
static uint64_t spritesInColumn[SCREEN_WIDTH][SPRITE_WORDS];
static int spriteWordsUsed = 0;

// Sprites go in table order, each before the first entry at the same or a
// greater distance, while the list holds at most 30 entries. Called once the
// entries nearer than every sprite are drawn: a sprite whose rows lie inside
// the run of final rows they left round the horizon would draw nothing, so
// it is left out of the list but still counts against its limit, and the
// sprites after it are taken or refused as before.
void insert_sprites(ColumnList& list, int column) {
    int hiddenFirst = SCREEN_HEIGHT, hiddenLast = -1;
    covered_run(column, CENTRE_ROW, hiddenFirst, hiddenLast);
    int entries = list.count;
    for (int word = 0; word < spriteWordsUsed; word++) {
        for (uint64_t bits = spritesInColumn[column][word]; bits != 0 && entries <= SPRITE_ENTRY_LIMIT;
             bits &= bits - 1) {
            const VisibleSprite& visible = visibleSprites[word * 64 + __builtin_ctzll(bits)];
            entries++;
            bool hidden = visible.lastRow <= visible.firstRow ||
                          (visible.firstRow >= hiddenFirst && visible.lastRow - 1 <= hiddenLast);
            if (!hidden) {
                insert_sprite(list, visible);
            }
        }
    }
}

static const SpriteRows& sprite_rows(const Sprite& sprite, int rows) {
    size_t index = static_cast<size_t>(&sprite - world.sprites);
    SpriteRows& table = spriteRows[index];
    if (spriteRowsReady[index]) {
        return table;
    }
    float step = 32.0f / sprite.screenHeight;
    float t = 0.0f;
    table.count = 0;
    for (int k = 0; k < rows; k++, t += step) {
        int v = std::min(static_cast<int>(t), TEXEL_LAST);
        if (rows < SPRITE_ROW_BY_ROW) {
            table.texelRow[k] = static_cast<uint8_t>(v);
        }
        if (table.count == 0 || table.row[table.count - 1] != v) {
            table.begin[table.count] = k;
            table.row[table.count++] = v;
            if (v == TEXEL_LAST && rows >= SPRITE_ROW_BY_ROW) {
                break;  // every later row reads row 31 too
            }
        }
    }
    table.begin[table.count] = rows;
    spriteRowsReady[index] = true;
    return table;
}

// Rows first..last of a short sprite's column, each free one from its own
// texel: texelRow[y - top] is row y's texture row, `light` null for a
// sprite drawn unshaded.
static void draw_short_sprite_rows(int column, int first, int last, int top, const uint8_t* texelRow,
                                   const uint32_t* texels, bool flash, const uint8_t* light) {
    uint32_t* base = screen_row(0) + column;
    for (int word = first >> 6; word <= (last >> 6); word++) {
        uint64_t free = row_mask(word, first, last) & ~covered[column][word];
        uint64_t drawn = 0;
        while (free != 0) {
            int bit = __builtin_ctzll(free);
            free &= free - 1;
            int y = word * 64 + bit;
            uint32_t texel = texels[texelRow[y - top] * TEXTURE_SIZE];
            if (is_transparent(texel)) {
                continue;
            }
            uint32_t colour = flash ? 0xFFFFFFFFu : texel;
            base[y * viewRowStep] = light == nullptr ? colour : shade(colour, light);
            drawn |= uint64_t{1} << bit;
        }
        covered[column][word] |= drawn;
    }
}

void draw_sprite_entry(int column, const ColumnHit& hit) {
    const Sprite& sprite = *hit.sprite;
    int col = trunc_clamped(static_cast<float>(column) - sprite.screenX, SCREEN_COORD_LIMIT);
    int u =
        clamp_int(trunc_clamped(static_cast<float>(col * 32) / sprite.screenWidth, 64), 0, TEXTURE_SIZE - 1);
    int top = trunc_clamped(sprite.screenY, SCREEN_COORD_LIMIT);
    int end = trunc_clamped(sprite.screenY + sprite.screenHeight, SCREEN_COORD_LIMIT);
    int first = top > 0 ? top : 0;
    int last = end < SCREEN_HEIGHT ? end : SCREEN_HEIGHT;
    if (last <= first || !has_free_rows(column, first, last - 1)) {
        return;
    }
    // Rows off the screen are not drawn but still advance the texture row.
    const SpriteRows& rows = sprite_rows(sprite, end - top);
    const uint32_t* texels = &worldTextureColours[hit.texture * CELL_TEXELS + u];
    bool selfLit = hit.light > 100;
    const uint8_t* light = shade_row(hit.light);
    bool flash = sprite.flash != 0;
    if (end - top < SPRITE_ROW_BY_ROW) {
        draw_short_sprite_rows(column, first, last - 1, top, rows.texelRow, texels, flash,
                               selfLit || light == shadeTable[100] ? nullptr : light);
        return;
    }
    int run = 0;
    while (top + rows.begin[run + 1] <= first) {
        run++;
    }
    for (; run < rows.count && top + rows.begin[run] < last; run++) {
        int from = std::max(top + rows.begin[run], first);
        int to = std::min(top + rows.begin[run + 1], last) - 1;
        uint32_t texel = texels[rows.row[run] * TEXTURE_SIZE];
        if (is_transparent(texel)) {
            continue;
        }
        uint32_t colour = flash ? 0xFFFFFFFFu : texel;
        colour = selfLit || light == shadeTable[100] ? colour : shade(colour, light);
        fill_free_rows(column, from, to, colour);
    }
}

void hide_all_sprites(void) {
    for (Sprite& sprite : world.sprites) {
        if (sprite.active) {
            sprite.screenX = sprite.screenY = sprite.screenWidth = sprite.screenHeight = 0.0f;
            sprite.depth = 0.0f;
        }
    }
}

// Columns that some visible sprite reaches (by the insertion's own test),
// and the depth of the nearest of them there (infinite where none does).
bool spriteInColumn[SCREEN_WIDTH];
float nearestSpriteDepth[SCREEN_WIDTH];

void mark_sprite_columns(void) {
    memset(spriteInColumn, 0, sizeof(spriteInColumn));
    std::fill(std::begin(nearestSpriteDepth), std::end(nearestSpriteDepth), INFINITY);
    spriteWordsUsed = (visibleSpriteCount + 63) / 64;
    for (uint64_t* words : spritesInColumn) {
        for (int word = 0; word < spriteWordsUsed; word++) {
            words[word] = 0;
        }
    }
    for (int i = 0; i < visibleSpriteCount; i++) {
        const VisibleSprite& visible = visibleSprites[i];
        int from = clamp_int(static_cast<int>(std::floor(visible.left)) - 1, 0, SCREEN_WIDTH - 1);
        int to = clamp_int(
            static_cast<int>(std::ceil(std::min(visible.right, static_cast<float>(SCREEN_WIDTH)))) + 1, 0,
            SCREEN_WIDTH - 1);
        for (int column = from; column <= to; column++) {
            float at = static_cast<float>(column);
            if (visible.left <= at && at < visible.right) {
                spriteInColumn[column] = true;
                nearestSpriteDepth[column] = std::min(nearestSpriteDepth[column], visible.sprite->depth);
                spritesInColumn[column][i / 64] |= uint64_t{1} << (i % 64);
            }
        }
    }
}

}  // namespace raycaster_internal
