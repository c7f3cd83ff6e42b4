#!/bin/bash
# The narrow-text audit over the shipped programs it covers (the i686
# build), and over a fixture that it must refuse, so that the audit cannot
# pass by seeing nothing.
#
#   narrow-import-audit-test.sh I686_BUILD_DIR EXE...   (EXE relative to it)
# VLM_NARROW_NOT_YET: the shipped programs not yet audited, for the log.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?the i686 build folder}
shift
status=0

shipped=()
for exe in "$@"; do shipped+=("$bin/$exe"); done
if ! "$here/narrow-import-audit.sh" "${shipped[@]}"; then
  echo "FAILED: a shipped program passes text through the ANSI code page"
  status=1
fi
[ -n "${VLM_NARROW_NOT_YET:-}" ] && echo "not yet audited (still being made wide): $VLM_NARROW_NOT_YET"

out=$("$here/narrow-import-audit.sh" "$bin/tests/ship/narrow_fixture.exe")
code=$?
echo "$out"
for want in "kernel32.dll!CreateFileA is narrow: CreateFileW" \
            "msvcrt.dll!fopen takes narrow text: _wfopen" \
            "msvcrt.dll!system takes narrow text: _wsystem" \
            "msvcrt.dll!__getmainargs takes narrow text: __wgetmainargs"; do
  if ! grep -qF "$want" <<<"$out"; then
    echo "FAILED: the fixture's fault \"$want\" was not reported"
    status=1
  fi
done
if grep -qF "GetProcAddress" <<<"$out"; then
  echo "FAILED: GetProcAddress, which has no wide form, was reported"
  status=1
fi
[ "$code" -eq 1 ] || { echo "FAILED: the audit of the fixture exited with $code, not 1"; status=1; }
exit $status
