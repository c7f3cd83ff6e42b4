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

// The executable is no longer as it was, and not under its own name or not
// known to be its bytes: what() says where its bytes are. Whoever undoes
// other steps must not say the executable was left unchanged.
class ExecutableNotInPlaceError : public PatchError {
 public:
  explicit ExecutableNotInPlaceError(const std::string& message) : PatchError(message) {}
};

// The files after a ReplaceFile that failed. Its documented failures leave
// the original under its name (ERROR_UNABLE_TO_REMOVE_REPLACED,
// ERROR_UNABLE_TO_MOVE_REPLACEMENT with a backup name) or under the backup
// name with the executable's name free (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
// what is actually there is looked at, not inferred from the code.
class FailedReplaceFiles {
 public:
  virtual ~FailedReplaceFiles() {}
  virtual bool exe_present() = 0;
  virtual bool backup_present() = 0;
  // Moves the backup to the executable's name (tried again through holds).
  virtual bool put_back() = 0;
  // Size and CRC-32 of what is under the executable's name.
  virtual bool exe_stamp(FileStamp& stamp) = 0;
};

enum class FailedReplace {
  Unchanged,      // the bytes read are under the executable's name
  PutBack,        // the original was under the backup name; it is back and checked
  OtherInPlace,   // under the executable's name is something else, or unreadable
  Kept,           // the original stays under the backup name: it could not be moved
  Missing,        // neither name holds a file
};

FailedReplace undo_failed_replace(FailedReplaceFiles& files, const FileStamp& read);

// The last sentences of the error after a failed replace: what is true of
// the executable now. Starts with a space.
std::string failed_replace_outcome(FailedReplace outcome, const std::string& exePath,
                                   const std::string& backupPath);

// Whether a file name is one the replace makes beside the executable
// (GetTempFileName's "lmp" for the patched copy, "lmo" for the original
// moved aside: the prefix, one to four hex digits, ".tmp"); an interrupted
// run leaves them behind.
bool is_replace_temp_name(const std::string& name);

// Whether a file's identity (its volume's serial number and its file index)
// stays the file's through the rename that moves it aside, on a volume of
// this file system: then the file moved aside, found with the identity,
// size and last write of the file read, is those bytes without a second
// read. NTFS keeps it; FAT and exFAT make the index from the directory
// entry, which a rename may move; ReFS's 64-bit index need not be unique;
// a network drive's is whatever the server says.
bool file_identity_lasts(const std::string& fileSystem, bool remote);
