#!/bin/bash
# Many captures on the controls tab, started by focusing a box and ended by
# tab switches in quick succession, some with a key press in between: the
# utility neither crashes nor hangs, and closes with OK afterwards.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

S="~Konfiguracja Velmora"
IDLE="Użyj myszki, by kliknąć na opcję, którą chcesz zmienić."
BOXES=(1096 1095 1088 1089 1087 1098 1093 1099 1100 1092 1091 1097 1094 1090)
KEYS=(q w e r t y u i o p a s d f)

mkdir -p "$WINEPREFIX/drive_c/Gra"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'

e2e_start --dir "$VLM_BIN/config" "$VC_EXE"
must drv wait-window "$S" 60000 >/dev/null
for i in $(seq 60); do drv tab "$S" 3 >/dev/null 2>&1 && break; sleep 1; done
must drv tab "$S" 3 >/dev/null

start=$SECONDS
for round in $(seq 0 29); do
  must drv focus "$S" "${BOXES[$((round % 14))]}" --page 3
  if [ $((round % 3)) -eq 0 ]; then
    drv key --window "$S" "${KEYS[$((round % 14))]}" >/dev/null
  fi
  must drv tab "$S" $((round % 3)) >/dev/null
  must drv tab "$S" 3 >/dev/null
done
_e2e_say "30 rounds in $((SECONDS - start)) s"

expect_eq "idle after the rounds" "$IDLE" "$(drv gettext "$S" 1107 --page 3)"
expect_eq "OK usable" "e" "$(drv list "$S" | awk -F'\t' '$1 == 1 && $2 == "Button" { print substr($3, 2, 1); exit }')"
must drv click "$S" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"
expect_ok "controls file written" test -s "$WINEPREFIX/drive_c/Gra/vlminput.cfg"
