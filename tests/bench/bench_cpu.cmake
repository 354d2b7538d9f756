# The computer player's decision on a 32 x 32 map: a type-A unit of move 7
# weighing 10 foes, and a thief's loot search over 3 villages and 2 chests.
# The map scene it asks needs the game in-process (the tests' GameWorld).
add_executable(bench_cpu ${CMAKE_CURRENT_LIST_DIR}/bench_cpu.cpp)
tavrin_target_options(bench_cpu)
target_include_directories(bench_cpu PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/stage)
target_link_libraries(bench_cpu PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_compile_definitions(bench_cpu PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
                                             TAVRIN_TEST_TMP="${CMAKE_CURRENT_BINARY_DIR}/bench_cpu_tmp")
tavrin_needs_runtime(bench_cpu)
add_test(NAME bench.cpu_smoke COMMAND bench_cpu --benchmark_min_time=0.01)
set_tests_properties(bench.cpu_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
