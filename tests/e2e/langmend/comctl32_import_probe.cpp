// A program that imports the common controls by name, as Langmend once
// did: started beside a planted comctl32.dll it shows that the plant works.
#include <windows.h>
#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  return 0;
}
