# The busiest frame of each screen of a campaign on chapter 0 of the game's
# own content (story, map, battle, level-up, unit list, the team screens'
# shop, staff roll), made, presented and finished as the main loop does.
add_executable(bench_screens ${CMAKE_CURRENT_LIST_DIR}/bench_screens.cpp)
tavrin_target_options(bench_screens)
target_include_directories(bench_screens PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_screens PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_compile_definitions(bench_screens PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
  TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tavrin_needs_runtime(bench_screens)
add_test(NAME bench.screens_smoke COMMAND bench_screens --benchmark_min_time=0.01)
set_tests_properties(bench.screens_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
