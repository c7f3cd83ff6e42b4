#!/bin/bash
# A translator's round trip: vlmpatch.exe makes the patch list from an
# original and a translated executable (changes at offset 0 and at the last
# byte, values repeated; exactly 29524 changes, then fewer), and Langmend
# installs it: the patched executable is the translated one byte for byte.
# Offered another version of the executable of the same size, Langmend
# refuses with its error box and the game folder stays byte-identical;
# vlmpatch.exe apply refuses it too, and patches the original as Langmend.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
VLMPATCH=$VLM_BIN/tools/vlmpatch/vlmpatch.exe
NATIVE_VLMPATCH=$VLM_BIN/../tools/vlmpatch/vlmpatch
WORK=$E2E_TMP/made
mkdir -p "$WORK"
ORIG=$LM_REF/VLM.exe
SIZE=$(stat -c %s "$ORIG")

# translate FILE COUNT: a copy of the original with COUNT bytes changed, the
# first at offset 0 and the last at the end, the values 0x80-0x82 in turn
# (the original has no byte above 0x7F).
translate() {
  perl -e '
    my ($from, $to, $n) = @ARGV;
    local $/;
    open(my $in, "<:raw", $from) or die; my $b = <$in>; close $in;
    my $size = length $b;
    for my $k (0 .. $n - 1) {
      my $off = int($k * ($size - 1) / ($n - 1));
      substr($b, $off, 1) = chr(0x80 + $k % 3);
    }
    open(my $out, ">:raw", $to) or die; print $out $b; close $out;
  ' "$ORIG" "$1" "$2" || fail "cannot make $1"
}

# make_list TRANSLATED LIST: vlmpatch.exe under Wine; the native build, when
# present, must write the same bytes.
make_list() {
  e2e_start --dir "$WORK" --timeout 60 "$VLMPATCH" make "$(e2e_winpath "$ORIG")" \
    "$(e2e_winpath "$1")" -o "$(e2e_winpath "$2")"
  expect_eq "vlmpatch make $(basename "$2"): exit code" 0 "$(e2e_wait_exit 60)"
  # Redirected, vlmpatch writes UTF-8.
  MADE_OUT=$(tr -d '\r' <"$E2E_TMP/prog$E2E_LAST.out")
  expect_eq "$(basename "$2"): lines" 29525 "$(grep -c $'\r$' "$2")"
  if [ -x "$NATIVE_VLMPATCH" ]; then
    "$NATIVE_VLMPATCH" make "$ORIG" "$1" -o "$WORK/native.txt" >/dev/null
    expect_ok "$(basename "$2"): the native build writes the same list" cmp -s "$WORK/native.txt" "$2"
  else
    echo "no native vlmpatch at $NATIVE_VLMPATCH: the two builds are not compared" >&2
  fi
}

translate "$WORK/exact.exe" 29524
translate "$WORK/fewer.exe" 500
make_list "$WORK/exact.exe" "$WORK/exact.txt"
expect_eq "exact: nothing filled" "" "$(grep ostatnie <<<"$MADE_OUT")"
make_list "$WORK/fewer.exe" "$WORK/fewer.txt"
expect_match "fewer: the filling is told" "ostatnie 29024 wpisów powtarza zmianę przy przesunięciu $((SIZE - 1))" "$MADE_OUT"
expect_eq "exact: first entry" "0|128" "$(head -1 "$WORK/exact.txt" | tr -d '\r')"
expect_eq "exact: last entry" "$((SIZE - 1))|$((0x80 + 29523 % 3))" "$(sed -n 29524p "$WORK/exact.txt" | tr -d '\r')"

# Another version of the executable: same size, one byte different.
cp "$ORIG" "$WORK/other.exe"
printf 'Z' | dd of="$WORK/other.exe" bs=1 seek=4096 conv=notrunc status=none
expect_eq "other version: same size" "$SIZE" "$(stat -c %s "$WORK/other.exe")"

# vlmpatch.exe apply does what Langmend's patch step does, refusal included.
cp "$WORK/other.exe" "$WORK/other-copy.exe"
e2e_start --dir "$WORK" --timeout 60 "$VLMPATCH" apply "$(e2e_winpath "$WORK/exact.txt")" \
  "$(e2e_winpath "$WORK/other-copy.exe")"
expect_eq "vlmpatch apply to another version: exit code" 1 "$(e2e_wait_exit 60)"
expect_match "vlmpatch apply to another version: told" "to nie ta wersja gry" \
  "$(cat "$E2E_TMP/prog$E2E_LAST.out")"
lm_expect_same "vlmpatch apply to another version: unchanged" "$WORK/other-copy.exe" "$WORK/other.exe"
cp "$ORIG" "$WORK/copy.exe"
e2e_start --dir "$WORK" --timeout 60 "$VLMPATCH" apply "$(e2e_winpath "$WORK/exact.txt")" \
  "$(e2e_winpath "$WORK/copy.exe")"
expect_eq "vlmpatch apply: exit code" 0 "$(e2e_wait_exit 60)"
lm_expect_same "vlmpatch apply: the translated executable" "$WORK/copy.exe" "$WORK/exact.exe"

# The game to translate, and beside it the other version.
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
OTHER="$WINEPREFIX/drive_c/Gry/Inna wersja"
lm_game "$GAME" cd
lm_game "$OTHER" cd
cp "$WORK/other.exe" "$OTHER/VLM.exe"

cp "$WORK/exact.txt" "$LM_SRC/patch-exe.txt"
lm_start
lm_to_location
lm_browse 'C:\Gry\Inna wersja\VLM.exe'
must drv check "$LM_TITLE" $ID_BACKUP 1
BEFORE_OTHER=$(lm_snapshot "$OTHER")
# The package's own files (its fld\ folder is the preparation scripts' to
# fill meanwhile; the run's log takes the refusal).
package_files() {
  (cd "$LM_SRC" && find . -maxdepth 1 -type f ! -name Langmend.log -print0 | sort -z | xargs -0 md5sum)
}
BEFORE_SRC=$(package_files)
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
box=$(drv msgbox 30000) || fail "no refusal"
expect_eq "refusal caption" "$LM_TITLE" "${box%%$'\t'*}"
expect_eq "refusal text" "$(cp1250_hex "Wskazany plik programu nie jest tą wersją gry, dla której przygotowano to spolszczenie:
C:\\Gry\\Inna wersja\\VLM.exe

Spolszczenie pasuje tylko do wersji gry, z której je zrobiono. Nie zmieniono żadnego pliku.

Przebieg instalacji zapisano w pliku:
C:\\Spolszczenie\\Langmend.log")" \
  "$(sed -n 2p <<<"$box")"
e2e_shot refused-other-version >/dev/null
must drv msgbox-press 1 10000
expect_eq "other version: game folder byte-identical" "$BEFORE_OTHER" "$(lm_snapshot "$OTHER")"
expect_eq "other version: package files as they were" "$BEFORE_SRC" "$(package_files)"
expect_eq "still on the location screen" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"

# The executable the list was made for installs as before.
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
lm_install
lm_expect_same "exact: VLM.exe is the translated one" "$GAME/VLM.exe" "$WORK/exact.exe"
lm_expect_same "exact: vlmold.exe is the original" "$GAME/vlmold.exe" "$ORIG"

# Fewer changes, the Steam edition, a fresh package, once the first
# installation's scripts have ended (the new extraction overwrites theirs).
lm_scripts_ended "the first installation's scripts"
STEAM="$WINEPREFIX/drive_c/Steam/Velmora Saga"
lm_game "$STEAM" steam
must "$VLM_ROOT/package/make-package.sh" "$LM_SRC" "$VLM_BIN" "$WORK/fewer.txt"
lm_start
lm_to_location
lm_browse 'C:\Steam\Velmora Saga\VLM_EN.exe'
must drv check "$LM_TITLE" $ID_RB_STEAM 1
lm_install
lm_expect_same "fewer: VLM_EN.exe is the translated one" "$STEAM/VLM_EN.exe" "$WORK/fewer.exe"
