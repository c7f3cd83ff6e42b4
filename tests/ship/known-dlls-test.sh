#!/bin/bash
# Langmend runs as administrator from the player's Downloads folder: every
# DLL it imports must be a Known DLL, which the loader takes from the system
# folder only, never from the program's folder. VLMConfig, which imports
# comctl32, stands for a program that breaks the rule, so that the check
# cannot pass by seeing nothing.
#
#   known-dlls-test.sh I686_BUILD_DIR
set -uo pipefail
bin=${1:?the i686 build folder}
objdump=i686-w64-mingw32-objdump
command -v $objdump >/dev/null || { echo "known-dlls: MinGW objdump needed" >&2; exit 2; }

# In HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs on
# every Windows from XP to 11. msvcrt (the C runtime that MinGW programs
# use) is listed there from Vista on; on XP it is a dependent DLL of the
# Known DLLs comdlg32 and shell32, which the loader takes with them from the
# system folder ("Dynamic-link library search order": the known DLL's
# dependent DLLs).
known="kernel32 user32 gdi32 advapi32 comdlg32 shell32 ole32 oleaut32 rpcrt4 msvcrt"

# Prints the DLLs an executable imports that are not Known DLLs.
unknown_imports() {
  LC_ALL=C $objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//' |
    while read -r dll; do
      case " $known " in *" $dll "*) ;; *) echo "$dll" ;; esac
    done
}

status=0
exe=$bin/installer/Langmend.exe
[ -f "$exe" ] || { echo "FAILED: no $exe"; exit 1; }
bad=$(unknown_imports "$exe")
if [ -n "$bad" ]; then
  echo "FAILED: Langmend.exe imports DLLs that are no Known DLLs: $bad"
  status=1
else
  echo "Langmend.exe imports Known DLLs only: $(LC_ALL=C $objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
fi
if ! grep -qx comctl32 <<<"$(unknown_imports "$bin/config/VLMConfig.exe")"; then
  echo "FAILED: the check does not see VLMConfig.exe's import of comctl32"
  status=1
fi
exit $status
