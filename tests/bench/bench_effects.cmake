# Effects: one frame of twenty worms (twenty "MoveBullet" calls through the
# real generic script and their cell steps; drawing excluded). Target: under
# 100 us of CPU per frame.
add_executable(bench_effects ${CMAKE_CURRENT_LIST_DIR}/bench_effects.cpp)
tavrin_target_options(bench_effects)
target_link_libraries(bench_effects PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_effects PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
tavrin_needs_runtime(bench_effects)
add_test(NAME bench.effects_smoke COMMAND bench_effects --benchmark_min_time=0.01)
set_tests_properties(bench.effects_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
