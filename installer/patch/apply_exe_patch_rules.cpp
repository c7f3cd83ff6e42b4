/*
 * Settles what became of the executable once its patched copy was to take its place, going by
 * stamps and file names and not by error codes. After a replace that succeeded, check_replaced
 * compares the file moved aside with the stamp of the bytes read, then drops that backup or puts
 * it back. After one that failed, undo_failed_replace looks at both names, and
 * failed_replace_outcome turns its result into the end of the error text. File access goes through
 * the two interfaces, so nothing is kept here between calls.
 */
#include "installer/patch/apply_exe_patch_rules.h"

ReplaceCheck check_replaced(ReplacedFile& file, const FileStamp& read, FileStamp& found) {
  const bool readable = file.backup_stamp(found);
  if (readable && found == read) {
    // The backup is removed on this path alone: it was readable and its stamp equals that of the
    // bytes patched.
    file.remove_backup();
    return ReplaceCheck::Done;
  }
  // Not what was patched, or not known to be: whatever is there goes back,
  // so that the executable's place holds what the other program put there.
  const bool back = file.put_back();
  if (readable) return back ? ReplaceCheck::OtherFilePutBack : ReplaceCheck::OtherFileKept;
  return back ? ReplaceCheck::UnreadablePutBack : ReplaceCheck::UnreadableKept;
}

FailedReplace undo_failed_replace(FailedReplaceFiles& files, const FileStamp& read) {
  FileStamp found = {0, 0};
  // A file already under the executable's name is left alone, even if a backup exists too; an
  // unreadable one counts as another file.
  if (files.exe_present())
    return files.exe_stamp(found) && found == read ? FailedReplace::Unchanged
                                                   : FailedReplace::OtherInPlace;
  if (!files.backup_present()) return FailedReplace::Missing;
  if (!files.put_back()) return FailedReplace::Kept;
  // A move that succeeded does not prove whose bytes came back, so the stamp is taken again.
  return files.exe_stamp(found) && found == read ? FailedReplace::PutBack
                                                 : FailedReplace::OtherInPlace;
}

namespace {

std::string file_name(const std::string& path) {
  // The colon covers drive-relative paths: "E:VLM.exe" gives "VLM.exe".
  const std::string::size_type cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string failed_replace_outcome(FailedReplace outcome, const std::string& exePath,
                                   const std::string& backupPath) {
  switch (outcome) {
    case FailedReplace::Unchanged:
    case FailedReplace::PutBack:
      break;
    case FailedReplace::OtherInPlace:
      return " Pod nazwą pliku programu jest teraz plik, który nie jest tym odczytanym przed "
             "zmianą; sprawdź plik \"" + exePath + "\" (np. weryfikując pliki gry).";
    case FailedReplace::Kept:
      return " Pliku programu nie ma teraz pod jego nazwą: niezmieniony plik jest zachowany "
             "pod nazwą \"" + backupPath + "\". Zmień jego nazwę z powrotem na \"" +
             file_name(exePath) + "\", inaczej gra się nie uruchomi.";
    case FailedReplace::Missing:
      return " Pliku programu nie ma teraz w folderze gry: \"" + exePath +
             "\". Przywróć go z kopii zapasowej lub zainstaluj grę ponownie.";
  }
  return " Plik programu nie został zmieniony.";
}

bool is_replace_temp_name(const std::string& name) {
  // Between 8 and 11 characters; the lower bound also keeps the suffix comparison below from
  // starting before the prefix ends.
  if (name.size() < 3 + 1 + 4 || name.size() > 3 + 4 + 4) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string n;
  for (char c : name) n += lower(c);
  if (n.compare(0, 3, "lmp") != 0 && n.compare(0, 3, "lmo") != 0) return false;
  if (n.compare(n.size() - 4, 4, ".tmp") != 0) return false;
  for (std::size_t i = 3; i < n.size() - 4; ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'a' && n[i] <= 'f'))) return false;
  return true;
}

bool file_identity_lasts(const std::string& fileSystem, bool remote) {
  return !remote && fileSystem == "NTFS";
}
