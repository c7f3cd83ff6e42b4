#!/bin/bash
# A game configured on this machine, then a display card named in the
# registry that is no longer there: the stored driver is found again when
# present, and when it is gone the default graphics are chosen, Cancel is
# disabled and OK saves the defaults, keeping the performance options.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='~Konfiguracja'
game="$WINEPREFIX/drive_c/Velmora"
vc_installed_game "$game"

start_sheet() { vc_start_sheet "$game"; }
summary() { drv_field "$SHEET" "$1" 4 --page 0; }
dword() {
  local v
  v=$(e2e_reg_query "$KEY" "$1" | awk '$1 == "REG_DWORD" { print $2 }')
  [ -n "$v" ] && printf '0x%08x' "$v"
}
cancel_flags() { drv_field "$SHEET" 2 3; }

# 1. The first run configures the game: OK saves the defaults.
start_sheet
must drv click "$SHEET" text:OK
expect_eq "first run: exit code" 0 "$(e2e_wait_exit 60)"
sound_guid=$(e2e_reg_query "$KEY" SoundGUID)
midi_guid=$(e2e_reg_query "$KEY" MIDIGUID)
midi_options=$(e2e_reg_query "$KEY" MidiOptions)

# 2. Software renderer at quarter screen on the present driver: shown as
# stored, Cancel available, and cancelling writes nothing.
must e2e_reg_add "$KEY" Graphics REG_DWORD 0x0000000E
must e2e_reg_add "$KEY" GraphicsGUID REG_BINARY 00000000000000000000000000000000
start_sheet
expect_eq "stored: renderer" "Renderer programowy" "$(summary 1017)"
expect_eq "stored: screen mode" "640 x 480 16bpp (Ćwierć ekranu)" "$(summary 1018)"
expect_eq "stored: Cancel enabled" "ve-" "$(cancel_flags)"
must drv click "$SHEET" 2
expect_eq "stored: exit code" 0 "$(e2e_wait_exit 60)"
expect_eq "stored: Graphics untouched" "0x0000000e" "$(dword Graphics)"

# 3. The card named in the registry has been removed.
must e2e_reg_add "$KEY" GraphicsGUID REG_BINARY 0f1e2d3c4b5a69788796a5b4c3d2e1f0
start_sheet
expect_eq "removed card: renderer" "Akceleracja sprzętowa Direct3D" "$(summary 1017)"
expect_eq "removed card: screen mode" "640 x 480 16bpp (Pełny Ekran)" "$(summary 1018)"
expect_eq "removed card: Cancel disabled" "v--" "$(cancel_flags)"

must drv tab "$SHEET" 1 >/dev/null
field() { drv_field "$SHEET" "$1" "$2" --page 1; }
expect_eq "driver list" "items=DirectDraw HAL sel=0" "$(field 1026 6)"
expect_eq "renderer list" "items=Renderer programowy|Akceleracja sprzętowa Direct3D sel=1" "$(field 1027 6)"
expect_eq "full screen" "vec" "$(field 1036 3)"
# The stored options stay: no fog, no colour and no texture animation.
for id in 1102 1103 1104; do expect_eq "kept option $id" "vec" "$(field $id 3)"; done
for id in 1105 1106; do expect_eq "option $id" "ve-" "$(field $id 3)"; done
# High movies come with full screen above 250 MHz.
cpu=$(summary 1023)
mhz=${cpu%% *}
echo "processor: $cpu" >&2
if [ "$mhz" -gt 250 ]; then movie=0x1010000f; expect_eq "Wysoka" "vec" "$(field 1037 3)"
else movie=0x1010000e; expect_eq "Niska" "vec" "$(field 1038 3)"; fi
e2e_shot removed-card-graphics >/dev/null

must drv click "$SHEET" text:OK
expect_eq "removed card: exit code" 0 "$(e2e_wait_exit 60)"
expect_eq "Graphics: the defaults" "$movie" "$(dword Graphics)"
expect_eq "GraphicsGUID: the primary driver" "REG_BINARY 00000000000000000000000000000000" \
  "$(e2e_reg_query "$KEY" GraphicsGUID)"
# The sound choices were valid and stay as they were.
expect_eq "SoundGUID kept" "$sound_guid" "$(e2e_reg_query "$KEY" SoundGUID)"
expect_eq "MIDIGUID kept" "$midi_guid" "$(e2e_reg_query "$KEY" MIDIGUID)"
expect_eq "MidiOptions kept" "$midi_options" "$(e2e_reg_query "$KEY" MidiOptions)"
