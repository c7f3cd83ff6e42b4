// Control and resource ids of the harness's test window.
#pragma once

// These numbers are how the window's code finds its controls and page templates, so controls that
// share a window need ids that differ from one another.
#define ID_EDIT_LABEL 100
#define ID_EDIT 101
#define ID_CHECK 102
#define ID_COMBO 103
#define ID_LIST 104
#define ID_MSGBOX 105
#define ID_KEYS_P 106
#define ID_DINPUT_P 107
#define ID_COMBO_SEEN 108
#define ID_LIST_SEEN 109
#define ID_CHANGES 110
#define ID_FOCUS_SEEN 111
#define ID_ANSWER 112
#define ID_HIDDEN 113
#define ID_DISABLED 114
#define ID_SOUND 115

#define IDD_PAGE1 200
#define IDD_PAGE2 201
#define ID_PAGE_EDIT 210
#define ID_PAGE_CHECK 211
