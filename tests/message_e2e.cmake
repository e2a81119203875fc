# End-to-end: the first level's title shows in the game's window.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  find_program(TOLVE_IMPORT import)
  if(TOLVE_IMPORT)
    add_test(NAME e2e.title_visible
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --play 0.3
                     --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-title.sh" $<TARGET_FILE:tolve>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.title_visible PROPERTIES TIMEOUT 120)
  else()
    message(WARNING "ImageMagick's import missing: e2e.title_visible is not registered")
  endif()
endif()
