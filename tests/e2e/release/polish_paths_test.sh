#!/bin/bash
# A translator on an English Windows (ANSI code page 1252) whose every path
# holds Polish letters, "Ł" among them (a letter of no code page 1252): the
# release kit in the user's own folder, the team's files, the executables,
# the list and the release folder all named so. vlmpatch.exe make, check and
# package work on them, and its redirected output is UTF-8 naming the files
# with every letter.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
KIT_ZIP=$(dirname "$VLM_PACKAGE")/velmora-pl-narzedzia.zip
NATIVE_VLMPATCH=$VLM_BIN/../tools/vlmpatch/vlmpatch
[ -f "$KIT_ZIP" ] || fail "no $KIT_ZIP: run ./scripts/package"
[ -x "$NATIVE_VLMPATCH" ] || fail "no native vlmpatch at $NATIVE_VLMPATCH"
expect_match "the prefix's ANSI code page" $'\t1252$' \
  "$(drv regget 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' ACP)"

ROOT="$WINEPREFIX/drive_c/users/Łukasz/Tłumaczenie Żółwia"
mkdir -p "$ROOT"
must 7zz x -bso0 -bsp0 -o"$ROOT" "$KIT_ZIP"
must mv "$ROOT/velmora-pl-narzedzia" "$ROOT/narzędzia"
VLMPATCH=$ROOT/narzędzia/vlmpatch.exe
TEAM="$ROOT/moje pliki źródłowe"
mkdir -p "$TEAM"
cp -r "$VLM_ROOT/package/payload/fld" "$TEAM/"
cp "$VLM_ROOT/package/field.loc" "$VLM_ROOT/package/field.bat" "$VLM_ROOT/package/field-steam.bat" "$TEAM/"
cp "$LM_REF/VLM.exe" "$ROOT/ORYGINAŁ gry.exe"
cp "$LM_REF/VLM.exe" "$ROOT/PRZETŁUMACZONY.exe"
must "$NATIVE_VLMPATCH" apply "$LM_REF/patch-exe.txt" "$ROOT/PRZETŁUMACZONY.exe" >/dev/null

# vlm ARGS...: vlmpatch.exe in ROOT, its output (redirected) in VLM_OUT, its
# exit code in VLM_CODE.
vlm() {
  e2e_start --dir "$ROOT" --timeout 240 "$VLMPATCH" "$@"
  VLM_CODE=$(e2e_wait_exit 240)
  VLM_OUT=$(tr -d '\r' <"$E2E_TMP/prog$E2E_LAST.out")
  expect_ok "vlmpatch $1: output in UTF-8" iconv -f UTF-8 -t UTF-8 "$E2E_TMP/prog$E2E_LAST.out" -o /dev/null
}

vlm make "ORYGINAŁ gry.exe" "PRZETŁUMACZONY.exe" -o "łatka żółwia.txt"
expect_eq "make: exit code" 0 "$VLM_CODE"
must "$NATIVE_VLMPATCH" make "$ROOT/ORYGINAŁ gry.exe" "$ROOT/PRZETŁUMACZONY.exe" -o "$E2E_TMP/native.txt" >/dev/null
expect_ok "make: the list, as the native build makes it" cmp -s "$E2E_TMP/native.txt" "$ROOT/łatka żółwia.txt"

vlm check "łatka żółwia.txt" "ORYGINAŁ gry.exe"
expect_eq "check: exit code" 0 "$VLM_CODE"
vlm check "łatka żółwia.txt" "$(e2e_winpath "$ROOT")\\PRZETŁUMACZONY.exe"
expect_eq "check by the full path: exit code" 0 "$VLM_CODE"
vlm check "brak łatki.txt"
expect_eq "check of a missing list: exit code" 1 "$VLM_CODE"
expect_match "check of a missing list: named with its letters" "brak łatki\.txt: " "$VLM_OUT"

vlm package "moje pliki źródłowe" "łatka żółwia.txt" --game-exe "ORYGINAŁ gry.exe" -o "wydanie Łukasza"
expect_eq "package: exit code" 0 "$VLM_CODE"
expect_match "package: the check passed" "The package passed the release check" "$VLM_OUT"
OUT="$ROOT/wydanie Łukasza"
expect_eq "package: the output" "velmora-pl velmora-pl.zip" "$(ls "$OUT" | xargs)"
lm_expect_same "package: the list in it" "$OUT/velmora-pl/patch-exe.txt" "$ROOT/łatka żółwia.txt"
expect_ok "the players' zip passes the native check" \
  "$NATIVE_VLMPATCH" check-package --7z 7zz --kit "$ROOT/narzędzia" --game-exe "$ROOT/ORYGINAŁ gry.exe" \
  "$OUT/velmora-pl.zip"
