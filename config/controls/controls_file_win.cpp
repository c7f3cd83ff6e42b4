// The controls file's operations on Windows: files opened by their wide
// names, the data flushed to the disk after the writes, the new file moved
// over the old one in one step (a move refused with ERROR_ACCESS_DENIED or
// for another program's hold told apart, for the retry and the write in
// place), and the diagnostics on the debugger output.
#include <windows.h>
#include <io.h>

#include "config/controls/controls_file.h"
#include "config/shell/wide_text.h"

FILE *OpenControlsPath(const char *path, const char *mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

namespace {

HANDLE HandleOf(FILE *file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

int FlushToDisk(FILE *file) {
  return fflush(file) == 0 && FlushFileBuffers(HandleOf(file)) ? 0 : EOF;
}

// The end is set on the handle, after the C runtime's buffer was emptied.
int EndFile(FILE *file, long length) {
  HANDLE handle = HandleOf(file);
  bool ended = fflush(file) == 0 &&
               SetFilePointer(handle, length, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               SetEndOfFile(handle) && FlushFileBuffers(handle);
  return ended ? 0 : EOF;
}

ReplaceResult ReplaceInOneStep(const char *from, const char *to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return REPLACED;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: return REPLACE_DENIED;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return REPLACE_BUSY;
    default: return REPLACE_FAILED;
  }
}

int RemoveFile(const char *path) { return _wremove(Widen(path).c_str()); }

void DebugLine(const char *line) { DebugOut(line); }

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace

ControlsFileOps controlsFileOps = {OpenControlsPath, fwrite,           FlushToDisk, EndFile, fclose,
                                   ReplaceInOneStep, RemoveFile, DebugLine,   Pause};
