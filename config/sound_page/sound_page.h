// The sound page ("Dźwięk"): sound driver, speaker test, reversed speakers,
// EAX, DirectMusic port, reverb and chorus.
#pragma once

#include <windows.h>

// Page creator of tab 3: fills the page description (template 105) and
// stores the page handle in the sheet's page table.
void CreateSoundPage(HINSTANCE instance);

INT_PTR CALLBACK SoundPageProc(HWND page, UINT message, WPARAM wParam,
                               LPARAM lParam);
void FillSoundPage(HWND page);
void ReadSoundPage(HWND page);
