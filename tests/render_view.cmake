# The view tool: its help, a refused option, and one picture of the first
# level rendered from the repository's Assets/.
if(TARGET render-view)
  add_test(NAME render_view_help COMMAND render-view --help)
  add_test(NAME render_view_rejects_bad_option COMMAND render-view --scale 99)
  set_tests_properties(render_view_rejects_bad_option PROPERTIES WILL_FAIL TRUE)
  add_test(NAME render_view_writes_a_picture
    COMMAND render-view --root ${CMAKE_SOURCE_DIR} --level 0 --turn 90 --scale 2
      --out ${CMAKE_BINARY_DIR}/render-view-level0.png)
  math(EXPR tolve_picture_width "${TOLVE_VIEW_WIDTH} * 2")
  math(EXPR tolve_picture_height "${TOLVE_VIEW_HEIGHT} * 2")
  set_tests_properties(render_view_writes_a_picture PROPERTIES
    PASS_REGULAR_EXPRESSION "-> .*render-view-level0.png \\(${tolve_picture_width}x${tolve_picture_height}\\)")
endif()

# Asked for a map or a sheet that is not there, it says so and exits with
# status 1 (not a crash, not a picture of an empty level).
if(TARGET render-view)
  foreach(missing map sheet)
    set(file no-such.MAP)
    set(said "--map: cannot read the map file \"${file}\"")
    if(missing STREQUAL "sheet")
      set(file no-such.png)
      set(said "cannot read \"${file}\"")
    endif()
    add_test(NAME render_view_fails_on_missing_${missing}
      COMMAND sh -c "\"$0\" \"$@\" 2>&1; echo status $?" $<TARGET_FILE:render-view> --root ${CMAKE_SOURCE_DIR}
        --${missing} ${file} --out ${CMAKE_BINARY_DIR}/render-view-missing.png)
    set_tests_properties(render_view_fails_on_missing_${missing} PROPERTIES
      PASS_REGULAR_EXPRESSION "render-view: ${said}\nstatus 1")
  endforeach()
endif()
