// Run from a folder with planted DLLs: with "protect" it first restricts
// the DLL search as VLMConfig does; then it loads a DLL by name and opens
// the open-file dialog (closed again at once). The planted DLLs say
// themselves whether they were loaded.
#include <windows.h>
#include <commdlg.h>
#include <string.h>

#include "config/shell/dll_search.h"

namespace {

DWORD WINAPI CloseTheDialog(LPVOID) {
  for (int i = 0; i < 100; ++i) {
    Sleep(100);
    if (HWND dialog = FindWindowA("#32770", nullptr)) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
  }
  ExitProcess(9);  // no dialog within 10 s
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "protect") == 0) RestrictDllSearch();
  LoadLibraryA("vlmplanted.dll");
  CreateThread(nullptr, 0, CloseTheDialog, nullptr, 0, nullptr);
  char file[MAX_PATH] = "";
  OPENFILENAMEA dialog;
  ZeroMemory(&dialog, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  GetOpenFileNameA(&dialog);
  return 0;
}
