#!/bin/bash
# The drive of the package fills up during the extraction (a small tmpfs as
# the package folder): "Zainstaluj" gives the error box that names the full
# disk as the reason, and nothing in the game folder is touched. Runs in a
# mount namespace of its own, so the mount ends with the test; skipped
# (exit 77) where mounting is not permitted.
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

lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
lm_error_box "full disk" error-full-disk
expect_match "full disk: the reason" "^Nie udało się rozpakować archiwum spolszczenia tr\.7z\..*Przyczyna: na dysku zabrakło miejsca \(.*kod 2\)" "$LM_ERROR_TEXT"
expect_match "full disk: what to do" "Zwolnij miejsce na dysku" "$LM_ERROR_TEXT"
expect_eq "full disk: game folder byte for byte as it was" "$BEFORE" "$(lm_snapshot "$GAME")"
expect_eq "full disk: still on the location screen" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"
lm_close
expect_eq "exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
