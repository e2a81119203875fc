# The content generator must be deterministic and agree with the committed
# Assets/ and docs/ contact sheets. The run takes a few seconds, so only the
# plain build checks it; the sanitised build would only repeat it slowly.
if(TARGET assetgen AND NOT TOLVE_SANITIZE)
  add_test(NAME assetgen_deterministic_and_committed
           COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:assetgen> -DSOURCE=${CMAKE_SOURCE_DIR}
                   -DSCRATCH=${CMAKE_BINARY_DIR}/assetgen-check -P ${CMAKE_SOURCE_DIR}/tools/assetgen/check.cmake)
  set_tests_properties(assetgen_deterministic_and_committed PROPERTIES TIMEOUT 120)
endif()
