#!/bin/bash
# The package on a drive without room for its payload (a small tmpfs as the
# package folder): "Dalej >" names the drive and the room needed and free,
# and the welcome screen stays with nothing unpacked. The same folder made
# read-only: "Dalej >" says so. Given room, "Dalej >" goes on. Runs in a mount
# namespace of its own, so the mount ends with the test; skipped (exit 77)
# where mounting is not permitted.
if [ -z "${LM_MOUNT_NS:-}" ]; then
  if unshare -m --propagation private true 2>/dev/null; then
    LM_MOUNT_NS=1 exec unshare -m --propagation private bash "$0" "$@"
  fi
  echo "SKIPPED: no mount namespace here (unshare -m is not permitted)" >&2
  exit 77
fi
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
BEFORE=$(lm_snapshot "$GAME")

# A payload of the package's scripts and 32 MiB of zeros, which pack small.
payload=$E2E_TMP/payload
mkdir -p "$payload"
cp -r "$VLM_ROOT/package/payload/fld" "$payload/"
head -c $((32 << 20)) /dev/zero >"$payload/fld/dane.bin"
must bash -c "cd '$payload' && 7zz a -t7z -bso0 -bsp0 '$E2E_TMP/tr.7z' fld"
must cp "$E2E_TMP/tr.7z" "$LM_SRC/tr.7z"

# The package folder becomes a tmpfs with 4 MiB to spare.
must mv "$LM_SRC" "$E2E_TMP/package"
mkdir -p "$LM_SRC"
kib=$(( $(du -sk "$E2E_TMP/package" | cut -f1) + 4096 ))
if ! mount -t tmpfs -o size=${kib}k tmpfs "$LM_SRC" 2>"$E2E_TMP/mount.err"; then
  echo "SKIPPED: cannot mount a tmpfs: $(cat "$E2E_TMP/mount.err")" >&2
  exit 77
fi
must cp -a "$E2E_TMP/package/." "$LM_SRC/"

# Wine takes the mount point for a volume of its own, as Windows takes a
# drive mounted in a folder: the drive is named by that folder.
LM_ROOM_TEXT="Na dysku C:\\Spolszczenie jest za mało miejsca, by rozpakować pliki spolszczenia.

Potrzeba: 0,1 GB
Wolne: 0,0 GB

Zwolnij miejsce na dysku C:\\Spolszczenie i kliknij [Dalej >] jeszcze raz albo skopiuj cały folder paczki spolszczenia na inny dysk i uruchom instalator stamtąd."
# dalej_refused WHAT TEXT-REGEX: the box on "Dalej >", and still the welcome
# screen with nothing unpacked.
dalej_refused() {
  must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
  lm_error_box "$1" "$3"
  expect_match "$1: the box" "$2" "$LM_ERROR_TEXT"
  expect_eq "$1: still the welcome screen" "ve-" "$(lm_flags $ID_DALEJ)"
  expect_eq "$1: no credits" "-" "$(lm_visible $ID_LICENCJA)"
  lm_expect_no_file "$1: nothing unpacked" "$LM_SRC/fld/dane.bin"
  expect_eq "$1: no extraction" 0 "$(find "$LM_SRC" -newer "$E2E_TMP/started" -type f | grep -vc '/Langmend\.log$')"
}

touch "$E2E_TMP/started"
lm_start
dalej_refused "no room" '^Na dysku C:\\Spolszczenie jest za mało miejsca' no-room
dalej_refused "no room, clicked again" "Potrzeba: 0,1 GB"
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
box=$(drv msgbox 30000) || fail "no box on \"Dalej >\""
expect_eq "no room: the box's bytes, the log named" \
  "$(cp1250_hex "$LM_ROOM_TEXT"$'\n\nPrzebieg instalacji zapisano w pliku:\nC:\\Spolszczenie\\Langmend.log')" \
  "$(sed -n 2p <<<"$box")"
must drv msgbox-press 1 10000

must mount -o remount,ro "$LM_SRC"
dalej_refused "read-only" "^Nie można zapisywać w folderze, w którym leży paczka spolszczenia:" read-only
expect_match "read-only: names the folder and what to do" \
  'C:\\Spolszczenie.*Skopiuj cały folder paczki spolszczenia na dysk twardy i uruchom instalator stamtąd\.' \
  "$(tr '\n' ' ' <<<"$LM_ERROR_TEXT")"
# The package folder takes no log: the refusal is in %TEMP%'s, which the
# box names.
expect_match "read-only: the box names the log in %TEMP%" \
  'Przebieg instalacji zapisano w pliku:\\nC:\\users\\.*\\Langmend\.log$' "$LM_ERROR_TEXT"
expect_match "read-only: the refusal is in that log" \
  "Komunikat: Nie można zapisywać w folderze, w którym leży paczka spolszczenia" \
  "$(find "$WINEPREFIX/drive_c/users" -name Langmend.log -exec cat {} \;)"

# Given room, the same click goes on.
must mount -o remount,rw,size=$((kib + 65536))k "$LM_SRC"
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
expect_eventually "with room: the credits" "v" 30 lm_visible $ID_LICENCJA
expect_eventually "with room: unpacked" $((32 << 20)) 120 stat -c %s "$LM_SRC/fld/dane.bin"
# The file at its size is not yet the extraction's end: closed before it,
# the window would ask first.
expect_eventually "with room: the extractor ended" 0 120 lm_procs unloc.exe
lm_close
expect_eq "exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
expect_eq "game folder byte for byte as it was" "$BEFORE" "$(lm_snapshot "$GAME")"
