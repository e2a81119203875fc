# End-to-end: in the real window, holding W walks, and a left click captures
# the pointer so that moving the mouse turns the view.
find_program(TOLVE_IMPORT import)
if(TOLVE_XVFB AND TOLVE_XDOTOOL AND TOLVE_IMPORT)
  find_program(TOLVE_COMPARE compare)
  if(TOLVE_COMPARE)
    add_test(NAME e2e.walk_and_turn
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --play 0.3 --timeout 40
                     --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-movement.sh" $<TARGET_FILE:tolve>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.walk_and_turn PROPERTIES TIMEOUT 120)
  else()
    message(WARNING "ImageMagick's compare missing: e2e.walk_and_turn is not registered")
  endif()
endif()
