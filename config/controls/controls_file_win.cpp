// The controls file's operations on Windows: the data flushed to the disk
// before the close, the new file moved over the old one in one step (a move
// refused with ERROR_ACCESS_DENIED told apart, for the write in place), and
// the diagnostics on the debugger output.
#include <windows.h>
#include <io.h>

#include "config/controls/controls_file.h"

namespace {

int CloseToDisk(FILE *file) {
  bool flushed = fflush(file) == 0 &&
                 FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  bool closed = fclose(file) == 0;
  return flushed && closed ? 0 : EOF;
}

ReplaceResult ReplaceInOneStep(const char *from, const char *to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return REPLACED;
  return GetLastError() == ERROR_ACCESS_DENIED ? REPLACE_DENIED : REPLACE_FAILED;
}

void DebugLine(const char *line) { OutputDebugStringA(line); }

}  // namespace

ControlsFileOps controlsFileOps = {fopen, fwrite, CloseToDisk, ReplaceInOneStep, remove, DebugLine};
