#!/bin/sh
# Installs what is needed, builds the game, its library and its content (not
# the tests) and starts the game from its runtime folder.
set -e
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tavrin_play
cd build/run
exec ./tavringame "$@"
