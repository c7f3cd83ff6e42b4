#!/bin/bash
# VLMConfig on a machine without a sound card (Wine's audio driver turned
# off): the sound message, then the MIDI message when the synthesizer port
# went with the sound driver, each byte for byte; the exit code ORs their
# flags, no sheet is shown and nothing is saved.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
not() { ! "$@" >/dev/null 2>&1; }
vc_installed_game "$WINEPREFIX/drive_c/Gra"
# No audio driver: DirectSound lists no device.
must e2e_reg_add 'HKCU\Software\Wine\Drivers' Audio REG_SZ ''

SOUND_TEXT='Nie można znaleźć karty dźwiękowej kompat. z DirectSound. VLMSAGA wymaga karty dźwiękowej wspierającej DirectSound.'
SOUND_HEX=$(printf '%s' "$SOUND_TEXT" | iconv -f UTF-8 -t CP1250 | od -An -tx1 | tr -d ' \n')
MIDI_TEXT='Nie można znaleźć urządzenia MIDI. VLMSAGA wymaga urządzenia MIDI zgodnego z Windows 95.'
MIDI_HEX=$(printf '%s' "$MIDI_TEXT" | iconv -f UTF-8 -t CP1250 | od -An -tx1 | tr -d ' \n')

e2e_start --dir "$WINEPREFIX/drive_c/Gra" "$VC_EXE"
VC=$E2E_LAST

box=$(drv msgbox 60000) || fail "no message box"
expect_eq "first message" $'Błąd\t'"$SOUND_TEXT"$'\n'"$SOUND_HEX" "$box"
expect_ok "no sheet behind the message" not drv exists "$SHEET"
e2e_shot no-sound-message >/dev/null
must drv msgbox-press 1 >/dev/null

# Wine's synthesizer port may need the audio driver: then the MIDI message
# follows, and only then. Whichever comes first, that message or the
# program's end, tells which.
expected=64
start=$SECONDS
while :; do
  if box=$(drv msgbox 1000 2>/dev/null); then
    expect_eq "second message" $'Błąd\t'"$MIDI_TEXT"$'\n'"$MIDI_HEX" "$box"
    must drv msgbox-press 1 >/dev/null
    expected=192
    echo "the MIDI port went with the sound driver: two messages"
    break
  fi
  if [ -f "$E2E_TMP/prog$VC.rc" ]; then
    echo "the MIDI port stayed: one message"
    break
  fi
  [ $((SECONDS - start)) -lt $((60 * VLM_E2E_SLOWDOWN)) ] || fail "neither a second message nor the end"
done
expect_eq "exit code" "$expected" "$(e2e_wait_exit 30 $VC)"
expect_ok "no message box left" not drv msgbox 1000
expect_ok "no sheet was shown" not drv exists "$SHEET"
expect_ok "nothing saved" not e2e_reg_query "$KEY" Graphics
