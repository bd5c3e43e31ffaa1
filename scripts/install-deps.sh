#!/usr/bin/env bash
# Installs the cross toolchains (x86 and x64), 32- and 64-bit Wine, Xvfb, Mesa's
# 32- and 64-bit GL, a JDK, the test libraries, clang and clang-format on a Debian
# 12 machine. Safe to run again: it installs only what is missing.
set -euo pipefail

# The 64-bit (WoW64) prefix runs x64 programs under wine64, with the build
# machine's own (amd64) Mesa.
pkgs=(cmake make g++-mingw-w64-i686 g++-mingw-w64-i686-posix binutils-mingw-w64-i686
      g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb xauth x11-utils
      libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:amd64 libgl1-mesa-dri:amd64 libglx-mesa0:amd64
      googletest openjdk-17-jdk-headless clang clang-format libclang-rt-14-dev libpng-dev python3 zip unzip
      khronos-api libjna-java debian-archive-keyring ninja-build)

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
