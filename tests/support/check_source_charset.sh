#!/usr/bin/env bash
# Fails when a source file holds a character CP932 cannot represent.
set -u
cd "$1" || exit 2
status=0
while IFS= read -r -d '' file; do
  if ! iconv -f UTF-8 -t CP932 "$file" >/dev/null 2>&1; then
    echo "not CP932-clean: $file"
    status=1
  fi
done < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
[ $status -eq 0 ] && echo "source_charset: all files CP932-clean"
exit $status
