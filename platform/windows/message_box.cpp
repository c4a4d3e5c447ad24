// Message boxes on Windows: MessageBoxA, owned by the window that has the
// keyboard focus, if any. It fails where no box can be shown (a desktop-less
// session, or Wine without a display).

#include <windows.h>

#include "platform/system.h"

bool systemShowMessageBox(const char* caption, const char* text) {
    // IDOK once dismissed; 0 (under Wine also -1) when it could not be shown.
    return MessageBoxA(GetFocus(), text, caption, MB_OK) > 0;
}
