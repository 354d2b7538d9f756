# The save files: a full slot written (BM_SaveSlot) and read back with its new
# story scene, terrain model and map scene (BM_LoadSlot), on a folder in
# memory (/dev/shm) with the real data libraries and scripts.
add_executable(bench_saves ${CMAKE_CURRENT_LIST_DIR}/bench_saves.cpp)
tavrin_target_options(bench_saves)
target_link_libraries(bench_saves PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_include_directories(bench_saves PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_saves PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
  TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tavrin_needs_runtime(bench_saves)
add_test(NAME bench.saves_smoke COMMAND bench_saves --benchmark_min_time=0.01)
set_tests_properties(bench.saves_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench
  WORKING_DIRECTORY ${TAVRIN_RUN_DIR})
