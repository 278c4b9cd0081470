#!/usr/bin/env bash
# Runs the README's registry command as written, in each shell at hand, on a registry file
# that holds the game's section twice, spelled as the tools still read it (blanks around the
# header and the name, another case): one entry must be left, with the new folder, and the
# other games' entries as they were.
# usage: check_readme_registry.sh README
set -u
readme=$1
# The block that begins with the key and then the config folder, up to its "fi".
command=$(awk '/^    config=/ && previous ~ /^    key=/ { taking = 1; print substr(previous, 5) }
  taking { print substr($0, 5) }
  taking && /^    fi$/ { exit }
  { previous = $0 }' "$readme")
case $command in
  *'registry.ini'*fi) ;;
  *) echo "no registry command found in $readme" >&2; exit 2 ;;
esac

status=0
for shell in bash dash zsh; do
  command -v "$shell" >/dev/null || continue
  tmp=$(mktemp -d)
  mkdir -p "$tmp/config/murek" "$tmp/my game"
  printf '%s\r\n' '[Software\other\game]' 'Path=/games/other' '[Software\murek\mygame] ' \
    'Path=/games/old' ' [ software\MUREK\mygame ]' 'Path=/games/older' \
    '[Software\murek\mygame2]' 'Path=/games/two' >"$tmp/config/murek/registry.ini"
  (cd "$tmp/my game" && XDG_CONFIG_HOME=$tmp/config "$shell" -c "$command") ||
    { echo "$shell: the command failed"; status=1; }
  want=$(printf '%s\r\n' '[Software\other\game]' 'Path=/games/other' \
    '[Software\murek\mygame2]' 'Path=/games/two' '[Software\murek\mygame]' "Path=$tmp/my game")
  have=$(cat "$tmp/config/murek/registry.ini")
  if [ "$have" != "$want" ]; then
    echo "$shell: the registry after the command:"
    cat -A "$tmp/config/murek/registry.ini"
    status=1
  fi
  rm -rf "$tmp"
done
[ $status -eq 0 ] && echo "readme_registry: one entry left, with the new folder"
exit $status
