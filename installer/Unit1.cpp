#include "installer/Unit1.h"

#include <shellapi.h>

#include <initializer_list>

#include "installer/install/extraction_progress.h"
#include "installer/win/extractor_process.h"
#include "installer/install/install_procedure.h"
#include "installer/install/install_rules.h"
#include "installer/install/payload_gate.h"
#include "installer/win/room_probe.h"
#include "installer/patch/win/win_file.h"
#include "installer/win/win_install_actions.h"

const char* const kApplicationTitle = "Instalator spolszczenia Velmora Saga";

TForm1* Form1 = nullptr;
std::string gamedir;

static int countdown = 20;
static bool image_toggle = false;
// Set once a stage script has been started (by its watcher or by
// "Zainstaluj"): each stage runs once. The import watcher no longer re-arms
// the battle watcher after that.
static bool import_started = false;
static bool battle_started = false;
// Stage scripts already in the package's "fld\" when the form was created:
// an earlier run's, to be started only on this run's unpacked files.
static bool import_left_by_earlier_run = false;
static bool battle_left_by_earlier_run = false;
// The extractor started by "Dalej >", and what is known of how it ended;
// never destroyed: its job ends it with Langmend's process.
static ExtractorProcess* const unloc = new ExtractorProcess;
static langmend::ExtractorState extractor;
static DWORD extraction_started = 0;
static DWORD extraction_ended = 0;
// "Zainstaluj" waits for the extraction's end.
static bool install_waiting = false;
// The installation waiting for the extraction, with the form's inputs as
// they were when "Zainstaluj" was clicked.
static langmend::InstallRequest pending_request;

namespace {

TNotifyEvent Bind(TForm1* form, void (TForm1::*handler)(TObject*)) {
  return [form, handler](TObject* sender) { (form->*handler)(sender); };
}

// The source folder: the working directory when the form was created, where
// the package's files lie.
std::string SourceFolder() { return Form1->FileListBox1->Directory(); }

// Starts a stage script in a command window. The shell gets the script's
// full path: a relative name with a working folder would be looked up inside
// that folder.
void StartScript(const std::string& script, const std::string& folder) {
  const std::string source = SourceFolder();
  const std::string path = langmend::script_full_path(source, script);
  const std::string dir = langmend::script_full_path(source, folder);
  ShellExecuteA(nullptr, "Open", path.c_str(), nullptr, dir.c_str(), SW_SHOW);
}

std::string ExtractorPath(const std::string& folder) {
  return (!folder.empty() && folder.back() == '\\' ? folder : folder + "\\") + "unloc.exe";
}

// Starts the extractor in the package folder, its progress printed to the
// pipe it is read from.
void StartExtractor(const std::string& folder) {
  DWORD error = 0;
  if (!unloc->Start(ExtractorPath(folder), "x -y -bsp1 -bso0 tr.7z", folder, false, error)) {
    extractor.phase = langmend::ExtractorState::Phase::CouldNotStart;
    extractor.startError = system_error_text(error);
    return;
  }
  extraction_started = GetTickCount();
  extractor.phase = langmend::ExtractorState::Phase::Running;
}

// Takes note of the extractor's end, its exit code, and whether a failure
// left the package's drive full.
void PollExtractor() {
  if (extractor.phase != langmend::ExtractorState::Phase::Running) return;
  DWORD code = 0;
  if (!unloc->Ended(code)) return;
  extraction_ended = GetTickCount();
  extractor.phase = langmend::ExtractorState::Phase::Ended;
  extractor.exitCode = code;
  ULARGE_INTEGER freeBytes;
  if (code != 0 && GetDiskFreeSpaceExA(SourceFolder().c_str(), &freeBytes, nullptr, nullptr))
    extractor.diskFull = langmend::disk_looks_full(freeBytes.QuadPart);
}

// The status box: the extraction's percentage, the time waited and left, or
// how it ended.
void ShowExtractionStatus() {
  if (extractor.phase == langmend::ExtractorState::Phase::NotStarted) return;
  const int percent = unloc->Percent();
  const DWORD now =
      extractor.phase == langmend::ExtractorState::Phase::Ended ? extraction_ended : GetTickCount();
  const DWORD elapsed = extractor.phase == langmend::ExtractorState::Phase::CouldNotStart
                            ? 0
                            : now - extraction_started;
  const std::string text = langmend::extraction_status(extractor, percent, elapsed);
  TLabel* status = Form1->vlmpl_status;
  const bool failed = extractor.phase == langmend::ExtractorState::Phase::CouldNotStart ||
                      (extractor.phase == langmend::ExtractorState::Phase::Ended &&
                       extractor.exitCode != 0);
  if (failed && status->Font.Color != clMaroon) {
    status->Font.Color = clMaroon;
    InvalidateRect(status->Handle(), nullptr, TRUE);
  }
  if (status->Caption() != text) status->SetCaption(text);
  Form1->ProgressBar1->SetPosition(langmend::extraction_bar(extractor, percent));
}

// The presence test of a watcher: the script can be opened for reading (a
// file still being written cannot). Held open, it is not rewritten while it
// is being started.
FileHandle OpenStageScript(const std::string& script) {
  return FileHandle(CreateFileA(script.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A watcher's tick. An earlier run's script in the package's "fld" waits
// for this run's extraction. The stage is marked started, and its watcher
// stopped, before the script starts: a tick delivered meanwhile must not
// start it again.
void StartScriptIfPresent(const std::string& name, TTimer* watcher, bool leftByEarlierRun,
                          bool& started) {
  PollExtractor();
  if (gamedir.empty() && !langmend::watcher_may_start(leftByEarlierRun, extractor)) return;
  const std::string folder = langmend::stage_folder(gamedir, SourceFolder());
  const std::string script = folder + name;
  const FileHandle file = OpenStageScript(script);
  if (!file.valid()) return;
  started = true;
  watcher->SetEnabled(false);
  StartScript(script, folder);
}

// A stage script in the package's "fld" folder, as its watcher tests it.
bool StageScriptPresent(const std::string& name) {
  return OpenStageScript(langmend::stage_folder("", SourceFolder()) + name).valid();
}

// Starts a stage in the package's "fld" as its watcher would, and ends the
// watcher: the stage has run.
void StartStage(const std::string& name) {
  const std::string folder = langmend::stage_folder("", SourceFolder());
  if (name == "import.bat") {
    import_started = true;
    Form1->Timer2->SetEnabled(false);
  } else {
    battle_started = true;
    Form1->Timer3->SetEnabled(false);
  }
  StartScript(folder + name, folder);
}

class WinInstallActions : public WinFileActions {
public:
  bool waiting = false;  // the payload is still being unpacked

  WinInstallActions() : WinFileActions(SourceFolder()) {}

  bool payload_ready() override {
    PollExtractor();
    const langmend::PayloadDecision decision = langmend::decide_payload(
        extractor, {{"import.bat", StageScriptPresent("import.bat"), import_started},
                    {"battle.bat", StageScriptPresent("battle.bat"), battle_started}});
    switch (decision.action) {
      case langmend::PayloadDecision::Action::Wait:
        waiting = true;
        return false;
      case langmend::PayloadDecision::Action::Refuse:
        throw langmend::PayloadError(decision.message);
      case langmend::PayloadDecision::Action::GoOn:
        break;
    }
    for (const std::string& stage : decision.startNow) StartStage(stage);
    return true;
  }
  void show_message(const std::string& text) override {
    MessageBoxA(Form1->Handle(), text.c_str(), Application->Title.c_str(), MB_OK);
  }
};

}  // namespace

TForm1::TForm1() : TForm("TForm1", 503, 410, kApplicationTitle) {
  Color = clCream;
  Font.Name = "MS Sans Serif";
  Font.Height = -11;
  Font.Charset = EASTEUROPE_CHARSET;

  Label1 = new TLabel(this, 256, 8, 150, 13, "Wskaż lokalizację pliku exe gry:");
  Label1->Hide();
  Image1 = new TImage(this, 8, 8, 240, 360, "IMAGE1");
  powitanie = new TLabel(this, 272, 48, 197, 13, "Witamy w instalatorze spolszczenia do gry");
  Label2 = new TLabel(this, 284, 64, 172, 20, "VELMORA SAGA");
  Label2->Font.Color = clMaroon;
  Label2->Font.Bold = true;
  Label2->Font.Height = -16;
  Image2 = new TImage(this, 8, 8, 240, 361, "IMAGE2");
  Image2->Hide();

  // Visible from the start, but covered by the memos until the location
  // screen.
  wersjagry = new TGroupBox(this, 256, 88, 233, 57, "Wybierz wersję gry");
  RB_normal = new TRadioButton(wersjagry, 8, 16, 129, 17, "5 płyt CD, angielska", true);
  RB_steam = new TRadioButton(wersjagry, 8, 32, 113, 17, "Pobrana ze Steama", false);

  exepath = new TEdit(this, 256, 24, 233, 21);
  exepath->Hide();
  bPrzeglad = new TButton(this, 408, 48, 81, 22, "Przeglądaj");
  bPrzeglad->Hide();

  // Shows the extraction: as wide as the box, so that the changing text
  // stays centred; two lines: the percentage, then the time waited and left.
  vlminstall_status = new TGroupBox(this, 256, 224, 233, 72, "Stan instalacji:");
  vlminstall_status->Color = clCream;
  vlminstall_status->Hide();
  vlmpl_status = new TLabel(vlminstall_status, 8, 16, 217, 26, " ");
  vlmpl_status->AutoSize = false;
  vlmpl_status->Centered = true;
  vlmpl_status->Font.Color = clGreen;
  vlmpl_status->Font.Bold = true;
  ProgressBar1 = new TProgressBar(vlminstall_status, 8, 47, 217, 17);

  FileListBox1 = new TFileListBox(this, 552, 144, 137, 233);
  FileListBox1->Hide();

  exepatch_version = new TGroupBox(this, 256, 152, 233, 65, "Wybierz wersję patcha:");
  exepatch_version->Hide();
  patch_gf = new TRadioButton(exepatch_version, 8, 16, 217, 17, "Patch dla kart typu GeForce", true);
  patch_ngf =
      new TRadioButton(exepatch_version, 8, 40, 217, 17, "Patch dla kart innych niż GeForce", false);

  tr_version =
      new TGroupBox(this, 760, 304, 233, 65, "Wybierz wersję instalacji spolszczenia:");
  tr_version->Hide();
  vlmpl_full = new TRadioButton(tr_version, 8, 16, 153, 17, "Pełna wersja spolszczenia", true);
  vlmpl_full->Hint = "Przetłumaczone potwory i przedmioty";
  vlmpl_full->ShowHint = true;
  vlmpl_wout =
      new TRadioButton(tr_version, 8, 40, 217, 17, "Bez tłumaczenia potworów i przedmiotów", false);

  backup_copy = new TCheckBox(this, 256, 48, 137, 17, "Stwórz kopię zapasową");
  backup_copy->Hide();

  Button1 = new TButton(this, 400, 344, 89, 25, "Dalej >");
  Button2 = new TButton(this, 544, 312, 65, 25, "Button2");
  Button2->Hide();

  discspace = new TMemo(this, 256, 88, 233, 145,
                        {
                            "Do instalacji polskiego tłumaczenia potrzebne ",
                            "jest około 1,2 GB na dysku twardym.",
                            "",
                            "Nie tworząc kopii zapasowej, przestrzeń ta ",
                            "zostanie zwolniona po instalacji.",
                            "",
                            "Aby przygotować instalator do działania, ",
                            "naciśnij przycisk [Dalej].",
                        });
  discspace->Color = clCream;

  Licencja = new TMemo(this, 256, 8, 233, 329,
                       {
                           "1. Twórcy spolszczenia.",
                           "",
                           "Marek Wiśniewski",
                           "tłumaczenie, grafika, czcionki, strona www",
                           "Agnieszka Zielińska",
                           "tłumaczenie, korekta, testy beta",
                           "",
                           "2. Instalacja",
                           "",
                           "Proces instalacyjny dostosowany jest do ",
                           "angielskiej wersji gry na PC oraz do wersji",
                           "zakupionej na platformie Steam.",
                           "",
                           "3. Wymagania systemowe",
                           "",
                           "Wymagania systemowe spolszczenia są ",
                           "takie same, jak dla samej gry, poza jednym ",
                           "wyjątkiem. By spolszczenie działało ",
                           "poprawnie, należy w konfiguracji gry ",
                           "zaznaczyć opcję „Wysoka rozdzielczość ",
                           "czcionki” (dotyczy wyłącznie płytowej",
                           "wersji gry).",
                           "",
                           "4. Licencja",
                           "",
                           "Spolszczenie jest własnością jego twórców. ",
                           "Można je pobierać wyłącznie ze stron:",
                           "velmora-pl.example.org",
                           "przeklady-gier.example.net",
                           "Publikowanie spolszczenia w innych ",
                           "miejscach bez zgody autorów jest ",
                           "zabronione.",
                           "",
                           "5. Podziękowania dla:",
                           "",
                           "Tomasza Lisa – za testy na wielu ",
                           "komputerach i cierpliwość przy ",
                           "zgłaszaniu błędów.",
                           "",
                           "Ewy Kowalczyk – za pomoc przy ",
                           "nazwach miejsc i postaci.",
                           "",
                           "Pawła Nowaka – za narzędzia do ",
                           "rozpakowywania plików gry.",
                           "",
                           "zespołu tłumaczy z Czech – za ",
                           "wskazówki dotyczące czcionek ",
                           "i formatu plików tekstowych.",
                           "",
                           "wszystkich, którzy zgłaszali błędy ",
                           "i wspierali nas przez cały czas ",
                           "pracy nad spolszczeniem.",
                           "",
                           "6. Specjalne podziękowania dla...",
                           "",
                           "firmy Brennick Arts, Inc. – za ",
                           "stworzenie gry Velmora Saga, ",
                           "dzięki której powstało to ",
                           "spolszczenie.",
                           "",
                           "Miłej gry!",
                           "Zespół spolszczenia Velmora Saga",
                       });
  Licencja->Color = clCream;
  Licencja->VerticalScrollBar = true;
  Licencja->Hide();

  Zgoda = new TButton(this, 400, 344, 89, 25, "Zgadzam się");
  Zgoda->Hide();
  Zgoda->SetEnabled(false);
  patching_battle = new TButton(this, 400, 344, 89, 25, "Zainstaluj");
  patching_battle->Font.Bold = true;
  patching_battle->Font.Height = -13;
  patching_battle->Hide();
  patching_battle->SetEnabled(false);

  Button3 = new TButton(this, 24, 352, 75, 25, "Button3");
  Button3->Hide();
  Button4 = new TButton(this, 136, 352, 65, 25, "Button4");
  Button4->Hide();
  Button5 = new TButton(this, 928, 8, 65, 17, "Button5");
  Button5->Hide();

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Filter = "VLM, wydanie oryginalne|VLM.exe|VLM, gra z platformy Steam|VLM_EN.exe";
  // The dialog would leave the working directory in the folder browsed to.
  OpenDialog1->NoChangeDir = true;
  Own(OpenDialog1);

  Timer1 = new TTimer(this, 8000, true);
  Timer2 = new TTimer(this, 5000, true);
  Timer3 = new TTimer(this, 1000, true);
  Timer4 = new TTimer(this, 1000, false);
  extraction_wait = new TTimer(this, 250, false);

  Button1->OnClick = Bind(this, &TForm1::Button1Click);
  Timer4->OnTimer = Bind(this, &TForm1::Timer4Timer);
  Zgoda->OnClick = Bind(this, &TForm1::ZgodaClick);
  RB_steam->OnClick = Bind(this, &TForm1::RB_steamClick);
  RB_normal->OnClick = Bind(this, &TForm1::RB_normalClick);
  bPrzeglad->OnClick = Bind(this, &TForm1::bPrzegladClick);
  patching_battle->OnClick = Bind(this, &TForm1::patching_battleClick);
  Timer1->OnTimer = Bind(this, &TForm1::Button2Click);
  Button2->OnClick = Bind(this, &TForm1::Button2Click);
  Timer2->OnTimer = Bind(this, &TForm1::Button3Click);
  Button3->OnClick = Bind(this, &TForm1::Button3Click);
  Timer3->OnTimer = Bind(this, &TForm1::Button4Click);
  Button4->OnClick = Bind(this, &TForm1::Button4Click);
  Button5->OnClick = Bind(this, &TForm1::Button5Click);
  extraction_wait->OnTimer = Bind(this, &TForm1::extraction_waitTimer);
  OnCloseQuery = [this] { return FormCloseQuery(); };

  const std::string stages = langmend::stage_folder("", FileListBox1->Directory());
  import_left_by_earlier_run =
      GetFileAttributesA((stages + "import.bat").c_str()) != INVALID_FILE_ATTRIBUTES;
  battle_left_by_earlier_run =
      GetFileAttributesA((stages + "battle.bat").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// "Dalej >": the payload is unpacked in the background while the credits
// count down, into the source folder, where the watchers look for the
// preparation scripts. First the room: a package folder that takes no file,
// or a drive without room for what tr.7z unpacks to, is named in a box, and
// the welcome screen stays with nothing unpacked.
void TForm1::Button1Click(TObject*) {
  const std::string folder = SourceFolder();
  // Disabled, it takes no click queued while the archive is being listed.
  Button1->SetEnabled(false);
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const std::string refusal =
      langmend::room_refusal(ProbeRoom(folder, ExtractorPath(folder), "tr.7z"));
  SetCursor(cursor);
  if (!refusal.empty()) {
    MessageBoxA(Handle(), refusal.c_str(), Application->Title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    Button1->SetEnabled(true);
    return;
  }
  StartExtractor(folder);
  extraction_wait->SetEnabled(true);
  powitanie->Hide();
  discspace->Hide();
  Label2->Hide();
  Licencja->Show();
  Button1->Hide();
  Zgoda->Show();
  Timer4->SetEnabled(true);
}

void TForm1::Timer4Timer(TObject*) {
  if (countdown != 0) {
    Zgoda->SetCaption(langmend::countdown_caption(countdown));
    --countdown;
  } else {
    Zgoda->SetCaption("Zgadzam się");
    Zgoda->SetEnabled(true);
    Timer4->SetEnabled(false);
  }
}

void TForm1::ZgodaClick(TObject*) {
  Licencja->Hide();
  // The extraction's status, no longer covered by the credits.
  ShowExtractionStatus();
  vlminstall_status->Show();
  exepath->Show();
  patching_battle->Show();
  Label1->Show();
  backup_copy->Show();
  bPrzeglad->Show();
  Zgoda->SetEnabled(false);
}

void TForm1::RB_steamClick(TObject*) {
  const bool steam = RB_steam->Checked();
  patch_gf->SetEnabled(!steam);
  patch_ngf->SetEnabled(!steam);
}

void TForm1::RB_normalClick(TObject*) {
  const bool steam = RB_steam->Checked();
  patch_gf->SetEnabled(!steam);
  patch_ngf->SetEnabled(!steam);
}

void TForm1::bPrzegladClick(TObject*) {
  OpenDialog1->Execute();
  exepath->SetText(OpenDialog1->FileName);
  patching_battle->SetEnabled(true);
}

// "Zainstaluj": after the path and version checks the installation waits,
// with nothing touched, while the payload is being unpacked.
void TForm1::patching_battleClick(TObject*) {
  pending_request.exePath = exepath->Text();
  pending_request.edition = RB_steam->Checked() ? langmend::Edition::Steam : langmend::Edition::CD;
  pending_request.keepBackups = backup_copy->Checked();
  pending_request.sourceFolder = FileListBox1->Directory();
  RunInstallation();
}

// While the procedure runs the form takes no input, and a click that a
// message box's own loop delivers does not start a second installation
// inside the first.
void TForm1::RunInstallation() {
  static bool running = false;
  if (running) return;
  running = true;
  const bool wasDisabled = EnableWindow(Handle(), FALSE) != 0;
  const auto release = [&] {
    if (!wasDisabled) EnableWindow(Handle(), TRUE);
    running = false;
  };
  WinInstallActions actions;
  try {
    langmend::run_installation(pending_request, gamedir, actions);
  } catch (...) {
    release();
    throw;
  }
  release();
  if (actions.waiting) ShowWaiting(true);
}

// The location screen's inputs are held while the installation waits; the
// status box shows the wait. The window can still be closed.
void TForm1::ShowWaiting(bool waiting) {
  for (TControl* input : std::initializer_list<TControl*>{exepath, bPrzeglad, backup_copy,
                                                          RB_normal, RB_steam, patching_battle})
    input->SetEnabled(!waiting);
  install_waiting = waiting;
  if (!waiting) return;
  ShowExtractionStatus();
  vlminstall_status->Show();
  extraction_wait->SetEnabled(true);
}

// From "Dalej >" until the extraction ends: its progress in the status box,
// and the installation that waited for it goes on.
void TForm1::extraction_waitTimer(TObject*) {
  PollExtractor();
  ShowExtractionStatus();
  if (extractor.phase == langmend::ExtractorState::Phase::Running) return;
  extraction_wait->SetEnabled(false);
  if (!install_waiting) return;
  ShowWaiting(false);
  RunInstallation();
}

// Closing the window while the payload is being unpacked asks first; the
// extractor then ends with it, and a later run unpacks everything again.
bool TForm1::FormCloseQuery() {
  PollExtractor();
  if (extractor.phase != langmend::ExtractorState::Phase::Running) return true;
  if (MessageBoxA(Handle(), "Przerwać rozpakowywanie?", Application->Title.c_str(),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return false;
  unloc->Stop();
  extraction_wait->SetEnabled(false);
  return true;
}

// Slideshow.
void TForm1::Button2Click(TObject*) {
  if (!image_toggle) {
    image_toggle = true;
    Image2->Show();
    Image1->Hide();
  } else {
    image_toggle = false;
    Image1->Show();
    Image2->Hide();
  }
}

// Import watcher: starts the import script once the payload has produced it.
void TForm1::Button3Click(TObject*) {
  StartScriptIfPresent("import.bat", Timer2, import_left_by_earlier_run, import_started);
  if (!battle_started) Timer3->SetEnabled(true);
}

// Battle watcher.
void TForm1::Button4Click(TObject*) {
  StartScriptIfPresent("battle.bat", Timer3, battle_left_by_earlier_run, battle_started);
}

void TForm1::Button5Click(TObject*) {}
