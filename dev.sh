#!/usr/bin/env bash
# ./dev.sh run   install what is missing, build, lay out the game and start the engine
# ./dev.sh test  install what is missing, build the release with warnings as errors, build with
#                sanitizers and run every test
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)

configure_and_build() {  # build dir, then extra CMake arguments
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  run)
    scripts/install-deps.sh
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DMUREK_TESTS=OFF
    exec build/release/game/murek.bin
    ;;
  test)
    scripts/install-deps.sh
    configure_and_build build/release-check -DCMAKE_BUILD_TYPE=Release -DMUREK_WERROR=ON \
      -DMUREK_FUZZ=OFF
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DMUREK_SANITIZE=ON -DMUREK_BENCH=OFF
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
