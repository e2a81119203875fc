# The playthrough bot completes the level cycle through the controls within
# a fixed tick budget (its run with seed 1 takes about 13,000 ticks). The
# sanitizer build runs many times slower per tick and plays the first level.
if(TARGET playbot)
  if(TOLVE_SANITIZE)
    set(TOLVE_PLAYBOT_ARGS --levels 1 --budget 6000)
  else()
    set(TOLVE_PLAYBOT_ARGS --budget 18000)
  endif()
  add_test(NAME playbot_cycle COMMAND playbot --seed 1 ${TOLVE_PLAYBOT_ARGS} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(playbot_cycle PROPERTIES LABELS bot TIMEOUT 600)
endif()

# The first-time player's mode plays with a human's eyes and hand (slower
# turns, late reactions, an aim that wanders); it must still finish the
# docks from a fresh start, and the seed report must read its runs.
if(TARGET playbot AND NOT TOLVE_SANITIZE)
  add_test(NAME playbot_human_dock
           COMMAND playbot --human --level 1 --levels 1 --seed 1 --budget 40000
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(playbot_human_dock PROPERTIES LABELS bot TIMEOUT 600)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_FOUND)
    add_test(NAME playbot_seed_report
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/playbot/seeds.py --playbot $<TARGET_FILE:playbot>
                     --seeds 1-2 --levels 0 --budget 1200
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # Two unfinished runs of the first level: the table lists them and the
    # report fails.
    set_tests_properties(playbot_seed_report PROPERTIES LABELS bot TIMEOUT 300
                         PASS_REGULAR_EXPRESSION "PRISON BREAK +2 +0:20 +0 .*level 0 seed +2: +0:20 .*not finished")
  endif()
endif()
