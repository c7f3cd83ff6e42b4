// The fourth tab, "Wejście": the assignment tables and the key capture on
// a multimedia timer.
#pragma once

#include <windows.h>

extern int capturePeriod;      // milliseconds, set by CreateControlsPage
extern int captureResolution;  // milliseconds

void CreateControlsPage(HINSTANCE instance);
INT_PTR CALLBACK ControlsPageProc(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam);
void RefreshControlsPage(HWND page);
bool StartCaptureTimer();
void StopCaptureTimer();
void EndCapture();
void CALLBACK CaptureTick(UINT timer, UINT message, DWORD_PTR user,
                          DWORD_PTR reserved1, DWORD_PTR reserved2);
