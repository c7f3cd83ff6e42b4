#!/bin/bash
# VLMConfig's start: without the game's registry key one message and exit
# code 16, before any device is looked at; with the sheet open, a second
# copy ends at once with 183 and shows nothing, and the first goes on.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
PROG="$VC_EXE"
not() { ! "$@" >/dev/null 2>&1; }

# No key. Wine's DLL trace tells whether the devices were enumerated:
# DirectMusic and the audio drivers are loaded only by the enumeration.
WINEDEBUG=+loaddll e2e_start --dir "$VLM_BIN/config" "$PROG"
box=$(drv msgbox 30000)
expect_eq "registry message" \
  $'Błąd\tNie można zn. klucza rejestru. Proszę ponownie zainstalować VLMSAGA' \
  "$(head -1 <<<"$box")"
must drv msgbox-press 1 >/dev/null
# A second message would keep the program from ending.
expect_eq "exit code without the key" 16 "$(e2e_wait_exit 30)"
loaded=$(grep -o 'Loaded L"[^"]*"' "$E2E_TMP/prog$E2E_LAST.out")
expect_match "the trace lists loaded DLLs" 'user32\.dll' "$loaded"
expect_eq "no DirectMusic, no audio driver" "" \
  "$(grep -iE 'dmusic|dmsynth|mmdevapi|winealsa' <<<"$loaded")"
expect_ok "nothing written to the registry" not drv regget "$KEY" MIDIGUID

# The game's key as its setup leaves it; a correct configuration is not
# needed for this part.
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'
e2e_start --dir "$VLM_BIN/config" "$PROG"
first=$E2E_LAST
must drv wait-window "$SHEET" 60000 >/dev/null
expect_eventually "first copy: summary filled" "DirectDraw HAL" 90 \
  drv_field "$SHEET" 1016 4 --page 0

start=$SECONDS
e2e_start --dir "$VLM_BIN/config" "$PROG"
expect_eq "second copy's exit code" 183 "$(e2e_wait_exit 30)"
expect_ok "second copy ends at once ($((SECONDS - start)) s)" test $((SECONDS - start)) -le 10
expect_eq "one sheet only" 1 \
  "$(drv windows | awk -F'\t' -v t="$SHEET" '$5 == t' | wc -l)"
expect_ok "no message from the second copy" not drv msgbox 1000

# The first copy is undisturbed.
expect_eq "first copy still shows its summary" "DirectDraw HAL" \
  "$(drv_field "$SHEET" 1016 4 --page 0)"
must drv click "$SHEET" text:OK >/dev/null
expect_eq "first copy's exit code" 0 "$(e2e_wait_exit 30 "$first")"
