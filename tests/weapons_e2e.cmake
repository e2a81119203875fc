# End-to-end: a left click in the real window captures the pointer and fires;
# the gun recoils, a casing flies and the health reads 100.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  find_program(TOLVE_IMPORT import)
  find_program(TOLVE_COMPARE compare)
  if(TOLVE_IMPORT AND TOLVE_COMPARE)
    add_test(NAME e2e.first_shots
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --play 0.3 --timeout 60
                     --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-firing.sh" $<TARGET_FILE:tolve>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.first_shots PROPERTIES TIMEOUT 180)
  else()
    message(WARNING "ImageMagick missing: e2e.first_shots is not registered")
  endif()
endif()
