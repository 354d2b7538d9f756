# Text: the English line wrap of long texts (one measure per character, so the
# time grows with the length of the text, not its square).
add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/bench_text.cpp)
tavrin_target_options(bench_text)
target_link_libraries(bench_text PRIVATE tavrin_game benchmark::benchmark Threads::Threads)
target_compile_definitions(bench_text PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}")
add_dependencies(bench_text tavrin_runtime_files)
add_test(NAME bench.text_smoke COMMAND bench_text --benchmark_min_time=0.01)
set_tests_properties(bench.text_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
