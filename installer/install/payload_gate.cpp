/*
 * Maps the state of the extractor to waiting, refusing or going on, and words the refusals.
 * decide_payload tests the phase and exit code first; a failure goes through extraction_refusal,
 * which picks a reason and advice for refusal to join with the fixed sentences. Stage scripts are
 * looked at only after an exit code of 0, the same condition watcher_may_start sets for leftover
 * scripts. No state is kept between calls, so the caller has to pass current facts each time.
 */
#include "installer/install/payload_gate.h"

#include <cstdio>

namespace langmend {

namespace {

const char* const kNotUnpacked = "Nie udało się rozpakować archiwum spolszczenia tr.7z.";
const char* const kNothingChanged = "Pliki gry nie zostały zmienione.";
const char* const kRetryAdvice =
    "Zwolnij miejsce na dysku (potrzeba około 1,2 GB), w razie potrzeby pobierz paczkę "
    "spolszczenia ponownie i uruchom instalator jeszcze raz.";

std::string code_text(unsigned long code) {
  char text[32];
  // Large codes are usually Windows status values, which are recognisable only in hexadecimal:
  // 3221225477 prints as 0xC0000005, while 2 stays "2".
  if (code > 0xFFFF)
    std::snprintf(text, sizeof text, "0x%08lX", code);
  else
    std::snprintf(text, sizeof text, "%lu", code);
  return text;
}

std::string refusal(const std::string& reason, const std::string& advice) {
  // The full stop after the reason is added here, so reason texts must come without one.
  return std::string(kNotUnpacked) + "\n\nPrzyczyna: " + reason + ".\n\n" + advice + "\n\n" +
         kNothingChanged;
}

std::string extraction_refusal(const ExtractorState& e) {
  using Phase = ExtractorState::Phase;
  const std::string startAdvice =
      "Sprawdź, czy plik unloc.exe leży w folderze instalatora i czy nie zablokował go "
      "program antywirusowy. W razie potrzeby pobierz paczkę spolszczenia ponownie i uruchom "
      "instalator jeszcze raz.";
  // The phase is settled before exitCode is read, because the code means something only once the
  // extractor has ended.
  if (e.phase == Phase::NotStarted)
    return refusal("rozpakowywanie nie zostało uruchomione", startAdvice);
  if (e.phase == Phase::CouldNotStart)
    return refusal("nie można uruchomić programu rozpakowującego unloc.exe (" + e.startError + ")",
                   startAdvice);
  // Tested ahead of the exit code: the text for code 2 can only offer a damaged archive or a full
  // disk as alternatives, while this flag settles which it was.
  if (e.diskFull)
    return refusal("na dysku zabrakło miejsca (7-Zip, kod " + code_text(e.exitCode) + ")",
                   "Zwolnij miejsce na dysku, na którym leży paczka spolszczenia (potrzeba "
                   "około 1,2 GB), i uruchom instalator jeszcze raz.");
  switch (e.exitCode) {
    case 1:
      return refusal(extractor_exit_words(1),
                     "Zamknij inne programy, które mogą używać plików spolszczenia, i uruchom "
                     "instalator jeszcze raz.");
    case 2:
      return refusal(extractor_exit_words(2),
                     "Sprawdź, czy na dysku jest około 1,2 GB wolnego miejsca. Jeśli jest, "
                     "pobierz paczkę spolszczenia ponownie (mogła się pobrać niecałkowicie) "
                     "i uruchom instalator jeszcze raz.");
    case 8:
      return refusal(extractor_exit_words(8), "Zamknij inne programy i uruchom instalator "
                                              "jeszcze raz.");
    default:
      // Codes 7 and 255 also land here: they have their own words but share the general advice.
      return refusal(extractor_exit_words(e.exitCode), kRetryAdvice);
  }
}

}  // namespace

bool disk_looks_full(unsigned long long freeBytes) { return freeBytes < kFullDiskBytes; }

std::string extractor_exit_words(unsigned long exitCode) {
  const std::string code = "kod " + code_text(exitCode);
  switch (exitCode) {
    case 1:
      return "ostrzeżenie programu 7-Zip (" + code +
             "): nie wszystkie pliki zostały zapisane, być może któryś był otwarty w innym "
             "programie";
    case 2:
      return "błąd krytyczny programu 7-Zip (" + code +
             "): archiwum jest uszkodzone lub niepełne albo na dysku zabrakło miejsca";
    case 7:
      return "błąd w poleceniu rozpakowywania (" + code + ")";
    case 8:
      return "za mało pamięci (" + code + ")";
    case 255:
      return "rozpakowywanie zostało przerwane (" + code + ")";
    default:
      return "nieoczekiwany wynik programu 7-Zip (" + code + ")";
  }
}

bool watcher_may_start(bool leftByEarlierRun, const ExtractorState& extractor) {
  // A script that was not left over may start in any phase, even while the extractor is still
  // running.
  return !leftByEarlierRun ||
         (extractor.phase == ExtractorState::Phase::Ended && extractor.exitCode == 0);
}

PayloadDecision decide_payload(const ExtractorState& extractor,
                               const std::vector<StageScript>& stages) {
  // Running has to be tested first, as the next condition would turn it into a refusal.
  if (extractor.phase == ExtractorState::Phase::Running)
    return {PayloadDecision::Action::Wait, "", {}};
  // The exit code alone is not enough: it is 0 by default, also when the extractor never started.
  if (extractor.phase != ExtractorState::Phase::Ended || extractor.exitCode != 0)
    return {PayloadDecision::Action::Refuse, extraction_refusal(extractor), {}};
  PayloadDecision decision{PayloadDecision::Action::GoOn, "", {}};
  for (const StageScript& stage : stages) {
    // Skipped before the presence test, so a stage that has already started cannot cause a refusal
    // if its script is gone.
    if (stage.started) continue;
    // One absent script refuses the whole payload; the names collected so far are dropped with the
    // local decision, so the caller is not told to start a partial set.
    if (!stage.present)
      return {PayloadDecision::Action::Refuse,
              "Paczka spolszczenia jest niekompletna: po rozpakowaniu archiwum tr.7z brakuje "
              "pliku fld\\" + stage.name + ".\n\nPobierz paczkę spolszczenia ponownie i uruchom "
              "instalator jeszcze raz.\n\n" + kNothingChanged,
              {}};
    decision.startNow.push_back(stage.name);
  }
  return decision;
}

}  // namespace langmend
