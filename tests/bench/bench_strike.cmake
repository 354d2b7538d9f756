# Strikes: the busiest strike frame (twenty worms on the composed battle
# picture with both units). The step under 0.5 ms of CPU per frame; the whole
# frame's calling-thread CPU beside bench_kit's BM_KitFrame.
add_executable(bench_strike ${CMAKE_CURRENT_LIST_DIR}/bench_strike.cpp)
tavrin_target_options(bench_strike)
target_link_libraries(bench_strike PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_strike PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
tavrin_needs_runtime(bench_strike)
add_test(NAME bench.strike_smoke COMMAND bench_strike --benchmark_min_time=0.01)
set_tests_properties(bench.strike_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
