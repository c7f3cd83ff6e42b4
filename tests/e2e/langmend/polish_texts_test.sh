#!/bin/bash
# The form as it starts: every control's text read back as code page 1250
# bytes, the state of each control (visible, enabled, checked), the stacking
# order (later controls in front) and the source folder in the file list.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
lm_start
list=$(drv list "$LM_TITLE") || fail "no control list"
field() { awk -F'\t' -v id="$1" -v f="$2" '$1 == id { print $f; exit }' <<<"$list"; }

expect_match "window class and title" $'\tTForm1\tv\t[0-9]+\t'"$LM_TITLE\$" "$(drv windows | grep TForm1)"

# id, text
texts=(
  "100|Wskaż lokalizację pliku exe gry:"
  "102|Witamy w instalatorze spolszczenia do gry"
  "103|VELMORA SAGA"
  "105|Wybierz wersję gry"
  "106|5 płyt CD, angielska"
  "107|Pobrana ze Steama"
  "109|Przeglądaj"
  "110|Stan instalacji:"
  "111| "
  "114|Wybierz wersję patcha:"
  "115|Patch dla kart typu GeForce"
  "116|Patch dla kart innych niż GeForce"
  "117|Wybierz wersję instalacji spolszczenia:"
  "118|Pełna wersja spolszczenia"
  "119|Bez tłumaczenia potworów i przedmiotów"
  "120|Stwórz kopię zapasową"
  "121|Dalej >"
  "122|Button2"
  "125|Zgadzam się"
  "126|Zainstaluj"
  "127|Button3"
  "128|Button4"
  "129|Button5"
)
for t in "${texts[@]}"; do
  expect_eq "text of $t" "$(cp1250_hex "${t#*|}")" "$(field "${t%%|*}" 5)"
done

discspace="Do instalacji polskiego tłumaczenia potrzebne "$'\r\n'"jest około 1,2 GB na dysku twardym."$'\r\n\r\n'
discspace+="Nie tworząc kopii zapasowej, przestrzeń ta "$'\r\n'"zostanie zwolniona po instalacji."$'\r\n\r\n'
discspace+="Aby przygotować instalator do działania, "$'\r\n'"naciśnij przycisk [Dalej]."
expect_eq "discspace" "$(cp1250_hex "$discspace")" "$(field $ID_DISCSPACE 5)"

licencja=$(field $ID_LICENCJA 5)
expect_eq "Licencja: 62 lines" 61 "$(fold -w2 <<<"$licencja" | paste -sd' ' | grep -o '0d 0a' | wc -l)"
sections=(
  "1. Twórcy spolszczenia."
  "2. Instalacja"
  "Proces instalacyjny dostosowany jest do "$'\r\n'"angielskiej wersji gry na PC oraz do wersji"$'\r\n'"zakupionej na platformie Steam."
  "3. Wymagania systemowe"
  "Wymagania systemowe spolszczenia są "$'\r\n'"takie same, jak dla samej gry, poza jednym "$'\r\n'"wyjątkiem. By spolszczenie działało "$'\r\n'"poprawnie, należy w konfiguracji gry "$'\r\n'"zaznaczyć opcję „Wysoka rozdzielczość "$'\r\n'"czcionki” (dotyczy wyłącznie płytowej"$'\r\n'"wersji gry)."
  "4. Licencja"
  "5. Podziękowania dla:"
  "6. Specjalne podziękowania dla..."
)
for s in "${sections[@]}"; do
  expect_match "Licencja holds \"${s%%$'\r'*}\"" "$(cp1250_hex "$s")" "$licencja"
done

# State at start: visible, enabled, checked.
states=(
  "100 -e-" "101 ve-" "102 ve-" "103 ve-" "104 -e-" "105 ve-" "106 vec" "107 ve-"
  "108 -e-" "109 -e-" "110 -e-" "111 -e-" "112 -e-" "113 -e-" "114 -e-" "115 -ec"
  "116 -e-" "117 -e-" "118 -ec" "119 -e-" "120 -e-" "121 ve-" "122 -e-" "123 ve-"
  "124 -e-" "125 ---" "126 ---" "127 -e-" "128 -e-" "129 -e-"
)
for s in "${states[@]}"; do
  expect_eq "state of ${s% *}" "${s#* }" "$(field "${s% *}" 3)"
done

# The form's own children from front to back: the reverse creation order.
expect_eq "stacking order" "129 128 127 126 125 124 123 122 121 120 117 114 113 110 109 108 105 104 103 102 101 100" \
  "$(awk -F'\t' '$1 !~ /^(106|107|111|112|115|116|118|119)$/ { print $1 }' <<<"$list" | paste -sd' ')"

expect_match "file list holds the source folder" "items=.*Langmend\.exe.*patch-exe\.txt" "$(field 113 6)"
