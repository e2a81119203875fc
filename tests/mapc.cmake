# The level compiler's library is linked into the test binary so its checks
# can be tested directly and the shipped levels recompiled against
# Assets/*.MAP. It is the same library the tool and the game link.
target_link_libraries(tolve_tests PRIVATE mapc_font)

# The command-line tool: error lines on standard error, non-zero exit, no file.
if(TARGET mapc)
  add_test(NAME mapc_tool_reports_errors
    COMMAND ${CMAKE_COMMAND} -DMAPC=$<TARGET_FILE:mapc>
      -DSOURCE=${CMAKE_SOURCE_DIR}/tests/data/mapc/locked.lvl
      -DOUT=${CMAKE_BINARY_DIR}/mapc-locked.MAP
      -P ${CMAKE_SOURCE_DIR}/tests/data/mapc/expect_errors.cmake)
endif()
