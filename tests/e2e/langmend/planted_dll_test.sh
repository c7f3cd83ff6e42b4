#!/bin/bash
# A comctl32.dll planted in the package folder (the player's Downloads) is
# not loaded by Langmend, which runs elevated: it imports no DLL by name that
# the loader would look for there, and loads the common controls by the
# system folder's path. Wine is told to prefer a DLL found beside the
# program over its own, as Windows does for a DLL that is not a known one;
# a program that imports comctl32 by name shows that the plant is loaded
# where that holds.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
must cp "$VLM_BIN/installer/planted_comctl32.dll" "$LM_SRC/comctl32.dll"
must cp "$VLM_BIN/installer/plant_probe.exe" "$E2E_TMP/plant_probe.exe"
export WINEDLLOVERRIDES="comctl32=n,b"

# The control: beside the plant, a program that imports it by name loads it.
mkdir -p "$E2E_TMP/control"
must cp "$LM_SRC/comctl32.dll" "$E2E_TMP/plant_probe.exe" "$E2E_TMP/control/"
e2e_start --dir "$E2E_TMP/control" --timeout 30 "$E2E_TMP/control/plant_probe.exe"
e2e_wait_exit 30 >/dev/null
expect_ok "the control loads the planted DLL" test -f "$E2E_TMP/control/planted.marker"

lm_start
# The progress bar's class is registered: the location screen shows it.
lm_to_location
expect_eq "location screen with its status box" "v" "$(lm_visible $ID_STATUS_BOX)"
lm_expect_no_file "the planted DLL's marker" "$LM_SRC/planted.marker"
# The open-file dialog loads the common dialogs, which import the controls
# by name: by then the search is limited to the system folder.
lm_game "$WINEPREFIX/drive_c/Gry/Velmora Saga" cd
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
expect_eq "the dialog chose the file" 'C:\Gry\Velmora Saga\VLM.exe' "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"
e2e_shot location-with-plant >/dev/null
lm_expect_no_file "the planted DLL's marker, after the dialog" "$LM_SRC/planted.marker"
lm_close
box=$(drv msgbox 5000) && must drv msgbox-press 6 10000
e2e_wait_exit 30 $LM_PROG >/dev/null
lm_expect_no_file "the planted DLL's marker, after the run" "$LM_SRC/planted.marker"
