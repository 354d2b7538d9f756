# The battle rules: a whole forecast (SetBattle, then damage, hit rate and
# critical both ways) over 30 units and the terrain model of map 1.
add_executable(bench_battle ${CMAKE_CURRENT_LIST_DIR}/bench_battle.cpp)
tavrin_target_options(bench_battle)
target_link_libraries(bench_battle PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_battle PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
foreach(dep tavrin_scripts tavrin_runtime_files)
  if(TARGET ${dep})
    add_dependencies(bench_battle ${dep})
  endif()
endforeach()
add_test(NAME bench.battle_smoke COMMAND bench_battle --benchmark_min_time=0.01)
set_tests_properties(bench.battle_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
