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

#include "installer/patch/exe_patch.h"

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
// was damaged, and the executable it was made for is unknown. So does a size
// above 4294967295: no executable of the game is that large, and a 32-bit
// program could not hold it.
bool find_patch_trailer(const char* data, std::size_t size, PatchTrailer& trailer,
                        int count = kPatchEntryCount);

enum class TargetVersion { Original, Translated, Other };

TargetVersion match_target(const PatchTrailer& trailer, const FileStamp& exe);

// The installer's refusal of an executable that is neither; `outcome` is its
// last sentence, what was left as it was.
std::string wrong_version_message(const std::string& exePath,
                                  const char* outcome = "Nie zmieniono żadnego pliku.");

// An executable that is neither, with its stamp.
class WrongVersionError : public PatchError {
 public:
  WrongVersionError(const std::string& message, const FileStamp& found)
      : PatchError(message), found_(found) {}
  const FileStamp& found() const { return found_; }

 private:
  FileStamp found_;
};

// When the list carries the trailer, the executable's bytes held in memory
// must be one of the two it names; otherwise WrongVersionError with
// `refusal`. This is the check of the very bytes about to be patched: the
// file may have been replaced since it was first checked. A damaged trailer
// throws PatchError as find_patch_trailer does. With `stamp`, the image's
// stamp once it has been taken (true), so that the caller need not take it
// again.
bool require_target_version(const char* listData, std::size_t listSize, const unsigned char* image,
                            std::size_t imageSize, const std::string& refusal,
                            FileStamp* stamp = nullptr);
