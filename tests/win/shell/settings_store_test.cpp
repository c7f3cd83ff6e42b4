// The settings store against a real registry. Each test process gets a
// game key of its own: HKEY_LOCAL_MACHINE is redirected to a scratch key
// under HKEY_CURRENT_USER, so tests may run side by side.
#include "config/shell/settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/shell/settings_record.h"

// What the store needs from the rest of the program.
SettingsRecord settings;
std::vector<std::string> shownErrors;
std::vector<std::string> debugLines;
int controlsFileWrites;
bool graphicsExistedAtControlsWrite;

void ShowError(const char *text) { shownErrors.push_back(text); }

namespace {

const char kGameKey[] = "Software\\Brennick Arts, Inc\\Velmora Saga\\1.00";
const char kParentKey[] = "Software\\Brennick Arts, Inc\\Velmora Saga";
const char kRegistryMessage[] =
    "Nie można zn. klucza rejestru. Proszę ponownie zainstalować VLMSAGA";

bool ValueExists(const char *name);

void WINAPI RecordDebugLine(const char *line) { debugLines.push_back(line); }

// The start's note, and whether the process counts as elevated.
std::vector<std::string> notes;
void WINAPI RecordNote(const char *text) { notes.push_back(text); }
bool elevated;
bool FakeElevation() { return elevated; }

class SettingsStore : public testing::Test {
 protected:
  void SetUp() override {
    char scratch[64];
    snprintf(scratch, sizeof scratch, "Software\\VlmStoreTest\\%lu",
             GetCurrentProcessId());
    scratchPath_ = scratch;
    SHDeleteKeyA(HKEY_CURRENT_USER, scratch);
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, scratch, 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &scratch_, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratch_));
    CreateGameKey();
    memset(&settings, 0, sizeof settings);
    settings.soundDriverCount = 1;  // start-up ends when there is none
    shownErrors.clear();
    debugLines.clear();
    controlsFileWrites = 0;
    SettingsDebugLine = RecordDebugLine;
    ShowNote = RecordNote;
    ElevationQuery = FakeElevation;
    elevated = false;
    notes.clear();
  }

  void TearDown() override {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(scratch_);
    SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\VlmStoreTest");
  }

  void CreateGameKey() {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
  }

  static void Set(const char *name, DWORD type, const void *data,
                  DWORD size) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0,
                                           KEY_ALL_ACCESS, &key));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, type,
                             static_cast<const BYTE *>(data), size));
    RegCloseKey(key);
  }

  static void SetDword(const char *name, DWORD value) {
    Set(name, REG_DWORD, &value, 4);
  }

  // The stored bytes and type of a value; empty with type 0 when missing.
  static std::vector<unsigned char> Get(const char *name, DWORD *type) {
    HKEY key;
    *type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return {};
    std::vector<unsigned char> data(64);
    DWORD size = data.size();
    if (RegQueryValueExA(key, name, nullptr, type, data.data(), &size) !=
        ERROR_SUCCESS)
      size = 0;
    RegCloseKey(key);
    data.resize(size);
    return data;
  }

  // The exact bytes of a text value as the registry keeps them (UTF-16);
  // the ANSI query would add a terminating zero of its own.
  static std::wstring GetStoredText(const char *name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return L"(no key)";
    wchar_t data[32];
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, std::wstring(name, name + strlen(name)).c_str(),
                                   nullptr, &type,
                                   reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return L"(no value)";
    if (type != REG_SZ) return L"(not REG_SZ)";
    return std::wstring(data, size / sizeof(wchar_t));
  }

  static void RemoveGameKey() {
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Brennick Arts, Inc");
  }

  std::string scratchPath_;
  HKEY scratch_ = nullptr;
};

bool ValueExists(const char *name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  bool exists =
      RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

GUID Bytes(unsigned char value) {
  GUID guid;
  memset(&guid, value, sizeof guid);
  return guid;
}

const GUID kSomeGuid = {0x12345678, 0x9abc, 0xdef0,
                        {1, 2, 3, 4, 5, 6, 7, 8}};

std::vector<unsigned char> AsBytes(const void *data, size_t size) {
  const unsigned char *p = static_cast<const unsigned char *>(data);
  return std::vector<unsigned char>(p, p + size);
}

TEST_F(SettingsStore, RegistryKeyCheck) {
  EXPECT_EQ(0, CheckRegistryKeys());
  EXPECT_TRUE(shownErrors.empty());

  RemoveGameKey();
  EXPECT_EQ(16, CheckRegistryKeys());
  ASSERT_EQ(1u, shownErrors.size());
  EXPECT_EQ(kRegistryMessage, shownErrors[0]);

  // The parent alone is not enough.
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kParentKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegCloseKey(key);
  EXPECT_EQ(16, CheckRegistryKeys());
  EXPECT_EQ(2u, shownErrors.size());
}

// A key this user may read but not write: administrator rights are asked
// for, with the same exit code, at start and at the save.
TEST_F(SettingsStore, AKeyThatCannotBeWrittenAsksForAdministratorRights) {
  const char rights[] =
      "Brak uprawnień do zapisu w kluczu rejestru. Proszę uruchomić VLMConfig jako administrator";
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &key));
  // Everyone may read the key, no one may write it.
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  char aclBuffer[256];
  PACL acl = reinterpret_cast<PACL>(aclBuffer);
  InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd));
  RegCloseKey(key);
  FreeSid(everyone);
  HKEY probe;
  LONG denied = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &probe);
  if (denied == ERROR_SUCCESS) RegCloseKey(probe);
  ASSERT_EQ(ERROR_ACCESS_DENIED, denied) << "the key's rights are not enforced here";

  EXPECT_EQ(16, CheckRegistryKeys());
  EXPECT_EQ(16, SaveSettings());
  EXPECT_EQ((std::vector<std::string>{rights, rights}), shownErrors);
}

// Elevated beside a filtered token, the start says once for this Windows
// user that the game must be started the same way, but only where the game
// has settings of its own in this user's virtual store: its key, or its
// controls file. A clean start (Wine's elevated token, UAC off) says
// nothing.
void ForgetNoteShown() {
  HKEY noteKey;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmora Saga PL", 0, KEY_SET_VALUE, &noteKey) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(noteKey, "VLMConfigElevatedNote");
    RegCloseKey(noteKey);
  }
}

const char kVirtualKey[] =
    "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Brennick Arts, Inc\\Velmora Saga\\1.00";
const char kVirtualKey64[] =
    "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node\\Brennick Arts, Inc\\Velmora "
    "Saga\\1.00";

TEST_F(SettingsStore, AnElevatedStartNotesAVirtualisedCopyOnce) {
  const char note[] =
      "VLMConfig działa z uprawnieniami administratora. Grę należy uruchamiać w ten sam "
      "sposób (jako administrator), inaczej może nie widzieć zapisanych tu ustawień.";
  // A local application data folder of the test's own, and a game folder
  // with Polish letters whose virtualised controls file may be planted.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring local = std::wstring(temp) + L"vlm-store-local";
  const std::wstring copyFolder = local + L"\\VirtualStore\\Gry\\Żółta Gęś";
  const std::wstring copy = copyFolder + L"\\vlminput.cfg";
  CreateDirectoryW(local.c_str(), nullptr);
  CreateDirectoryW((local + L"\\VirtualStore").c_str(), nullptr);
  CreateDirectoryW((local + L"\\VirtualStore\\Gry").c_str(), nullptr);
  CreateDirectoryW(copyFolder.c_str(), nullptr);
  SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
  const std::wstring appPath = L"C:\\Gry\\Żółta Gęś\\";
  HKEY game;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_SET_VALUE, &game));
  RegSetValueExW(game, L"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE *>(appPath.c_str()),
                 static_cast<DWORD>((appPath.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(game);

  const struct {
    const char *what;
    bool elevated;
    const char *plantedKey;  // null: none
    bool plantedFile;
    bool noted;
  } cases[] = {
      {"a clean start, elevated", true, nullptr, false, false},
      {"not elevated, a copy of the key", false, kVirtualKey, false, false},
      {"elevated, a copy of the key", true, kVirtualKey, false, true},
      {"elevated, a copy under Wow6432Node", true, kVirtualKey64, false, true},
      {"elevated, a copy of the controls file", true, nullptr, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ForgetNoteShown();
    notes.clear();
    HKEY planted = nullptr;
    if (c.plantedKey)
      ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, c.plantedKey, 0, nullptr, 0,
                                               KEY_ALL_ACCESS, nullptr, &planted, nullptr));
    if (c.plantedFile) {
      HANDLE file = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, file);
      CloseHandle(file);
    }
    elevated = c.elevated;
    EXPECT_EQ(0, CheckRegistryKeys());
    EXPECT_EQ(0, CheckRegistryKeys());  // once only
    EXPECT_EQ(c.noted ? std::vector<std::string>{note} : std::vector<std::string>{}, notes);
    if (planted) {
      RegCloseKey(planted);
      SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Brennick Arts, Inc");
      SHDeleteKeyA(HKEY_CURRENT_USER,
                   "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node\\Brennick Arts, Inc");
    }
    DeleteFileW(copy.c_str());
  }
  EXPECT_TRUE(shownErrors.empty());
  ForgetNoteShown();
  RemoveDirectoryW(copyFolder.c_str());
  RemoveDirectoryW((local + L"\\VirtualStore\\Gry").c_str());
  RemoveDirectoryW((local + L"\\VirtualStore").c_str());
  RemoveDirectoryW(local.c_str());
}

TEST_F(SettingsStore, LoadingAKeyWithoutValuesGivesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(0xFFFFFFFFu, settings.graphics);
  EXPECT_TRUE(GuidEqual(Bytes(0xFF), settings.graphicsGuid));
  EXPECT_TRUE(GuidEqual(Bytes(0), settings.soundGuid));
  EXPECT_EQ(0u, settings.soundOptions);
  EXPECT_TRUE(IsGuidZero(settings.midiGuid));
  EXPECT_EQ(0u, settings.midiOptions);

  // The never-configured mark is stored before the sheet is shown.
  DWORD type;
  EXPECT_EQ(std::vector<unsigned char>(16, 0), Get("MIDIGUID", &type));
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
  for (const char *name : {"Graphics", "GraphicsGUID", "SoundGUID",
                           "SoundOptions", "MidiOptions", "DataDrive"})
    EXPECT_FALSE(ValueExists(name)) << name;

  EXPECT_EQ((std::vector<std::string>{"Cannot find Graphics Options Key\n",
                                      "Cannot find Graphics GUID Key\n"}),
            debugLines);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(SettingsStore, LoadingStoredValues) {
  settings.soundDriverCount = 3;
  SetDword("Graphics", 0x11100023);
  Set("GraphicsGUID", REG_BINARY, &kSomeGuid, 16);
  GUID sound = Bytes(0x5A);
  Set("SoundGUID", REG_BINARY, &sound, 16);
  SetDword("SoundOptions", 0x02100004);
  GUID midi = Bytes(0x33);
  Set("MIDIGUID", REG_BINARY, &midi, 16);
  SetDword("MidiOptions", 0x00100013);

  LoadSettings();
  EXPECT_EQ(0x11100023u, settings.graphics);
  EXPECT_TRUE(GuidEqual(kSomeGuid, settings.graphicsGuid));
  EXPECT_TRUE(GuidEqual(sound, settings.soundGuid));
  EXPECT_EQ(0x02100004u, settings.soundOptions);
  EXPECT_TRUE(GuidEqual(midi, settings.midiGuid));
  EXPECT_EQ(0x00100013u, settings.midiOptions);
  EXPECT_TRUE(debugLines.empty());
}

TEST_F(SettingsStore, LoadingOddlyStoredValues) {
  // Sizes the reads do not expect: an empty GUID matches no driver, a
  // Graphics value larger than a DWORD cannot be read.
  unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Set("Graphics", REG_BINARY, eight, 8);
  Set("GraphicsGUID", REG_BINARY, "", 0);
  Set("MIDIGUID", REG_BINARY, "", 0);
  Set("MidiOptions", REG_BINARY, eight, 8);
  settings.midiOptions = 7;
  // Values too large to read leave the sound choices as they were.
  unsigned char twenty[20] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                              9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  Set("SoundOptions", REG_BINARY, eight, 8);
  settings.soundOptions = 0x00100004;

  Set("SoundGUID", REG_BINARY, twenty, 20);
  settings.soundGuid = kSomeGuid;

  LoadSettings();
  EXPECT_EQ(0xFFFFFFFFu, settings.graphics);
  EXPECT_TRUE(GuidEqual(Bytes(0xFF), settings.graphicsGuid));
  EXPECT_TRUE(GuidEqual(kSomeGuid, settings.soundGuid));
  EXPECT_EQ(0x00100004u, settings.soundOptions);
  EXPECT_TRUE(IsGuidZero(settings.midiGuid));
  EXPECT_EQ(0u, settings.midiOptions);
  DWORD type;
  EXPECT_EQ(std::vector<unsigned char>(16, 0), Get("MIDIGUID", &type));

  // An empty SoundGUID matches no driver either.
  Set("SoundGUID", REG_BINARY, "", 0);
  LoadSettings();
  EXPECT_TRUE(GuidEqual(Bytes(0xFF), settings.soundGuid));
}

TEST_F(SettingsStore, LoadingWithoutTheKey) {
  RemoveGameKey();
  settings.graphicsGuid = kSomeGuid;
  settings.soundOptions = 0x00100000;  // kept when the key is gone
  settings.soundDriverCount = 1;
  settings.midiOptions = 3;

  LoadSettings();
  EXPECT_EQ(0xFFFFFFFFu, settings.graphics);
  EXPECT_TRUE(GuidEqual(kSomeGuid, settings.graphicsGuid));
  EXPECT_EQ(0x00100000u, settings.soundOptions);
  EXPECT_TRUE(IsGuidZero(settings.midiGuid));
  EXPECT_EQ(0u, settings.midiOptions);
  EXPECT_EQ((std::vector<std::string>{
                "Cannot find Graphics Key\n", "Cannot find Graphics key.\n",
                "Cannot get sound guid.\n", "Cannot get sound options.\n",
                "Cannot get midi options.\n"}),
            debugLines);
  // Nothing is created and nothing is shown while loading.
  HKEY key;
  EXPECT_NE(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key));
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(SettingsStore, SoundDriverIndexBeyondTheListFallsBackToTheFirst) {
  GUID firstGuid = Bytes(0x21);
  SoundDriverList list = {};
  list.entries[0] = {&firstGuid, const_cast<char *>("Primary"),
                     const_cast<char *>("")};
  list.entries[1] = {nullptr, const_cast<char *>("Second"),
                     const_cast<char *>("")};
  list.count = 2;
  settings.soundDrivers = &list;
  settings.soundDriverCount = 2;

  const struct {
    DWORD stored;
    DWORD loaded;
    bool guidFromFirstDriver;
  } cases[] = {
      {0x01100004, 0x01100004, false},  // index 1: kept
      {0x02100004, 0x00100004, true},   // index 2: no such driver
      {0xFF000000, 0x00000000, true},
  };
  GUID stored = Bytes(0x77);
  for (const auto &c : cases) {
    SetDword("SoundOptions", c.stored);
    Set("SoundGUID", REG_BINARY, &stored, 16);
    LoadSettings();
    EXPECT_EQ(c.loaded, settings.soundOptions) << std::hex << c.stored;
    EXPECT_TRUE(GuidEqual(c.guidFromFirstDriver ? firstGuid : stored,
                          settings.soundGuid))
        << std::hex << c.stored;
  }
}

bool controlsFileSaved = true;  // what the stand-in controls file reports

bool WriteControlsFileForTest() {
  ++controlsFileWrites;
  graphicsExistedAtControlsWrite = ValueExists("Graphics");
  return controlsFileSaved;
}

// The controls file could not be put in place: the player is told, and the
// registry values are saved all the same.
TEST_F(SettingsStore, AControlsFileNotSavedIsSaidAndTheRestIsSaved) {
  settings.graphics = 0x11100021;
  controlsFileSaved = false;
  EXPECT_EQ(0, SaveSettings());
  controlsFileSaved = true;
  EXPECT_EQ((std::vector<std::string>{
                "Nie zapisano ustawień sterowania: nie można zapisać pliku vlminput.cfg w folderze gry "
                "(być może używa go gra albo inny program). Proszę zamknąć grę i zapisać ustawienia "
                "ponownie."}),
            shownErrors);
  EXPECT_TRUE(ValueExists("Graphics"));
  EXPECT_TRUE(ValueExists("MidiOptions"));
}

TEST_F(SettingsStore, SavingWritesExactlyTheSixValues) {
  settings.graphics = 0x11100021;
  settings.graphicsGuid = kSomeGuid;
  settings.soundGuid = Bytes(0x44);
  settings.soundOptions = 0x01000004;
  settings.midiGuid = Bytes(0x55);
  settings.midiOptions = 0x00100011;
  SetDword("InstallOptions", 9);

  EXPECT_EQ(0, SaveSettings());
  EXPECT_EQ(1, controlsFileWrites);
  EXPECT_FALSE(graphicsExistedAtControlsWrite) << "controls file comes first";

  const struct {
    const char *name;
    DWORD type;
    std::vector<unsigned char> bytes;
  } expected[] = {
      {"Graphics", REG_DWORD, AsBytes(&settings.graphics, 4)},
      {"GraphicsGUID", REG_BINARY, AsBytes(&settings.graphicsGuid, 16)},
      {"SoundGUID", REG_BINARY, AsBytes(&settings.soundGuid, 16)},
      {"SoundOptions", REG_DWORD, AsBytes(&settings.soundOptions, 4)},
      {"MIDIGUID", REG_BINARY, AsBytes(&settings.midiGuid, 16)},
      {"MidiOptions", REG_DWORD, AsBytes(&settings.midiOptions, 4)},
      {"InstallOptions", REG_DWORD, {9, 0, 0, 0}},
  };
  for (const auto &e : expected) {
    DWORD type;
    EXPECT_EQ(e.bytes, Get(e.name, &type)) << e.name;
    EXPECT_EQ(e.type, type) << e.name;
  }
  EXPECT_TRUE(shownErrors.empty());
  EXPECT_TRUE(debugLines.empty());
}

TEST_F(SettingsStore, SavingWithoutTheKeyWritesOnlyTheControlsFile) {
  RemoveGameKey();
  EXPECT_EQ(16, SaveSettings());
  EXPECT_EQ(1, controlsFileWrites);
  EXPECT_EQ(std::vector<std::string>{kRegistryMessage}, shownErrors);
  EXPECT_EQ(std::vector<std::string>{"Cannot Open Graphics key.\n"},
            debugLines);
  HKEY key;
  EXPECT_NE(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key));
}

TEST_F(SettingsStore, AppPathIsAlwaysATerminatedText) {
  char buffer[16];
  // A value stored without its terminating zero is terminated.
  Set("AppPath", REG_SZ, "C:\\Gry\\VLM", 10);
  memset(buffer, 'x', sizeof buffer);
  ReadAppPath(buffer, sizeof buffer);
  EXPECT_STREQ("C:\\Gry\\VLM", buffer);

  // One that does not fit the buffer with its zero is not used at all.
  Set("AppPath", REG_SZ, "C:\\Gry\\Velmora S", 16);
  strcpy(buffer, "unchanged");
  ReadAppPath(buffer, sizeof buffer);
  EXPECT_STREQ("unchanged", buffer);
  Set("AppPath", REG_SZ, "C:\\Gry\\Velmora Saga\\", 21);
  ReadAppPath(buffer, sizeof buffer);
  EXPECT_STREQ("unchanged", buffer);
  EXPECT_EQ(std::vector<std::string>(2, "ERROR: CANNOT FIND REGISTRY KEY AppPath\n"),
            debugLines);

  // Exactly fitting with the zero is fine.
  Set("AppPath", REG_SZ, "C:\\Gry\\Velmora", 15);
  ReadAppPath(buffer, sizeof buffer);
  EXPECT_STREQ("C:\\Gry\\Velmora", buffer);

  debugLines.clear();
  RemoveGameKey();
  strcpy(buffer, "unchanged");
  ReadAppPath(buffer, sizeof buffer);
  EXPECT_STREQ("unchanged", buffer);
  EXPECT_EQ(std::vector<std::string>{"ERROR: CANNOT FIND REGISTRY KEY "
                                     "Software\\Brennick Arts, Inc\\Velmora "
                                     "Saga\n"},
            debugLines);
}

// Stands in for GetDriveTypeW: the drives listed are CD-ROM drives, asked
// for by their roots ("d:\\"), as the function documents.
std::string cdromDrives;
std::vector<std::string> queriedDrives;
UINT WINAPI FakeDriveType(const wchar_t *wideRoot) {
  std::string root;
  for (const wchar_t *c = wideRoot; *c; ++c) root += static_cast<char>(*c);
  queriedDrives.push_back(root);
  if (root.size() == 3 && root[1] == ':' && root[2] == '\\' &&
      cdromDrives.find(static_cast<char>(tolower(root[0]))) !=
          std::string::npos)
    return DRIVE_CDROM;
  return DRIVE_FIXED;
}

TEST_F(SettingsStore, DataDriveNamesTheCdRomDrive) {
  const struct {
    const char *stored;  // null: no value
    const char *cdroms;
    const char *written;
  } cases[] = {
      {"E:", "e", "E:"},         // still right: kept as stored
      {"E:", "dg", "d:"},        // the first CD-ROM drive instead
      {nullptr, "f", "f:"},
      {nullptr, "", "c:"},       // none at all: the default stays
      {"E:", "", "E:"},
      {"E:\\", "d", "d:"},       // too long to read: the search decides
      {"z:", "z", "z:"},
  };
  QueryDriveType = FakeDriveType;
  for (const auto &c : cases) {
    RemoveGameKey();
    CreateGameKey();
    if (c.stored) Set("DataDrive", REG_SZ, c.stored, strlen(c.stored) + 1);
    cdromDrives = c.cdroms;
    queriedDrives.clear();
    FindDataDrive();
    // Two characters are written, without a terminating zero (Wine's
    // registry adds one of its own when it stores the text).
    EXPECT_EQ(std::wstring(c.written, c.written + 2),
              GetStoredText("DataDrive").c_str())
        << (c.stored ? c.stored : "(none)") << " cdroms " << c.cdroms;
    for (const std::string &drive : queriedDrives)
      EXPECT_EQ(3u, drive.size()) << "a root with its backslash: " << drive;
  }
  // The search ends after z.
  cdromDrives = "";
  queriedDrives.clear();
  FindDataDrive();
  EXPECT_EQ("z:\\", queriedDrives.back());
  EXPECT_EQ(25u, queriedDrives.size());  // the stored drive, then c to z
}

TEST_F(SettingsStore, DataDriveWithoutTheKey) {
  RemoveGameKey();
  char drive[4] = {'c', ':', 0, 0};
  ReadDataDrive(drive, sizeof drive);
  EXPECT_STREQ("c:", drive);
  EXPECT_EQ(0, WriteDataDrive("d:"));
  EXPECT_EQ((std::vector<std::string>{
                "ERROR: CANNOT FIND REGISTRY KEY Software\\Brennick Arts, "
                "Inc.\\Velmora Saga\n",
                "Cannot Open CD key.\n"}),
            debugLines);

  CreateGameKey();
  debugLines.clear();
  ReadDataDrive(drive, sizeof drive);
  EXPECT_EQ(std::vector<std::string>{
                "ERROR: CANNOT FIND REGISTRY KEY DataDrive\n"},
            debugLines);
  EXPECT_EQ(1, WriteDataDrive("d:"));
}

}  // namespace

bool WriteControlsFile() { return WriteControlsFileForTest(); }
