// The six settings values, the game folder and the CD-ROM drive in the
// game's registry key. The key is opened afresh for each value or pair of
// values and flushed after every write.
#include "config/shell/settings_store.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/controls/controls_file.h"
#include "config/shell/settings_record.h"
#include "config/shell/vlmconfig.h"
#include "config/shell/wide_text.h"

namespace {

const wchar_t kParentKey[] = L"Software\\Brennick Arts, Inc\\Velmora Saga";
const wchar_t kGameKey[] = L"Software\\Brennick Arts, Inc\\Velmora Saga\\1.00";
const char kRegistryMessage[] =
    "Nie można zn. klucza rejestru. Proszę ponownie zainstalować VLMSAGA";
// The key is there, but this user may not write it (an XP limited account,
// Vista and later with UAC turned off).
const char kRightsMessage[] =
    "Brak uprawnień do zapisu w kluczu rejestru. Proszę uruchomić VLMConfig jako administrator";
// The controls file could not be put in place (held by the game or another
// program past the retries, and not writable in place either).
const char kControlsNotSaved[] =
    "Nie zapisano ustawień sterowania: nie można zapisać pliku vlminput.cfg w folderze gry "
    "(być może używa go gra albo inny program). Proszę zamknąć grę i zapisać ustawienia ponownie.";
const char kElevatedNote[] =
    "VLMConfig działa z uprawnieniami administratora. Grę należy uruchamiać w ten sam "
    "sposób (jako administrator), inaczej może nie widzieć zapisanych tu ustawień.";
// Where the note is remembered as shown, for this Windows user.
const wchar_t kNoteKey[] = L"Software\\Velmora Saga PL";
const wchar_t kNoteValue[] = L"VLMConfigElevatedNote";

const REGSAM kRead = KEY_READ;              // 0x20019
const REGSAM kAllAccess = KEY_ALL_ACCESS;   // 0xF003F

void WINAPI WriteDebugLine(const char *line) { DebugOut(line); }

void WINAPI ShowNoteBox(const char *text) {
  MessageBoxW(nullptr, Widen(text).c_str(), L"Konfiguracja Velmora® Saga",
              MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
}

// The last failure of OpenGameKey.
LONG lastOpenError = ERROR_SUCCESS;

bool OpenGameKey(REGSAM access, HKEY *key) {
  lastOpenError = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameKey, 0, access, key);
  return lastOpenError == ERROR_SUCCESS;
}

// The message for a key that cannot be opened for writing.
const char *OpenFailureMessage() {
  return lastOpenError == ERROR_ACCESS_DENIED ? kRightsMessage : kRegistryMessage;
}

// Vista and later, UAC on: this process runs with the full token of a
// user who also has a filtered one (TokenElevationType 18 is
// TokenElevationTypeFull, 2). XP refuses the information class. Such a
// process writes the key and vlminput.cfg themselves, while a game
// started normally reads the copies that file and registry
// virtualisation keep for it.
bool RunsElevated() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD type = 0, size = 0;
  bool full = GetTokenInformation(token, static_cast<TOKEN_INFORMATION_CLASS>(18), &type,
                                  sizeof type, &size) &&
              type == 2;
  CloseHandle(token);
  return full;
}

bool QueryText(HKEY key, const wchar_t *name, char *buffer, DWORD size);

// Where Windows keeps this user's virtualised copies of the game's
// settings (Vista and later with UAC on, for a legacy program writing
// where only an administrator may; Windows' "Registry Virtualization"
// names HKEY_USERS\<SID>_Classes\VirtualStore\Machine\Software, that is
// HKCU\Software\Classes\VirtualStore\MACHINE\SOFTWARE, with Wow6432Node
// below it for a 32-bit program on 64-bit Windows; the files go to
// %LOCALAPPDATA%\VirtualStore\ and the path without its drive). A copy
// exists when the game, started normally, has written its key or its
// controls file there: only then does it read other settings than an
// elevated VLMConfig writes.
const wchar_t *const kVirtualKeys[] = {
    L"Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Brennick Arts, Inc\\Velmora Saga\\1.00",
    L"Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node\\Brennick Arts, Inc\\Velmora "
    L"Saga\\1.00",
};

bool VirtualCopyExists() {
  for (const wchar_t *path : kVirtualKeys) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  wchar_t local[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char folder[3 * MAX_PATH] = "";
  HKEY key;
  if (!OpenGameKey(kRead, &key)) return false;
  bool read = QueryText(key, L"AppPath", folder, sizeof folder);
  RegCloseKey(key);
  std::wstring game = Widen(folder);
  // "C:\Gry\Velmora" keeps "Gry\Velmora"; a path without a drive letter
  // (a network share) is not virtualised.
  if (!read || game.size() < 3 || game[1] != L':' || game[2] != L'\\') return false;
  std::wstring copy = std::wstring(local) + L"\\VirtualStore\\" + game.substr(3);
  if (!copy.empty() && copy.back() != L'\\') copy += L'\\';
  copy += L"vlminput.cfg";
  return GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The note that the game must be started the same way, once for each
// Windows user: shown at every start it would only be noise to one who
// always starts both as administrator, and where nothing is virtualised
// (XP, UAC off, the built-in Administrator, Wine) it would not be true.
void NoteElevationOnce() {
  if (!ElevationQuery() || !VirtualCopyExists()) return;
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kNoteKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD shown = 0, size = sizeof shown;
  if (RegQueryValueExW(key, kNoteValue, nullptr, nullptr, reinterpret_cast<BYTE *>(&shown),
                       &size) != ERROR_SUCCESS ||
      shown == 0) {
    ShowNote(kElevatedNote);
    shown = 1;
    RegSetValueExW(key, kNoteValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&shown),
                   sizeof shown);
  }
  RegCloseKey(key);
}

// Reads up to `size` bytes of a value; the stored type is not checked. The
// bytes read are copied only when the read succeeds, so a failed read
// leaves the destination as it was. Returns the byte count read, or -1.
long QueryValue(HKEY key, const wchar_t *name, void *data, DWORD size) {
  std::vector<unsigned char> buffer(size > 0 ? size : 1);
  DWORD type;
  DWORD read = size;
  if (RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &read) !=
      ERROR_SUCCESS)
    return -1;
  memcpy(data, buffer.data(), read);
  return static_cast<long>(read);
}

void SetValue(HKEY key, const wchar_t *name, DWORD type, const void *data,
              DWORD size) {
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
}

void SetAllBytes(GUID *guid, unsigned char value) {
  memset(guid, value, sizeof *guid);
}

void WriteMidiGuid() {
  HKEY key;
  if (!OpenGameKey(kAllAccess, &key)) return;
  SetValue(key, L"MIDIGUID", REG_BINARY, &settings.midiGuid, sizeof(GUID));
  RegFlushKey(key);
  RegCloseKey(key);
}

// Reads a text value of at most `size` UTF-16 units into a buffer of `size`
// bytes as UTF-8, terminated within the buffer; the buffer is unchanged when
// the value cannot be read. A text that only fits without its terminating
// zero counts as unreadable, so a cut text is never used.
bool QueryText(HKEY key, const wchar_t *name, char *buffer, DWORD size) {
  if (size == 0) return false;
  std::vector<wchar_t> data(size, L'\0');
  long read = QueryValue(key, name, data.data(), size * sizeof(wchar_t));
  if (read < 0) return false;
  size_t units = static_cast<size_t>(read) / sizeof(wchar_t);
  if (units > 0 && data[units - 1] == L'\0') {
    // Already terminated.
  } else if (units < size) {
    data[units] = L'\0';
  } else {
    return false;
  }
  std::string text = Narrow(data.data());
  if (text.size() + 1 > size) return false;
  memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

DebugLineWriter SettingsDebugLine = WriteDebugLine;
DriveTypeQuery QueryDriveType = GetDriveTypeW;
NoteWriter ShowNote = ShowNoteBox;
bool (*ElevationQuery)() = RunsElevated;

int CheckRegistryKeys() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kParentKey, 0, kRead, &key) !=
      ERROR_SUCCESS) {
    ShowError(kRegistryMessage);
    return REGISTRY_KEY_MISSING;
  }
  RegCloseKey(key);
  if (!OpenGameKey(kAllAccess, &key)) {
    ShowError(OpenFailureMessage());
    return REGISTRY_KEY_MISSING;
  }
  RegCloseKey(key);
  NoteElevationOnce();
  return 0;
}

void LoadSettings() {
  HKEY key;

  if (!OpenGameKey(kRead, &key)) {
    SettingsDebugLine("Cannot find Graphics Key\n");
    settings.graphics = 0xFFFFFFFFu;
  } else {
    if (QueryValue(key, L"Graphics", &settings.graphics, 4) < 0) {
      SettingsDebugLine("Cannot find Graphics Options Key\n");
      settings.graphics = 0xFFFFFFFFu;
    }
    RegCloseKey(key);
  }

  // A GUID that cannot be read becomes 16 bytes 0xFF, which matches no
  // driver.
  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot find Graphics key.\n");
  } else {
    long read = QueryValue(key, L"GraphicsGUID", &settings.graphicsGuid, 16);
    if (read < 0) SettingsDebugLine("Cannot find Graphics GUID Key\n");
    if (read <= 0) SetAllBytes(&settings.graphicsGuid, 0xFF);
    RegCloseKey(key);
  }

  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot get sound guid.\n");
  } else {
    if (QueryValue(key, L"SoundGUID", &settings.soundGuid, 16) == 0)
      SetAllBytes(&settings.soundGuid, 0xFF);
    RegCloseKey(key);
  }

  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot get sound options.\n");
  } else {
    QueryValue(key, L"SoundOptions", &settings.soundOptions, 4);
    RegCloseKey(key);
  }

  // No MIDIGUID: the game was never configured. The zero GUID is written at
  // once and tells the summary page to choose defaults.
  bool midiRead = false;
  if (OpenGameKey(kAllAccess, &key)) {
    midiRead = QueryValue(key, L"MIDIGUID", &settings.midiGuid, 16) > 0;
    RegCloseKey(key);
  }
  if (!midiRead) {
    SetAllBytes(&settings.midiGuid, 0);
    WriteMidiGuid();
  }

  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot get midi options.\n");
    settings.midiOptions = 0;
  } else {
    if (QueryValue(key, L"MidiOptions", &settings.midiOptions, 4) < 0)
      settings.midiOptions = 0;
    RegCloseKey(key);
  }

  // A stored sound driver index may name a card that is gone; the list is
  // never read beyond its end, so such an index falls back to the first
  // driver.
  if (SndDriverIndex(settings.soundOptions) >=
      static_cast<uint32_t>(settings.soundDriverCount)) {
    settings.soundOptions = SetSndDriverIndex(settings.soundOptions, 0);
    settings.soundGuid = SoundDriverGuid(
        SoundDriverAt(settings.soundDrivers, settings.soundDriverCount, 0));
  }
}

int SaveSettings() {
  // Its outcome does not change what else is saved, nor the exit code.
  if (!WriteControlsFile()) ShowError(kControlsNotSaved);

  HKEY key;
  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot Open Graphics key.\n");
    ShowError(OpenFailureMessage());
    return REGISTRY_KEY_MISSING;
  }
  SetValue(key, L"Graphics", REG_DWORD, &settings.graphics, 4);
  SetValue(key, L"GraphicsGUID", REG_BINARY, &settings.graphicsGuid, 16);
  RegFlushKey(key);
  RegCloseKey(key);

  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot set sound guid.\n");
  } else {
    SetValue(key, L"SoundGUID", REG_BINARY, &settings.soundGuid, 16);
    RegFlushKey(key);
    RegCloseKey(key);
  }
  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot write sound options.\n");
  } else {
    SetValue(key, L"SoundOptions", REG_DWORD, &settings.soundOptions, 4);
    RegFlushKey(key);
    RegCloseKey(key);
  }

  WriteMidiGuid();
  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot write midi options.\n");
  } else {
    SetValue(key, L"MidiOptions", REG_DWORD, &settings.midiOptions, 4);
    RegFlushKey(key);
    RegCloseKey(key);
  }
  return 0;
}

void ReadAppPath(char *buffer, uint32_t size) {
  HKEY key;
  if (!OpenGameKey(kRead, &key)) {
    SettingsDebugLine(
        "ERROR: CANNOT FIND REGISTRY KEY Software\\Brennick Arts, "
        "Inc\\Velmora Saga\n");
    return;
  }
  if (!QueryText(key, L"AppPath", buffer, size))
    SettingsDebugLine("ERROR: CANNOT FIND REGISTRY KEY AppPath\n");
  RegCloseKey(key);
}

void ReadDataDrive(char *buffer, uint32_t size) {
  HKEY key;
  if (size < 2) return;
  if (!OpenGameKey(kRead, &key)) {
    SettingsDebugLine(
        "ERROR: CANNOT FIND REGISTRY KEY Software\\Brennick Arts, "
        "Inc.\\Velmora Saga\n");
    return;
  }
  // At most size - 1 characters over the buffer's own text; its last byte
  // stays a terminating zero. A drive is "d:", ASCII: each character read
  // takes the byte at its place.
  std::vector<wchar_t> drive(size, L'\0');
  long read = QueryValue(key, L"DataDrive", drive.data(), (size - 1) * sizeof(wchar_t));
  if (read < 0) {
    SettingsDebugLine("ERROR: CANNOT FIND REGISTRY KEY DataDrive\n");
  } else {
    for (size_t i = 0; i < static_cast<size_t>(read) / sizeof(wchar_t); ++i)
      buffer[i] = drive[i] < 0x80 ? static_cast<char>(drive[i]) : '?';
    buffer[size - 1] = '\0';
  }
  RegCloseKey(key);
}

int WriteDataDrive(const char *drive) {
  HKEY key;
  if (!OpenGameKey(kAllAccess, &key)) {
    SettingsDebugLine("Cannot Open CD key.\n");
    return 0;
  }
  // The letter and the colon, without a terminating zero.
  const wchar_t text[2] = {static_cast<wchar_t>(static_cast<unsigned char>(drive[0])),
                           static_cast<wchar_t>(static_cast<unsigned char>(drive[1]))};
  SetValue(key, L"DataDrive", REG_SZ, text, sizeof text);
  RegFlushKey(key);
  RegCloseKey(key);
  return 1;
}

namespace {

// GetDriveTypeW documents the root with its trailing backslash ("d:\\");
// the value keeps the letter and the colon alone.
unsigned DriveTypeOf(const char *drive) {
  wchar_t root[8];
  _snwprintf(root, 8, L"%ls\\", Widen(drive).c_str());
  root[7] = L'\0';
  return QueryDriveType(root);
}

}  // namespace

void FindDataDrive() {
  char drive[4] = {'c', ':', '\0', '\0'};
  ReadDataDrive(drive, sizeof drive);
  if (DriveTypeOf(drive) != DRIVE_CDROM) {
    for (char letter = 'c'; letter <= 'z'; ++letter) {
      char candidate[4];
      snprintf(candidate, sizeof candidate, "%c:", letter);
      if (DriveTypeOf(candidate) == DRIVE_CDROM) {
        memcpy(drive, candidate, sizeof drive);
        break;
      }
    }
  }
  WriteDataDrive(drive);
}
