#include "installer/patch/apply_exe_patch_rules.h"

ReplaceCheck check_replaced(ReplacedFile& file, const FileStamp& read, FileStamp& found) {
  const bool readable = file.backup_stamp(found);
  if (readable && found == read) {
    file.remove_backup();
    return ReplaceCheck::Done;
  }
  // Not what was patched, or not known to be: whatever is there goes back,
  // so that the executable's place holds what the other program put there.
  const bool back = file.put_back();
  if (readable) return back ? ReplaceCheck::OtherFilePutBack : ReplaceCheck::OtherFileKept;
  return back ? ReplaceCheck::UnreadablePutBack : ReplaceCheck::UnreadableKept;
}

bool file_identity_lasts(const std::string& fileSystem, bool remote) {
  return !remote && fileSystem == "NTFS";
}
