// PENDING: stand-ins for operations whose modules are not written yet.
// Each one goes when its module provides the real operation.
#include "config/controls/assignments.h"
#include "config/controls/controls_file.h"
#include "config/controls/controls_page.h"
#include "config/shell/vlmconfig.h"

// config/controls
void SetDefaultKeyboardKeys() {}
void SetDefaultControllerButtons() {}
void WriteControlsFile() {}
void CreateControlsPage(HINSTANCE) { pageHandles[PAGE_CONTROLS] = reinterpret_cast<HPROPSHEETPAGE>(1); }
