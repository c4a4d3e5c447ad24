// Message boxes on Windows: MessageBoxA, owned by the window that has the
// keyboard focus, if any.

#include "platform/message_box.h"

#include <windows.h>

#include "platform/test_seams.h"

void showMessageBox(const char* caption, const char* text) {
    if (recordInsteadOfShowing(caption, text)) return;
    MessageBoxA(GetFocus(), text, caption, MB_OK);
}
