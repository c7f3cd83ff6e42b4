#!/bin/bash
# The rooms keep to their includes: the portable ones include no Windows
# header, the translators' tool takes only the patch engine from the
# installer, and the engine takes nothing from the rest of the installer.
root=${1:?usage: layout-test.sh ROOT}
cd "$root" || exit 2
status=0
refuse() {  # what, grep pattern, files...
  local what=$1 pattern=$2
  shift 2
  local found
  found=$(grep -n -E "$pattern" "$@" 2>/dev/null)
  if [ -n "$found" ]; then
    echo "$what:"
    echo "$found"
    status=1
  fi
}
windows_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|winbase|winuser|winnt|windef|commctrl|shellapi|shlobj|ddraw|dsound|dinput|mmsystem|objbase)\.h>'
portable=(installer/patch/*.h installer/patch/*.cpp installer/install/*.h installer/install/*.cpp
          tools/vlmpatch/release/release_*.h tools/vlmpatch/release/release_*.cpp
          tools/vlmpatch/release/pe_file.* tools/vlmpatch/vlmpatch.h tools/vlmpatch/vlmpatch.cpp)
refuse "a portable unit includes a Windows header" "$windows_header" "${portable[@]}"
refuse "the translators' tool includes the installer outside its patch engine" \
  '#include "installer/(install|win|vcl|Unit1)' $(find tools -name '*.cpp' -o -name '*.h')
refuse "the patch engine includes the rest of the installer" \
  '#include "installer/(install|win|vcl|Unit1)' $(find installer/patch -name '*.cpp' -o -name '*.h')
refuse "the installation's rules include the Windows edge or the form" \
  '#include "installer/(win|patch/win|vcl|Unit1)' installer/install/*
stray=$(find installer -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) \
          ! -name 'Unit1.*' ! -name 'Langmend.cpp')
if [ -n "$stray" ]; then
  echo "a unit at the top of installer/ that belongs to a room:"
  echo "$stray"
  status=1
fi
[ $status -eq 0 ] && echo "layout: every room keeps to its includes"
exit $status
