#!/bin/bash
# Which Windows functions the MinGW headers declare for Windows XP SP3:
#
#   xp-declared.sh < IMPORTS
#   xp-declared.sh --table > xp-declared.txt
#
# IMPORTS has one "dll function" per line (the DLL in lower case without
# ".dll"); the lines whose function the headers declare with _WIN32_WINNT
# and WINVER at 0x0501 are printed, in the order read. With --table the
# imports are every function that the MinGW import libraries of Windows' own
# DLLs (tests/ship/xp-imports.txt) export: the table that the release check
# carries, since Windows has no headers to probe. Several minutes of work. A probe names each
# function once; a name that the headers define as a macro proves nothing
# and counts as undeclared, and so does "#N", an import by ordinal.
# Exits 2 when the headers themselves do not compile.
set -uo pipefail
cc=
for t in i686-w64-mingw32-gcc-win32 i686-w64-mingw32-gcc i686-w64-mingw32-gcc-posix; do
  command -v $t >/dev/null && { cc=$t; break; }
done
[ -n "$cc" ] || { echo "xp-declared: MinGW gcc needed" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ "${1:-}" = --table ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  lib=$(dirname "$(command -v $cc)")/../i686-w64-mingw32/lib
  [ -d "$lib" ] || lib=/usr/i686-w64-mingw32/lib
  echo "# The functions of Windows' own DLLs that the MinGW-w64 headers declare for"
  echo "# Windows XP SP3 (_WIN32_WINNT and WINVER 0x0501), one \"dll function\" a line:"
  echo "# made by tools/xp/xp-declared.sh --table from the import libraries of"
  echo "# $($cc --version | head -1). Do not edit; make it again when the headers change."
  for dll in $(sed -n 's/^windows-dlls //p' "$here/../../tests/ship/xp-imports.txt"); do
    i686-w64-mingw32-nm -g "$lib/lib$dll.a" 2>/dev/null |
      sed -n 's/^[0-9a-f]* I __imp__\([A-Za-z0-9_]*\)\(@[0-9]*\)\{0,1\}$/\1/p' | sort -u | sed "s/^/$dll /"
  done | "$0" | LC_ALL=C sort
  exit "${PIPESTATUS[1]}"
fi
cat > "$tmp/imports"
{
  echo '#define DIRECTINPUT_VERSION 0x0500'
  echo '#include <windows.h>'
  for h in commctrl.h commdlg.h shellapi.h shlobj.h mmsystem.h objbase.h ddraw.h dsound.h dinput.h \
           stdio.h stdlib.h string.h wchar.h ctype.h locale.h signal.h setjmp.h errno.h time.h math.h \
           malloc.h process.h io.h fcntl.h; do
    echo "#include <$h>"
  done
} > "$tmp/probe.c"
# Five lines per import, so that an error's line names the import.
awk -v base="$(wc -l < "$tmp/probe.c")" '
  {
    fn = $2
    if (fn ~ /^#/) { printf "\n\n\nvoid p%d(void) { (void)&not_checked; }\n\n", NR }
    else printf "#ifdef %s\nvoid p%d(void) { (void)&not_declared; }\n#else\nvoid p%d(void) { (void)&%s; }\n#endif\n", fn, NR, NR, fn
  }' "$tmp/imports" >> "$tmp/probe.c"
first=$(( $(grep -c '' "$tmp/probe.c") - 5 * $(wc -l < "$tmp/imports") + 1 ))
LC_ALL=C $cc -x c -std=gnu11 -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -D__USE_MINGW_ANSI_STDIO=0 \
  -fsyntax-only "$tmp/probe.c" > "$tmp/errors" 2>&1
# Any error in an import's lines (undeclared, or a name that is not a
# function or variable) marks it.
sed -n "s|^$tmp/probe.c:\([0-9]*\):[0-9]*: error: .*|\1|p" "$tmp/errors" \
  | awk -v first="$first" '$1 >= first { print int(($1 - first) / 5) + 1 }' | sort -un > "$tmp/undeclared"
grep -q ': error: ' "$tmp/errors" && [ ! -s "$tmp/undeclared" ] &&
  { echo "xp-declared: the probe did not compile: $(grep -m1 ': error: ' "$tmp/errors")" >&2; exit 2; }
awk -v list="$tmp/undeclared" 'BEGIN { while ((getline n < list) > 0) bad[n] = 1 } !bad[FNR]' "$tmp/imports"
