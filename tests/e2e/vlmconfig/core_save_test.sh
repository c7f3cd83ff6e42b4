#!/bin/bash
# Saving: with a correct configuration stored, Cancel is available and
# writes nothing (neither the registry values nor the controls file); OK
# writes exactly the six values of the settings, the controls file first.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
GAME="$WINEPREFIX/drive_c/Gra"
CFG="$GAME/vlminput.cfg"
VALUES=(Graphics GraphicsGUID SoundGUID SoundOptions MIDIGUID MidiOptions)
mkdir -p "$GAME"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'

values() {
  local v
  for v in "${VALUES[@]}"; do printf '%s=%s\n' "$v" "$(e2e_reg_query "$KEY" "$v")"; done
}
start_sheet() { vc_start_sheet "$GAME"; }
cancel_flags() { drv list "$SHEET" | awk -F'\t' '$1 == 2 && $2 == "Button" { print $3; exit }'; }

# The synthesizer's GUID as this machine reports it, from a first run.
start_sheet
must drv click "$SHEET" text:OK
expect_eq "first run's exit code" 0 "$(e2e_wait_exit 30)"
midi=$(e2e_reg_query "$KEY" MIDIGUID)
expect_match "synthesizer GUID" '^REG_BINARY [0-9a-f]{32}$' "$midi"
midi=${midi#REG_BINARY }

# A correct configuration: Wine's driver with the hardware renderer at full
# screen, fog and colour animation off; reversed speakers; the synthesizer
# with reverb.
must e2e_reg_add "$KEY" Graphics REG_DWORD 0x10100006
must e2e_reg_add "$KEY" GraphicsGUID REG_BINARY 00000000000000000000000000000000
must e2e_reg_add "$KEY" SoundGUID REG_BINARY 00000000000000000000000000000000
must e2e_reg_add "$KEY" SoundOptions REG_DWORD 0x00100000
must e2e_reg_add "$KEY" MIDIGUID REG_BINARY "$midi"
must e2e_reg_add "$KEY" MidiOptions REG_DWORD 0x1
rm -f "$CFG"
stored=$(values)

# Cancel: available, and nothing is written.
start_sheet
expect_eq "Cancel enabled" "ve-" "$(cancel_flags)"
expect_eq "stored screen mode shown" "640 x 480 16bpp (Pełny Ekran)" \
  "$(drv_field "$SHEET" 1018 4 --page 0)"
must drv tab "$SHEET" 3 >/dev/null
must drv tab "$SHEET" 1 >/dev/null
must drv click "$SHEET" 1035 --page 1
must drv tab "$SHEET" 0 >/dev/null
expect_eventually "changed before Cancel" "640 x 480 16bpp (Ćwierć ekranu)" 10 \
  drv_field "$SHEET" 1018 4 --page 0
must drv click "$SHEET" text:Anuluj
expect_eq "exit code after Cancel" 0 "$(e2e_wait_exit 30)"
expect_eq "values after Cancel" "$stored" "$(values)"
expect_ok "no controls file after Cancel" test ! -e "$CFG"

# OK after a change on the graphics tab: exactly the settings' values. (The
# controls tab, once shown, tells where the game folder is.)
start_sheet
must drv tab "$SHEET" 3 >/dev/null
must drv tab "$SHEET" 1 >/dev/null
must drv click "$SHEET" 1035 --page 1
expect_eventually "quarter screen chosen" "vec" 10 drv_field "$SHEET" 1035 3 --page 1
must drv tab "$SHEET" 0 >/dev/null
must drv click "$SHEET" text:OK
expect_eq "exit code after OK" 0 "$(e2e_wait_exit 30)"
expect_eq "values after OK" "Graphics=REG_DWORD 0x10000006
GraphicsGUID=REG_BINARY 00000000000000000000000000000000
SoundGUID=REG_BINARY 00000000000000000000000000000000
SoundOptions=REG_DWORD 0x100000
MIDIGUID=REG_BINARY $midi
MidiOptions=REG_DWORD 0x1" "$(values)"
expect_ok "controls file written at OK" test -s "$CFG"
