/*
 * Turns one command line into a make, check, apply or verify run on a patch list, with text
 * gathered in two strings and an exit status of 0 or 1. Files are read whole into memory, stamped
 * with size and CRC-32 where a version matters, and compared or patched there; make and apply
 * write to disk as their last step that can fail. A Context goes through each command, carrying
 * the output strings, a failure flag that stays set, and the file to name when memory runs out.
 * Effects are counted on the unpatched bytes, so effect_of has to run before patch_bytes.
 */
#include "tools/vlmpatch/vlmpatch.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

#include "installer/patch/exe_patch.h"
#include "installer/patch/patch_trailer.h"
#include "tools/vlmpatch/files.h"

namespace {

const char kUsage[] =
    "vlmpatch: lista poprawek pliku programu gry Velmora Saga (patch-exe.txt)\n"
    "\n"
    "  vlmpatch make ORYGINAŁ.exe TŁUMACZENIE.exe [-o patch-exe.txt]\n"
    "  vlmpatch check patch-exe.txt [GRA.exe]\n"
    "  vlmpatch apply patch-exe.txt GRA.exe\n"
    "  vlmpatch verify patch-exe.txt ORYGINAŁ.exe TŁUMACZENIE.exe\n"
    "  vlmpatch package FOLDER patch-exe.txt [--game-exe ORYGINAŁ.exe] [-o WYDANIE]\n"
    "  vlmpatch check-package PACZKA [--game-exe ORYGINAŁ.exe]\n"
    "\n"
    "vlmpatch POLECENIE --help opisuje polecenie. Kod wyjścia: 0 gdy się udało, 1 przy błędzie.\n";

// The entry count is written out as a number here, while make works from kPatchEntryCount; the two
// have to change together.
const char kMakeHelp[] =
    "vlmpatch make ORYGINAŁ.exe TŁUMACZENIE.exe [-o patch-exe.txt]\n"
    "\n"
    "Zapisuje listę, która zmienia ORYGINAŁ.exe w TŁUMACZENIE.exe: po jednym wpisie\n"
    "\"przesunięcie|wartość\" (dziesiętnie, wiersze zakończone CR LF) na każdy różniący się\n"
    "bajt, w kolejności przesunięć, razem dokładnie 29524 wpisy, a po nich wiersz\n"
    "\"#vlmpatch\" z rozmiarem i CRC-32 obu plików (instalator sprawdza według niego\n"
    "wybrany plik gry). Przy mniejszej liczbie różnic brakujące wpisy powtarzają ostatnią\n"
    "zmianę. Pliki muszą mieć ten sam rozmiar i różnić się w 1 do 29524 bajtach.\n"
    "Domyślnie lista trafia do patch-exe.txt w bieżącym folderze.\n";

const char kCheckHelp[] =
    "vlmpatch check patch-exe.txt [GRA.exe]\n"
    "\n"
    "Czyta listę tak jak instalator i zgłasza pierwszy błąd jego słowami, z numerem\n"
    "wiersza. Z plikiem gry zgłasza też każde przesunięcie poza nim, sprawdza wiersz\n"
    "\"#vlmpatch\" i podaje, ile bajtów lista zmieni i ile wpisów zapisze bajt, który\n"
    "już ma tę wartość. Bez pliku gry przesunięcia porównuje z rozmiarem z wiersza\n"
    "\"#vlmpatch\", gdy jest. Gdy wszystko się zgadza, wypisuje jeden wiersz podsumowania.\n";

const char kApplyHelp[] =
    "vlmpatch apply patch-exe.txt GRA.exe\n"
    "\n"
    "Robi to, co krok poprawiania pliku w instalatorze: sprawdza plik gry według\n"
    "wiersza \"#vlmpatch\", nakłada listę i zastępuje plik w całości albo wcale\n"
    "(nowy plik obok, zapisany na dysk, potem przemianowany na miejsce starego).\n"
    "Przy jakimkolwiek błędzie plik gry zostaje nietknięty.\n";

const char kVerifyHelp[] =
    "vlmpatch verify patch-exe.txt ORYGINAŁ.exe TŁUMACZENIE.exe\n"
    "\n"
    "Nakłada listę na kopię ORYGINAŁ.exe w pamięci i sprawdza, czy wynik jest bajt\n"
    "w bajt równy TŁUMACZENIE.exe; jeśli nie, podaje pierwsze różniące się przesunięcie.\n"
    "Sprawdza też, czy oba pliki są tymi z wiersza \"#vlmpatch\" listy. Nie zmienia plików.\n";

void append_decimal(std::string& text, std::uint32_t v) {
  // Ten digits hold the largest 32-bit value, 4294967295. Digits come out lowest first and are
  // appended backwards: 407 is stored as 7, 0, 4. The do-while gives 0 its one digit.
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) text += digits[--n];
}

bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; }

std::string hex_byte(unsigned v) {
  const char* d = "0123456789ABCDEF";
  return std::string("0x") + d[(v >> 4) & 0xF] + d[v & 0xF];
}

// The strings belong to the caller of run_vlmpatch and must outlive the run. Once failed is set
// nothing here clears it, so a command can report several errors, carry on, and still end with
// status 1.
struct Context {
  std::string& out;
  std::string& err;
  bool failed = false;
  // The file a shortage of memory is reported for: the one being read, or
  // the one being made.
  std::string subject;

  void error(const std::string& where, const std::string& text) {
    err += where + ": " + text + "\n";
    failed = true;
  }
  void list_error(const std::string& list, const PatchError& e) {
    // A positive line number points into the list and is printed as "list:12: ..."; otherwise the
    // error concerns the list as a whole and carries just its name.
    if (e.line() > 0)
      error(list + ":" + std::to_string(e.line()), e.what());
    else
      error(list, e.what());
  }
};

// The subject is set before reading, so a shortage of memory during the read names this file.
// Callers pass a null stamp for the list, whose CRC they don't need. On failure the stamp is left
// as it was and the error is already reported, so the caller just returns.
bool read_or_report(Context& c, const std::string& path, FileBytes& bytes, FileStamp* stamp) {
  c.subject = path;
  std::uint32_t crc = 0;
  const std::string why = read_file(path, bytes, stamp ? &crc : nullptr);
  if (!why.empty()) {
    c.error(path, "nie można odczytać pliku: " + why + ".");
    return false;
  }
  if (stamp) *stamp = {bytes.size, crc};
  return true;
}

// A view into the list's buffer, not a copy: it is valid only while the FileBytes keeps its data.
const char* list_data(const FileBytes& list) {
  return reinterpret_cast<const char*>(list.data.get());
}

// Reads the list's trailer; a damaged one is reported. Returns whether the
// list has a readable trailer.
bool trailer_or_report(Context& c, const std::string& listPath, const FileBytes& list,
                       PatchTrailer& trailer) {
  try {
    return find_patch_trailer(list_data(list), list.size, trailer);
  } catch (const PatchError& e) {
    c.list_error(listPath, e);
    return false;
  }
}

std::string trailer_text(const PatchTrailer& t) {
  return "oryginał " + format_stamp(t.original) + ", tłumaczenie " + format_stamp(t.translated);
}

void wrong_version(Context& c, const std::string& exePath, const FileStamp& found,
                   const PatchTrailer& t, const char* consequence) {
  c.error(exePath, "to nie ta wersja gry, dla której zrobiono listę (plik: " + format_stamp(found) +
                       "; lista: " + trailer_text(t) + "); " + consequence);
}

// What the entries do to the executable's bytes, applied in order: the bytes
// that end up changed, and the entries that write the value a byte already
// has at that point.
struct Effect {
  std::size_t changed = 0;
  std::size_t unchanged = 0;
  std::size_t offsets = 0;
};

// Offsets index the image unchecked, so callers first make sure that each lies inside it; a
// negative one would turn into a huge index. The image itself is not modified: later entries see
// earlier ones through the map.
Effect effect_of(const std::vector<PatchLine>& lines, const unsigned char* image) {
  std::unordered_map<std::uint32_t, std::uint8_t> now;
  now.reserve(lines.size() * 2);
  Effect e;
  for (const PatchLine& l : lines) {
    const std::uint32_t off = static_cast<std::uint32_t>(l.offset);
    auto it = now.find(off);
    // The value an earlier entry left at this offset wins over the image's own byte.
    const std::uint8_t current = it == now.end() ? image[off] : it->second;
    if (current == l.value) ++e.unchanged;
    now[off] = l.value;
  }
  e.offsets = now.size();
  // Counted after the last entry, so a byte that was changed and then set back does not count.
  for (const auto& b : now)
    if (image[b.first] != b.second) ++e.changed;
  return e;
}

// ---- make

int make(Context& c, const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::string output = "patch-exe.txt";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") {
      // The value after -o is taken as it stands, even if it begins with a dash. If the option is
      // repeated, the last one wins.
      if (i + 1 == args.size()) {
        c.error("vlmpatch make", "po " + a + " brak nazwy pliku listy.");
        return 1;
      }
      output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      c.error("vlmpatch make", "nieznana opcja " + a + " (vlmpatch make --help).");
      return 1;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    c.error("vlmpatch make", "potrzebne są dwa pliki: ORYGINAŁ.exe TŁUMACZENIE.exe (vlmpatch make --help).");
    return 1;
  }
  const std::string& origPath = files[0];
  const std::string& transPath = files[1];

  FileBytes orig, trans;
  FileStamp origStamp, transStamp;
  if (!read_or_report(c, origPath, orig, &origStamp)) return 1;
  if (!read_or_report(c, transPath, trans, &transStamp)) return 1;
  // Checked before anything is written, since saving the list would otherwise replace one of the
  // executables being compared.
  if (same_file(output, origPath) || same_file(output, transPath)) {
    c.error(output, "to jeden z porównywanych plików; lista nie zostanie w nim zapisana.");
    return 1;
  }
  // The comparison below uses one length for both buffers, so it relies on equal sizes.
  if (orig.size != trans.size) {
    c.error(transPath, "ma " + std::to_string(trans.size) + " B, a " + origPath + " ma " +
                           std::to_string(orig.size) +
                           " B; instalator nie zmienia rozmiaru pliku programu, więc oba pliki "
                           "muszą mieć ten sam rozmiar.");
    return 1;
  }

  // One pass over both, eight bytes at a time.
  std::vector<std::uint32_t> diffs;
  diffs.reserve(kPatchEntryCount);
  std::uint64_t count = 0;
  // UINT64_MAX stands for "none found".
  std::uint64_t firstTooFar = UINT64_MAX;
  const unsigned char* a = orig.data.get();
  const unsigned char* b = trans.data.get();
  const std::size_t n = orig.size;
  // Counting goes on after diffs is full, so the error can tell by how many bytes the limit is
  // exceeded. Offsets above INT32_MAX are counted too but kept out of diffs, because an entry's
  // offset is a signed 32-bit number.
  auto note = [&](std::size_t off) {
    if (off > static_cast<std::size_t>(INT32_MAX)) {
      if (firstTooFar == UINT64_MAX) firstTooFar = off;
    } else if (diffs.size() < static_cast<std::size_t>(kPatchEntryCount)) {
      diffs.push_back(static_cast<std::uint32_t>(off));
    }
    ++count;
  };
  std::size_t i = 0;
  // Equal blocks are passed over with one comparison; only a differing block is searched byte by
  // byte. For 20 bytes this loop takes the blocks at 0 and 8, and the next loop takes bytes 16 to
  // 19. memcpy allows the 8-byte loads at any alignment.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y)
      for (std::size_t k = i; k < i + 8; ++k)
        if (a[k] != b[k]) note(k);
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) note(i);

  // Also guards diffs.back() below. Past these three checks count is between 1 and
  // kPatchEntryCount and no offset was too far, so diffs holds each difference exactly once, in
  // ascending order.
  if (count == 0) {
    c.error(transPath, "jest taki sam jak " + origPath + "; lista nie miałaby czego zmienić.");
    return 1;
  }
  if (count > static_cast<std::uint64_t>(kPatchEntryCount)) {
    c.error(transPath, "różni się od " + origPath + " w " + std::to_string(count) +
                           " bajtach, a instalator nakłada dokładnie " +
                           std::to_string(kPatchEntryCount) + " wpisy (o " +
                           std::to_string(count - kPatchEntryCount) + " za dużo).");
    return 1;
  }
  if (firstTooFar != UINT64_MAX) {
    c.error(transPath, "różni się od " + origPath + " przy przesunięciu " +
                           std::to_string(firstTooFar) +
                           ", którego lista nie zapisze (największe to 2147483647).");
    return 1;
  }

  // "offset|value" CR LF, both decimal.
  c.subject = output;
  std::string text;
  // Room for 14 characters an entry, enough for an eight-digit offset: 8 digits, the bar, 3
  // digits, CR and LF. Longer offsets merely make the string grow.
  text.reserve(kPatchEntryCount * 14 + 80);
  // The value comes from the translated file: a byte that should become 144 at offset 4096 gives
  // "4096|144".
  auto put = [&](std::uint32_t off) {
    append_decimal(text, off);
    text += '|';
    append_decimal(text, b[off]);
    text += "\r\n";
  };
  for (std::uint32_t off : diffs) put(off);
  // The list must have exactly kPatchEntryCount entries. With a count of 29524 and 29520
  // differences, 4 more copies of the last entry follow; they write the value already there, so
  // the result stays the same.
  const std::size_t fill = kPatchEntryCount - diffs.size();
  for (std::size_t k = 0; k < fill; ++k) put(diffs.back());
  text += format_patch_trailer({origStamp, transStamp});

  const std::string why = write_file_replacing(output, text.data(), text.size());
  if (!why.empty()) {
    c.error(output, "nie można zapisać listy: " + why + ".");
    return 1;
  }
  c.out += output + ": zapisano listę, różne bajty: " + std::to_string(diffs.size()) +
           ", wpisy: " + std::to_string(kPatchEntryCount) + "\n";
  if (fill > 0)
    c.out += output + ": różnic jest mniej niż " + std::to_string(kPatchEntryCount) +
             ", więc ostatnie " + std::to_string(fill) +
             " wpisów powtarza zmianę przy przesunięciu " + std::to_string(diffs.back()) +
             " (ten sam bajt, bez skutku)\n";
  c.out += output + ": dla " + origPath + " (" + format_stamp(origStamp) + "), daje " +
           transPath + " (" + format_stamp(transStamp) + ")\n";
  return 0;
}

// ---- check

int check(Context& c, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    c.error("vlmpatch check", "potrzebna jest lista i najwyżej jeden plik gry (vlmpatch check --help).");
    return 1;
  }
  const std::string& listPath = args[0];
  FileBytes list;
  if (!read_or_report(c, listPath, list, nullptr)) return 1;
  PatchTrailer trailer;
  // A damaged trailer is reported but does not stop the check: the entries are still examined, and
  // the failure flag makes the command return 1 later.
  const bool hasTrailer = trailer_or_report(c, listPath, list, trailer);

  FileBytes exe;
  FileStamp exeStamp{0, 0};
  const bool withExe = args.size() == 2;
  if (withExe && !read_or_report(c, args[1], exe, &exeStamp)) return 1;

  // The size offsets are held against: the executable's, else the one the
  // list was made for.
  const bool sized = withExe || hasTrailer;
  const std::size_t imageSize =
      withExe ? exe.size : hasTrailer ? static_cast<std::size_t>(trailer.original.size) : 0;

  // The installer's own reading first: its first error, in its words.
  int firstLine = 0;
  std::vector<PatchLine> lines;
  try {
    // Called for its checks alone: the result is dropped, and a bad list shows itself by throwing.
    if (sized) parse_patch_list(list_data(list), list.size, imageSize);
    else read_patch_lines(list_data(list), list.size, lines);
  } catch (const PatchError& e) {
    c.list_error(listPath, e);
    firstLine = e.line();
  }
  // Then every other offset outside the executable, up to the first line
  // that is not an entry.
  std::string syntaxError;
  // Held back until the offsets are reported, so that messages from the second reading follow the
  // order of lines.
  int syntaxLine = 0;
  try {
    read_patch_lines(list_data(list), list.size, lines);
  } catch (const PatchError& e) {
    syntaxError = e.what();
    syntaxLine = e.line();
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int line = static_cast<int>(k) + 1;
    const std::int32_t off = lines[k].offset;
    // With a size of 1000, offset 999 passes while 1000 and -1 are reported. The sign is tested
    // first because a negative offset cast to unsigned would look huge.
    if (off >= 0 && (!sized || static_cast<std::uint64_t>(off) < imageSize)) continue;
    if (line == firstLine) continue;
    if (sized)
      c.list_error(listPath, offset_outside_error(line, off, imageSize));
    else
      c.error(listPath + ":" + std::to_string(line),
              "przesunięcie " + std::to_string(off) + " jest ujemne: leży poza każdym plikiem.");
  }
  if (syntaxLine != 0 && syntaxLine != firstLine)
    c.error(listPath + ":" + std::to_string(syntaxLine), syntaxError);
  // Leaving only here lets one run show all the bad offsets found, and it keeps them away from
  // effect_of, which would read outside the image.
  if (c.failed) return 1;

  std::string summary = listPath + ": lista poprawna, wpisy: " + std::to_string(lines.size());
  summary += hasTrailer ? "; dla: " + trailer_text(trailer)
                        : "; bez wiersza #vlmpatch (instalator nie sprawdzi wersji pliku gry)";
  if (withExe) {
    const std::string& exePath = args[1];
    TargetVersion version = TargetVersion::Other;
    if (hasTrailer) {
      // An already translated file is accepted as well as the original; only a third version is
      // refused.
      version = match_target(trailer, exeStamp);
      if (version == TargetVersion::Other) {
        wrong_version(c, exePath, exeStamp, trailer, "instalator odmówi instalacji.");
        return 1;
      }
    }
    // Has to come before patch_bytes, which overwrites this buffer; afterwards each entry would be
    // compared with bytes already patched.
    const Effect e = effect_of(lines, exe.data.get());
    if (hasTrailer) {
      // The list must make the translated executable out of this one.
      patch_bytes(list_data(list), list.size, exe.data.get(), exe.size);
      // The stamp is taken anew from the patched buffer, as exeStamp describes the file as read.
      // The file on disk is not touched.
      const FileStamp result{exe.size, crc32_update(0, exe.data.get(), exe.size)};
      if (!(result == trailer.translated)) {
        c.error(listPath, "po nałożeniu na " + exePath + " daje plik " + format_stamp(result) +
                              ", a nie tłumaczenie z wiersza #vlmpatch (" +
                              format_stamp(trailer.translated) + ").");
        return 1;
      }
    }
    summary += "; " + exePath;
    if (hasTrailer)
      summary += version == TargetVersion::Original ? " (oryginał)" : " (już przetłumaczony)";
    summary += ": zmienione bajty: " + std::to_string(e.changed) +
               ", wpisy bez zmiany bajtu: " + std::to_string(e.unchanged);
  }
  // The summary is printed once the last test has passed, so a failing check puts nothing in out.
  c.out += summary + "\n";
  return 0;
}

// ---- apply

int apply(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    c.error("vlmpatch apply", "potrzebne są dwa pliki: patch-exe.txt GRA.exe (vlmpatch apply --help).");
    return 1;
  }
  const std::string& listPath = args[0];
  const std::string& exePath = args[1];
  FileBytes list, exe;
  FileStamp exeStamp;
  if (!read_or_report(c, listPath, list, nullptr)) return 1;
  if (!read_or_report(c, exePath, exe, &exeStamp)) return 1;
  PatchTrailer trailer;
  const bool hasTrailer = trailer_or_report(c, listPath, list, trailer);
  // A damaged trailer stops the command here, while a list with no trailer goes on without the
  // version test.
  if (c.failed) return 1;
  const char* const unchanged = "plik nie został zmieniony.";
  if (hasTrailer && match_target(trailer, exeStamp) == TargetVersion::Other) {
    wrong_version(c, exePath, exeStamp, trailer, unchanged);
    return 1;
  }
  // As the installer: every entry held against the executable before a
  // byte changes.
  try {
    parse_patch_list(list_data(list), list.size, exe.size);
  } catch (const PatchError& e) {
    c.list_error(listPath, e);
    return 1;
  }
  // The checked list is read a second time to get its entries in a form effect_of can walk.
  std::vector<PatchLine> lines;
  read_patch_lines(list_data(list), list.size, lines);
  const Effect e = effect_of(lines, exe.data.get());
  // Changes the copy in memory; the file itself is replaced by replace_executable below.
  patch_bytes(list_data(list), list.size, exe.data.get(), exe.size);
  // What success prints is made, and room for it taken, before the file is
  // replaced: a shortage of memory afterwards would report a patched file
  // as unchanged.
  const std::string done = exePath + ": nałożono " + listPath +
                           ", zmienione bajty: " + std::to_string(e.changed) + "\n";
  // With the space reserved, the append after the replacement needs no allocation and so cannot
  // throw.
  c.out.reserve(c.out.size() + done.size());
  try {
    const std::string why = replace_executable(listPath, exePath, exe.data.get(), exe.size);
    // A returned text means the replacement failed; a wrong version or a problem with the list
    // arrives as an exception instead.
    if (!why.empty()) {
      c.error(exePath, "nie można zastąpić pliku: " + why + "; plik nie został zmieniony.");
      return 1;
    }
  } catch (const WrongVersionError& err) {
    // Replaced by another version since it was read above.
    wrong_version(c, exePath, err.found(), trailer, unchanged);
    return 1;
  } catch (const PatchError& err) {
    // An error with a line number belongs to the list, one without to the executable.
    c.list_error(err.line() > 0 ? listPath : exePath, err);
    return 1;
  }
  c.out += done;
  return 0;
}

// ---- verify

int verify(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 3) {
    c.error("vlmpatch verify",
            "potrzebne są trzy pliki: patch-exe.txt ORYGINAŁ.exe TŁUMACZENIE.exe (vlmpatch verify --help).");
    return 1;
  }
  const std::string& listPath = args[0];
  const std::string& origPath = args[1];
  const std::string& transPath = args[2];
  FileBytes list, orig, trans;
  FileStamp origStamp, transStamp;
  if (!read_or_report(c, listPath, list, nullptr)) return 1;
  if (!read_or_report(c, origPath, orig, &origStamp)) return 1;
  if (!read_or_report(c, transPath, trans, &transStamp)) return 1;

  PatchTrailer trailer;
  // A stamp that doesn't match is reported without stopping, so the user also learns where the
  // bytes differ. The stamps were taken while reading, before orig is patched.
  if (trailer_or_report(c, listPath, list, trailer)) {
    if (!(origStamp == trailer.original))
      c.error(origPath, "to nie plik, z którego zrobiono listę (plik: " + format_stamp(origStamp) +
                            "; lista: " + format_stamp(trailer.original) + ").");
    if (!(transStamp == trailer.translated))
      c.error(transPath, "to nie plik, który lista ma dać (plik: " + format_stamp(transStamp) +
                             "; lista: " + format_stamp(trailer.translated) + ").");
  }
  try {
    // From here on orig holds the list's result rather than the original; the file on disk stays
    // as it was.
    patch_bytes(list_data(list), list.size, orig.data.get(), orig.size);
  } catch (const PatchError& e) {
    c.list_error(listPath, e);
    return 1;
  }
  if (orig.size != trans.size) {
    c.error(transPath, "ma " + std::to_string(trans.size) + " B, a " + origPath +
                           " po nałożeniu listy ma " + std::to_string(orig.size) + " B.");
    return 1;
  }
  const unsigned char* a = orig.data.get();
  const unsigned char* b = trans.data.get();
  const std::size_t n = orig.size;
  // first is meaningful only once differing is above 0.
  std::size_t first = n, differing = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x == y) continue;
    // The counter is raised for differing bytes alone, and first is set while it is still 0. With
    // differences at 5 and 9, the block at 0 sets first to 5, and the block at 8 raises the count
    // to 2 without moving first.
    for (std::size_t k = i; k < i + 8; ++k)
      if (a[k] != b[k] && differing++ == 0) first = k;
  }
  for (; i < n; ++i)
    if (a[i] != b[i] && differing++ == 0) first = i;
  if (differing > 0) {
    c.error(transPath, "różni się od " + origPath + " z nałożoną listą od przesunięcia " +
                           std::to_string(first) + " (lista daje " + hex_byte(a[first]) +
                           ", plik ma " + hex_byte(b[first]) +
                           "); różnych bajtów: " + std::to_string(differing) + ".");
    return 1;
  }
  // Equal bytes are not enough: a damaged trailer or a stamp that doesn't match, reported above,
  // still makes the command fail.
  if (c.failed) return 1;
  c.out += listPath + ": zmienia " + origPath + " w " + transPath + " (" +
           format_stamp(transStamp) + ")\n";
  return 0;
}

}  // namespace

int run_vlmpatch(const std::vector<std::string>& args, std::string& out, std::string& err) {
  Context c{out, err, false, ""};
  // A missing command is an error, so the usage text goes to err with status 1; when asked for, it
  // goes to out with status 0.
  if (args.empty()) {
    err += kUsage;
    return 1;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (is_help(command)) {
    out += kUsage;
    return 0;
  }
  struct Command {
    const char* name;
    const char* help;
    int (*run)(Context&, const std::vector<std::string>&);
  };
  // A new command needs a row here with its name, its help text and a function of this signature;
  // the loop below does the rest.
  static const Command kCommands[] = {
      {"make", kMakeHelp, make},
      {"check", kCheckHelp, check},
      {"apply", kApplyHelp, apply},
      {"verify", kVerifyHelp, verify},
  };
  for (const Command& cmd : kCommands) {
    if (command != cmd.name) continue;
    // Help is looked for among all the arguments before the command runs, so "make a.exe --help"
    // prints help and reads no file.
    for (const std::string& a : rest) {
      if (is_help(a)) {
        out += cmd.help;
        return 0;
      }
    }
    try {
      // Either sign of failure gives 1: a nonzero return, or an error reported on the way.
      return cmd.run(c, rest) == 0 && !c.failed ? 0 : 1;
    } catch (const std::bad_alloc&) {
      // Two or three whole files in a 32-bit program's 2 GB: the files are
      // all read before anything is written, so nothing was.
      c.error(c.subject.empty() ? "vlmpatch" : c.subject, "za mało pamięci.");
      return 1;
    }
  }
  // Reached when no row matched the name. The usage text follows the error after an empty line.
  c.error("vlmpatch", "nieznane polecenie \"" + command + "\".");
  err += "\n";
  err += kUsage;
  return 1;
}
