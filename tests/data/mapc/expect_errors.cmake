# Runs mapc on a bad source: it must fail, print one "file:line:column:
# message" line per error and leave no map file behind.
file(REMOVE ${OUT})
execute_process(COMMAND ${MAPC} ${SOURCE} ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "mapc accepted ${SOURCE}")
endif()
set(expected "${SOURCE}:11:4: unknown tile character '?' (its other uses are not reported)\n${SOURCE}:20:4: \"NEXTMAP\" tile (3, 1) cannot be reached from the \"PLAYERSPAWN\" tile (1, 1)\n")
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "unexpected errors:\n${err}\nexpected:\n${expected}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "mapc wrote ${OUT} despite errors")
endif()
