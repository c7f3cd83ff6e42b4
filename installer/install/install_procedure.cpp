#include "installer/install/install_procedure.h"

#include <vector>

namespace langmend {

const char* const kClosingMessage =
    "Za chwilę pojawi się okno programu cmd.exe, i to w tym oknie\n"
    "zakończy się proces instalacji.\n\n"
    "Proszę nie wyłączać okna programu cmd.exe, wyłączy się ono samo.\n"
    "Po tym, instalacja spolszczenia zostanie zakończona. Miłej zabawy!";

namespace {

// What happens to the game's configuration utility (CD edition).
enum class Utility {
  None,     // Steam edition: the game's own stays
  Install,  // the package's copied under the free name
  Replace,  // the game's moved aside, the package's put in its place
  Keep,     // the one there stays (an earlier run's, or its backup is taken)
};

// A file the package puts into the work folder.
struct WorkCopy {
  std::string from;
  std::string to;
  bool keep;  // not in the package, but an earlier run's copy is there
};

// What the run did before the patch, so that it can be undone.
struct Undo {
  enum class Kind { RemoveFile, RenameBack, RemoveFolder, RemoveExeBackup };
  Kind kind;
  std::string path;
  std::string other;  // RenameBack: the name it had
};

std::string result_text(const std::string& error) { return error.empty() ? "OK" : error; }

class Installation {
public:
  Installation(const InstallRequest& request, const std::string& exe, const std::string& gamedir,
               InstallActions& actions)
      : request_(request), exe_(exe), a_(actions), src_(request.sourceFolder + "\\"),
        gamedir_(gamedir), work_(gamedir + "fld"), fld_(gamedir + "fld\\"), exeBackup_(gamedir + "vlmold.exe"),
        config_(gamedir + "vlmconfig.exe"), configBackup_(gamedir + "vlmconfigold.exe"),
        script_(request.edition == Edition::Steam ? "field-steam.bat" : "field.bat") {}

  void preflight();
  void install();

private:
  void refuse(const std::string& text) {
    a_.log("Odmowa: " + text);
    throw PreflightError(text);
  }
  // A step's result: logged, and a failure undoes the run and stops it.
  void step(const std::string& what, const std::string& path, const std::string& error);
  std::string undo();
  void copy_verified(const std::string& what, const std::string& from, const std::string& to,
                     bool overwrite);
  void remove_after_patch(const std::string& path, const std::string& problem);
  void remove_package_file(const std::string& from, const std::string& copy);

  const InstallRequest& request_;
  const std::string exe_;
  InstallActions& a_;
  const std::string src_, gamedir_, work_, fld_, exeBackup_, config_, configBackup_, script_;

  std::vector<WorkCopy> copies_;
  Utility utility_ = Utility::None;
  std::vector<Undo> done_;
  bool overwroteWork_ = false;  // an earlier run's file in fld was replaced
  bool madeExeBackup_ = false;
  bool movedUtility_ = false;
  std::vector<std::string> problems_;  // after the patch
};

void Installation::preflight() {
  a_.log("Sprawdzanie przed instalacją: " + exe_ + ", wersja " +
         (request_.edition == Edition::Steam ? "Steam" : "CD") + ", kopie zapasowe: " +
         (request_.keepBackups ? "tak" : "nie") + ", folder spolszczenia: " +
         request_.sourceFolder);

  const OpenCheck open = a_.open_for_patch(exe_);
  a_.log("Otwarcie do zapisu " + exe_ + ": " + result_text(open.error));
  if (open.kind != OpenCheck::Kind::Ok) refuse(refusal_for_open(open, exe_));

  // A file the package no longer holds (a first run from this folder
  // removed it) is kept where an earlier run put it.
  std::vector<std::string> missing;
  for (const char* name : {"unloc.exe", "field.loc", script_.c_str()}) {
    WorkCopy copy{src_ + name, fld_ + name, false};
    if (!a_.exists(copy.from)) {
      copy.keep = a_.exists(copy.to);
      if (!copy.keep) missing.push_back(copy.from);
    }
    copies_.push_back(copy);
  }
  if (request_.edition == Edition::CD) {
    const bool packaged = a_.exists(src_ + "VLMConfig.exe");
    const bool installed = a_.exists(config_);
    // A backup left by an earlier run is never overwritten: the utility
    // there stays, as when its rename failed.
    if (a_.exists(configBackup_))
      utility_ = installed ? Utility::Keep : Utility::Install;
    else if (installed)
      utility_ = packaged ? Utility::Replace
                          : (a_.is_our_utility(config_) ? Utility::Keep : Utility::None);
    else
      utility_ = Utility::Install;
    if ((utility_ == Utility::Install || utility_ == Utility::Replace || utility_ == Utility::None) &&
        !packaged)
      missing.push_back(src_ + "VLMConfig.exe");
  }
  if (!missing.empty()) refuse(refusal_for_missing(missing));

  std::uint64_t exeSize = 0, needed = 0, size = 0;
  a_.file_size(exe_, exeSize);
  if (!a_.exists(exeBackup_)) needed += room_for(exeSize);
  needed += room_for(exeSize);  // the patched copy, until it replaces the executable
  for (const WorkCopy& copy : copies_)
    if (!copy.keep && a_.file_size(copy.from, size)) needed += room_for(size);
  if ((utility_ == Utility::Install || utility_ == Utility::Replace) &&
      a_.file_size(src_ + "VLMConfig.exe", size))
    needed += room_for(size);
  std::uint64_t available = 0;
  const bool known = a_.free_space(gamedir_, available);
  a_.log("Miejsce na dysku gry: potrzeba " + std::to_string(needed) + " B, wolne " +
         (known ? std::to_string(available) + " B" : "nieznane"));
  if (known && needed > available) refuse(refusal_for_room(needed, available));
}

void Installation::step(const std::string& what, const std::string& path,
                        const std::string& error) {
  a_.log(what + " " + path + ": " + result_text(error));
  if (error.empty()) return;
  const std::string undone = undo();
  throw InstallError("Instalacja została przerwana. Nie udało się: " + what + "\n" + path +
                     "\n\n" + error + ".\n\n" + undone +
                     "\n\nUsuń przyczynę błędu i kliknij „Zainstaluj” ponownie.");
}

// Takes back what this run did, newest first; says how that went.
std::string Installation::undo() {
  std::string failed;
  for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
    std::string error;
    switch (it->kind) {
      case Undo::Kind::RemoveFile:
        error = a_.delete_file(it->path);
        break;
      case Undo::Kind::RenameBack:
        error = a_.rename_file(it->path, it->other);
        break;
      case Undo::Kind::RemoveFolder:
        error = a_.remove_directory(it->path);
        break;
      case Undo::Kind::RemoveExeBackup:
        // Only while the executable is still these very bytes.
        if (a_.same_contents(exe_, it->path))
          error = a_.delete_file(it->path);
        else
          error = "pozostawiona, bo plik programu gry nie jest z nią zgodny";
        break;
    }
    a_.log("Cofnięcie: " + it->path + ": " + result_text(error));
    if (!error.empty()) failed += it->path + " (" + error + ")\n";
  }
  done_.clear();
  if (!failed.empty())
    return "Nie udało się cofnąć wszystkich zmian w folderze gry:\n" + failed +
           "Plik programu gry nie został zmieniony.";
  if (overwroteWork_)
    return "Zmiany zostały cofnięte, z wyjątkiem zaktualizowanych plików spolszczenia w "
           "folderze fld. Plik programu gry nie został zmieniony.";
  return std::string("Zmiany zostały cofnięte. ") + kGameUnchanged;
}

// A copy counts once its bytes are those of its source.
void Installation::copy_verified(const std::string& what, const std::string& from,
                                 const std::string& to, bool overwrite) {
  const bool existed = overwrite && a_.exists(to);
  step(what, from + "\ndo\n" + to, a_.copy_file(from, to, overwrite));
  if (existed)
    overwroteWork_ = true;
  else
    done_.push_back({Undo::Kind::RemoveFile, to, ""});
  if (!a_.same_contents(from, to))
    step("sprawdzenie kopii", to, "kopia różni się od pliku " + from);
}

void Installation::install() {
  a_.log("Instalacja w folderze " + gamedir_);
  if (!a_.exists(work_)) {
    step("utworzenie folderu", work_, a_.create_directory(work_));
    done_.push_back({Undo::Kind::RemoveFolder, work_, ""});
  }
  // An earlier run's backup is never overwritten.
  if (!a_.exists(exeBackup_)) {
    step("kopia zapasowa", exe_ + "\ndo\n" + exeBackup_, a_.copy_file(exe_, exeBackup_, false));
    done_.push_back({Undo::Kind::RemoveExeBackup, exeBackup_, ""});
    madeExeBackup_ = true;
  } else {
    a_.log("Kopia zapasowa " + exeBackup_ + ": zostaje kopia z wcześniejszej instalacji");
  }
  // The Steam edition gets no configuration utility of ours, so the game's
  // own stays where the game looks for it.
  if (utility_ == Utility::Replace) {
    step("zmiana nazwy", config_ + "\nna\n" + configBackup_,
         a_.rename_file(config_, configBackup_));
    done_.push_back({Undo::Kind::RenameBack, configBackup_, config_});
    movedUtility_ = true;
  }
  // An update replaces the translation's own files in fld.
  for (const WorkCopy& copy : copies_) {
    if (copy.keep)
      a_.log("Plik " + copy.to + ": brak go w pakiecie, zostaje z wcześniejszej instalacji");
    else
      copy_verified("skopiowanie pliku", copy.from, copy.to, true);
  }
  if (utility_ == Utility::Install || utility_ == Utility::Replace)
    copy_verified("instalacja programu konfiguracyjnego", src_ + "VLMConfig.exe", config_, false);
  else if (utility_ == Utility::Keep)
    a_.log("Program konfiguracyjny " + config_ + ": zostaje zainstalowany wcześniej");

  try {
    a_.apply_patch(src_ + "patch-exe.txt", exe_);
  } catch (const std::exception& e) {
    a_.log(std::string("Poprawianie pliku programu ") + exe_ + ": " + e.what());
    const std::string undone = undo();
    throw InstallError(std::string(e.what()) + "\n\n" + undone);
  }
  a_.log("Poprawianie pliku programu " + exe_ + ": OK");

  // From here on the game is translated: failures are told, not undone.
  if (!request_.keepBackups) {
    if (madeExeBackup_)
      remove_after_patch(exeBackup_, "Nie udało się usunąć kopii zapasowej pliku gry");
    // The game's former utility goes only once the new one is in its place.
    if (movedUtility_) {
      if (a_.exists(config_))
        remove_after_patch(configBackup_,
                           "Nie udało się usunąć kopii zapasowej programu konfiguracyjnego");
      else
        problems_.push_back("Brak programu konfiguracyjnego " + config_ +
                            "; dotychczasowy program gry zachowano jako " + configBackup_ + ".");
    }
  }
  // A package file goes only once its copy in the game folder is verified.
  for (const WorkCopy& copy : copies_)
    if (!copy.keep && copy.from != src_ + "unloc.exe") remove_package_file(copy.from, copy.to);
  if (utility_ == Utility::Install || utility_ == Utility::Replace)
    remove_package_file(src_ + "VLMConfig.exe", config_);

  if (!problems_.empty()) {
    std::string text = "Gra została spolszczona, ale nie wszystko się udało:\n";
    for (const std::string& problem : problems_) text += "\n" + problem + "\n";
    a_.show_message(text);
  }
  a_.show_message(kClosingMessage);
  const std::string error = a_.start_script(fld_ + script_, fld_);
  a_.log("Uruchomienie " + fld_ + script_ + ": " + result_text(error));
  if (!error.empty()) {
    a_.show_message("Nie udało się uruchomić ostatniego etapu instalacji:\n" + fld_ + script_ +
                    "\n\n" + error +
                    ".\n\nGra jest już spolszczona, ale ten etap się nie odbył. Otwórz folder "
                    "gry, w nim folder fld, i uruchom plik " + script_ +
                    " (dwukrotnym kliknięciem). Nie zamykaj jego okna, zamknie się samo.");
    problems_.push_back("start");
  }
  const int code = problems_.empty() ? 0 : kExitIncomplete;
  a_.log("Koniec instalacji, kod wyjścia " + std::to_string(code));
  a_.end_process(code);
}

void Installation::remove_after_patch(const std::string& path, const std::string& problem) {
  const std::string error = a_.delete_file(path);
  a_.log("Usunięcie " + path + ": " + result_text(error));
  if (!error.empty())
    problems_.push_back(problem + "\n" + path + "\n(" + error + "). Możesz usunąć ją ręcznie.");
}

void Installation::remove_package_file(const std::string& from, const std::string& copy) {
  if (!a_.same_contents(from, copy)) {
    a_.log("Plik " + from + " zostaje: jego kopia " + copy + " nie jest z nim zgodna");
    return;
  }
  const std::string error = a_.delete_file(from);
  a_.log("Usunięcie " + from + ": " + result_text(error));
  if (!error.empty())
    problems_.push_back("Nie udało się usunąć z folderu spolszczenia pliku\n" + from + "\n(" +
                        error + "). Nie jest już potrzebny; możesz usunąć go ręcznie.");
}

}  // namespace

void run_installation(const InstallRequest& request, std::string& gamedir,
                      InstallActions& actions) {
  // The file-name check looks at the path the system will open: "E:VLM.exe"
  // means a folder of drive E:, not the prefix "E:". A path that cannot be
  // resolved is refused as a wrong one.
  std::string exe = request.exePath;
  if (!exe.empty()) {
    exe = actions.full_path(request.exePath);
    if (exe.empty()) throw wrong_executable_error(request.exePath, request.edition);
  }

  // Nothing is touched before the path is known to name the edition's
  // executable, and, when the patch list names the executable it was made
  // for, that this is it.
  const std::string prefix = game_folder_prefix(exe, request.edition);
  actions.check_target(request.sourceFolder + "\\" + "patch-exe.txt", exe);
  if (!actions.payload_ready()) return;
  Installation installation(request, exe, prefix, actions);
  installation.preflight();
  const std::string before = gamedir;
  gamedir = prefix;
  try {
    installation.install();
  } catch (...) {
    gamedir = before;
    throw;
  }
}

}  // namespace langmend
