#!/bin/bash
# Checks that Windows XP SP3 can load the given executables:
#
#   import-audit.sh EXE...
#
# Every DLL an executable imports must be one of Windows' own (the list
# below), and every function it imports must exist in XP SP3. The MinGW
# headers decide the latter: a probe that names every imported function is
# compiled with _WIN32_WINNT and WINVER at 0x0501, and a function that the
# headers do not declare for XP fails the audit, unless xp-imports.txt allows
# it; a function that xp-imports.txt denies fails even when declared.
# Prints one line per fault and exits 1 if there is any.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reviewed=$here/xp-imports.txt
[ $# -gt 0 ] || { echo "usage: import-audit.sh EXE..." >&2; exit 2; }

allowed_dlls=$(sed -n 's/^windows-dlls //p' "$reviewed")

objdump=
command -v i686-w64-mingw32-objdump >/dev/null && objdump=i686-w64-mingw32-objdump
cc=
for t in i686-w64-mingw32-gcc-win32 i686-w64-mingw32-gcc i686-w64-mingw32-gcc-posix; do
  command -v $t >/dev/null && { cc=$t; break; }
done
[ -n "$objdump" ] && [ -n "$cc" ] || { echo "import-audit: MinGW objdump and gcc needed" >&2; exit 2; }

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

  # The probe: one function per import, so an error's line names the import.
  # A name that the headers define as a macro proves nothing and counts as
  # undeclared.
  {
    echo '#define DIRECTINPUT_VERSION 0x0500'
    echo '#include <windows.h>'
    for h in commctrl.h commdlg.h shellapi.h shlobj.h mmsystem.h objbase.h ddraw.h dsound.h dinput.h \
             stdio.h stdlib.h string.h wchar.h ctype.h locale.h signal.h setjmp.h errno.h time.h math.h \
             malloc.h process.h io.h fcntl.h; do
      echo "#include <$h>"
    done
  } > "$tmp/probe.c"
  awk -v base="$(wc -l < "$tmp/probe.c")" '
    {
      fn = $2
      if (fn ~ /^#/) { printf "\n\n\nvoid p%d(void) { (void)&not_checked; }\n\n", NR }
      else printf "#ifdef %s\nvoid p%d(void) { (void)&not_declared; }\n#else\nvoid p%d(void) { (void)&%s; }\n#endif\n", fn, NR, NR, fn
    }' "$tmp/imports" >> "$tmp/probe.c"
  first=$(( $(grep -c '' "$tmp/probe.c") - 5 * $(wc -l < "$tmp/imports") + 1 ))
  LC_ALL=C $cc -x c -std=gnu11 -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -D__USE_MINGW_ANSI_STDIO=0 \
    -fsyntax-only "$tmp/probe.c" > "$tmp/errors" 2>&1
  # Which imports the headers leave undeclared for XP, by their index.
  sed -n "s|^$tmp/probe.c:\([0-9]*\):[0-9]*: error: '[A-Za-z0-9_]*' undeclared.*|\1|p" "$tmp/errors" \
    | awk -v first="$first" '{ print int(($1 - first) / 5) }' | sort -un > "$tmp/undeclared"
  other=$(grep ': error: ' "$tmp/errors" | grep -v "' undeclared" | head -n 1)
  [ -z "$other" ] || fault "$name" "the probe did not compile: $other"

  index=0
  while read -r dll fn; do
    if [ "${fn#\#}" != "$fn" ]; then
      grep -qE "^allow +$dll +$fn( |$)" "$reviewed" ||
        fault "$name" "imports $dll.dll by ordinal ($fn), which the audit cannot check"
    elif grep -qE "^deny +$dll +$fn( |$)" "$reviewed"; then
      fault "$name" "$dll.dll!$fn is not in Windows XP SP3"
    elif grep -qx "$index" "$tmp/undeclared" && ! grep -qE "^allow +$dll +$fn( |$)" "$reviewed"; then
      fault "$name" "$dll.dll!$fn is not declared for Windows XP (_WIN32_WINNT 0x0501)"
    fi
    index=$((index + 1))
  done < "$tmp/imports"
  [ "$faults" -eq "$before" ] && echo "$name: $(wc -l < "$tmp/imports") imports from $(cut -d' ' -f1 "$tmp/imports" | sort -u | wc -l) DLLs, all in Windows XP SP3"
done
exit $((faults > 0))
