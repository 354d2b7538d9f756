# Shared settings for every target of the tree.

# Warnings are errors in the tree's own code (GCC 12, the compiler the tree is
# tested with; another compiler warns of other things). A source made during the
# build (the binding table) keeps its warnings as warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(tavrin_werror_default ON)
else()
  set(tavrin_werror_default OFF)
endif()
option(TAVRIN_WERROR "Treat warnings in the tree's own code as errors" ${tavrin_werror_default})

# Warnings and the execution character set. Every text the game handles is CP932,
# so narrow literals are stored as CP932 bytes; sources stay UTF-8.
function(tavrin_target_options target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wno-unused-parameter>)
  if(TAVRIN_WERROR)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    foreach(source ${sources})
      get_source_file_property(generated ${source} GENERATED)
      if(generated OR source MATCHES "^${CMAKE_BINARY_DIR}/")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
      endif()
    endforeach()
  endif()
  # GCC 12 loses the system-header mark of what a precompiled header holds,
  # and then reports libstdc++'s own string copies at -O2 (-Warray-bounds,
  # -Wstringop-overflow, -Wstringop-overread) in the files that read one: a
  # tree that precompiles headers leaves those warnings off; a tree built
  # through ccache, which precompiles none, keeps them.
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  endif()
  get_target_property(type ${target} TYPE)
  if((TAVRIN_SANITIZE OR TAVRIN_TSAN) AND type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  endif()
  if(TAVRIN_SANITIZE)
    # A finding ends the program, so a test cannot pass over undefined behaviour.
    # Conversions of reals to integers out of their range (a script's NaN or
    # infinity reaching an int) are checked too.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  endif()
  if(TAVRIN_FUZZ)
    # Every target of a fuzz tree carries libFuzzer's coverage, so that a
    # search is guided by all the code an input reaches (the kit, Win32 and
    # game libraries as much as the target itself); only the fuzz targets
    # link libFuzzer (tests/fuzz).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(TAVRIN_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# Environment every test runs in: no display, no sound device, never a blocking box,
# and a private data folder so the error trail of a test never mixes with a player's.
set(TAVRIN_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "TAVRIN_MESSAGEBOX=yes"
  "TAVRIN_HEADLESS=1"
  "LANG=C.UTF-8"
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")

# A test program compiles as one unit (a unity build): GoogleTest and the
# game's headers, which most of the time of a test file's compile goes to, are
# then read once a program instead of once a file. A test file of a program
# shares the unit with the others, so its file-local names (anonymous
# namespace, static) must differ from theirs. Turn it off for a tree where one
# test file is edited and rebuilt often.
option(TAVRIN_UNITY_TESTS "Compile each test program as one unit" ON)

# The optimisation of the test programs' own code. The sanitizer trees build
# it without optimisation: it then compiles in a fraction of the time, and the
# code under test (the libraries) keeps the tree's optimisation, so the run
# costs about the same. Empty: the tree's own (CMAKE_BUILD_TYPE's).
if(TAVRIN_SANITIZE OR TAVRIN_TSAN)
  set(tavrin_test_optimize_default "-O0")
else()
  set(tavrin_test_optimize_default "")
endif()
set(TAVRIN_TEST_OPTIMIZE "${tavrin_test_optimize_default}" CACHE STRING
  "Optimisation flag of the test programs' own code (empty: the build type's)")

# The optimisation of a test program's own code (the corpus replayers' too),
# beside tavrin_target_options. A fuzz tree keeps its own.
function(tavrin_test_code_options target)
  if(TAVRIN_TEST_OPTIMIZE AND NOT TAVRIN_FUZZ)
    target_compile_options(${target} PRIVATE ${TAVRIN_TEST_OPTIMIZE})
  endif()
endfunction()

# tavrin_precompile_headers(target header...)
# The headers most of a library's files include, compiled once for the target
# instead of once a file. Only in a tree compiled without a launcher (the
# README's and CI's): ccache does not cache a compile that reads a precompiled
# header unless it is told to, so a tree built through it keeps plain compiles.
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off in any tree (a file that
# misses an include of its own then fails as it would elsewhere).
function(tavrin_precompile_headers target)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Builds the runtime folder (data libraries, plain files, scripts) before
# `target`, which reads it when it runs.
function(tavrin_needs_runtime target)
  add_dependencies(${target} tavrin_content tavrin_scripts)
endfunction()

# tavrin_add_test(NAME name SOURCES ... LIBS ... [WORKDIR dir] [LABELS ...] [TSAN] [RUNTIME])
# One GoogleTest executable; its cases are registered with ctest one by one.
# RUNTIME: its tests read the runtime folder (tavrin_needs_runtime).
function(tavrin_add_test)
  cmake_parse_arguments(T "TSAN;RUNTIME" "NAME;WORKDIR" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tavrin_target_options(${T_NAME})
  tavrin_test_code_options(${T_NAME})
  if(TAVRIN_UNITY_TESTS)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # In a unity build the test files are included files, and fixtures in an
    # anonymous namespace would warn as if declared in a header.
    target_compile_options(${T_NAME} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tavrin_test_main GTest::gtest Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(TARGET tavrin_test_header)
    target_precompile_headers(${T_NAME} REUSE_FROM tavrin_test_header)
  endif()
  if(T_RUNTIME)
    tavrin_needs_runtime(${T_NAME})
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVRIN_RUN_DIR="${TAVRIN_RUN_DIR}"
    TAVRIN_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
  if(NOT T_WORKDIR)
    set(T_WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The environment is set by the test main (tests/support/TestMain.cpp):
  # list-valued ENVIRONMENT properties do not survive test discovery.
  # Every executable labelled threads also builds with tavrin_thread_tests, so
  # a ThreadSanitizer tree can build just those. The ones marked TSAN (threads
  # are what they test, and they draw few frames) build with tavrin_tsan_tests:
  # CI's ThreadSanitizer run, which must stay short. In a tree where only
  # those are built, ctest -L threads runs just their tests.
  if("threads" IN_LIST T_LABELS)
    if(NOT TARGET tavrin_thread_tests)
      add_custom_target(tavrin_thread_tests)
    endif()
    add_dependencies(tavrin_thread_tests ${T_NAME})
  endif()
  if(T_TSAN)
    if(NOT TARGET tavrin_tsan_tests)
      add_custom_target(tavrin_tsan_tests)
    endif()
    add_dependencies(tavrin_tsan_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${T_WORKDIR}
    PROPERTIES LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
