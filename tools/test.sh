#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests, the kept fuzz inputs and bounded fuzz runs
# (build/), then the unit tests and kept inputs again under AddressSanitizer and
# UndefinedBehaviorSanitizer, each test program whole and twice (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 900
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKX_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900
