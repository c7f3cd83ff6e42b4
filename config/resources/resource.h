// Resource numbers of VLMConfig: dialog templates of the four tabs and the
// program icon. Control ids are the numbers the pages use.
#pragma once

#define IDD_SUMMARY 101
#define IDD_GRAPHICS 104
#define IDD_SOUND 105
#define IDD_CONTROLS 129
#define IDI_VLMCONFIG 132
