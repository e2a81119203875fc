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

# A failed write in assetgen is said and leaves what was there whole. Only
# the plain build runs it; the sanitised build would only repeat it slowly.
if(TARGET assetgen AND NOT TOLVE_SANITIZE)
  add_test(NAME cli.assetgen_failed_write
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/assetgen-writes.sh $<TARGET_FILE:assetgen>)
  set_tests_properties(cli.assetgen_failed_write PROPERTIES TIMEOUT 120)
endif()
