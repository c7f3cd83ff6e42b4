// The "Grafika" page of the property sheet (dialog template 104).
#pragma once

#include <windows.h>

struct SettingsRecord;

// The tab-2 entry of the page table: creates the page and stores its handle.
void CreateGraphicsPage(HINSTANCE instance);

INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void FillGraphicsPage(HWND page);
void ReadGraphicsPage(HWND page);
void ShowFeatureMarks(HWND page, SettingsRecord& settings, int driverIndex);
void ClearFeatureMarks(HWND page);
void WarnUntestedDriver();
