// The controls file vlminput.cfg in the game folder: the two assignment
// tables and a list of the named input codes, code page 1250, CR LF.
#pragma once

#include <stddef.h>
#include <string>

enum { CONTROLS_FOLDER_SIZE = 260 };

// The game folder as AppPath gives it; filled by the controls page.
extern char ControlsFolder[CONTROLS_FOLDER_SIZE];

// Set once the controls page has loaded the tables in this run (from the
// file or the defaults); only then does WriteControlsFile write.
extern bool ControlsLoaded;

bool ReadControlsFile(const char *folder);
void WriteControlsFileTo(const char *folder);
void WriteControlsFile();

// The file's bytes for the current tables, and the reading rules over a
// file's bytes: both used by the two operations above.
std::string FormatControlsFile();
// Number of accepted lines (at most 28); stores into the tables.
int ParseControlsFile(const char *data, size_t size);
