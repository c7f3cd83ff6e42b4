#!/bin/bash
# The sound tab on a first run under Wine (ALSA's null device): the default
# music port, the speaker test's three positions, reversed speakers, a
# driver change with "EAX" cleared and disabled, and the values saved by OK.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='~Konfiguracja'
game="$WINEPREFIX/drive_c/Velmora"
vc_installed_game "$game"

vc_start_sheet "$game" 1019 "Primary Sound Driver"
must drv tab "$SHEET" 2 >/dev/null

field() { drv_field "$SHEET" "$1" "$2" --page 2; }
flags() { field "$1" 3; }

# Every text of the page, in code page 1250.
expect_eq "driver group" "Ster. dźwięku" "$(field 1025 4)"
expect_eq "test button" "Testuj środek" "$(field 1038 4)"
expect_eq "reversed speakers" "Głośniki odwrotnie" "$(field 1067 4)"
expect_eq "EAX" "EAX" "$(field 1111 4)"
expect_eq "port group" "Port DirectMusic" "$(field 1027 4)"
expect_eq "hint" "Odznaczenie zwiększy wydajność, lecz zmniejszy jakość dźwięku." "$(field 1115 4)"
expect_eq "reverb" "Echo" "$(field 1108 4)"
expect_eq "chorus" "Chór" "$(field 1109 4)"
expect_eq "hint bytes (CP1250)" \
  "4f647a6e61637a656e6965207a7769ea6b737a7920777964616a6e6f9ce62c206c65637a207a6d6e69656a737a79206a616b6f9ce620649f7769ea6b752e" \
  "$(field 1115 5)"

# Wine's drivers; the first run chose the primary one.
expect_match "driver list" '^items=Primary Sound Driver\|Out: default(\|[^ ]*)? sel=0$' "$(field 1024 6)"
# The first-run music defaults: Wine's only software synthesizer, with its
# reverb on; it has no chorus, and Wine offers no EAX.
expect_eq "port list" "items=Microsoft Synthesizer sel=0" "$(field 1028 6)"
expect_eq "Echo: enabled, checked" "vec" "$(flags 1108)"
expect_eq "Chór: disabled" "v--" "$(flags 1109)"
expect_eq "EAX: disabled" "v--" "$(flags 1111)"
e2e_shot sound-page >/dev/null

# Three tests: centre, left, right, and the button is back at the centre.
for want in "Testuj lewy" "Testuj prawy" "Testuj środek"; do
  must drv click "$SHEET" 1038 --page 2
  expect_eventually "test button after a test" "$want" 10 field 1038 4
done

# Reversed speakers; the test still cycles through its three positions.
must drv check "$SHEET" 1067 1 --page 2
for want in "Testuj lewy" "Testuj prawy" "Testuj środek"; do
  must drv click "$SHEET" 1038 --page 2
  expect_eventually "test button, reversed speakers" "$want" 10 field 1038 4
done

# Another driver: no EAX there either, so the box stays clear and disabled.
must drv select "$SHEET" 1024 1 --page 2
selection() { field "$1" 6 | sed 's/.* sel=//'; }
expect_eventually "driver chosen" "1" 10 selection 1024
expect_eq "EAX after the driver change" "v--" "$(flags 1111)"
expect_eq "reversed speakers kept" "vec" "$(flags 1067)"
e2e_shot sound-page-changed >/dev/null

must drv click "$SHEET" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"

# Driver 1, reversed speakers, no EAX; reverb on the synthesizer, which is
# not the preferred port, so no XG data.
expect_eq "SoundOptions" "REG_DWORD 0x1100000" "$(e2e_reg_query "$KEY" SoundOptions)"
expect_eq "MidiOptions" "REG_DWORD 0x1" "$(e2e_reg_query "$KEY" MidiOptions)"
expect_match "SoundGUID: driver 1's GUID" '^REG_BINARY [0-9a-f]{32}$' "$(e2e_reg_query "$KEY" SoundGUID)"
expect_match "SoundGUID not zero" '[1-9a-f]' "$(e2e_reg_query "$KEY" SoundGUID | cut -d' ' -f2)"
expect_match "MIDIGUID: the synthesizer's GUID" '^REG_BINARY [0-9a-f]{32}$' "$(e2e_reg_query "$KEY" MIDIGUID)"
expect_match "MIDIGUID not zero" '[1-9a-f]' "$(e2e_reg_query "$KEY" MIDIGUID | cut -d' ' -f2)"
