#!/bin/bash
# The room check's listing held (an antivirus scanning tr.7z on its first
# open): the window goes on meanwhile, saying what it does; closed then, it
# ends at once, and the listing with it. Let go, the check goes on to the
# credits.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
lm_hold_extractor
touch "$LM_SRC/unloc.holdlist"
listed() { grep -c '^l' "$LM_SRC/unloc.started" 2>/dev/null || echo 0; }

lm_start
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
expect_eventually "the listing started" 1 20 listed
expect_eq "the status says what is going on" "Sprawdzanie miejsca na dysku…" \
  "$(drv gettext "$LM_TITLE" $ID_STATUS_TEXT)"
expect_eq "status shown" "v" "$(lm_visible $ID_STATUS_BOX)"
expect_eq "\"Dalej >\" held meanwhile" "v-" "$(lm_flags $ID_DALEJ | cut -c1-2)"
# The window answers: its controls are read and it takes a close.
e2e_shot room-check-held >/dev/null
expect_eq "still the welcome screen" "-" "$(lm_visible $ID_LICENCJA)"
lm_close
expect_eq "closed during the listing: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
expect_eq "the listing ended with it" "0 0" \
  "$(e2e_start --timeout 30 "$LM_TOOL" procs unloc.exe unloc-real.exe; e2e_wait_exit 30 >/dev/null; tr -d '\r' <"$E2E_TMP/prog$E2E_LAST.out" | xargs)"

# Let go: the check ends and the credits follow.
rm -f "$LM_SRC/unloc.holdlist"
lm_start
lm_to_location
expect_eq "the status box on the location screen" "v" "$(lm_visible $ID_STATUS_BOX)"
lm_release_extractor
lm_close
box=$(drv msgbox 10000) && must drv msgbox-press 6 10000
e2e_wait_exit 30 $LM_PROG >/dev/null
