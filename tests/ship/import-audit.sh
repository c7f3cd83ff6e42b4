#!/bin/bash
# Checks that Windows XP SP3 can load the given executables:
#
#   import-audit.sh EXE...
#
# Every DLL an executable imports must be one of Windows' own (xp-imports.txt),
# and every function it imports must exist in XP SP3. The MinGW headers
# decide the latter: a probe that names every imported function is compiled
# with _WIN32_WINNT and WINVER at 0x0501 (tools/xp/xp-declared.sh), and a
# function that the headers do not declare for XP fails the audit, unless
# xp-imports.txt allows it; a function that xp-imports.txt denies fails even
# when declared.
# Prints one line per fault and exits 1 if there is any.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reviewed=$here/xp-imports.txt
[ $# -gt 0 ] || { echo "usage: import-audit.sh EXE..." >&2; exit 2; }

allowed_dlls=$(sed -n 's/^windows-dlls //p' "$reviewed")

objdump=
command -v i686-w64-mingw32-objdump >/dev/null && objdump=i686-w64-mingw32-objdump
[ -n "$objdump" ] || { echo "import-audit: MinGW objdump needed" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
faults=0
fault() { echo "$1: $2"; faults=$((faults + 1)); }

for exe in "$@"; do
  name=$(basename "$exe")
  before=$faults
  [ -f "$exe" ] || { fault "$name" "no such file: $exe"; continue; }
  # "dll function" per import, the DLL in lower case without ".dll"; a
  # function imported by ordinal only appears as "#N".
  LC_ALL=C $objdump -p "$exe" | awk '
    /^\tDLL Name: / { dll = tolower($3); sub(/\.dll$/, "", dll); next }
    /^$/ { dll = "" }
    dll != "" && /^\t[0-9a-f]+\t/ {
      if ($3 == "<none>") print dll, "#" $2; else print dll, $3
    }' | sort -u > "$tmp/imports"
  [ -s "$tmp/imports" ] || { fault "$name" "no import table found"; continue; }

  for dll in $(cut -d' ' -f1 "$tmp/imports" | sort -u); do
    case " $allowed_dlls " in
      *" $dll "*) ;;
      *) fault "$name" "imports $dll.dll, which is not one of Windows' own DLLs" ;;
    esac
  done

  # Which imports the headers declare for XP (the release check carries
  # the same probe's answer for every function of those DLLs).
  "$here/../../tools/xp/xp-declared.sh" < "$tmp/imports" > "$tmp/declared" ||
    { fault "$name" "the probe of the MinGW headers did not compile"; continue; }

  while read -r dll fn; do
    if [ "${fn#\#}" != "$fn" ]; then
      grep -qE "^allow +$dll +$fn( |$)" "$reviewed" ||
        fault "$name" "imports $dll.dll by ordinal ($fn), which the audit cannot check"
    elif grep -qE "^deny +$dll +$fn( |$)" "$reviewed"; then
      fault "$name" "$dll.dll!$fn is not in Windows XP SP3"
    elif ! grep -qxF "$dll $fn" "$tmp/declared" && ! grep -qE "^allow +$dll +$fn( |$)" "$reviewed"; then
      fault "$name" "$dll.dll!$fn is not declared for Windows XP (_WIN32_WINNT 0x0501)"
    fi
  done < "$tmp/imports"
  [ "$faults" -eq "$before" ] && echo "$name: $(wc -l < "$tmp/imports") imports from $(cut -d' ' -f1 "$tmp/imports" | sort -u | wc -l) DLLs, all in Windows XP SP3"
done
exit $((faults > 0))
