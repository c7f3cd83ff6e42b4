// The controls file vlminput.cfg in the game folder: the two assignment
// tables and a list of the named input codes, code page 1250, CR LF.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>

enum { CONTROLS_FOLDER_SIZE = 260 };

// The game folder as AppPath gives it; filled by the controls page.
extern char ControlsFolder[CONTROLS_FOLDER_SIZE];

// Set once the controls page has loaded the tables in this run (from the
// file or the defaults); only then does WriteControlsFile write.
extern bool ControlsLoaded;

bool ReadControlsFile(const char *folder);
// Writes the file beside the old one (vlminput.tmp) and then puts it in the
// old one's place in one step: on any failure the old file stays as it was,
// the temporary file is removed, and a debugger-output line says what
// failed. Where the replace is refused outright (access denied: Vista's
// file virtualisation need not carry it), the same bytes are written over
// the old file in place instead; only a failure of that write after the
// old file was opened can lose the old file. True when the new file is in
// place.
bool WriteControlsFileTo(const char *folder);
void WriteControlsFile();

enum ReplaceResult {
  REPLACED,
  REPLACE_DENIED,  // refused for want of access (ERROR_ACCESS_DENIED)
  REPLACE_FAILED,  // any other failure
};

// The file operations of the write, replaceable so that tests can make any
// of them fail. The platform's own are in controls_file_win.cpp and
// controls_file_posix.cpp.
struct ControlsFileOps {
  FILE *(*open)(const char *path, const char *mode);
  size_t (*write)(const void *data, size_t size, size_t count, FILE *file);
  // Puts the data on the disk and closes the file; 0 on success.
  int (*close)(FILE *file);
  // Puts the file `from` in the place of `to` in one step.
  ReplaceResult (*replace)(const char *from, const char *to);
  int (*remove)(const char *path);
  // One line of the debugger output, ending in "\n".
  void (*debugLine)(const char *line);
};
extern ControlsFileOps controlsFileOps;

// The file's bytes for the current tables, and the reading rules over a
// file's bytes: both used by the two operations above.
std::string FormatControlsFile();
// Number of accepted lines (at most 28); stores into the tables.
int ParseControlsFile(const char *data, size_t size);
