# The playthrough bot completes the level cycle through the controls within
# a fixed tick budget (its run with seed 1 takes about 9,600 ticks). The
# sanitizer build runs many times slower per tick and plays the first level.
if(TARGET playbot)
  if(TOLVE_SANITIZE)
    set(TOLVE_PLAYBOT_ARGS --levels 1 --budget 3000)
  else()
    set(TOLVE_PLAYBOT_ARGS --budget 12000)
  endif()
  add_test(NAME playbot_cycle COMMAND playbot --seed 1 ${TOLVE_PLAYBOT_ARGS} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(playbot_cycle PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                                                 LABELS bot TIMEOUT 600)
endif()
