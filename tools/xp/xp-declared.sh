#!/bin/bash
# Which Windows functions the MinGW headers declare for Windows XP SP3:
#
#   xp-declared.sh < IMPORTS
#
# IMPORTS has one "dll function" per line (the DLL in lower case without
# ".dll"); the lines whose function the headers declare with _WIN32_WINNT
# and WINVER at 0x0501 are printed, in the order read. A probe names each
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
awk 'NR == FNR { bad[$1] = 1; next } !bad[FNR]' "$tmp/undeclared" "$tmp/imports"
