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
