/*
 * Judges a translation package as a player would receive it, and prints its findings line by line.
 * run_release_check builds one Checker, whose run() first settles where the package lies,
 * unpacking a zip into a temporary folder, then goes through the file list, tr.7z, the batch
 * files, the readme, the patch list and the programs. The steps share pkg_, tmp_ and the two
 * counters, so pkg_ must be set before the first of them. A finding does not stop the later steps;
 * a 7-Zip console that will not start does. The Windows XP import audit at the end also works
 * alone, on the bytes of one program.
 */
#include "tools/vlmpatch/release/release_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <cstdio>
#include <set>

#include "installer/patch/listed_size.h"
#include "tools/vlmpatch/files.h"
#include "tools/vlmpatch/release/pe_file.h"
#include "tools/vlmpatch/release/release_text.h"
#include "tools/vlmpatch/release/system.h"
#include "tools/vlmpatch/vlmpatch.h"

// The reviewed lists of the XP audit (tools/xp/), compiled in.
extern const char kXpDeclared[];
extern const char kXpReviewed[];

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be local to this file, and release_package.cpp could not link to it.
const char kLicenceFile[] = "licencja-7-Zip.txt";

// layout() reads this table both ways: a name listed here and absent is a problem, a name present
// and not listed here is a warning. A new package file therefore needs a row here as well as the
// code in release_package.cpp that puts it into the package.
const std::vector<PackageFile> kPackageLayout = {
    {"CZYTAJ.txt", "the players' readme"},
    {"Langmend.exe", "the installer"},
    {"VLMConfig.exe", "the game's configuration program in Polish"},
    {"unloc.exe", "the extractor that unpacks tr.7z"},
    {kLicenceFile, "7-Zip's licence, which unloc.exe must be given with"},
    {"tr.7z", "the archive of the translated data"},
    {"patch-exe.txt", "the patch list of the game's executable"},
    {"field.loc", "the field texts"},
    {"field.bat", "the last stage of a CD installation"},
    {"field-steam.bat", "the last stage of a Steam installation"},
};

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the unsigned parameter.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The length test must come first, as the subtraction would wrap round for an s shorter than
  // tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again and the loop ends.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The first line of 7-Zip's output that names what went wrong.
std::string reason_of(const std::string& output, const std::vector<const char*>& words) {
  // The words must be given in lower case, since they are looked for in the lowered line. With the
  // word "error", the line "ERROR: CRC Failed" gives "CRC Failed". When no line matches, the
  // result is empty and the caller's message ends in "()".
  for (const std::string& line : output_lines(output)) {
    const std::string l = lower(line);
    for (const char* w : words)
      if (l.find(w) != std::string::npos) return line.compare(0, 7, "ERROR: ") == 0 ? line.substr(7) : line;
  }
  return "";
}

// read_file returns the reason of a failure as text, so an empty answer means success.
bool read_bytes(const std::string& path, FileBytes& bytes) { return read_file(path, bytes).empty(); }

std::string as_string(const FileBytes& b) {
  // The size is passed explicitly because binary content may hold zero bytes, at which a C string
  // would end.
  return std::string(reinterpret_cast<const char*>(b.data.get()), b.size);
}

// The UTF-16LE form of an ASCII text, to find it in a version resource.
std::string utf16(const std::string& ascii) {
  // Each character is followed by a zero byte, so "7-Zip" becomes ten bytes: '7', 0, '-', 0 and so
  // on. This holds for ASCII only.
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// The execution level a manifest asks for, or empty.
std::string execution_level(const std::string& manifest) {
  // Searches the text instead of parsing XML: it cuts out the element from its name to the next
  // '>', then looks for the attribute inside that piece. The result is empty when the element, the
  // attribute or its closing quote is missing.
  const std::size_t tag = manifest.find("requestedExecutionLevel");
  if (tag == std::string::npos) return "";
  const std::size_t end = manifest.find('>', tag);
  const std::string element = manifest.substr(tag, end == std::string::npos ? std::string::npos : end - tag);
  // In "requestedExecutionLevel level='asInvoker'" the search is case sensitive, so it skips
  // "Level" and finds the attribute at 24. The '=' is at 29, the opening quote at 30 and the
  // closing one at 40, which gives the nine characters from 31 on.
  for (std::size_t at = element.find("level"); at != std::string::npos; at = element.find("level", at + 5)) {
    // Only a name that follows white space is the attribute; "level" as the tail of a longer name
    // is passed over.
    if (at > 0 && !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
    std::size_t p = element.find_first_not_of(" \t\r\n", at + 5);
    if (p == std::string::npos || element[p] != '=') continue;
    p = element.find_first_not_of(" \t\r\n", p + 1);
    if (p == std::string::npos || (element[p] != '"' && element[p] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may stand inside.
    const std::size_t close = element.find(element[p], p + 1);
    if (close == std::string::npos) return "";
    return element.substr(p + 1, close - p - 1);
  }
  return "";
}

// The sets declared, allowed and denied hold keys of the form "dll function", with one space
// between; dlls holds bare DLL names. The names must be spelt as read_pe gives them: lower case
// and without ".dll".
struct Lists {
  std::set<std::string> declared, allowed, denied, dlls;
};

// The static local is built on the first call and shared by later audits. Declared lines are
// stored whole, so they must already have the form of a key; the reviewed lines are split into
// words and the key is put together from them.
const Lists& xp_lists() {
  static const Lists lists = [] {
    Lists l;
    for (const std::string& line : output_lines(kXpDeclared))
      if (!line.empty() && line[0] != '#') l.declared.insert(line);
    for (const std::string& line : output_lines(kXpReviewed)) {
      const std::vector<std::string> w = words_of(line);
      if (w.empty()) continue;
      if (w[0] == "windows-dlls") {
        // The names after the keyword are added to the set, so the DLLs may be spread over several
        // such lines.
        l.dlls.insert(w.begin() + 1, w.end());
        continue;
      }
      // An allow or deny line needs a DLL and a function after its keyword. Words after the third
      // are ignored, which leaves room for a remark.
      if (w.size() < 3) continue;
      if (w[0] == "allow") l.allowed.insert(w[1] + " " + w[2]);
      if (w[0] == "deny") l.denied.insert(w[1] + " " + w[2]);
    }
    return l;
  }();
  return lists;
}

// Holds the state of one check. A step reports through problem(), warning() or finding(), which
// print at once and count; the counts alone decide the result in finish(). An object serves for
// one run, as nothing resets the counters or the folders.
class Checker {
 public:
  Checker(const ReleaseCheck& c, const std::function<void(const std::string&)>& print)
      : c_(c), print_(print) {}

  int run(std::string& why);

 private:
  void problem(const std::string& file, const std::string& text) {
    print_(file + ": " + text);
    ++problems_;
  }
  void warning(const std::string& file, const std::string& text) {
    print_(file + ": warning: " + text);
    ++warnings_;
  }
  // A finding line of another check, counted.
  void finding(const std::string& line) {
    // Such a line comes already worded, so its text is all there is to tell the kinds apart: one
    // with ": warning: " in it counts as a warning, any other as a problem.
    print_(line);
    if (line.find(": warning: ") != std::string::npos) ++warnings_;
    else ++problems_;
  }
  // Prints the summary and gives the exit status. Warnings are counted in it but do not fail the
  // package.
  int finish() {
    if (problems_ > 0) {
      print_("The package FAILED the release check: " + std::to_string(problems_) + " problem(s), " +
             std::to_string(warnings_) + " warning(s). Do not release it.");
      return 1;
    }
    print_("The package passed the release check (" + std::to_string(warnings_) + " warning(s)).");
    return 0;
  }
  // 7-Zip's output as UTF-8 text. A console that cannot be started stops
  // the check.
  struct CannotStart {
    std::string why;
  };
  // The calls to 7-Zip in this class go through here. A console that does not start throws
  // CannotStart, which run() turns into status 2, so a missing tool is not reported as a damaged
  // package.
  RunResult seven_zip(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    // The switch goes in behind the command letter, so args must not be empty: {"l", "-slt"}
    // becomes {"l", "-sccUTF-8", "-slt"}.
    all.insert(all.begin() + 1, "-sccUTF-8");
    RunResult r = run_program(c_.seven_zip, all, "", true);
    if (!r.started) throw CannotStart{"7-Zip's console " + c_.seven_zip + " cannot be started: " + r.why};
    return r;
  }
  bool unpack_zip();
  void layout();
  void archive();
  void batch_file(const std::string& name, const std::string& path);
  void readme();
  void patch_list();
  void vlmpatch_findings(const std::vector<std::string>& args);
  bool windows_program(const std::string& file, const PeFile& pe, unsigned kind);
  bool release_file(const std::string& file, const std::string& built, FileBytes& bytes, PeFile& pe);
  void programs();

  // Both references must outlive the object; run_release_check keeps it on its own stack, within
  // the life of its arguments.
  const ReleaseCheck& c_;
  const std::function<void(const std::string&)>& print_;
  int problems_ = 0;
  int warnings_ = 0;
  // The folder for everything the check unpacks or makes, in the subfolders zip, tr and patched.
  // run() creates it and removes it.
  std::string tmp_;
  // The folder that holds the package's files: the one given, or the place inside tmp_ where the
  // zip was unpacked.
  std::string pkg_;
};

// Returns false after reporting a problem; run() then goes straight to the summary, as there are
// no files to look at.
bool Checker::unpack_zip() {
  const std::string out = join_path(tmp_, "zip");
  // -bse1 sends error messages to standard output, where reason_of looks for them. -p- supplies a
  // password, so 7-Zip does not stop to ask for one.
  const RunResult r = seven_zip({"x", "-bso0", "-bsp0", "-bse1", "-p-", "-y", "-o" + out, c_.package});
  if (!r.started || r.status != 0) {
    problem(base_name(c_.package),
            "the zip is damaged or is not a zip archive, so players could not unpack it (" +
                reason_of(r.output, {"error", "cannot", "unexpected"}) + ")");
    return false;
  }
  pkg_ = out;
  // The package zip holds one folder, the package.
  std::vector<FolderEntry> top;
  list_folder(out, top);
  // A single folder at the top is entered; with anything else there, the top itself is taken as
  // the package, and layout() names what is missing.
  if (top.size() == 1 && top[0].folder) pkg_ = join_path(out, top[0].name);
  return true;
}

// ---- Layout: what Langmend expects beside itself.
void Checker::layout() {
  for (const PackageFile& f : kPackageLayout)
    if (!is_file(join_path(pkg_, f.name)))
      problem(f.name, std::string("missing: the package must hold it (") + f.role + ")");
  std::vector<FolderEntry> entries;
  list_folder(pkg_, entries);
  // Sorted so that the warnings come in the same order whatever order the folder was listed in.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (const FolderEntry& e : entries) {
    const bool known = std::any_of(kPackageLayout.begin(), kPackageLayout.end(),
                                   [&](const PackageFile& f) { return e.name == f.name; });
    if (known) continue;
    if (e.name == "fld")
      warning(e.name,
              "not part of the package: a folder left by unpacking tr.7z here; the installer would "
              "start its stage scripts before it unpacks its own; remove it");
    else
      warning(e.name, "not part of the package; every player would get it too");
  }
}

// ---- tr.7z: opens, tests clean, holds the stage scripts.
void Checker::archive() {
  const std::string a = join_path(pkg_, "tr.7z");
  // A missing archive has already been reported by layout().
  if (!is_file(a)) return;
  const RunResult list = seven_zip({"l", "-slt", "-ba", "-p-", a});
  if (!list.started || list.status != 0) {
    problem("tr.7z", "cannot be opened as a 7z archive (" +
                         reason_of(list.output, {"error", "cannot", "wrong"}) + ")");
    return;
  }
  // The sum is not used here; the call serves to reject a listing that has no usable sizes.
  std::uint64_t total = 0;
  if (!listing_total(list.output, total)) {
    problem("tr.7z",
            "is damaged: 7-Zip's listing of it names no file or gives a size that is not one (digits "
            "only, at most 2^63)");
    return;
  }
  std::vector<std::string> paths;
  bool encrypted = false;
  for (const std::string& line : output_lines(list.output)) {
    if (line.compare(0, 7, "Path = ") == 0) {
      std::string p = line.substr(7);
      // With forward slashes the stage names and the "fld/" prefix below match on every system.
      std::replace(p.begin(), p.end(), '\\', '/');
      paths.push_back(p);
    }
    // One encrypted entry is enough to condemn the archive. The test below is then left out, since
    // it would only fail for lack of the password.
    if (line.compare(0, 13, "Encrypted = +") == 0) encrypted = true;
  }
  if (encrypted) {
    problem("tr.7z",
            "is protected with a password: the extractor runs without a window and would wait for "
            "the password for ever");
  } else {
    const RunResult test = seven_zip({"t", "-bso0", "-bsp0", "-p-", a});
    if (!test.started || test.status != 0)
      problem("tr.7z", "is damaged: 7-Zip's test failed (" + reason_of(test.output, {"error"}) + ")");
  }
  for (const char* stage : {"fld/import.bat", "fld/battle.bat"}) {
    // Compared in lower case because Windows does not tell FLD\Import.bat from fld/import.bat.
    const bool held = std::any_of(paths.begin(), paths.end(),
                                  [&](const std::string& p) { return lower(p) == stage; });
    if (!held)
      problem("tr.7z", std::string("does not hold ") + stage +
                           ": the installer waits for it to start that stage, so the stage never runs");
  }
  std::string outside;
  int shown = 0;
  for (const std::string& p : paths) {
    const std::string l = lower(p);
    // The slash belongs to the prefix: "fldx/a" is outside, while the entry "fld" is the folder
    // itself.
    if (l == "fld" || l.compare(0, 4, "fld/") == 0) continue;
    // Names the first three paths at most, quoted and parted by spaces, to keep the warning short.
    if (shown++ < 3) outside += (outside.empty() ? "\"" : " \"") + p + "\"";
  }
  if (!outside.empty())
    warning("tr.7z", "holds files outside fld/ (" + outside +
                         "): they are unpacked beside the installer and never installed");

  // The batch files inside, each as cmd.exe will read it.
  std::vector<std::string> scripts;
  for (const std::string& p : paths)
    if (ends_with(lower(p), ".bat") || ends_with(lower(p), ".cmd")) scripts.push_back(p);
  if (scripts.empty()) return;
  const std::string out = join_path(tmp_, "tr");
  // -spd turns off wildcard matching, so the script names that follow are taken literally. They
  // keep the case they have in the archive.
  std::vector<std::string> args = {"x", "-bso0", "-bsp0", "-bse0", "-p-", "-y", "-spd", "-o" + out, a};
  args.insert(args.end(), scripts.begin(), scripts.end());
  const RunResult x = seven_zip(args);
  if (!x.started || x.status != 0) return;
  for (const std::string& s : scripts) {
    std::string path = s;
    // Turns the archive's slashes into the system's separator, to find the unpacked file. The
    // report keeps the archive's form, as in "tr.7z/fld/import.bat:12".
    std::replace(path.begin(), path.end(), '/', kPathSeparator);
    path = join_path(out, path);
    if (is_file(path)) batch_file("tr.7z/" + s, path);
  }
}

void Checker::batch_file(const std::string& name, const std::string& path) {
  FileBytes bytes;
  if (!read_bytes(path, bytes)) return;
  for (const TextFinding& f : check_batch_file(as_string(bytes))) {
    const std::string where = name + ":" + std::to_string(f.line);
    if (f.problem) problem(where, f.text);
    else warning(where, f.text);
  }
}

void Checker::readme() {
  FileBytes bytes;
  if (!read_bytes(join_path(pkg_, "CZYTAJ.txt"), bytes)) return;
  for (const TextFinding& f : check_readme(as_string(bytes))) {
    const std::string where = f.line ? "CZYTAJ.txt:" + std::to_string(f.line) : "CZYTAJ.txt";
    problem(where, f.text);
  }
}

// vlmpatch's error lines, naming the list by the package's own name for it.
void Checker::vlmpatch_findings(const std::vector<std::string>& args) {
  // Runs the vlmpatch command within this process. Only its error lines are used: its normal
  // output and its return value are dropped, so a failure counts here only through the lines it
  // writes.
  std::string out, err;
  run_vlmpatch(args, out, err);
  // Cuts the temporary folder off the front of the file name; the report then says "GAME.exe with
  // patch-exe.txt", not a path that is gone once the check ends.
  replace_all(err, join_path(tmp_, "patched") + kPathSeparator, "");
  replace_all(err, join_path(pkg_, "patch-exe.txt"), "patch-exe.txt");
  for (const std::string& line : output_lines(err))
    if (!line.empty()) finding(line);
}

// ---- The patch list, read as the installer reads it.
void Checker::patch_list() {
  const std::string list = join_path(pkg_, "patch-exe.txt");
  FileBytes bytes;
  if (!is_file(list) || !read_bytes(list, bytes)) return;
  vlmpatch_findings({"check", list});
  // The line must begin with "#vlmpatch" and a space. Without it the package only gets a warning,
  // unless a game executable was given: verifying then has nothing to compare with, which is a
  // problem.
  bool hasVersion = false;
  for (const std::string& line : output_lines(as_string(bytes)))
    if (line.compare(0, 10, "#vlmpatch ") == 0) hasVersion = true;
  if (!hasVersion)
    warning("patch-exe.txt",
            "has no version line (#vlmpatch): the installer cannot refuse a game executable of "
            "another version; make the list with vlmpatch make");
  if (c_.game_exe.empty()) return;
  if (!hasVersion) {
    problem("patch-exe.txt", "cannot be verified against " + c_.game_exe +
                                 ": it has no version line naming the translated executable");
    return;
  }
  // The translated executable the list makes, then vlmpatch verify of the
  // original and it against the version line.
  const std::string folder = join_path(tmp_, "patched");
  make_folder(folder);
  // The list is applied to a copy, so the team's original executable stays unchanged.
  const std::string made = join_path(folder, base_name(c_.game_exe) + " with patch-exe.txt");
  copy_file(c_.game_exe, made);
  // Verify runs only if apply added no problem, because a half-patched copy would bring further
  // messages with the same cause. Warnings from apply do not hold it back.
  const int before = problems_;
  vlmpatch_findings({"apply", list, made});
  if (problems_ == before) vlmpatch_findings({"verify", list, c_.game_exe, made});
}

// Is it a 32-bit Windows program of the given kind (GUI or console)?
// Reports why not.
bool Checker::windows_program(const std::string& file, const PeFile& pe, unsigned kind) {
  if (!pe.valid) {
    problem(file, "is not a Windows program");
    return false;
  }
  if (pe.beyond_bounds) {
    problem(file,
            "is not a release file: it holds more than any program of this release (over 4096 "
            "imports, 256 imported DLLs or 96 sections, or over 256 MiB)");
    return false;
  }
  // Tested ahead of the general case below, which would refuse the file too but with a less
  // telling message.
  if (pe.machine == 0x8664 && pe.magic == 0x20B) {
    problem(file,
            "is a 64-bit Windows program: the package must carry the 32-bit one (Windows XP and "
            "32-bit Windows cannot start it)");
    return false;
  }
  // Both fields must fit: the machine is Intel 386 and the optional header is the 32-bit form.
  if (pe.machine != 0x14C || pe.magic != 0x10B) {
    // Sixteen characters are enough for the eight hex digits of a 32-bit value and the closing
    // zero.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", pe.machine);
    problem(file, std::string("is not a 32-bit Windows program for Intel processors (machine ") + hex + ")");
    return false;
  }
  const auto kindName = [](unsigned k) {
    return k == 2 ? std::string("GUI") : k == 3 ? std::string("console") : "subsystem " + std::to_string(k);
  };
  if (pe.subsystem != kind) {
    problem(file, "is a " + kindName(pe.subsystem) + " program, not a " + kindName(kind) + " one");
    return false;
  }
  return true;
}

// Fills bytes and pe for the caller's further tests. It returns false only if the file cannot be
// read or is not a 32-bit GUI program; debug sections or a difference from the built file are
// reported, yet the result is still true, so that the manifest and the imports are examined as
// well.
bool Checker::release_file(const std::string& file, const std::string& built, FileBytes& bytes,
                           PeFile& pe) {
  if (!read_bytes(join_path(pkg_, file), bytes)) return false;
  pe = read_pe(bytes.data.get(), bytes.size);
  if (!windows_program(file, pe, 2)) return false;
  const bool debug = std::any_of(pe.sections.begin(), pe.sections.end(),
                                 [](const std::string& s) { return s.compare(0, 6, ".debug") == 0; });
  if (debug)
    problem(file, "carries debug information: it is not a release file (take the one " + c_.make_again +
                      " makes)");
  FileBytes reference;
  // Without a file to compare with, nothing is proved against the package, so this is a warning. A
  // reference that exists but differs is a problem. The sizes are compared before the bytes, which
  // keeps std::equal from reading past the shorter buffer.
  if (!is_file(built)) {
    warning(file, "cannot be compared with this build's file: " + built + " is missing (" +
                      c_.get_programs + ")");
  } else if (!read_bytes(built, reference) || reference.size != bytes.size ||
             !std::equal(bytes.data.get(), bytes.data.get() + bytes.size, reference.data.get())) {
    problem(file, "is not the one this build made (" + built +
                      "): the package is older or newer than the programs; make it again with " +
                      c_.make_again);
  }
  return true;
}

// ---- The programs: this build's i686 release files, and 7-Zip's 32-bit
// console as the extractor.
void Checker::programs() {
  // Keeps the bytes of the two programs that passed release_file for the import audit below.
  // unloc.exe is not put in, so its imports are not audited.
  std::vector<std::pair<std::string, FileBytes>> audited;
  FileBytes bytes;
  PeFile pe;
  if (is_file(join_path(pkg_, "Langmend.exe")) && release_file("Langmend.exe", c_.langmend, bytes, pe)) {
    // 24 is Windows' resource type for a manifest. A program without one gets an empty level and
    // so fails the same test as one that asks for lower rights.
    const bool manifest = std::count(pe.resource_types.begin(), pe.resource_types.end(), 24u) > 0;
    const std::string level =
        manifest ? execution_level(pe_resource(bytes.data.get(), bytes.size, 24)) : "";
    if (level != "requireAdministrator")
      problem("Langmend.exe",
              "lacks its manifest asking for administrator rights: on Windows Vista and later the "
              "translation would land in the user's VirtualStore instead of the game folder");
    audited.emplace_back("Langmend.exe", std::move(bytes));
  }
  // The buffer may have been moved into audited, so it is set afresh before it is used again.
  bytes = FileBytes();
  if (is_file(join_path(pkg_, "VLMConfig.exe")) &&
      release_file("VLMConfig.exe", c_.vlmconfig, bytes, pe)) {
    if (std::count(pe.resource_types.begin(), pe.resource_types.end(), 24u) > 0)
      problem("VLMConfig.exe",
              "carries a manifest: it would no longer see the settings and files that the game sees "
              "on Windows Vista and later");
    audited.emplace_back("VLMConfig.exe", std::move(bytes));
  }
  for (const auto& a : audited)
    for (const std::string& fault : xp_import_faults(a.first, a.second.data.get(), a.second.size))
      finding(fault + " (Windows XP SP3 could not start it)");

  bytes = FileBytes();
  // The licence must be that of the 7-Zip that ships.
  std::string sevenZipVersion;
  if (is_file(join_path(pkg_, "unloc.exe")) && read_bytes(join_path(pkg_, "unloc.exe"), bytes)) {
    pe = read_pe(bytes.data.get(), bytes.size);
    if (windows_program("unloc.exe", pe, 3)) {
      // 16 is Windows' resource type for version information, whose strings are UTF-16, hence the
      // converted search text.
      const std::string version = pe_resource(bytes.data.get(), bytes.size, 16);
      if (version.find(utf16("7-Zip")) == std::string::npos)
        problem("unloc.exe", "is not 7-Zip's console (its version information does not name 7-Zip)");
      else
        sevenZipVersion = version_string(version, "FileVersion");
    }
  }
  FileBytes licence;
  if (is_file(join_path(pkg_, kLicenceFile)) && read_bytes(join_path(pkg_, kLicenceFile), licence)) {
    const std::string text = as_string(licence);
    const bool lgpl = text.find("GNU LGPL") != std::string::npos ||
                      text.find("GNU Lesser General Public License") != std::string::npos;
    if (text.find("7-Zip") == std::string::npos || !lgpl)
      problem(kLicenceFile, "is not 7-Zip's licence text (it names neither 7-Zip nor the GNU LGPL)");
    else if (!sevenZipVersion.empty() && text.find("7-Zip " + sevenZipVersion) == std::string::npos)
      problem(kLicenceFile, "is the licence text of another 7-Zip: it does not name 7-Zip " +
                                sevenZipVersion + ", the version of unloc.exe; take the kit's " +
                                kLicenceFile);
  }
}

// Gives 2 for a check that could not be made, with the reason in `why`, else the result of
// finish(). The early returns come before the temporary folder exists, so they have nothing to
// clear away.
int Checker::run(std::string& why) {
  if (!path_exists(c_.package)) {
    why = "no such package folder or zip: " + c_.package;
    return 2;
  }
  if (!c_.game_exe.empty() && !is_file(c_.game_exe)) {
    why = "no such game executable: " + c_.game_exe;
    return 2;
  }
  why = make_temp_folder(tmp_);
  if (!why.empty()) {
    why = "no temporary folder: " + why;
    return 2;
  }
  print_("Checking the package " + c_.package);
  // Stays 2 when CannotStart cuts the steps short.
  int status = 2;
  try {
    // A folder is examined where it lies; an empty pkg_ therefore means a zip still to be
    // unpacked.
    if (is_folder(c_.package)) pkg_ = c_.package;
    if (pkg_.empty() && !unpack_zip()) {
      status = finish();
    } else {
      layout();
      archive();
      // The field scripts beside the installer.
      for (const char* s : {"field.bat", "field-steam.bat"})
        if (is_file(join_path(pkg_, s))) batch_file(s, join_path(pkg_, s));
      readme();
      patch_list();
      programs();
      status = finish();
    }
  } catch (const CannotStart& e) {
    why = e.why;
  }
  remove_tree(tmp_);
  return status;
}

}  // namespace

std::vector<std::string> xp_import_faults(const std::string& name, const unsigned char* data,
                                          std::size_t size) {
  const Lists& lists = xp_lists();
  const PeFile pe = read_pe(data, size);
  std::vector<std::string> faults;
  if (pe.beyond_bounds) {
    faults.push_back(name + ": its import table goes beyond any release file's, so it is not audited");
    return faults;
  }
  if (!pe.import_table || pe.imports.empty()) {
    faults.push_back(name + ": no import table found");
    return faults;
  }
  // Sets drop repeated imports and put the rest in order, so a function imported twice gives one
  // line.
  std::set<std::pair<std::string, std::string>> imports;
  std::set<std::string> dlls;
  for (const PeImport& i : pe.imports) {
    imports.insert({i.dll, i.function});
    dlls.insert(i.dll);
  }
  for (const std::string& dll : dlls)
    if (!lists.dlls.count(dll))
      faults.push_back(name + ": imports " + dll + ".dll, which is not one of Windows' own DLLs");
  for (const auto& i : imports) {
    // Another DLL is a fault of its own; the table knows Windows' DLLs only.
    if (!lists.dlls.count(i.first)) continue;
    // An import of Beep from kernel32 makes the key "kernel32 Beep", one by ordinal 5 from ws2_32
    // makes "ws2_32 #5". The same form is stored by xp_lists().
    const std::string key = i.first + " " + i.second;
    if (i.second[0] == '#') {
      // An ordinal carries no name to look up among the declarations, so only an explicit allow
      // line lets it through.
      if (!lists.allowed.count(key))
        faults.push_back(name + ": imports " + i.first + ".dll by ordinal (" + i.second +
                         "), which the audit cannot check");
    } else if (lists.denied.count(key)) {
      // The denied list is asked first, so a function on it is a fault even if it is declared or
      // allowed too.
      faults.push_back(name + ": " + i.first + ".dll!" + i.second + " is not in Windows XP SP3");
    } else if (!lists.declared.count(key) && !lists.allowed.count(key)) {
      faults.push_back(name + ": " + i.first + ".dll!" + i.second +
                       " is not declared for Windows XP (_WIN32_WINNT 0x0501)");
    }
  }
  return faults;
}

int run_release_check(const ReleaseCheck& check, const std::function<void(const std::string&)>& print,
                      std::string& why) {
  Checker checker(check, print);
  return checker.run(why);
}
