#!/bin/bash
# The controls tab on the first run, with real key presses that DirectInput
# receives: the defaults button resets the keyboard table only, "P" caught
# for "Pauza", Enter ignored during a capture, a tab switch ending a
# capture, Cancel kept disabled, and the controls file written at OK.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

GAME="$WINEPREFIX/drive_c/Gra"
CFG="$GAME/vlminput.cfg"
S="~Konfiguracja Velmora"
PAGE=(--page 3)

mkdir -p "$GAME"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'
# No MIDIGUID: the first run, on which Cancel is disabled.

# The player's file: "R" on "Pauza", own controller buttons.
{
  printf 'Klawiat.\r\n'
  printf '1. "Select"   32\r\n2. "X"  45\r\n3. "X"    30\r\n4. "X"     17\r\n5. "X"   16\r\n'
  printf '6. "X"    18\r\n7. "X"    44\r\n8. "X"    46\r\n9. "Start"    19\r\n10. "X"   33\r\n'
  printf '11. "X"   200\r\n12. "X"    208\r\n13. "X"   203\r\n14. "X"  205\r\n'
  printf 'Joystick\r\n'
  for i in $(seq 1 14); do printf '%d. "X"   %d\r\n' "$i" $((235 + i)); done
} >"$CFG"

box() { drv gettext "$S" "$1" "${PAGE[@]}"; }
enabled() { local id=$1; shift; drv_field "$S" "$id" 3 "$@" | cut -c2; }
sheet_enabled() { drv list "$S" | awk -F'\t' -v id="$1" '$1 == id && $2 == "Button" { print substr($3, 2, 1); exit }'; }
IDLE="Użyj myszki, by kliknąć na opcję, którą chcesz zmienić."
CAPTURE="Naciśnij przycisk, by przypisać go do tej opcji."

e2e_start --dir "$VLM_BIN/config" "$VC_EXE"
must drv wait-window "$S" 60000 >/dev/null
# The summary page's first initialisation runs the display tests first.
for i in $(seq 60); do drv tab "$S" 3 >/dev/null 2>&1 && break; sleep 1; done
must drv tab "$S" 3 >/dev/null

# The page's texts, on a machine without a controller.
expect_eq "manual note" "Przyciski opisane są w instrukcji do VLMSAGA." "$(box 1116)"
expect_eq "defaults button" "Domyślne ustawienia" "$(box 1086)"
expect_eq "type group" "Typ kontroli" "$(box 1117)"
expect_eq "direction group" "P. kierunkowe" "$(box 1118)"
expect_eq "labels" "Menu|Wybór|Gra w karty/Boost GF|Anuluj|Różne|Spust|Skręt w lewo|Skręt w prawo|Pauza|Zmiana widoku|W górę|W dół|W lewo|W prawo" \
  "$(for id in 1128 1132 1126 1124 1123 1125 1130 1131 1129 1127 1119 1122 1120 1121; do box $id; done | paste -sd'|')"
expect_eq "prompt" "$IDLE" "$(box 1107)"
expect_eq "keyboard table from the file" "D|X|A|W|Q|E|Z|C|R|F|UP|DN|LT|RT" \
  "$(for id in 1096 1095 1088 1089 1087 1098 1093 1099 1100 1092 1091 1097 1094 1090; do box $id; done | paste -sd'|')"
expect_match "Klawiatura checked" $'^1105\tButton\tvec\tKlawiatura' "$(drv list "$S" "${PAGE[@]}" | grep '^1105')"
expect_match "Kontroler greyed" $'^1106\tButton\tv--\tKontroler' "$(drv list "$S" "${PAGE[@]}" | grep '^1106')"
expect_eq "Cancel disabled on the first run" "-" "$(sheet_enabled 2)"
e2e_shot controls-page

# The defaults button resets the table on show.
must drv click "$S" 1086 "${PAGE[@]}"
expect_eventually "defaults: Pauza" "S" 10 box 1100

# "Pauza", then P.
must drv click "$S" 1100 "${PAGE[@]}" --mouse
expect_eventually "capture prompt" "$CAPTURE" 10 box 1107
expect_eq "OK disabled during the capture" "-" "$(sheet_enabled 1)"
expect_eq "defaults disabled during the capture" "-" "$(enabled 1086 "${PAGE[@]}")"
e2e_shot capture-running
must drv key --window "$S" p
expect_eventually "Pauza shows P" "P" 10 box 1100
expect_eventually "idle prompt again" "$IDLE" 10 box 1107
expect_eventually "OK enabled again" "e" 10 sheet_enabled 1
expect_eq "Cancel still disabled" "-" "$(sheet_enabled 2)"
expect_eq "defaults enabled" "e" "$(enabled 1086 "${PAGE[@]}")"

# Enter during a capture changes nothing: pressed in one input with K after
# it, the box takes K (the capture reads the presses in order), and the
# sheet stays open.
must drv click "$S" 1095 "${PAGE[@]}" --mouse
expect_eventually "capture for Wybór" "$CAPTURE" 10 box 1107
must drv key --window "$S" enter k
expect_eventually "the key after Enter taken" "K" 10 box 1095
expect_eventually "idle prompt after the key" "$IDLE" 10 box 1107
expect_eq "Menu unchanged" "D" "$(box 1096)"
expect_ok "sheet still open" drv exists "$S" >/dev/null

# A tab switch ends the capture.
must drv click "$S" 1096 "${PAGE[@]}" --mouse
expect_eventually "capture for Menu" "$CAPTURE" 10 box 1107
must drv tab "$S" 0 >/dev/null
must drv tab "$S" 3 >/dev/null
expect_eq "capture ended by the tab switch" "$IDLE" "$(box 1107)"
expect_eq "Menu still D" "D" "$(box 1096)"
expect_eq "OK back" "e" "$(sheet_enabled 1)"
expect_eq "Cancel still disabled after the tab switch" "-" "$(sheet_enabled 2)"

must drv click "$S" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"

# The file: the keyboard defaults with P (25) on "Pauza" and K (37) on
# "Wybór"; the controller lines as the player had them.
expect_eq "Pauza line" '9. "Start"    25' "$(sed -n 10p "$CFG" | tr -d '\r')"
expect_eq "Menu line" '1. "Select"   32' "$(sed -n 2p "$CFG" | tr -d '\r')"
expect_eq "Wybór line: K" 37 "$(sed -n 3p "$CFG" | tr -d '\r' | awk '{ print $NF }')"
expect_eq "controller lines kept" "236 237 238 239 240 241 242 243 244 245 246 247 248 249" \
  "$(sed -n 17,30p "$CFG" | tr -d '\r' | awk '{ print $NF }' | paste -sd' ')"
expect_eq "codes list" "RT   255" "$(tail -n 1 "$CFG" | tr -d '\r')"
