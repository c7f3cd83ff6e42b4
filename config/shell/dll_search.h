// Where Windows looks for the DLLs that the program and the system's own
// DLLs load by name while it runs (the common dialogs, the shell's folder
// views): System32 only, not the program's folder, where a planted DLL of
// such a name would run with the program's rights.
#pragma once

// First thing at start. Windows 8, and Vista or 7 with the update that
// added SetDefaultDllDirectories (KB2533623): System32 alone. Otherwise
// (XP SP1 and later) SetDllDirectory("") takes only the current folder out;
// the program's own folder stays first there. Both are looked up at run
// time: neither is imported. Leaves no error code behind.
void RestrictDllSearch();
