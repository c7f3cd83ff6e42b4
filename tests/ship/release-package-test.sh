#!/bin/bash
# What ./scripts/package laid out: the package folder and its zip pass the
# release check, and the translators' tools zip holds this build's
# vlmpatch.exe and a guide that Notepad on a Polish Windows XP reads.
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
  "$root/package/check-package.sh" --build "$build" "$pkg" || failed "$pkg did not pass the release check"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
7zz x -bso0 -bsp0 -o"$tmp" "$out/velmora-pl-narzedzia.zip" >/dev/null ||
  failed "the tools zip does not unpack"
tools=$tmp/velmora-pl-narzedzia
cmp -s "$tools/vlmpatch.exe" "$build/win/tools/vlmpatch/vlmpatch.exe" ||
  failed "the tools zip lacks this build's i686 vlmpatch.exe"
guide=$tools/instrukcja.txt
if [ ! -f "$guide" ]; then
  failed "the tools zip lacks its guide instrukcja.txt"
else
  # Code page 1250: its Polish letters ("ą" is B9, "ł" B3), no UTF-8, and
  # every line ending with CR LF.
  iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 && failed "the guide is UTF-8, not code page 1250"
  grep -qaF "$(printf 'Spolszczenie Velmora Saga - narz\xeadzia t\xb3umaczy')" "$guide" ||
    failed "the guide's title is not in code page 1250"
  lf=$(grep -c $'[^\r]$\|^$' "$guide")
  [ "$lf" -eq 0 ] || failed "$lf lines of the guide end with LF alone"
  [ "$(tail -c 2 "$guide" | od -An -tx1 | tr -d ' ')" = 0d0a ] || failed "the guide's last line does not end with CR LF"
  for step in "Krok 1" "Krok 2" "Krok 3" "vlmpatch make" "vlmpatch check" "./scripts/package --payload"; do
    grep -qF "$step" "$guide" || failed "the guide lacks \"$step\""
  done
fi
exit $status
