#!/bin/sh
# Installs what is needed, builds everything (content included) and runs the whole test suite.
set -e
cd "$(dirname "$0")"
./setup.sh
# Line tables only (-g1): backtraces and profiles keep their files and lines, and
# the build costs about a quarter less than with full debugging information.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
