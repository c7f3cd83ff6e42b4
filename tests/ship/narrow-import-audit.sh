#!/bin/bash
# Checks that the given executables hand Windows no text through the system's
# ANSI code page:
#
#   narrow-import-audit.sh EXE...
#
# A fault is an imported function NAMEA whose wide twin NAMEW the same DLL
# exports, or a C runtime function that takes a narrow path, command line or
# environment text: one whose wide form msvcrt.dll exports as _wNAME or
# __wNAME (fopen and _wfopen, _stat and _wstat, system and _wsystem,
# __getmainargs and __wgetmainargs), and the narrow command line's
# __p__acmdln, _acmdln and __p___argv. What a DLL exports is read from
# MinGW's import library of it. narrow-imports.txt allows a few, each with
# its reason.
# Prints one line per fault and exits 1 if there is any.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reviewed=$here/narrow-imports.txt
[ $# -gt 0 ] || { echo "usage: narrow-import-audit.sh EXE..." >&2; exit 2; }
command -v i686-w64-mingw32-objdump >/dev/null && command -v i686-w64-mingw32-nm >/dev/null ||
  { echo "narrow-import-audit: MinGW objdump and nm needed" >&2; exit 2; }
libs=/usr/i686-w64-mingw32/lib

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
faults=0
fault() { echo "$1: $2"; faults=$((faults + 1)); }

# The undecorated names a DLL exports, from its import library (cached).
exports_of() {
  local dll=$1 out="$tmp/exports.$1"
  if [ ! -f "$out" ]; then
    if [ -f "$libs/lib$dll.a" ]; then
      LC_ALL=C i686-w64-mingw32-nm -g "$libs/lib$dll.a" 2>/dev/null |
        awk '$2 == "T" || $2 == "I" { print $3 }' |
        sed -e 's/^__imp_//' -e 's/^_//' -e 's/@[0-9]*$//' | sort -u >"$out"
    else
      : >"$out"
    fi
  fi
  echo "$out"
}

for exe in "$@"; do
  name=$(basename "$exe")
  before=$faults
  [ -f "$exe" ] || { fault "$name" "no such file: $exe"; continue; }
  LC_ALL=C i686-w64-mingw32-objdump -p "$exe" | awk '
    /^\tDLL Name: / { dll = tolower($3); sub(/\.dll$/, "", dll); next }
    /^$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t/ && $3 != "<none>" { print dll, $3 }' | sort -u >"$tmp/imports"
  [ -s "$tmp/imports" ] || { fault "$name" "no import table found"; continue; }
  while read -r dll fn; do
    grep -qE "^allow +$dll +$fn( |$)" "$reviewed" && continue
    exports=$(exports_of "$dll")
    if [ "${fn%A}" != "$fn" ] && grep -qxF "${fn%A}W" "$exports"; then
      fault "$name" "$dll.dll!$fn is narrow: ${fn%A}W takes the text as UTF-16"
    elif [ "$dll" = msvcrt ]; then
      bare=${fn##_}
      bare=${bare##_}
      case "$fn" in
        __p__acmdln | _acmdln | __p___argv | __argv)
          fault "$name" "msvcrt.dll!$fn is the narrow command line: start by wmain or wWinMain (-municode)" ;;
        *)
          for twin in "_w$bare" "__w$bare"; do
            if grep -qxF "$twin" "$exports"; then
              fault "$name" "msvcrt.dll!$fn takes narrow text: $twin takes it as UTF-16"
              break
            fi
          done ;;
      esac
    fi
  done <"$tmp/imports"
  [ "$faults" -eq "$before" ] && echo "$name: $(wc -l <"$tmp/imports") imports, no narrow text"
done
exit $((faults > 0))
