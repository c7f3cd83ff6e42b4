/*
 * Carries out the two release commands of vlmpatch, whose messages to the team are in Polish. The
 * package command lays the files out in a staging folder, writes the readme and runs the same
 * release check that check-package offers. Only when that passes does the staged folder take its
 * final name and get zipped. Up to that point a failure goes through give_up, which clears the
 * staging folder away. Texts handled here are in code page 1250 or UTF-8, and the readme is
 * brought to code page 1250 before it is written.
 */
#include "tools/vlmpatch/release/release_package.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "installer/patch/patch_trailer.h"
#include "tools/vlmpatch/files.h"
#include "tools/vlmpatch/release/release_check.h"
#include "tools/vlmpatch/release/release_text.h"
#include "tools/vlmpatch/release/system.h"

namespace {

const char kPackageHelp[] =
    "vlmpatch package FOLDER patch-exe.txt [--game-exe ORYGINAŁ.exe] [-o WYDANIE]\n"
    "\n"
    "Robi paczkę dla graczy z folderu zespołu FOLDER:\n"
    "  FOLDER\\fld\\            dane tłumaczenia z import.bat i battle.bat\n"
    "  FOLDER\\field.loc       teksty pól\n"
    "  FOLDER\\field.bat       ostatni etap wydania z płyt\n"
    "  FOLDER\\field-steam.bat ostatni etap wydania ze Steama\n"
    "  FOLDER\\kontakt.txt     (nieobowiązkowy) komu gracze wysyłają dziennik\n"
    "  FOLDER\\CZYTAJ.txt      (nieobowiązkowy) Wasz tekst zamiast domyślnego\n"
    "Pakuje fld do tr.7z, dokłada programy z tego folderu (Langmend.exe,\n"
    "VLMConfig.exe, unloc.exe, licencja 7-Zip) i listę, składa paczkę obok\n"
    "i sprawdza ją. Tylko paczka bez problemów staje się folderem\n"
    "WYDANIE\\velmora-pl i archiwum WYDANIE\\velmora-pl.zip (domyślnie WYDANIE to\n"
    "folder \"wydanie\" w bieżącym folderze); przy problemie nic nie powstaje,\n"
    "a wcześniejsza paczka w WYDANIE zostaje usunięta. Z ORYGINAŁ.exe kontrola\n"
    "sprawdza też, czy lista zmienia go w przetłumaczony plik z wiersza #vlmpatch.\n";

const char kCheckHelp[] =
    "vlmpatch check-package PACKAGE [--game-exe ORYGINAŁ.exe]\n"
    "\n"
    "Kontrola przed wydaniem paczki (folderu albo archiwum zip): wszystkie pliki\n"
    "na miejscu, tr.7z cały, bez hasła i z etapami fld\\import.bat i fld\\battle.bat,\n"
    "pliki .bat czytelne dla cmd.exe, lista poprawek, CZYTAJ.txt i programy z tego\n"
    "zestawu. Wypisuje każdy problem w osobnym wierszu (\"PLIK: opis\" albo\n"
    "\"PLIK:WIERSZ: opis\") i ostrzeżenia; kod wyjścia 1, gdy jest problem.\n";

// The name of the folder, of the zip and of the one folder inside the zip. The help text above
// spells it out too, so a change must be made in both places.
const char kPackageName[] = "velmora-pl";

bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "/?"; }

void out(const std::string& line) { write_stream(1, line + "\n"); }
void err(const std::string& line) { write_stream(2, line + "\n"); }

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

std::string read_text(const std::string& path) {
  // A file that is missing or cannot be read gives an empty text. For kontakt.txt, which is
  // optional, that means the default contact.
  FileBytes bytes;
  if (!read_file(path, bytes).empty()) return "";
  return std::string(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
}

// A text of the team's, in code page 1250 whether it came so or as UTF-8.
std::string team_text(const std::string& bytes) {
  return looks_utf8(bytes) ? utf8_to_cp1250(bytes) : bytes;
}

// Rounds up to whole units of 2^20 bytes: 1048576 gives 1, 1048577 gives 2, and 0 stays 0.
std::uint64_t megabytes(std::uint64_t bytes) { return (bytes + (1u << 20) - 1) >> 20; }

// The kit is the folder with the programs that go into the package. If kit or seven_zip is still
// empty after parsing, parse() fills it in; an empty build means that the kit's programs are also
// what the check compares with.
struct Options {
  std::vector<std::string> files;
  std::string game_exe, output = "wydanie", kit, seven_zip, build;
};

// Parses the options shared by both commands. Returns false after an error.
bool parse(const std::string& command, const std::vector<std::string>& args, Options& o) {
  const std::string who = "vlmpatch " + command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Points at the field the option sets, or is null for anything that is not an option with a
    // value. An option given twice keeps its last value.
    std::string* value = a == "--game-exe" ? &o.game_exe
                         : a == "-o" || a == "--output" ? &o.output
                         : a == "--kit" ? &o.kit
                         : a == "--7z" ? &o.seven_zip
                         : a == "--build" ? &o.build
                                          : nullptr;
    if (value) {
      // The next argument is taken as the value whatever it looks like: after "-o --kit" the
      // output folder is "--kit". Only the end of the line counts as a missing value.
      if (i + 1 == args.size()) {
        err(who + ": po " + a + " brak wartości.");
        return false;
      }
      *value = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      err(who + ": nieznana opcja " + a + " (" + who + " --help).");
      return false;
    } else {
      // A lone "-" comes here as well, as it is too short to be an option.
      o.files.push_back(a);
    }
  }
  // The defaults are set after the loop, and the kit first, because the path of the 7-Zip console
  // on Windows is built from it.
  if (o.kit.empty()) o.kit = program_folder();
  // On Windows the kit's 7-Zip console, elsewhere the system's.
  if (o.seven_zip.empty())
    o.seven_zip = kPathSeparator == '\\' ? join_path(o.kit, "7za.exe") : "7zz";
  return true;
}

// The check's settings: the programs of this repository's build with
// --build, else the kit's.
ReleaseCheck check_settings(const Options& o, const std::string& package) {
  ReleaseCheck c;
  c.package = package;
  c.game_exe = o.game_exe;
  c.seven_zip = o.seven_zip;
  // With --build the check compares the package with the build's files, while package_command
  // still copies the programs from the kit; the two sets must be byte for byte the same to pass.
  if (!o.build.empty()) {
    c.langmend = join_path(join_path(join_path(o.build, "win"), "installer"), "Langmend.exe");
    c.vlmconfig = join_path(join_path(join_path(o.build, "win"), "config"), "VLMConfig.exe");
    c.get_programs = "run ./scripts/build";
    c.make_again = "./scripts/package";
  } else {
    c.langmend = join_path(o.kit, "Langmend.exe");
    c.vlmconfig = join_path(o.kit, "VLMConfig.exe");
    c.get_programs = "unpack velmora-pl-narzedzia.zip again";
    c.make_again = "vlmpatch package";
  }
  return c;
}

int check_package_command(const std::vector<std::string>& args) {
  Options o;
  if (!parse("check-package", args, o)) return 1;
  if (o.files.size() != 1) {
    err("vlmpatch check-package: potrzebna jest jedna paczka, folder albo zip (vlmpatch check-package --help).");
    return 1;
  }
  std::string why;
  const int status = run_release_check(check_settings(o, o.files[0]), out, why);
  // The command itself ends with 0 or 1 only: a check that could not be made gives its reason and
  // counts as a failure.
  if (status == 2) {
    err("vlmpatch check-package: " + why);
    return 1;
  }
  return status;
}

// The unpacked size of an archive, from 7-Zip's list.
std::uint64_t unpacked_size(const std::string& seven_zip, const std::string& archive) {
  // -slt lists one "Name = value" pair to a line, and -ba leaves out the archive's own header.
  const RunResult r = run_program(seven_zip, {"l", "-slt", "-ba", "-p-", archive}, "", true);
  std::uint64_t total = 0;
  std::istringstream in(r.output);
  std::string line;
  // Only lines that begin with "Size = " count, so "Packed Size = 60" is passed over: sizes of 100
  // and 50 give 150. strtoull stops at the first character that is not a digit, such as a carriage
  // return.
  while (std::getline(in, line))
    if (line.compare(0, 7, "Size = ") == 0) total += std::strtoull(line.c_str() + 7, nullptr, 10);
  return total;
}

int package_command(const std::vector<std::string>& args) {
  Options o;
  if (!parse("package", args, o)) return 1;
  if (o.files.size() != 2) {
    err("vlmpatch package: potrzebny jest folder zespołu i lista poprawek (vlmpatch package --help).");
    return 1;
  }
  const std::string team = o.files[0];
  const std::string list = o.files[1];
  if (!is_folder(team)) {
    err(team + ": nie ma takiego folderu.");
    return 1;
  }
  if (!is_file(list)) {
    err(list + ": nie ma takiego pliku.");
    return 1;
  }
  if (!o.game_exe.empty() && !is_file(o.game_exe)) {
    err(o.game_exe + ": nie ma takiego pliku.");
    return 1;
  }
  // Noted before the folder is made, so that give_up removes the output folder only if this run
  // created it.
  const bool outputExisted = is_folder(o.output);
  std::string why = make_folder(o.output);
  if (!why.empty()) {
    err(o.output + ": nie można utworzyć folderu: " + why + ".");
    return 1;
  }
  // Made absolute because 7-Zip runs inside the team's folder below, where a relative path to the
  // archive would lead elsewhere.
  const std::string output = absolute_path(o.output);
  const std::string finalFolder = join_path(output, kPackageName);
  const std::string finalZip = finalFolder + ".zip";
  // Laid out aside; only a package that passes takes the earlier one's place.
  const std::string stage = join_path(output, "przygotowanie");
  const std::string pkg = join_path(stage, kPackageName);
  // Clears what an interrupted run may have left, which would otherwise get into the new package.
  remove_tree(stage);
  make_folder(stage);
  make_folder(pkg);
  // Reports, undoes what this run laid out and returns 1, so that callers can write "return
  // give_up(...)".
  const auto give_up = [&](const std::string& file, const std::string& text) {
    err(file + ": " + text);
    remove_tree(stage);
    if (!outputExisted) remove_tree(output);
    return 1;
  };

  // Without fld no archive is made, and the check later reports tr.7z as missing.
  if (is_folder(join_path(team, "fld"))) {
    out("Pakowanie " + join_path(team, "fld") + " do tr.7z...");
    std::vector<std::string> pack = {"a"};
    for (const std::string& w : words(kPackOptions)) pack.push_back(w);
    for (const char* w : {"-bso0", "-bsp1", "-y", "-spd"}) pack.push_back(w);
    pack.push_back(join_path(pkg, "tr.7z"));
    pack.push_back("fld");
    // Started in the team's folder with the bare name "fld", so the paths in the archive begin
    // with "fld/", as the check and the installer expect.
    const RunResult r = run_program(o.seven_zip, pack, team, false);
    out("");
    if (!r.started)
      return give_up(o.seven_zip, "nie można uruchomić 7-Zip: " + r.why + ".");
    // Any status but 0 stops the work, even 7-Zip's warning code 1, which it gives for instance
    // when it had to skip a file that it could not read.
    if (r.status != 0)
      return give_up(join_path(team, "fld"),
                     "7-Zip nie spakował folderu (kod wyjścia " + std::to_string(r.status) + ").");
  }
  const std::vector<std::pair<std::string, std::string>> copies = {
      {join_path(team, "field.loc"), "field.loc"},
      {join_path(team, "field.bat"), "field.bat"},
      {join_path(team, "field-steam.bat"), "field-steam.bat"},
      {list, "patch-exe.txt"},
      {join_path(o.kit, "Langmend.exe"), "Langmend.exe"},
      {join_path(o.kit, "VLMConfig.exe"), "VLMConfig.exe"},
      {join_path(o.kit, "unloc.exe"), "unloc.exe"},
      {join_path(o.kit, kLicenceFile), kLicenceFile},
  };
  // A file that is missing is left out, for the check to name.
  for (const auto& c : copies) {
    if (!is_file(c.first)) continue;
    why = copy_file(c.first, join_path(pkg, c.second));
    if (!why.empty()) return give_up(c.first, "nie można skopiować: " + why + ".");
  }

  // The players' readme: the team's text or the kit's, with this package's
  // facts.
  ReadmeFacts facts;
  // The facts about the game's version are set only once the version line has been read whole; if
  // it is absent or damaged, the readme says that the list names no version.
  const std::string listText = read_text(list);
  PatchTrailer trailer;
  try {
    if (find_patch_trailer(listText.data(), listText.size(), trailer)) {
      facts.has_version = true;
      facts.original_size = trailer.original.size;
      facts.original_crc = trailer.original.crc;
    }
  } catch (const PatchError&) {
    // The check names a damaged line.
  }
  // Measured on the finished archive, so the readme states the size of what players will really
  // unpack.
  if (is_file(join_path(pkg, "tr.7z"))) facts.unpacked = unpacked_size(o.seven_zip, join_path(pkg, "tr.7z"));
  facts.contact = team_text(read_text(join_path(team, "kontakt.txt")));
  // The contact is set into a sentence of the readme, so line ends behind it are cut. A file of
  // nothing but white space becomes empty and gets the default wording. The cast is needed for the
  // letters above 127.
  while (!facts.contact.empty() && std::isspace(static_cast<unsigned char>(facts.contact.back())))
    facts.contact.pop_back();
  const std::string own = join_path(team, "CZYTAJ.txt");
  const std::string readme =
      make_readme(is_file(own) ? team_text(read_text(own)) : text_to_cp1250(kReadmeTemplate), facts);
  why = write_file_replacing(join_path(pkg, "CZYTAJ.txt"), readme.data(), readme.size());
  if (!why.empty()) return give_up(join_path(pkg, "CZYTAJ.txt"), "nie można zapisać: " + why + ".");

  std::string cannot;
  const int status = run_release_check(check_settings(o, pkg), out, cannot);
  // Here the earlier package goes as well, for status 1 and 2 alike, so the output folder does not
  // keep an old release that could be taken for this one.
  if (status != 0) {
    remove_tree(finalFolder);
    remove_tree(finalZip);
    if (status == 2) err("vlmpatch package: " + cannot);
    return give_up("vlmpatch package",
                   "nic nie zostało wydane (wcześniejsza paczka w " + output + " została usunięta).");
  }
  // The way must be free first: a folder cannot be renamed onto one that holds files, and 7-Zip's
  // "a" would add to an existing zip and keep entries that are no longer in the package.
  remove_tree(finalFolder);
  remove_tree(finalZip);
  why = rename_path(pkg, finalFolder);
  if (!why.empty()) return give_up(finalFolder, "nie można przenieść paczki: " + why + ".");
  remove_tree(stage);
  // Run in the output folder with relative names, so the zip holds one top folder, the one
  // Checker::unpack_zip steps into.
  const RunResult zip =
      run_program(o.seven_zip, {"a", "-tzip", "-bso0", "-bsp0", "-y", base_name(finalZip), kPackageName},
                  output, true);
  if (!zip.started || zip.status != 0) {
    // Removes a zip that may be half written. The finished folder stays, since it has passed the
    // check.
    remove_tree(finalZip);
    err(finalZip + ": 7-Zip nie utworzył archiwum (" + (zip.started ? zip.output : zip.why) + ").");
    return 1;
  }
  FileBytes zipBytes;
  // The zip is read back only to state its size.
  read_file(finalZip, zipBytes);
  out("Paczka: " + finalFolder);
  out("Archiwum dla graczy: " + finalZip + " (" + std::to_string(zipBytes.size) + " B)");
  return 0;
}

// `from` must not be empty, as an empty text is found at every position and the loop would not
// end; the calls in make_readme pass fixed placeholders.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

bool is_release_command(const std::string& command) {
  return command == "package" || command == "check-package";
}

// args[0] must be a command that is_release_command accepts, since anything other than "package"
// is run as check-package. A help option anywhere in the rest wins over all other arguments.
int run_release_command(const std::vector<std::string>& args) {
  const std::string& command = args.at(0);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& a : rest)
    if (is_help(a)) {
      write_stream(1, command == "package" ? kPackageHelp : kCheckHelp);
      return 0;
    }
  try {
    return command == "package" ? package_command(rest) : check_package_command(rest);
  } catch (const std::bad_alloc&) {
    err("vlmpatch " + command + ": za mało pamięci.");
    return 1;
  }
}

// The text must already be in code page 1250. The sentences built here are UTF-8, so each is
// converted before it is put in; a placeholder that the text lacks is simply not filled.
std::string make_readme(const std::string& text, const ReadmeFacts& facts) {
  std::string version, space, contact;
  if (facts.has_version) {
    // Eight hex digits and the closing zero. Short values are padded, so 0x1A2B is shown as
    // 00001A2B, the usual form of a CRC-32.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(facts.original_crc));
    version = "Spolszczenie przygotowano dla wersji gry, której plik programu (przed\n"
              "spolszczeniem) ma " +
              std::to_string(facts.original_size) + " bajtów i sumę kontrolną CRC-32 " + crc +
              ".\nInstalator sprawdza to sam i odmawia pracy z inną wersją gry.";
  } else {
    version = "Lista poprawek nie podaje wersji gry, więc instalator jej nie sprawdza.";
  }
  // The same figure is given for both drives, as the files are unpacked beside the installer and
  // then take up room with the game. An executable of 5000000 bytes would add "około 5 MB" for the
  // backup.
  const std::uint64_t data = megabytes(facts.unpacked);
  space = "Około " + std::to_string(data) +
          " MB na dysku z folderem spolszczenia (tu instalator rozpakowuje\n"
          "pliki tłumaczenia) i około " +
          std::to_string(data) +
          " MB na dysku z grą. Z kopią zapasową\n"
          "potrzeba tam dodatkowo tyle, ile zajmuje plik programu gry" +
          (facts.has_version ? " (około " + std::to_string(megabytes(facts.original_size)) + " MB)"
                             : std::string()) +
          ".";
  contact = facts.contact.empty()
                ? "zespołowi spolszczenia, tam skąd pobrano spolszczenie (na stronie\nlub forum zespołu)."
                : facts.contact;
  // The contact is filled in last, so braces in the team's own words are not taken for one of the
  // other placeholders.
  std::string result = text;
  replace_all(result, text_to_cp1250("{WERSJA_GRY}"), text_to_cp1250(version));
  replace_all(result, text_to_cp1250("{MIEJSCE}"), text_to_cp1250(space));
  // The team's words are in code page 1250 already.
  replace_all(result, "{KONTAKT}", facts.contact.empty() ? text_to_cp1250(contact) : contact);
  // Comes after the replacements because the inserted sentences contain bare line feeds
  // themselves.
  return with_crlf(result);
}
