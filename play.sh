#!/bin/sh
# Installs what is needed, builds everything (content included) and starts the game.
set -e
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build/run
exec ./tavringame "$@"
