#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the independent checkers need.
# Does nothing when they are all present already.
set -euo pipefail
packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
          libjpeg-dev libfreetype-dev fonts-liberation2 python3 python3-olefile python3-pil
          libgsf-bin netpbm libjpeg-turbo-progs zlib1g-dev
          xvfb x11-apps libx11-dev libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
