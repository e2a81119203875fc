# Every program's command line against one table (help, version, refusals
# and their statuses, nothing written, tools printing only their results).
set(TOLVE_CLI_PROGRAMS $<TARGET_FILE:tolve>)
foreach(tool tolve-settings mapc mapview render-view frame-dump demo-hash playbot assetgen)
  if(TARGET ${tool})
    list(APPEND TOLVE_CLI_PROGRAMS $<TARGET_FILE:${tool}>)
  endif()
endforeach()
add_test(NAME cli.programs
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/programs.sh ${PROJECT_VERSION} ${TOLVE_VIEW_WIDTH} ${TOLVE_VIEW_HEIGHT}
                 ${TOLVE_CLI_PROGRAMS})
set_tests_properties(cli.programs PROPERTIES TIMEOUT 300)
