// Langmend: installs the Polish translation of Velmora Saga into the game.
#include "installer/Unit1.h"
#include "installer/win/single_instance.h"

namespace {

// Langmend runs as administrator from wherever the player unpacked it
// (Downloads): the DLLs that the Browse dialog and the shell load by name
// while it runs are looked for in System32 only, never beside it. Windows 8,
// and Vista or 7 with KB2533623, have SetDefaultDllDirectories; XP SP1 and
// later at least take the current folder out with SetDllDirectory(""). Both
// are looked up at run time. (VLMConfig has its own copy: the two programs
// share no code.)
void RestrictDllSearch() {
  const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  typedef BOOL(WINAPI * SetDefaultDirectories)(DWORD);
  typedef BOOL(WINAPI * SetDirectory)(LPCWSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDefaultDirectories setDefault = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(kSearchSystem32)) {
    SetDirectory setDirectory = reinterpret_cast<SetDirectory>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
    if (setDirectory) setDirectory(L"");
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearch();
  Application->Initialize();
  Application->Title = kApplicationTitle;
  if (!FirstLangmend("TForm1", kApplicationTitle)) return 0;
  Form1 = new TForm1;
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
