# Staged saving: a commit of a whole slot (ten files) over the previous one, on
# the build's disk with every flush it makes, and the recovery that start-up
# runs over a full save folder with nothing to mend.
add_executable(bench_stagedsave ${CMAKE_CURRENT_LIST_DIR}/bench_stagedsave.cpp)
tavrin_target_options(bench_stagedsave)
target_link_libraries(bench_stagedsave PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_stagedsave PRIVATE TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
add_test(NAME bench.stagedsave_smoke COMMAND bench_stagedsave --benchmark_min_time=0.01)
set_tests_properties(bench.stagedsave_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
