/*
 * Holds the game's screen buffer; later create calls keep the first allocation and still succeed.
 */
#include "pixelbuffer.h"

#include <cstdlib>

uint32_t* pixeldata = nullptr;

bool vantor_pixel_buffer_create(void) {
    if (pixeldata == nullptr) {
        pixeldata = static_cast<uint32_t*>(calloc(SCREEN_WIDTH * SCREEN_HEIGHT, sizeof(uint32_t)));
    }
    return pixeldata != nullptr;
}
