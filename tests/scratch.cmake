# Scratch folders are new for each test process, whatever an earlier
# process of the same id left in /tmp.
add_test(NAME tests.old_scratch_folder_of_the_same_id
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/stale-scratch.sh $<TARGET_FILE:tolve_tests>
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(tests.old_scratch_folder_of_the_same_id PROPERTIES TIMEOUT 120)
