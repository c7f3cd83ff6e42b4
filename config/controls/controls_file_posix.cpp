// The controls file's operations where the portable core is built natively
// (tests, fuzzing): fsync after the writes, rename over the old file (a
// rename refused for want of permission told apart), the diagnostics on
// stderr.
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "config/controls/controls_file.h"

namespace {

int FlushToDisk(FILE *file) {
  return fflush(file) == 0 && fsync(fileno(file)) == 0 ? 0 : EOF;
}

int EndFile(FILE *file, long length) {
  return ftruncate(fileno(file), length) == 0 && fsync(fileno(file)) == 0 ? 0 : EOF;
}

void Pause(unsigned milliseconds) { usleep(milliseconds * 1000u); }

ReplaceResult ReplaceInOneStep(const char *from, const char *to) {
  if (rename(from, to) == 0) return REPLACED;
  return errno == EACCES || errno == EPERM ? REPLACE_DENIED : REPLACE_FAILED;
}

void DebugLine(const char *line) { fputs(line, stderr); }

}  // namespace

FILE *OpenControlsPath(const char *path, const char *mode) { return fopen(path, mode); }

ControlsFileOps controlsFileOps = {OpenControlsPath, fwrite, FlushToDisk, EndFile,  fclose,
                                   ReplaceInOneStep, remove, DebugLine,   Pause};
