#!/usr/bin/env bash
# ./dev.sh run   install what is missing, build, lay out the game and start the engine
# ./dev.sh test  install what is missing, build the release with warnings as errors and run its
#                picture, kernel and golden-frame tests, build with sanitizers and run every test
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)

configure_and_build() {  # build dir, then extra CMake arguments
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# What a game's installer does: the install folder as the value Path of the sample's key in
# the registry file, which murekconfig and murekupdate read. Other keys stay as they are.
register_sample_game() {
  local folder=$1 config=${XDG_CONFIG_HOME:-$HOME/.config}/murek spelled
  spelled=$(printf '%s' "$folder" | iconv -f UTF-8 -t CP932) || {
    echo "registry.ini not written: CP932 cannot spell $folder" >&2
    return 0
  }
  mkdir -p "$config"
  touch "$config/registry.ini"
  {
    # A section header as the tools read it: blanks around it and its name dropped.
    KEY='Software\murek\sample' LC_ALL=C awk '
      { line = $0; sub(/\r$/, "", line); gsub(/^[ \t]+|[ \t]+$/, "", line) }
      line ~ /^\[.*\]/ { name = substr(line, 2); sub(/\][^]]*$/, "", name)
                         gsub(/^[ \t]+|[ \t]+$/, "", name)
                         skip = tolower(name) == tolower(ENVIRON["KEY"]) }
      !skip' "$config/registry.ini"
    printf '[Software\\murek\\sample]\r\nPath=%s\r\n' "$spelled"
  } >"$config/registry.ini.new"
  mv "$config/registry.ini.new" "$config/registry.ini"
}

# Optimisation changes which paths the picture kernels take: the picture, kernel and
# golden-frame tests run on the Release build too, as the program ships.
release_checks() {
  local tests=$1
  QT_QPA_PLATFORM=offscreen "$tests/media_tests" --gtest_brief=1
  QT_QPA_PLATFORM=offscreen "$tests/engine_display_tests" --gtest_brief=1
  QT_QPA_PLATFORM=offscreen "$tests/engine_core_tests" --gtest_brief=1 \
    --gtest_filter='ChoiceFramesTest.*'
}

case "${1:-}" in
  run)
    scripts/install-deps.sh
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DMUREK_TESTS=OFF
    register_sample_game "$PWD/build/release/game"
    exec build/release/game/murek.bin
    ;;
  test)
    scripts/install-deps.sh
    configure_and_build build/release-check -DCMAKE_BUILD_TYPE=Release -DMUREK_WERROR=ON \
      -DMUREK_FUZZ=OFF
    release_checks build/release-check/tests
    configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DMUREK_SANITIZE=ON -DMUREK_BENCH=OFF
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
