#!/bin/bash
# Lays out the translation package as the player gets it, ready to run:
#
#   make-package.sh SRCDIR BUILDDIR PATCHLIST
#
# SRCDIR gets Langmend.exe and VLMConfig.exe from the Windows build folder
# BUILDDIR, the package files that the build made in BUILDDIR/package
# (extractor, payload archive, field data and scripts) and the patch list.
# The extractor is 7-Zip's 32-bit console.
# Without a built VLMConfig.exe a small stand-in file takes its place (the
# installer only copies it).
set -euo pipefail
src=${1:?source folder}
bin=${2:?Windows build folder}
list=${3:?patch list}
pkg=$bin/package

mkdir -p "$src"
cp "$bin/installer/Langmend.exe" "$src/"
if [ -f "$bin/config/VLMConfig.exe" ]; then
  cp "$bin/config/VLMConfig.exe" "$src/VLMConfig.exe"
else
  { printf 'MZ'; printf 'VLMConfig (Polish edition) stand-in\n'; seq 1 5000; } > "$src/VLMConfig.exe"
fi
cp "$pkg/unloc.exe" "$src/unloc.exe"
cp "$pkg/tr.7z" "$pkg/field.loc" "$pkg/field.bat" "$pkg/field-steam.bat" "$src/"
cp "$list" "$src/patch-exe.txt"
