// The six settings values in the game's registry key, the game folder and
// the CD-ROM drive value.
#pragma once

#include <stdint.h>

// Registry message shown when the game's key is missing; 16 is also the
// program's exit code for it.
enum { REGISTRY_KEY_MISSING = 16 };

int CheckRegistryKeys();
void LoadSettings();
int SaveSettings();
// Copies AppPath into the buffer, as UTF-8; the buffer is unchanged when it
// cannot be read or does not fit. The text is always zero-terminated within
// the buffer.
void ReadAppPath(char *buffer, uint32_t size);
void ReadDataDrive(char *buffer, uint32_t size);
int WriteDataDrive(const char *drive);
void FindDataDrive();

#if defined(_WIN32)
// The drive-type query used by FindDataDrive (GetDriveTypeW), replaceable so
// that tests can stand in a CD-ROM drive.
typedef unsigned(__stdcall *DriveTypeQuery)(const wchar_t *root);
extern DriveTypeQuery QueryDriveType;

// Where the store's diagnostics go (the debugger output); replaceable so that
// tests can read them.
typedef void(__stdcall *DebugLineWriter)(const char *line);
extern DebugLineWriter SettingsDebugLine;

// The start's note that an elevated VLMConfig needs the game started the
// same way: an information box, and the question whether this process is
// elevated; both replaceable for tests.
typedef void(__stdcall *NoteWriter)(const char *text);
extern NoteWriter ShowNote;
extern bool (*ElevationQuery)();
#endif
