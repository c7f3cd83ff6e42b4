#!/bin/bash
# What ./scripts/package laid out: the package folder and its zip pass the
# release check, the players' readme is one that Notepad on a Polish Windows
# XP reads, and the translators' release kit holds this build's programs,
# 7-Zip's console with its licence, and a guide that Notepad reads.
#
#   release-package-test.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?the native build folder}" && pwd)
out=$build/release
status=0
failed() { echo "FAILED: $*"; status=1; }

[ -f "$out/velmora-pl.zip" ] && [ -f "$out/velmora-pl-narzedzia.zip" ] ||
  { echo "FAILED: no package in $out: run ./scripts/package"; exit 1; }

for pkg in "$out/velmora-pl" "$out/velmora-pl.zip"; do
  "$build/tools/vlmpatch/vlmpatch" check-package --7z 7zz --build "$build" "$pkg" ||
    failed "$pkg did not pass the release check"
done

# A text as Notepad on Windows XP and later reads it on any code page: UTF-8
# with a byte order mark, every line ending with CR LF (the players' readme
# and the translators' guide).
crlf_text() {
  local f=$1
  local lf
  lf=$(grep -c $'[^\r]$\|^$' "$f")
  [ "$lf" -eq 0 ] || failed "$lf lines of $(basename "$f") end with LF alone"
  [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' ')" = 0d0a ] || failed "the last line of $(basename "$f") does not end with CR LF"
}
# UTF-8 with a byte order mark and CR LF, as Notepad on any Windows reads it.
notepad_text() {
  crlf_text "$1"
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    failed "$(basename "$1") does not start with a UTF-8 byte order mark"
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 || failed "$(basename "$1") is not valid UTF-8"
}
readme=$out/velmora-pl/CZYTAJ.txt
crlf_text "$readme"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  failed "CZYTAJ.txt does not start with a UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || failed "CZYTAJ.txt is not valid UTF-8"
for text in "Uruchom Langmend.exe" "Langmend.log" "vlmold.exe" "vlmconfigold.exe" \
            "Stwórz kopię zapasową" " MB na dysku z grą"; do
  grep -qaF "$text" "$readme" || failed "CZYTAJ.txt lacks \"$text\""
done
grep -qaF '{' "$readme" && failed "CZYTAJ.txt keeps a placeholder: $(grep -ao '{[A-Z_]*}' "$readme" | head -1)"
cmp -s "$out/velmora-pl/licencja-7-Zip.txt" "$build/win/package/licencja-7-Zip.txt" ||
  failed "the package lacks 7-Zip's licence"
# The licence of the 7-Zip that ships (21.07), with the statement of its
# parts' licences and the LGPL's text.
for text in "7-Zip 21.07" "Copyright (C) 1999-2021 Igor Pavlov" "Upstream-Name: 7-Zip" \
            "GNU LESSER GENERAL PUBLIC LICENSE"; do
  grep -qaF "$text" "$out/velmora-pl/licencja-7-Zip.txt" || failed "licencja-7-Zip.txt lacks \"$text\""
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
7zz x -bso0 -bsp0 -o"$tmp" "$out/velmora-pl-narzedzia.zip" >/dev/null ||
  failed "the tools zip does not unpack"
tools=$tmp/velmora-pl-narzedzia
for f in tools/vlmpatch/vlmpatch.exe installer/Langmend.exe config/VLMConfig.exe package/unloc.exe \
         package/licencja-7-Zip.txt; do
  cmp -s "$tools/$(basename "$f")" "$build/win/$f" || failed "the kit lacks this build's $(basename "$f")"
done
cmp -s "$tools/7za.exe" "$root/third_party/7zip-bin/node_modules/7zip-bin/win/ia32/7za.exe" ||
  failed "the kit lacks 7-Zip's 32-bit console 7za.exe"
extra=$(ls "$tools" | grep -vxE 'vlmpatch.exe|Langmend.exe|VLMConfig.exe|unloc.exe|7za.exe|licencja-7-Zip.txt|instrukcja.txt')
[ -z "$extra" ] || failed "the kit holds files it should not: $extra"
guide=$tools/instrukcja.txt
if [ ! -f "$guide" ]; then
  failed "the tools zip lacks its guide instrukcja.txt"
else
  notepad_text "$guide"
  grep -qaF "Spolszczenie Velmora Saga - narzędzia tłumaczy" "$guide" ||
    failed "the guide's title is not its Polish text in UTF-8"
  for step in "Krok 1" "Krok 2" "Krok 3" "Krok 4" "Krok 5" "vlmpatch make" "vlmpatch check" \
              "vlmpatch package" "vlmpatch check-package" "./scripts/package --payload"; do
    grep -qF "$step" "$guide" || failed "the guide lacks \"$step\""
  done
fi
exit $status
