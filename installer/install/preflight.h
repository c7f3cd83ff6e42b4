// What "Zainstaluj" finds out before it touches a file: whether the game's
// executable can be rewritten, whether the package holds what is to be
// copied, and whether the game's drive has room. The texts of its refusals
// and the arithmetic of the room live here, free of Windows calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace langmend {

// The last sentence of every refusal: nothing was changed.
extern const char* const kGameUnchanged;

// A refusal before anything was touched; what() is the error box's text.
class PreflightError : public std::runtime_error {
public:
  explicit PreflightError(const std::string& message) : std::runtime_error(message) {}
};

// How the executable opened for reading and writing with others allowed to
// read only, the way the patch step opens it.
struct OpenCheck {
  enum class Kind { Ok, InUse, ReadOnly, Denied, Other };
  Kind kind = Kind::Ok;
  std::string error;  // the system's text, for Denied and Other
};

std::string refusal_for_open(const OpenCheck& check, const std::string& exePath);

// Package files that are not there, full paths.
std::string refusal_for_missing(const std::vector<std::string>& missing);

std::string refusal_for_room(std::uint64_t needed, std::uint64_t available);

// Room a file takes on the disk, counted generously: its size rounded up to
// 64 KiB, the largest cluster of the usual file systems.
std::uint64_t room_for(std::uint64_t size);

// "12,5 MB": tenths of a MiB, rounded up when `up`, down otherwise.
std::string megabytes(std::uint64_t bytes, bool up);

// True when the bytes of an executable carry the version strings of this
// translation's configuration utility (its product name and original file
// name): the utility an earlier run installed, not the game's own.
bool carries_our_utility_strings(const unsigned char* data, std::size_t size);

}  // namespace langmend
