# Tools that some tests run as programs: built with the tests, found by path.
if(TARGET tolve-settings)
  add_dependencies(tolve_tests tolve-settings)
  target_compile_definitions(tolve_tests PRIVATE TOLVE_SETTINGS_TOOL="$<TARGET_FILE:tolve-settings>")
endif()
if(TARGET mapview)
  add_dependencies(tolve_tests mapview)
  target_compile_definitions(tolve_tests PRIVATE TOLVE_MAPVIEW_TOOL="$<TARGET_FILE:mapview>")
endif()
