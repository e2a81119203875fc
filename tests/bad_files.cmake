# Files the game cannot use are refused in one line that names them.
add_test(NAME cli.bad_maps_refused
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/bad-maps.sh $<TARGET_FILE:tolve>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(cli.bad_maps_refused PROPERTIES TIMEOUT 180)
