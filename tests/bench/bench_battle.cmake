# The battle rules: a whole forecast (SetBattle, then damage, hit rate and
# critical both ways) over 30 units and the terrain model of map 1.
add_executable(bench_battle ${CMAKE_CURRENT_LIST_DIR}/bench_battle.cpp)
tavrin_target_options(bench_battle)
target_link_libraries(bench_battle PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_battle PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
tavrin_needs_runtime(bench_battle)
add_test(NAME bench.battle_smoke COMMAND bench_battle --benchmark_min_time=0.01)
set_tests_properties(bench.battle_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
