# Start-up and the idle title on the real game: launch to the first title
# frame, the idle title's frames, CPU and memory at each frame-rate setting,
# and one title frame's main-thread CPU.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
tavrin_target_options(bench_startup)
target_link_libraries(bench_startup PRIVATE tavrin_game benchmark::benchmark GTest::gtest Threads::Threads)
target_include_directories(bench_startup PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_startup PRIVATE TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
  TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
add_dependencies(bench_startup tavrin_play)
# The smoke run starts the game twice (about five seconds): launch to the
# title, and a second of the idle title at 60.
add_test(NAME bench.startup_smoke
  COMMAND bench_startup --benchmark_min_time=0.01 "--benchmark_filter=BM_Startup|BM_IdleTitle/60|BM_TitleFrame")
set_tests_properties(bench.startup_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
