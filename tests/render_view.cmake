# The view tool: its help, a refused option, and one picture of the first
# level rendered from the repository's Assets/ (an empty default level when
# the map is missing).
if(TARGET render-view)
  add_test(NAME render_view_help COMMAND render-view --help)
  add_test(NAME render_view_rejects_bad_option COMMAND render-view --scale 99)
  set_tests_properties(render_view_rejects_bad_option PROPERTIES WILL_FAIL TRUE)
  add_test(NAME render_view_writes_a_picture
    COMMAND render-view --root ${CMAKE_SOURCE_DIR} --level 0 --turn 90 --scale 2
      --out ${CMAKE_BINARY_DIR}/render-view-level0.png)
  set_tests_properties(render_view_writes_a_picture PROPERTIES
    PASS_REGULAR_EXPRESSION "-> .*render-view-level0.png \\(640x480\\)")
endif()
