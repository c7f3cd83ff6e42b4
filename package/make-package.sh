#!/bin/bash
# Lays out the translation package as the player gets it, ready to run:
#
#   make-package.sh SRCDIR BUILDDIR PATCHLIST [FILESDIR]
#
# SRCDIR gets Langmend.exe and VLMConfig.exe from the Windows build folder
# BUILDDIR, the extractor that the build put in BUILDDIR/package (7-Zip's
# 32-bit console), the translation's files (payload archive tr.7z, field data
# and scripts) from FILESDIR, by default the demo's in BUILDDIR/package, and
# the patch list. A translation's file that FILESDIR lacks is left out, for
# the release check to name.
# Without a built VLMConfig.exe a small stand-in file takes its place (the
# installer only copies it).
set -euo pipefail
src=${1:?source folder}
bin=${2:?Windows build folder}
list=${3:?patch list}
pkg=$bin/package
files=${4:-$pkg}

mkdir -p "$src"
cp "$bin/installer/Langmend.exe" "$src/"
if [ -f "$bin/config/VLMConfig.exe" ]; then
  cp "$bin/config/VLMConfig.exe" "$src/VLMConfig.exe"
else
  { printf 'MZ'; printf 'VLMConfig (Polish edition) stand-in\n'; seq 1 5000; } > "$src/VLMConfig.exe"
fi
cp "$pkg/unloc.exe" "$src/unloc.exe"
for f in tr.7z field.loc field.bat field-steam.bat; do
  if [ -f "$files/$f" ]; then cp "$files/$f" "$src/"; fi
done
cp "$list" "$src/patch-exe.txt"
