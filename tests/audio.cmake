# The game with no usable sound device: it must run on silently.
add_test(NAME audio.no_sound_device
         COMMAND tolve_tests --gtest_also_run_disabled_tests --gtest_filter=NoSoundDevice.*
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(audio.no_sound_device PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=no_such_driver")

# The limiter on the mixed output, heard through SDL's disk audio device.
add_test(NAME audio.limiter_on_disk_device
         COMMAND tolve_tests --gtest_also_run_disabled_tests --gtest_filter=DiskAudio.*
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(audio.limiter_on_disk_device PROPERTIES
  ENVIRONMENT "SDL_AUDIODRIVER=disk;SDL_DISKAUDIOFILE=${CMAKE_BINARY_DIR}/limiter-disk.raw"
  TIMEOUT 120)
