#!/bin/bash
# DataDrive names the CD-ROM drive at every start: a stored drive that is a
# CD-ROM drive stays, otherwise the first CD-ROM drive from c: on is
# written. Wine reports a drive as a CD-ROM drive when its letter is marked
# "cdrom" in HKLM\Software\Wine\Drives before the prefix's services start.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'

for letter in e f; do
  mkdir -p "$E2E_TMP/cd-$letter"
  ln -sfn "$E2E_TMP/cd-$letter" "$WINEPREFIX/dosdevices/$letter:"
  must drv regset 'HKLM\Software\Wine\Drives' "$letter:" REG_SZ cdrom >/dev/null
done
wine_server_stop
wine_server_start

run_with() {
  if [ -n "$1" ]; then
    must e2e_reg_add "$KEY" DataDrive REG_SZ "$1"
  else
    drv regdel "$KEY" DataDrive >/dev/null 2>&1
  fi
  e2e_start --dir "$VLM_BIN/config" "$VC_EXE"
  must drv wait-window "$SHEET" 60000 >/dev/null
  # The value is rewritten while the sheet is being created, even when the
  # sheet is then cancelled.
  must drv close "$SHEET"
  expect_eq "exit code" 0 "$(e2e_wait_exit 30)"
  e2e_reg_query "$KEY" DataDrive
}

expect_eq "c: is a hard disk: the first CD-ROM drive" "REG_SZ e:" "$(run_with 'c:')"
expect_eq "F: is a CD-ROM drive: kept" "REG_SZ F:" "$(run_with 'F:')"
expect_eq "no value: the first CD-ROM drive" "REG_SZ e:" "$(run_with '')"
expect_eq "D: does not exist: the first CD-ROM drive" "REG_SZ e:" "$(run_with 'D:')"
