# The level compiler's library is linked into the test binary so its checks
# can be tested directly and the shipped levels recompiled against
# Assets/*.MAP. It is the same library the tool links, compiled once.
if(NOT TARGET mapc_lib)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/mapc ${CMAKE_BINARY_DIR}/tools/mapc)
endif()
target_link_libraries(tolve_tests PRIVATE mapc_lib)

# The command-line tool: error lines on standard error, non-zero exit, no file.
if(TARGET mapc)
  add_test(NAME mapc_tool_reports_errors
    COMMAND ${CMAKE_COMMAND} -DMAPC=$<TARGET_FILE:mapc>
      -DSOURCE=${CMAKE_SOURCE_DIR}/tests/data/mapc/locked.lvl
      -DOUT=${CMAKE_BINARY_DIR}/mapc-locked.MAP
      -P ${CMAKE_SOURCE_DIR}/tests/data/mapc/expect_errors.cmake)
endif()
