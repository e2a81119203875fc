# The level compiler is linked into the test binary so its checks can be
# tested directly and the shipped levels recompiled against Assets/*.MAP.
target_sources(tolve_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/mapc/mapc.cpp)
target_include_directories(tolve_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/mapc)

# The command-line tool: error lines on standard error, non-zero exit, no file.
if(TARGET mapc)
  add_test(NAME mapc_tool_reports_errors
    COMMAND ${CMAKE_COMMAND} -DMAPC=$<TARGET_FILE:mapc>
      -DSOURCE=${CMAKE_SOURCE_DIR}/tests/data/mapc/locked.lvl
      -DOUT=${CMAKE_BINARY_DIR}/mapc-locked.MAP
      -P ${CMAKE_SOURCE_DIR}/tests/data/mapc/expect_errors.cmake)
endif()
