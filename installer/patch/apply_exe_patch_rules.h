// What follows the replace of the executable by its patched copy: the file
// the replace moved aside must be the one whose bytes were read and
// patched. Another program (a store client's update) may have put another
// file in the executable's place between the read and the replace; that
// file then goes back, and the patched copy with it.
#pragma once

#include <string>

#include "installer/patch/patch_trailer.h"

// The file moved aside by the replace, on the platform's side.
class ReplacedFile {
 public:
  virtual ~ReplacedFile() {}
  // Size and CRC-32 of the file moved aside; false when it cannot be read.
  virtual bool backup_stamp(FileStamp& stamp) = 0;
  virtual void remove_backup() = 0;
  // Puts the file moved aside back in the executable's place (the patched
  // copy goes); false when that fails.
  virtual bool put_back() = 0;
};

enum class ReplaceCheck {
  Done,                 // the bytes read were replaced; the backup is removed
  OtherFilePutBack,     // another file had taken the executable's place
  OtherFileKept,        // the same, and it could not be put back
  UnreadablePutBack,    // the file moved aside could not be checked
  UnreadableKept,
};

// Checks the file moved aside against `read`; `found` gets its stamp when
// it could be read.
ReplaceCheck check_replaced(ReplacedFile& file, const FileStamp& read, FileStamp& found);

// Whether a file's identity (its volume's serial number and its file index)
// stays the file's through the rename that moves it aside, on a volume of
// this file system: then the file moved aside, found with the identity,
// size and last write of the file read, is those bytes without a second
// read. NTFS keeps it; FAT and exFAT make the index from the directory
// entry, which a rename may move; ReFS's 64-bit index need not be unique;
// a network drive's is whatever the server says.
bool file_identity_lasts(const std::string& fileSystem, bool remote);
