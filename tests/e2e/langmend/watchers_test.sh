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
# Times in seconds with a decimal point: awk and sleep in the C locale.
now() { date +%s.%N; }
calc() { LC_ALL=C awk "$@"; }
# Sleeps until the given time (from now()).
sleep_until() { LC_ALL=C sleep "$(calc -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')"; }

lm_start
shown=$(now)
# The slideshow picture from the start. The form's timers all start together,
# so its first change, 8 s in, also dates the import watcher's ticks.
e2e_start --timeout 60 "$LM_TOOL" shows "$LM_TITLE" $ID_IMAGE1 36
SHOWS=$E2E_LAST
start=$SECONDS
until [ "$(wc -l < "$E2E_TMP/prog$SHOWS.out" 2>/dev/null)" -ge 2 ]; do
  [ $((SECONDS - start)) -lt $((15 * VLM_E2E_SLOWDOWN)) ] || fail "the slideshow did not change its picture"
  sleep 0.05
done
timers_start=$(calc -v t="$(now)" 'BEGIN { printf "%.3f", t - 8 }')
expect_eq "first picture change about 8 s after the window appeared" "ok" \
  "$(calc -v s="$timers_start" -v w="$shown" 'BEGIN { d = s - w; print ((d > -2 && d < 0.5) ? "ok" : (d + 8) " s") }')"
lm_expect_no_file "no battle stage while the scripts are absent" "$LM_SRC/fld/battle.log"
lm_expect_no_file "no import stage while the scripts are absent" "$LM_SRC/fld/import.log"
expect_ok "window still there" drv exists "$LM_TITLE" >/dev/null

# The battle script appears (whole, by a rename).
mkdir -p "$LM_SRC/fld"
cp -r "$PAYLOAD/battle" "$LM_SRC/fld/"
cp "$PAYLOAD/battle.bat" "$LM_SRC/fld/battle.tmp" && mv "$LM_SRC/fld/battle.tmp" "$LM_SRC/fld/battle.bat"
expect_eventually "battle script started" 1 5 runs battle
# Two import-watcher ticks later it has not been started again.
sleep 11
expect_eq "battle script started once" 1 "$(runs battle)"
expect_eq "import not started" 0 "$(runs import)"

# The import script appears half a second after an import-watcher tick: it
# is started at the next one, 5 s after the last. The start is seen as the
# command processor's process of this prefix that names the script.
cp -r "$PAYLOAD/import" "$LM_SRC/fld/"
cp "$PAYLOAD/import.bat" "$LM_SRC/fld/import.tmp"
appear=$(calc -v s="$timers_start" -v n="$(now)" 'BEGIN { t = s + 5.5; while (t < n + 0.2) t += 5; printf "%.3f", t }')
sleep_until "$appear"
mv "$LM_SRC/fld/import.tmp" "$LM_SRC/fld/import.bat"
started=none
while [ "$(calc -v t="$appear" -v n="$(now)" 'BEGIN { print (n - t < 9) }')" = 1 ]; do
  for pid in $(pgrep -f 'import\.bat'); do
    if grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then
      started=$(calc -v t="$appear" -v n="$(now)" 'BEGIN { printf "%.1f", n - t }')
      break 2
    fi
  done
  sleep 0.05
done
expect_eq "import script started at the next import-watcher tick, 4.5 s later" "ok" \
  "$(calc -v d="$started" 'BEGIN { print ((d != "none" && d >= 3.7 && d <= 7.5) ? "ok" : d " s") }')"
expect_eventually "import script started" 1 5 runs import
sleep 7
expect_eq "import script started once" 1 "$(runs import)"
expect_eq "battle script still started once" 1 "$(runs battle)"
expect_ok "import script's work done" test -f "$LM_SRC/fld/gotowe/dialogi.txt"
expect_ok "battle script's work done" test -f "$LM_SRC/fld/gotowe/bitwy.txt"

# The slideshow's changes, 8 s apart all along.
expect_eq "slideshow watch ended" 0 "$(e2e_wait_exit 30 $SHOWS)"
expect_eq "slideshow changes 8 s apart" "ok" \
  "$(tr -d '\r' < "$E2E_TMP/prog$SHOWS.out" | awk -F'\t' '
      NR > 2 { d = $1 - prev; if (d < 7500 || d > 8500) bad = bad " " d " ms"; n++ }
      NR > 1 { prev = $1 }
      END { print ((n >= 2 && bad == "") ? "ok" : n " gaps:" bad) }')"
