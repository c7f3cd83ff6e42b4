// The smallest Win32 GUI program, linked like the deliverables: the baseline
// that the start-up figure of VLMConfig is measured against.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
