# The terrain model: a range worker's tile and cost query from the tile table,
# and the map scene's two terrain passes over map 1 at zoom 400.
add_executable(bench_terrain ${CMAKE_CURRENT_LIST_DIR}/bench_terrain.cpp)
tavrin_target_options(bench_terrain)
target_include_directories(bench_terrain PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_terrain PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_terrain PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
tavrin_needs_runtime(bench_terrain)
add_test(NAME bench.terrain_smoke COMMAND bench_terrain --benchmark_min_time=0.01)
set_tests_properties(bench.terrain_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
