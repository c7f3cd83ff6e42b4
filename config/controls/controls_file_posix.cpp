// The controls file's operations where the portable core is built natively
// (tests, fuzzing): fsync before the close, rename over the old file, the
// diagnostics on stderr.
#include <stdio.h>
#include <unistd.h>

#include "config/controls/controls_file.h"

namespace {

int CloseToDisk(FILE *file) {
  bool flushed = fflush(file) == 0 && fsync(fileno(file)) == 0;
  bool closed = fclose(file) == 0;
  return flushed && closed ? 0 : EOF;
}

bool ReplaceInOneStep(const char *from, const char *to) { return rename(from, to) == 0; }

void DebugLine(const char *line) { fputs(line, stderr); }

}  // namespace

ControlsFileOps controlsFileOps = {fopen, fwrite, CloseToDisk, ReplaceInOneStep, remove, DebugLine};
