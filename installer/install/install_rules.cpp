/*
 * Derives the game-folder prefix from a typed executable path and composes the folders and paths
 * of the stage scripts, purely by string work. game_folder_prefix validates the path with
 * file_name_of and the case-blind comparison before cutting; stage_folder then appends to that
 * prefix, or falls back to the source folder through script_full_path.
 */
#include "installer/install/install_rules.h"

namespace langmend {

const char* edition_exe_name(Edition edition) {
  return edition == Edition::Steam ? "VLM_EN.exe" : "VLM.exe";
}

std::string file_name_of(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

static char ascii_lower(char c) {
  // Bytes outside A-Z pass through unchanged, so the result does not depend on the locale.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

static std::string edition_hint(Edition edition) {
  return edition == Edition::Steam
             ? "plik VLM_EN.exe gry pobranej ze Steama"
             : "plik VLM.exe gry w wersji na 5 płytach CD";
}

PathError wrong_executable_error(const std::string& path, Edition edition) {
  const std::string name = edition_exe_name(edition);
  return PathError("Wskazany plik nie jest plikiem " + name + ":\n" + path + "\n\nWskaż " +
                   edition_hint(edition) + " albo wybierz inną wersję gry.");
}

// A colon belongs only after a drive letter; anywhere else it names an
// alternate data stream.
static bool has_stray_colon(const std::string& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != ':') continue;
    const char drive = ascii_lower(path[0]);
    // A colon at index 0 fails the first test. "\\?\C:\VLM.exe" is refused too, since its colon
    // stands at index 5.
    if (i != 1 || drive < 'a' || drive > 'z') return true;
  }
  return false;
}

std::string game_folder_prefix(const std::string& exePath, Edition edition) {
  const std::string name = edition_exe_name(edition);
  if (exePath.empty())
    throw PathError("Nie wskazano pliku exe gry.\n\nKliknij przycisk „Przeglądaj” i wskaż " +
                    edition_hint(edition) + ".");
  // The name match guarantees that the cut below removes exactly the file name: "C:\Gry\VLM.exe"
  // has 14 characters, less 7 leaves "C:\Gry\".
  if (exePath.size() < name.size() || has_stray_colon(exePath) ||
      !same_name_ignoring_case(file_name_of(exePath), name))
    throw wrong_executable_error(exePath, edition);
  return exePath.substr(0, exePath.size() - name.size());
}

std::string countdown_caption(int secondsLeft) {
  return "Zgadzam się (" + std::to_string(secondsLeft) + ")";
}

bool is_absolute_path(const std::string& path) {
  // "C:fld" does not count as absolute: without a separator it depends on the drive's current
  // folder.
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return true;
  return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

std::string script_full_path(const std::string& base, const std::string& path) {
  if (is_absolute_path(path) || base.empty()) return path;
  const char last = base.back();
  if (last == '\\' || last == '/') return base + path;
  return base + "\\" + path;
}

std::string stage_folder(const std::string& gamedir, const std::string& sourceFolder) {
  // No separator is inserted, because the prefix already ends in one.
  if (!gamedir.empty()) return gamedir + "fld\\";
  return script_full_path(sourceFolder, "fld\\");
}

}  // namespace langmend
