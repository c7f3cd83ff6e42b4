// The controls file reader on any bytes: it never reads or writes outside
// its buffers, accepts at most 28 lines, stores only codes 0-255, and what
// the writer makes of the result reads back the same.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (int m = 0; m < COMMAND_COUNT; ++m) KeyboardAssignments[m] = ControllerAssignments[m] = 0;
  int accepted = ParseControlsFile(reinterpret_cast<const char *>(data), size);
  if (accepted < 0 || accepted > 2 * COMMAND_COUNT) abort();
  int32_t keys[COMMAND_COUNT], buttons[COMMAND_COUNT];
  memcpy(keys, KeyboardAssignments, sizeof keys);
  memcpy(buttons, ControllerAssignments, sizeof buttons);
  for (int m = 0; m < COMMAND_COUNT; ++m)
    if (keys[m] < 0 || keys[m] > 255 || buttons[m] < 0 || buttons[m] > 255) abort();

  std::string written = FormatControlsFile();
  if (ParseControlsFile(written.data(), written.size()) != 2 * COMMAND_COUNT) abort();
  if (memcmp(keys, KeyboardAssignments, sizeof keys) != 0) abort();
  if (memcmp(buttons, ControllerAssignments, sizeof buttons) != 0) abort();
  return 0;
}
