# End-to-end: the real game binary in a real X window under Xvfb.
find_program(TOLVE_XVFB Xvfb)
find_program(TOLVE_XDOTOOL xdotool)
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  add_test(NAME e2e.escape_quits
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --one-window $<TARGET_FILE:tolve>
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.escape_quits PROPERTIES TIMEOUT 90)
else()
  message(WARNING "Xvfb or xdotool missing: the end-to-end test is not registered (run scripts/setup.sh)")
endif()

add_test(NAME e2e.no_window_exits_1
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no-window.sh $<TARGET_FILE:tolve>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e.no_window_exits_1 PROPERTIES TIMEOUT 60)

# The command line of the real binary, headless.
add_test(NAME cli.options
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/options.sh $<TARGET_FILE:tolve>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(cli.options PROPERTIES TIMEOUT 120)

# The --map level source saved while the real binary plays it, headless.
add_test(NAME cli.level_reload
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/reload.sh $<TARGET_FILE:tolve>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(cli.level_reload PROPERTIES TIMEOUT 120)

# A 1024 x 768 screen has 720 rows under a title bar: the window opens x3.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  add_test(NAME e2e.short_screen_opens_smaller
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --screen 1024x768
                   --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-window-size.sh 960x720" $<TARGET_FILE:tolve>
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.short_screen_opens_smaller PROPERTIES TIMEOUT 90)
endif()

# The window's icon, and F12 saving the picture on screen.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  add_test(NAME e2e.icon_and_picture
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh
                   --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-icon-and-picture.sh" $<TARGET_FILE:tolve>
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.icon_and_picture PROPERTIES TIMEOUT 90)
endif()

# The picture between black bars at other window sizes and in fullscreen.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  find_program(TOLVE_CONVERT convert)
  if(TOLVE_CONVERT)
    add_test(NAME e2e.letterbox_and_fullscreen
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --play 7 --timeout 40 --wm
                     --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-letterbox.sh" $<TARGET_FILE:tolve>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.letterbox_and_fullscreen PROPERTIES TIMEOUT 120)
  endif()
endif()

# A short session as a player sees it: the title in the first second, the
# HUD, a muzzle flash and a casing, walking and turning, then Escape. With
# KEEP_SHOTS=docs in the environment it refreshes the README's pictures.
if(TOLVE_XVFB AND TOLVE_XDOTOOL)
  find_program(TOLVE_CONVERT convert)
  find_program(TOLVE_IMPORT import)
  find_program(TOLVE_COMPARE compare)
  if(TOLVE_CONVERT AND TOLVE_IMPORT AND TOLVE_COMPARE)
    add_test(NAME e2e.play_session
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run-game.sh --play 0 --timeout 60 --check-limit 150
                     --check "bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check-session.sh" $<TARGET_FILE:tolve>
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(e2e.play_session PROPERTIES TIMEOUT 180)
  else()
    message(WARNING "ImageMagick missing: e2e.play_session is not registered")
  endif()
endif()

# The presentation tests of the test program in a real X window, where the
# picture goes to the server through its own shared image.
if(TOLVE_XVFB)
  add_test(NAME e2e.present_through_x11
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/present-x11.sh $<TARGET_FILE:tolve_tests>
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.present_through_x11 PROPERTIES TIMEOUT 300)
endif()
