# Runs the content generator twice into scratch folders and fails unless both
# runs give the same bytes and match what is committed under Assets/ and docs/.
# Invoked by CTest: cmake -DGENERATOR=... -DSOURCE=... -DSCRATCH=... -P check.cmake
file(REMOVE_RECURSE ${SCRATCH}/a ${SCRATCH}/b)
# Two COMMANDs run side by side, which halves the wait on a multi-core machine.
execute_process(COMMAND ${GENERATOR} ${SCRATCH}/a/Assets ${SCRATCH}/a/docs
                COMMAND ${GENERATOR} ${SCRATCH}/b/Assets ${SCRATCH}/b/docs
                RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "assetgen runs failed: ${statuses}")
endif()

file(GLOB_RECURSE made RELATIVE ${SCRATCH}/a ${SCRATCH}/a/*)
list(LENGTH made count)
if(count LESS 30)
  message(FATAL_ERROR "assetgen wrote only ${count} files")
endif()
set(drift "")
foreach(path ${made})
  file(SHA256 ${SCRATCH}/a/${path} first)
  if(NOT EXISTS ${SCRATCH}/b/${path})
    message(FATAL_ERROR "second run did not write ${path}")
  endif()
  file(SHA256 ${SCRATCH}/b/${path} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs differ in ${path}")
  endif()
  if(NOT EXISTS ${SOURCE}/${path})
    list(APPEND drift "${path} (not committed)")
  else()
    file(SHA256 ${SOURCE}/${path} committed)
    if(NOT first STREQUAL committed)
      list(APPEND drift ${path})
    endif()
  endif()
endforeach()
if(drift)
  message(FATAL_ERROR "committed content differs from the generator's output: ${drift}\n"
                      "regenerate with: build/tools/assetgen/assetgen Assets docs")
endif()
message(STATUS "assetgen: ${count} files, deterministic and matching the repository")
