#!/usr/bin/env bash
# Installs the cross toolchain, 32-bit Wine, Xvfb, Mesa's 32-bit GL, a JDK, the test
# libraries, clang and clang-format on a Debian 12 machine. Safe to run again: it
# installs only what is missing.
set -euo pipefail

pkgs=(cmake make g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth x11-utils
      libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 googletest openjdk-17-jdk-headless
      binutils-mingw-w64-i686 clang clang-format libclang-rt-14-dev libpng-dev python3 zip unzip khronos-api
      libjna-java debian-archive-keyring ninja-build)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  missing+=(wine32:i386)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
