# The kit's 3D half: a battle-map frame of flat tile models and billboards
# under the map's tilted camera, offscreen, beside the same frame in raw GL.
add_executable(bench_kit3d ${CMAKE_CURRENT_LIST_DIR}/bench_kit3d.cpp)
tavrin_target_options(bench_kit3d)
target_link_libraries(bench_kit3d PRIVATE kit benchmark::benchmark Threads::Threads SDL2::SDL2)
target_include_directories(bench_kit3d PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${GLCOREARB_INCLUDE_DIR})
add_test(NAME bench.kit3d_smoke COMMAND bench_kit3d --benchmark_min_time=0.01)
set_tests_properties(bench.kit3d_smoke PROPERTIES ENVIRONMENT "${TAVRIN_TEST_ENV}" LABELS bench)
