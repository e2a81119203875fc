# The layers hold: a game module that includes a library of the platform
# layer does not compile. Each probe is a one-line source built like a game
# module, outside the normal build; the test builds it and expects the
# refusal, not just any failure.
foreach(header SDL.h SDL2/SDL_mixer.h png.h ft2build.h X11/Xlib.h)
  string(MAKE_C_IDENTIFIER ${header} probe)
  set(probe_source ${CMAKE_BINARY_DIR}/layer-probes/game_includes_${probe}.cpp)
  file(CONFIGURE OUTPUT ${probe_source} CONTENT "#include \"tolve.h\"\n#include <${header}>\nint probe_${probe};\n")
  add_library(layer_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${probe_source})
  target_link_libraries(layer_probe_${probe} PRIVATE tolve_game_layer tolve_platform)
  add_test(NAME layers.game_module_cannot_include_${probe}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${probe})
  set_tests_properties(layers.game_module_cannot_include_${probe} PROPERTIES
    PASS_REGULAR_EXPRESSION "only src/platform/ may include"
    RESOURCE_LOCK build_tree)
endforeach()

# The probe's settings alone must build: a broken probe would pass above.
set(probe_source ${CMAKE_BINARY_DIR}/layer-probes/game_includes_nothing.cpp)
file(CONFIGURE OUTPUT ${probe_source} CONTENT "#include \"tolve.h\"\n#include \"platform/platform.h\"\nint probe_nothing;\n")
add_library(layer_probe_nothing OBJECT EXCLUDE_FROM_ALL ${probe_source})
target_link_libraries(layer_probe_nothing PRIVATE tolve_game_layer tolve_platform)
add_test(NAME layers.game_module_with_platform_header_builds
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_nothing)
set_tests_properties(layers.game_module_with_platform_header_builds PROPERTIES RESOURCE_LOCK build_tree)

# The platform's headers name no type or call of the libraries behind it
# (code only, comments aside): everything from SDL, SDL_mixer, FreeType and
# libpng stays inside the platform's .cpp files.
add_test(NAME layers.platform_headers_name_no_library_type
         COMMAND bash -c "! grep -nE '^[^/]*\\b(SDL|Mix|FT|png)_[A-Za-z]' src/platform/*.h src/platform/web/*.h"
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
