# The install tree: `cmake --install` into a scratch prefix, the game run
# from / finding its data beside itself, the manual pages, desktop entry,
# icons and software centre description checked there. (The Debian package
# is checked by lintian, installed and checked by scripts/test.sh, which can
# be root.)
if(TOLVE_BUILD_TOOLS)
  add_test(NAME install.staged COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.staged PROPERTIES TIMEOUT 120)
endif()
