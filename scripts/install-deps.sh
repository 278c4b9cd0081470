#!/usr/bin/env bash
# The one place that names the Debian 12 packages the project needs.
# Installs whichever of them are missing; does nothing when all are there.
set -euo pipefail

packages=(
  # build, and the formatting check
  cmake ninja-build g++ clang-format
  # platform layer; Qt's own texts (the standard buttons) in Japanese
  qt6-base-dev qt6-translations-l10n
  # opening documents with the desktop's programs (the readme, the manuals): xdg-open
  xdg-utils
  # font maker
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  # sound
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  # pictures
  libpng-dev libjpeg62-turbo-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # decoder fuzz tests: clang++, its libFuzzer and sanitizer runtimes, llvm-symbolizer for stacks
  clang libclang-rt-14-dev llvm-14
  # end-to-end tests (libxcb: the window-close request; xdotool: keys through XTEST)
  xvfb x11-utils xauth libxcb1-dev xdotool
  # a window manager for the end-to-end tests whose behaviour depends on one (placement, focus)
  openbox
  # the README's commands run as written in the shells players use
  zsh
  # the pointer's confinement
  libx11-dev libxfixes-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
