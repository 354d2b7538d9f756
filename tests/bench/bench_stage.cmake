# The map scene's frame: StageState::Move and StageState::Draw on a 32 x 32
# map at zoom 400 with a unit selected, its ranges, the enemy overlay, the
# grid and the status panel, beside the same tile models drawn bare.
add_executable(bench_stage ${CMAKE_CURRENT_LIST_DIR}/bench_stage.cpp)
tavrin_target_options(bench_stage)
target_include_directories(bench_stage PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_stage PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_compile_definitions(bench_stage PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
  TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tavrin_needs_runtime(bench_stage)
add_test(NAME bench.stage_smoke COMMAND bench_stage --benchmark_min_time=0.01)
set_tests_properties(bench.stage_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
