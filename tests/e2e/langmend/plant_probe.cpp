// plant_probe.exe: the control of the planted-DLL test, a program that
// imports the common controls by name as Langmend once did. Beside a
// planted comctl32.dll it loads that one.
#include <windows.h>
#include <commctrl.h>

int main() {
  InitCommonControls();
  return 0;
}
