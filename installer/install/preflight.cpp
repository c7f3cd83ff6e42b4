/*
 * Words the refusals given before the installation changes anything, computes the room that files
 * take, and recognises this translation's utility by its version strings. The refusal functions
 * only build text; the checks themselves and the throwing belong to the caller. The recognition
 * searches raw bytes for UTF-16 key and value pairs instead of parsing the executable's structure.
 */
#include "installer/install/preflight.h"

#include <algorithm>

namespace langmend {

const char* const kGameUnchanged = "Pliki gry nie zostały zmienione.";

std::string refusal_for_open(const OpenCheck& check, const std::string& exePath) {
  std::string text;
  switch (check.kind) {
    case OpenCheck::Kind::Ok:
      // An empty text means there is nothing to refuse, and it skips the closing sentence added
      // below.
      return "";
    case OpenCheck::Kind::InUse:
      text = "Plik gry jest używany przez inny program — prawdopodobnie gra jest "
             "uruchomiona:\n" + exePath +
             "\n\nZamknij grę (i inne programy, które mogą korzystać z tego pliku), "
             "a potem kliknij „Zainstaluj” ponownie.";
      break;
    case OpenCheck::Kind::ReadOnly:
      text = "Plik gry jest oznaczony jako tylko do odczytu:\n" + exePath +
             "\n\nKliknij ten plik prawym przyciskiem myszy, wybierz „Właściwości”, "
             "odznacz „Tylko do odczytu”, kliknij „OK”, a potem kliknij „Zainstaluj” ponownie.";
      break;
    case OpenCheck::Kind::Denied:
      text = "Brak uprawnień do zapisu pliku gry lub jej folderu (" + check.error + "):\n" +
             exePath +
             "\n\nUruchom instalator jako administrator (prawy przycisk myszy, „Uruchom jako "
             "administrator”) albo nadaj swojemu kontu prawo zapisu w folderze gry, a potem "
             "kliknij „Zainstaluj” ponownie.";
      break;
    case OpenCheck::Kind::Other:
      text = "Nie można otworzyć do zapisu pliku gry (" + check.error + "):\n" + exePath +
             "\n\nUsuń przyczynę błędu i kliknij „Zainstaluj” ponownie.";
      break;
  }
  return text + "\n\n" + kGameUnchanged;
}

std::string refusal_for_missing(const std::vector<std::string>& missing) {
  // An empty list would still yield a refusal, in the plural and naming no file, so call this only
  // when something is missing.
  std::string text = missing.size() == 1 ? "W folderze spolszczenia brakuje pliku:\n"
                                         : "W folderze spolszczenia brakuje plików:\n";
  for (const std::string& path : missing) text += path + "\n";
  return text +
         "\nPobierz spolszczenie ponownie, rozpakuj całe archiwum do pustego folderu i uruchom "
         "instalator z tego folderu.\n\n" + kGameUnchanged;
}

std::string refusal_for_room(std::uint64_t needed, std::uint64_t available) {
  return "Na dysku z grą brakuje miejsca na pliki spolszczenia: potrzeba " +
         megabytes(needed, true) + ", wolne jest " + megabytes(available, false) +
         ".\n\nZwolnij miejsce na tym dysku i kliknij „Zainstaluj” ponownie.\n\n" +
         kGameUnchanged;
}

std::uint64_t room_for(std::uint64_t size) {
  const std::uint64_t cluster = 64 * 1024;
  // 1 byte takes 65536, 65536 stays as it is, 65537 takes 131072, and an empty file takes 0.
  return (size + cluster - 1) / cluster * cluster;
}

std::string megabytes(std::uint64_t bytes, bool up) {
  const std::uint64_t mib = 1024 * 1024;
  // Rounded apart, a need above what is free never prints as the same.
  const std::uint64_t tenths = up ? (bytes * 10 + mib - 1) / mib : bytes * 10 / mib;
  // 13,000,000 bytes are about 12.398 MiB: 124 tenths rounded up give "12,4 MB", 123 rounded down
  // give "12,3 MB". The comma is the Polish decimal sign.
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

namespace {

// The bytes of an ASCII text as UTF-16LE, with its terminating zero.
std::string utf16(const char* text) {
  std::string out;
  for (; *text; ++text) {
    out += *text;
    out += '\0';
  }
  // The terminator takes part in the search, so a longer string that merely begins with the key or
  // value does not match.
  return out + std::string(2, '\0');
}

// A string of a version resource: the key, zero padding, the value.
bool has_version_string(const std::string& bytes, const char* key, const char* value) {
  const std::string k = utf16(key);
  const std::string v = utf16(value);
  // The search moves on by a single byte after a failed match, since the key may occur earlier
  // without the wanted value, and at an odd offset.
  for (std::size_t at = bytes.find(k); at != std::string::npos; at = bytes.find(k, at + 1)) {
    std::size_t p = at + k.size();
    // Skips at most two zero pairs, because the value is aligned to 4 bytes after the key. The
    // bound on p + 1 keeps p within the buffer, so compare cannot throw for a position past the
    // end.
    while (p + 1 < bytes.size() && p - (at + k.size()) < 4 && bytes[p] == '\0' &&
           bytes[p + 1] == '\0' && bytes.compare(p, v.size(), v) != 0)
      p += 2;
    if (bytes.compare(p, v.size(), v) == 0) return true;
  }
  return false;
}

}  // namespace

bool carries_our_utility_strings(const unsigned char* data, std::size_t size) {
  // The size is passed explicitly because the data contains zero bytes.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  return has_version_string(bytes, "ProductName", "Spolszczenie Velmora Saga") &&
         has_version_string(bytes, "OriginalFilename", "VLMConfig.exe");
}

}  // namespace langmend
