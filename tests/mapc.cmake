# The level compiler is linked into the test binary so its checks can be
# tested directly and the shipped levels recompiled against Assets/*.MAP.
target_sources(tolve_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/mapc/mapc.cpp)
target_include_directories(tolve_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/mapc)
