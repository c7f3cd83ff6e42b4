#!/bin/bash
# "Dalej >" leads to the credits screen, where "Zgadzam się" counts down on a
# one-second timer: captions "Zgadzam się (20)" to "Zgadzam się (1)" while
# disabled, then on the 21st tick the plain caption, enabled.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
lm_start

# It ends 2 s after the button is enabled; 60 s (more under emulation) only
# bound it.
e2e_start --timeout 90 "$LM_TOOL" watch "$LM_TITLE" $ID_ZGODA $((60 * VLM_E2E_SLOWDOWN))
WATCH=$E2E_LAST
# The watcher reports from inside the program once its first line is out.
start=$SECONDS
until [ -s "$E2E_TMP/prog$WATCH.out" ]; do
  [ ! -f "$E2E_TMP/prog$WATCH.rc" ] || fail "the watcher ended before it watched"
  [ $((SECONDS - start)) -lt $((20 * VLM_E2E_SLOWDOWN)) ] || fail "the watcher did not start"
  sleep 0.1
done
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
expect_eventually "\"Dalej >\" hidden and disabled" "---" 10 lm_flags $ID_DALEJ
expect_eq "credits shown" "ve-" "$(lm_flags $ID_LICENCJA)"
expect_eq "welcome text hidden" "-e-" "$(lm_flags $ID_DISCSPACE)"
expect_eq "watcher ended" 0 "$(e2e_wait_exit 70 $WATCH)"
# The states that lasted: the last tick's handler sets the caption, then
# enables the button, and the watcher sees the moment between.
log=$E2E_TMP/states
tr -d '\r' < "$E2E_TMP/prog$WATCH.out" |
  awk -F'\t' 'NR > 1 && !($3 == hex && $1 - t < 50) { print line } { t = $1; hex = $3; line = $0 } END { print line }' > "$log"

# The states seen, in order: "enabled hex" per change.
expected="0 $(cp1250_hex "Zgadzam się")"
for n in $(seq 20 -1 1); do expected+=$'\n'"0 $(cp1250_hex "Zgadzam się ($n)")"; done
expected+=$'\n'"1 $(cp1250_hex "Zgadzam się")"
expect_eq "caption sequence" "$expected" "$(awk -F'\t' '{ print $2, $3 }' "$log")"

# One tick a second, seen in the program's own times: the button unlocks
# about 21 s after "Dalej >" (20 s after the first tick), each tick about a
# second after the one before.
expect_eq "unlock 20 s after the first tick" "ok" \
  "$(awk -F'\t' 'NR == 2 { first = $1 } END { d = $1 - first; print (d > 18500 && d < 23000) ? "ok" : d " ms" }' "$log")"
# Each tick about a second after the one before. Under emulation the
# program's own timer messages come late, then close together (its thread
# gets no processor for seconds at a time): the spacing is shown, not
# checked there.
spacing=$(awk -F'\t' 'NR > 2 { d = $1 - prev; if (d < 600 || d > 2000) print "tick " NR - 2 " after " d " ms" } NR > 1 { prev = $1 }' "$log")
range=$(awk -F'\t' 'NR > 2 { d = $1 - prev; if (!n++ || d < lo) lo = d; if (d > hi) hi = d } NR > 1 { prev = $1 } END { print lo "-" hi " ms" }' "$log")
if [ "$VLM_E2E_SLOWDOWN" -eq 1 ]; then
  expect_eq "tick spacing" "" "$spacing"
else
  _e2e_say "NOT CHECKED under emulation: each tick 600-2000 ms after the one before;" \
    "measured spacing $range${spacing:+; outside: $(printf '%s\n' "$spacing" | paste -sd, -)};" \
    "unlock $(awk -F'\t' 'NR == 2 { first = $1 } END { print $1 - first }' "$log") ms after the first tick"
fi
