#!/bin/bash
# The player's wait on a large payload that does not compress, unpacked by a
# 7-Zip that goes in steps and then stays held (see held_extractor.cpp), so
# that the extraction is still running when the window closes, however fast
# the machine. A second Langmend started beside the first brings nothing
# new: it ends, and no second extraction starts. The status shows 7-Zip's
# own percentage, rising; closing the window during the extraction asks
# first, and then no extractor is left. A new run from the same folder, not
# held, shows the percentage rise to 100 and installs.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd

payload=$E2E_TMP/payload
mkdir -p "$payload"
cp -r "$VLM_ROOT/package/payload/fld" "$payload/"
head -c $((64 << 20)) /dev/urandom >"$payload/fld/dane.bin"
must "$VLM_ROOT/package/pack-payload.sh" "$payload" "$LM_SRC/tr.7z"
lm_hold_extractor
lm_release_extractor
# 7-Zip shows its figure step by step up to 15%, then stays held there until
# the question on closing has been answered.
echo 15 >"$LM_SRC/unloc.steps"
must touch "$LM_SRC/unloc.hold"

# Records the status text from inside Langmend until its window is gone.
record_status() {
  e2e_start --timeout 400 "$LM_TOOL" texts "$LM_TITLE" $ID_STATUS_TEXT 400
  REC=$E2E_LAST
  local start=$SECONDS
  until [ -s "$E2E_TMP/prog$REC.out" ]; do
    [ ! -f "$E2E_TMP/prog$REC.rc" ] || fail "the recorder ended before it recorded"
    [ $((SECONDS - start)) -lt $((20 * VLM_E2E_SLOWDOWN)) ] || fail "the recorder did not start"
    sleep 0.1
  done
}
# The percentages of the recorded status texts, in order.
percentages() {
  tr -d '\r' <"$E2E_TMP/prog$1.out" | cut -f3 | while read -r hex; do
    printf '%s' "$hex" | xxd -r -p | iconv -f CP1250 -t UTF-8 | head -1
    echo
  done | sed -n 's/^Rozpakowywanie plików… \([0-9]*\)%$/\1/p'
}
# "rising" once the record shows at least N percentages above 0, each above
# the one before, and none lower than one before it.
rising() {
  percentages "$1" | awk -v n="$2" '$1 < last { bad = 1 } $1 > last && $1 > 0 { up++ } { last = $1 }
    END { print (!bad && up >= n) ? "rising" : "seen " up (bad ? ", falling" : "") }'
}
extractors() { lm_procs unloc.exe unloc-real.exe; }
extractions() { tr -d '\r' <"$LM_SRC/unloc.started" 2>/dev/null | grep -c '^x$'; }

lm_start
record_status
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
expect_eventually "the extraction started" 1 30 extractions

e2e_start --dir "$LM_SRC" --timeout 60 "$LM_SRC/Langmend.exe"
expect_eq "a second Langmend ends at once" 0 "$(e2e_wait_exit 60)"
expect_ok "the first one's window stays" drv exists "$LM_TITLE" >/dev/null
expect_eq "no second extraction" 1 "$(extractions)"

expect_eventually "the percentage rises" rising 120 rising $REC 2
lm_close
box=$(drv msgbox 30000) || fail "no question on closing"
expect_eq "question caption" "$LM_TITLE" "${box%%$'\t'*}"
expect_eq "question bytes" "$(cp1250_hex "Przerwać rozpakowywanie?")" "$(sed -n 2p <<<"$box")"
e2e_shot close-during-extraction >/dev/null
must drv msgbox-press 6 10000
expect_eq "closed during the extraction: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
expect_eq "no extractor left (stand-in, 7-Zip)" "0 0" "$(extractors)"
_e2e_say "first run: the percentages shown: $(percentages $REC | uniq | paste -sd' ')"
expect_eq "unpacked in part only" yes "$(percentages $REC | awk '$1 == 100 { f = 1 } END { print f ? "no" : "yes" }')"

# Again from the same folder, through to the end: the same steps, not held.
rm -f "$LM_SRC/unloc.hold"
lm_start
record_status
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
box=$(drv msgbox 300000) || fail "no closing message"
expect_eq "closing message caption" "$LM_TITLE" "${box%%$'\t'*}"
e2e_shot closing-after-progress >/dev/null
must drv msgbox-press 1 10000
expect_eq "second run: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
e2e_wait_exit 30 $REC >/dev/null
_e2e_say "second run: the percentages shown: $(percentages $REC | uniq | paste -sd' ')"
expect_eq "second run: the percentage rose" rising "$(rising $REC 3)"
expect_eq "second run: it ended at 100" 100 "$(percentages $REC | tail -1)"
expect_ok "second run: the payload unpacked whole" cmp -s "$payload/fld/dane.bin" "$LM_SRC/fld/dane.bin"
lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
