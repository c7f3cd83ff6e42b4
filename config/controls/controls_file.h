// The controls file vlminput.cfg in the game folder: the two assignment
// tables and a list of the named input codes, code page 1250, CR LF.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>

// Paths are UTF-8: a folder of MAX_PATH (260) UTF-16 units takes at most
// three bytes for each.
enum { CONTROLS_FOLDER_SIZE = 3 * 260, CONTROLS_PATH_SIZE = CONTROLS_FOLDER_SIZE + 16 };

// The game folder as AppPath gives it (UTF-8); filled by the controls page.
extern char ControlsFolder[CONTROLS_FOLDER_SIZE];

// Set once the controls page has loaded the tables in this run (from the
// file or the defaults); only then does WriteControlsFile write.
extern bool ControlsLoaded;

// Reads vlminput.cfg, or vlminput.tmp when a save left that complete file
// behind without putting it in place (it is then put in place). True when
// 28 entries were read.
bool ReadControlsFile(const char *folder);
// Writes the file beside the old one (vlminput.tmp) and then puts it in the
// old one's place in one step. A replace refused for a while (a scanner or
// the game holding the old file) is tried again, for at most about three
// seconds in all; where it is still refused, the same bytes are written
// over the old file in place instead, without cutting it short first. vlminput.tmp is removed once the new file is complete in place, or
// when it could not be written whole; a complete one is kept otherwise, for
// the next read. A debugger-output line says what failed. True when the new
// file is in place.
bool WriteControlsFileTo(const char *folder);
// False when the tables were to be saved and are not in place; true also
// when nothing was to be saved (no controls page this run).
bool WriteControlsFile();

enum ReplaceResult {
  REPLACED,
  REPLACE_DENIED,  // refused for want of access (ERROR_ACCESS_DENIED)
  REPLACE_BUSY,    // another program holds the file (sharing, lock violation)
  REPLACE_FAILED,  // any other failure
};

// How often a refused or busy replace is tried, and the pause between two
// tries: 10 tries over 2.7 s.
enum { REPLACE_TRIES = 10, REPLACE_PAUSE_MS = 300 };

// The file operations of the write, replaceable so that tests can make any
// of them fail. The platform's own are in controls_file_win.cpp and
// controls_file_posix.cpp.
struct ControlsFileOps {
  FILE *(*open)(const char *path, const char *mode);
  size_t (*write)(const void *data, size_t size, size_t count, FILE *file);
  // Puts the data written so far on the disk; 0 on success.
  int (*flush)(FILE *file);
  // Ends the file after its first `length` bytes, on the disk; 0 on success.
  int (*setEnd)(FILE *file, long length);
  int (*close)(FILE *file);
  // Puts the file `from` in the place of `to` in one step.
  ReplaceResult (*replace)(const char *from, const char *to);
  int (*remove)(const char *path);
  // One line of the debugger output, ending in "\n".
  void (*debugLine)(const char *line);
  // Waits between two tries of the replace; none when null.
  void (*pause)(unsigned milliseconds);
};
extern ControlsFileOps controlsFileOps;

// Opens a file by its UTF-8 path (on Windows by the wide name): the
// platform's open, also under the reads.
FILE *OpenControlsPath(const char *path, const char *mode);

// The file's bytes for the current tables, and the reading rules over a
// file's bytes: both used by the two operations above.
std::string FormatControlsFile();
// Number of accepted lines (at most 28); stores into the tables.
int ParseControlsFile(const char *data, size_t size);
