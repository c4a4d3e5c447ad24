// Message boxes on Windows: MessageBoxA, owned by the window that has the
// keyboard focus, if any.

#include <windows.h>

#include "platform/system.h"

void systemShowMessageBox(const char* caption, const char* text) { MessageBoxA(GetFocus(), text, caption, MB_OK); }
