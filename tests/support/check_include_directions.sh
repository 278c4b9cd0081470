#!/usr/bin/env bash
# Fails when a library includes a header of one above it: each folder may include only the
# folders named for it here (quoted includes; system headers are not checked).
set -u
cd "$1" || exit 2
declare -A allowed=(
  [platform]="platform/[^/]*\.h"
  [platform/desktop]="platform/"
  [media]="platform/[^/]*\.h|media/"
  [scriptfile]="platform/[^/]*\.h|scriptfile/"
  [fontmaker]="platform/[^/]*\.h|media/|fontmaker/"
  [engine]="platform/|media/|scriptfile/|engine/|fontmaker/sheet_layout\.h"
  [update]="platform/|update/"
  [config]="platform/|scriptfile/|config/|engine/services/(save_record|memo_file|comment_journal)\.h"
  [sample]="platform/[^/]*\.h|media/|fontmaker/"
)
status=0
for folder in platform platform/desktop media scriptfile fontmaker engine config update sample; do
  while IFS= read -r -d '' file; do
    # A folder's own subfolders are checked under their own rule.
    [ "$folder" = platform ] && [[ "$file" == platform/desktop/* ]] && continue
    while IFS= read -r header; do
      if ! [[ "$header" =~ ^(${allowed[$folder]}) ]]; then
        echo "$file includes \"$header\", which $folder/ may not"
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
[ $status -eq 0 ] && echo "include_directions: every library includes only those below it"
exit $status
