// vctool.exe: helpers of VLMConfig's end-to-end tests, run in the test's
// Wine prefix beside the driver.
//
//   vctool tabs TITLE
//       Prints the tab titles of the property sheet TITLE (exact title), one
//       line each: the text in UTF-8, a tab, its bytes in the program's ANSI
//       code page as hex. The tab control's items live in the other
//       process, so the item and its text buffer are placed there.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "tests/harness/hex_bytes.h"

namespace {

int Tabs(const wchar_t* title) {
  HWND sheet = FindWindowW(nullptr, title);
  HWND tabs = sheet ? FindWindowExW(sheet, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
  if (!tabs) {
    std::fprintf(stderr, "vctool: no property sheet with tabs\n");
    return 1;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(tabs, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) {
    std::fprintf(stderr, "vctool: cannot open the sheet's process\n");
    return 1;
  }
  const SIZE_T kText = 256;
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(TCITEMA) + kText, MEM_COMMIT, PAGE_READWRITE));
  int status = remote ? 0 : 1;
  LRESULT count = SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && status == 0; i++) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = remote + sizeof item;
    item.cchTextMax = kText;
    char text[kText] = "";
    SIZE_T done = 0;
    if (!WriteProcessMemory(process, remote, &item, sizeof item, &done) ||
        !WriteProcessMemory(process, remote + sizeof item, text, kText, &done) ||
        !SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(remote)) ||
        !ReadProcessMemory(process, remote + sizeof item, text, kText, &done)) {
      std::fprintf(stderr, "vctool: cannot read tab %d\n", int(i));
      status = 1;
      break;
    }
    text[kText - 1] = '\0';
    wchar_t wide[kText];
    char utf8[3 * kText];
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kText);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\t%s\n", utf8, HexBytes(text).c_str());
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return status;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 3 && std::wstring(argv[1]) == L"tabs") return Tabs(argv[2]);
  std::fprintf(stderr, "usage: vctool tabs TITLE\n");
  return 2;
}
