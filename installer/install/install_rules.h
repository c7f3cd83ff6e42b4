// Langmend's pure rules: the game folder derived from the executable path,
// the edition's executable name, the countdown caption and the full path of
// a stage script. No Windows calls here, so they are tested natively.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace langmend {

enum class Edition { CD, Steam };

// "VLM.exe" for the CD edition, "VLM_EN.exe" for the Steam edition.
const char* edition_exe_name(Edition edition);

// The path the user gave does not point at the edition's executable. what()
// is the text of the error box.
class PathError : public std::runtime_error {
public:
  explicit PathError(const std::string& message) : std::runtime_error(message) {}
};

// The error for a path that does not name the edition's executable.
PathError wrong_executable_error(const std::string& path, Edition edition);

// The file name of a path: what follows the last "\", "/" or drive colon.
std::string file_name_of(const std::string& path);

// Compares ASCII letters without regard to case; other bytes must be equal.
bool same_name_ignoring_case(const std::string& a, const std::string& b);

// The game-folder prefix: the executable path less the length of the
// edition's executable name, so that it keeps its trailing backslash. Throws
// PathError when the path is shorter than that name, when its file name is
// not the edition's executable (the fixed cut would otherwise name folders
// beside the game folder), or when it holds a colon anywhere but after a
// drive letter (every step would then act on an alternate data stream).
std::string game_folder_prefix(const std::string& exePath, Edition edition);

// The caption of the agreement button while it counts down: "Zgadzam się (n)".
std::string countdown_caption(int secondsLeft);

// True for "C:\...", "C:/...", "\\server\..." and paths from the drive root
// ("\..."): those the shell resolves without the working folder.
bool is_absolute_path(const std::string& path);

// The path of a stage script as given to the shell: a relative path is put
// under the base folder (the source folder), an absolute one is kept.
std::string script_full_path(const std::string& base, const std::string& path);

// The folder where the stage scripts are looked for and run: the game's
// "fld\" once gamedir is set, the package's "fld\" in the source folder
// before. Never relative: the open-file dialog moves the working directory.
std::string stage_folder(const std::string& gamedir, const std::string& sourceFolder);

}  // namespace langmend
