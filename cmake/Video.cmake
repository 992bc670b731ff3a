# quorvex-video's tests and benchmark, programs of their own since they link FFmpeg through
# it. Included from CMakeLists.txt after the other tests and benchmarks, whose packages
# (GoogleTest, Google Benchmark) it uses.
if(NOT TARGET quorvex_video)
  return()
endif()

if(QUORVEX_TESTS)
  # Its own tests: they alone link FFmpeg, and read its clips with ffprobe.
  add_executable(quorvex_video_tests ${CMAKE_SOURCE_DIR}/tests/video/video_test.cpp)
  target_include_directories(quorvex_video_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(quorvex_video_tests PRIVATE quorvex_video GTest::gtest GTest::gtest_main)
  target_compile_definitions(quorvex_video_tests PRIVATE QUORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             QUORVEX_VIDEO_PROGRAM="$<TARGET_FILE:quorvex-video>")
  add_dependencies(quorvex_video_tests quorvex-video)
  gtest_discover_tests(quorvex_video_tests PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  add_test(NAME video_command_line
           COMMAND ${CMAKE_SOURCE_DIR}/tests/video/video_cli.sh $<TARGET_FILE:quorvex-video>
                   ${CMAKE_SOURCE_DIR}/tests/golden/rush.replay)
  set_tests_properties(video_command_line PROPERTIES TIMEOUT 120)
endif()

if(QUORVEX_BENCH)
  # Its speed, in a program of its own: it links FFmpeg.
  add_executable(quorvex_video_bench ${CMAKE_SOURCE_DIR}/bench/video/video_bench.cpp)
  target_link_libraries(quorvex_video_bench PRIVATE quorvex_video benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(quorvex_video_bench PRIVATE QUORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
