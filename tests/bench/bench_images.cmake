# Images: the start-up preload of the map tiles, the tile models and the text
# sheets from the data libraries of the runtime folder. Target: under 0.3 s
# for our content on one core.
add_executable(bench_images ${CMAKE_CURRENT_LIST_DIR}/bench_images.cpp)
tavrin_target_options(bench_images)
target_link_libraries(bench_images PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_images PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
tavrin_needs_runtime(bench_images)
add_test(NAME bench.images_smoke COMMAND bench_images --benchmark_min_time=0.01)
set_tests_properties(bench.images_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
