# Every committed demo replays to the state hashes stored beside it. The
# sanitizer build replays only the short ones (a whole-cycle run there takes
# minutes; the bot's own test covers those paths under the sanitizers).
if(TARGET demo-hash)
  file(GLOB TOLVE_DEMOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/demos/*.tdem)
  foreach(demo ${TOLVE_DEMOS})
    get_filename_component(name ${demo} NAME_WE)
    file(SIZE ${demo} size)
    if(TOLVE_SANITIZE AND size GREATER 32768)
      continue()
    endif()
    add_test(NAME demo_replay_${name} COMMAND demo-hash ${demo} --check WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(demo_replay_${name} PROPERTIES LABELS demo TIMEOUT 600)
  endforeach()
endif()

# The game itself: a committed demo replayed unpaced reports its speed (with
# --headless, from an environment that names no display and no driver); a
# truncated one and one of another format version are refused with one line
# and status 1.
add_test(NAME demo_timedemo_reports
         COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER
                 $<TARGET_FILE:tolve> --headless --timedemo ${CMAKE_SOURCE_DIR}/tests/demos/prison-start.tdem
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(demo_timedemo_reports PROPERTIES TIMEOUT 300
  PASS_REGULAR_EXPRESSION "timedemo: 9[0-9][0-9] frames in [0-9.]+ s: [0-9.]+ frames per second")
foreach(bad truncated version9)
  add_test(NAME demo_refuses_${bad}
    COMMAND bash -c "out=\$(\"$0\" --headless --playdemo \"$1\" 2>&1); status=\$?; echo \"\$out\"; test \$status -eq 1 && [[ \$out == *refused* ]]"
            $<TARGET_FILE:tolve> ${CMAKE_SOURCE_DIR}/tests/data/demo/${bad}.tdem
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(demo_refuses_${bad} PROPERTIES TIMEOUT 60)
endforeach()
