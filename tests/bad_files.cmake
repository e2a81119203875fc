# Files the game cannot use are refused in one line that names them.
add_test(NAME cli.bad_maps_refused
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/bad-maps.sh $<TARGET_FILE:tolve>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(cli.bad_maps_refused PROPERTIES TIMEOUT 180)

# A recording survives every way the game can end, and what reached the
# disk replays: one test per ending.
if(TARGET demo-hash)
  foreach(ending signals sigkill disk_full x_server refusals two_games another_map)
    add_test(NAME cli.recording.${ending}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/recording.sh $<TARGET_FILE:tolve> $<TARGET_FILE:demo-hash> ${ending}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(cli.recording.${ending} PROPERTIES TIMEOUT 240)
  endforeach()
endif()

# playbot and demo-hash play a map file given with --map, and the demo names it.
if(TARGET playbot AND TARGET demo-hash AND NOT TOLVE_SANITIZE)
  add_test(NAME cli.playbot_and_demo_hash_take_map
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/playbot-map.sh $<TARGET_FILE:playbot> $<TARGET_FILE:demo-hash>
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(cli.playbot_and_demo_hash_take_map PROPERTIES TIMEOUT 300)
endif()
