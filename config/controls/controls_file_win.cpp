// The controls file's operations on Windows: the data flushed to the disk
// after the writes, the new file moved over the old one in one step (a move
// refused with ERROR_ACCESS_DENIED told apart, for the write in place), and
// the diagnostics on the debugger output.
#include <windows.h>
#include <io.h>

#include "config/controls/controls_file.h"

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
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return REPLACED;
  return GetLastError() == ERROR_ACCESS_DENIED ? REPLACE_DENIED : REPLACE_FAILED;
}

void DebugLine(const char *line) { OutputDebugStringA(line); }

}  // namespace

ControlsFileOps controlsFileOps = {fopen,  fwrite, FlushToDisk,      EndFile,
                                   fclose, ReplaceInOneStep, remove, DebugLine};
