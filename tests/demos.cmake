# Every committed demo replays to the state hashes stored beside it.
if(TARGET demo-hash)
  file(GLOB TOLVE_DEMOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/demos/*.tdem)
  foreach(demo ${TOLVE_DEMOS})
    get_filename_component(name ${demo} NAME_WE)
    add_test(NAME demo_replay_${name} COMMAND demo-hash ${demo} --check WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(demo_replay_${name} PROPERTIES LABELS demo TIMEOUT 600)
  endforeach()
endif()
