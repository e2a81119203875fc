# Only src/platform/ may talk to SDL, the media and picture libraries and Xlib.
# Game modules are compiled with a folder of stand-in headers searched
# first: including any of these names stops the compile with a message.
# This also catches the spellings found without SDL's own include path
# (<SDL2/SDL.h>, <png.h>).
set(TOLVE_PLATFORM_ONLY_HEADERS
  SDL.h SDL_mixer.h SDL2/SDL.h SDL2/SDL_mixer.h
  png.h pngconf.h ft2build.h freetype/freetype.h freetype2/ft2build.h
  vorbis/codec.h vorbis/vorbisfile.h
  X11/Xlib.h X11/extensions/XShm.h)
set(TOLVE_GAME_LAYER_DIR ${CMAKE_BINARY_DIR}/game-layer-include)
foreach(header ${TOLVE_PLATFORM_ONLY_HEADERS})
  file(CONFIGURE OUTPUT ${TOLVE_GAME_LAYER_DIR}/${header} CONTENT
    "#error \"<${header}> in a game module: only src/platform/ may include the libraries behind the platform layer\"\n")
endforeach()
add_library(tolve_game_layer INTERFACE)
target_include_directories(tolve_game_layer BEFORE INTERFACE ${TOLVE_GAME_LAYER_DIR})
