#!/bin/bash
# The watchers start the preparation scripts once their files appear in the
# package's "fld" folder (there, before "Zainstaluj"): nothing happens while
# they are absent; a battle script that appears first is started once, and
# not again when the import watcher ticks; the import script that appears
# later is started once too, at the import watcher's next tick (every 5 s).
# Meanwhile the slideshow changes its picture every 8 s.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
PAYLOAD=$VLM_ROOT/package/payload/fld
runs() { cat "$LM_SRC/fld/$1.log" 2>/dev/null | grep -c "^$1"; }
# The slideshow's picture, watched from before the window appears: the
# window's showing and each change of the picture in the program's own time.
e2e_start --timeout 90 "$LM_TOOL" shows "$LM_TITLE" $ID_IMAGE1 $((36 + 10 * VLM_E2E_SLOWDOWN))
SHOWS=$E2E_LAST
start=$SECONDS
until grep -q listening "$E2E_TMP/prog$SHOWS.out" 2>/dev/null; do
  [ ! -f "$E2E_TMP/prog$SHOWS.rc" ] || fail "the slideshow watch ended before it listened"
  [ $((SECONDS - start)) -lt $((20 * VLM_E2E_SLOWDOWN)) ] || fail "the slideshow watch did not start"
  sleep 0.05
done
lm_start
# Lines "ms visible": the state once the window is up, then each change.
pictures() { tr -d '\r' < "$E2E_TMP/prog$SHOWS.out" | awk -F'\t' '$2 == "0" || $2 == "1"'; }
start=$SECONDS
until [ "$(pictures | wc -l)" -ge 2 ]; do
  [ $((SECONDS - start)) -lt $((15 * VLM_E2E_SLOWDOWN)) ] || fail "the slideshow did not change its picture"
  sleep 0.05
done
expect_eq "first picture change about 8 s after the window was shown" "ok" \
  "$(tr -d '\r' < "$E2E_TMP/prog$SHOWS.out" | awk -F'\t' '
      $2 == "window shown" { shown = $1 }
      ($2 == "0" || $2 == "1") && ++n == 2 { first = $1 }
      END { d = first - shown; print (shown != "" && d >= 6000 && d <= 8500) ? "ok" : (shown == "" ? "no showing seen" : d " ms") }')"
lm_expect_no_file "no battle stage while the scripts are absent" "$LM_SRC/fld/battle.log"
lm_expect_no_file "no import stage while the scripts are absent" "$LM_SRC/fld/import.log"
expect_ok "window still there" drv exists "$LM_TITLE" >/dev/null

# The battle script appears (whole, by a rename).
mkdir -p "$LM_SRC/fld"
cp -r "$PAYLOAD/battle" "$LM_SRC/fld/"
cp "$PAYLOAD/battle.bat" "$LM_SRC/fld/battle.tmp" && mv "$LM_SRC/fld/battle.tmp" "$LM_SRC/fld/battle.bat"
expect_eventually "battle script started" 1 5 runs battle
# Three import-watcher ticks later (seen from inside Langmend), and once the
# script has ended, it has not been started again.
lm_watcher_ticks 3
lm_scripts_ended "the battle script"
expect_eq "battle script started once" 1 "$(runs battle)"
expect_eq "import not started" 0 "$(runs import)"

# The import script appears half a second after an import-watcher tick and
# is started at the next one, about 4.5 s later. Both are seen from inside
# Wine in the program's own time: lmtool follows the form's timer that ticks
# every 5 s, makes the script appear by a rename, and records that timer's
# ticks; the watcher ends with the tick that starts the script.
cp -r "$PAYLOAD/import" "$LM_SRC/fld/"
cp "$PAYLOAD/import.bat" "$LM_SRC/fld/import.tmp"
TICKS_SECONDS=40
e2e_start --timeout $((TICKS_SECONDS + 30)) "$LM_TOOL" ticks "$LM_TITLE" $TICKS_SECONDS 5000 \
  "$(e2e_winpath "$LM_SRC/fld/import.tmp")" "$(e2e_winpath "$LM_SRC/fld/import.bat")"
TICKS=$E2E_LAST
expect_eventually "import script started" 1 30 runs import
lm_scripts_ended "the import script"
expect_eq "import script started once" 1 "$(runs import)"
expect_eq "battle script still started once" 1 "$(runs battle)"
expect_ok "import script's work done" test -f "$LM_SRC/fld/gotowe/dialogi.txt"
expect_ok "battle script's work done" test -f "$LM_SRC/fld/gotowe/bitwy.txt"

expect_eq "ticks watch ended" 0 "$(e2e_wait_exit $((TICKS_SECONDS + 30)) $TICKS)"
expect_eq "import script still started once" 1 "$(runs import)"
# From lmtool's record: the script appeared between the rename's start and
# end; the followed watcher's last tick before it, its first tick after it
# ("-" if none), and how many ticks came after that one.
read -r renamed appeared before next later < <(tr -d '\r' < "$E2E_TMP/prog$TICKS.out" | awk -F'\t' '
  $2 == "tick" { n++; id[n] = $3; t[n] = $1 }
  $2 == "renamed" { r0 = $1; r1 = $3; w = $4 }
  END {
    if (r0 == "") { print "none"; exit }
    before = after = "-"
    for (i = 1; i <= n; i++) {
      if (id[i] != w) continue
      if (t[i] <= r0) before = t[i]
      else if (t[i] < r1) after = "straddles"
      else if (after == "-") after = t[i]
      else later++
    }
    print r0, r1, before, after, later + 0
  }')
[ "$renamed" != none ] || fail "the import script was not made to appear"
expect_ok "the followed timer ticked before the script appeared" test "$before" != -
expect_eq "the import watcher's tick came after the script appeared, not during the rename" "ok" \
  "$(case $next in -) echo "no tick after it" ;; straddles) echo straddles ;; *) echo ok ;; esac)"
expect_eq "import watcher ended with that tick" 0 "$later"
# The times, once both ticks were seen.
if [ "$before" != - ] && [[ $next =~ ^[0-9]+$ ]]; then
  expect_eq "observed long enough after it" "ok" \
    "$(awk -v n="$next" -v s=$TICKS_SECONDS 'BEGIN { print (n + 6000 <= s * 1000) ? "ok" : n " ms of " s " s" }')"
  _e2e_say "the import script appeared $((appeared - before)) ms after an import-watcher tick" \
    "and was started at the next one, $((next - appeared)) ms later ($((next - before)) ms after the one before)"
  # The watcher ticks every 5 s. Under emulation the program's timer messages
  # may come a second or two late: the spacing is shown, not checked there.
  if [ "$VLM_E2E_SLOWDOWN" -eq 1 ]; then
    expect_eq "import watcher ticks 5 s apart" "ok" \
      "$(awk -v d=$((next - before)) 'BEGIN { print (d >= 4500 && d <= 5600) ? "ok" : d " ms" }')"
  else
    _e2e_say "NOT CHECKED under emulation: the import watcher's ticks 4500-5600 ms apart;" \
      "measured $((next - before)) ms"
  fi
fi

# The slideshow's changes, 8 s apart all along.
expect_eq "slideshow watch ended" 0 "$(e2e_wait_exit 60 $SHOWS)"
expect_eq "slideshow changes 8 s apart" "ok" \
  "$(pictures | awk -F'\t' '
      NR > 2 { d = $1 - prev; if (d < 7500 || d > 8500) bad = bad " " d " ms"; n++ }
      NR > 1 { prev = $1 }
      END { print ((n >= 2 && bad == "") ? "ok" : n " gaps:" bad) }')"
