// The line a patch list may carry after its entries, naming the executable it
// was made from and the one it makes: size and CRC-32 of each. The installer
// reads nothing after the last entry as an entry, so older installers apply
// such a list unchanged; this one refuses to patch any other executable.
//
//   #vlmpatch original=4194304:1A2B3C4D translated=4194304:5E6F7A8B CR LF
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/exe_patch.h"

// CRC-32 as in zip and PNG (reflected, polynomial 0xEDB88320). Start with 0
// and feed the bytes in pieces.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size);

struct FileStamp {
  std::uint64_t size;
  std::uint32_t crc;
};

inline bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.crc == b.crc;
}

struct PatchTrailer {
  FileStamp original;
  FileStamp translated;
};

// The trailer line, CR LF included.
std::string format_patch_trailer(const PatchTrailer& trailer);

// "4194304 B, CRC-32 1A2B3C4D".
std::string format_stamp(const FileStamp& stamp);

// Reads the trailer from a list's raw bytes. Returns false when the list has
// none: fewer than `count` lines (the patch itself reports that) or a text
// after them that does not begin with "#vlmpatch". A line that begins so but
// does not read as a trailer throws PatchError for line count + 1: the list
// was damaged, and the executable it was made for is unknown.
bool find_patch_trailer(const char* data, std::size_t size, PatchTrailer& trailer,
                        int count = kPatchEntryCount);

enum class TargetVersion { Original, Translated, Other };

TargetVersion match_target(const PatchTrailer& trailer, const FileStamp& exe);

// The installer's refusal of an executable that is neither.
std::string wrong_version_message(const std::string& exePath);
