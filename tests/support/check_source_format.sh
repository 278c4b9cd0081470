#!/usr/bin/env bash
# Fails when a source file differs from what clang-format makes of it (.clang-format).
set -u
cd "$1" || exit 2
format=$(command -v clang-format || command -v clang-format-14) || {
  echo "clang-format is missing"
  exit 1
}
mapfile -d '' files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
  -path ./.git -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
"$format" --dry-run --Werror "${files[@]}" || exit 1
echo "source_format: ${#files[@]} files formatted"
