# Range computation: StageState::CalcRange for 30 units of both sides on a
# 32 x 32 map of mixed costs and walls, on one thread.
add_executable(bench_ranges ${CMAKE_CURRENT_LIST_DIR}/bench_ranges.cpp)
tavrin_target_options(bench_ranges)
target_include_directories(bench_ranges PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_ranges PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_compile_definitions(bench_ranges PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
  TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tavrin_needs_runtime(bench_ranges)
add_test(NAME bench.ranges_smoke COMMAND bench_ranges --benchmark_min_time=0.01)
set_tests_properties(bench.ranges_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
