#!/bin/bash
# The import audit over what ships (the i686 build), and over a fixture that
# it must refuse, so that the audit cannot pass by seeing nothing.
#
#   import-audit-test.sh I686_BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?the i686 build folder}
status=0

shipped=("$bin/installer/Langmend.exe" "$bin/config/VLMConfig.exe")
[ -f "$bin/tools/vlmpatch/vlmpatch.exe" ] && shipped+=("$bin/tools/vlmpatch/vlmpatch.exe")
if ! "$here/import-audit.sh" "${shipped[@]}"; then
  echo "FAILED: the shipped executables import what Windows XP SP3 lacks"
  status=1
fi

out=$("$here/import-audit.sh" "$bin/tests/ship/audit_fixture.exe")
code=$?
echo "$out"
for want in "kernel32.dll!GetTickCount64 is not declared for Windows XP" \
            "imports version.dll, which is not one of Windows' own DLLs"; do
  if ! grep -qF "$want" <<<"$out"; then
    echo "FAILED: the fixture's fault \"$want\" was not reported"
    status=1
  fi
done
[ "$code" -eq 1 ] || { echo "FAILED: the audit of the fixture exited with $code, not 1"; status=1; }
exit $status
