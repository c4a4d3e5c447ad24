// Message boxes on Windows: MessageBoxA, owned by the window that has the
// keyboard focus, if any. Where no box can be shown (a desktop-less session,
// or Wine without a display), the text goes to standard error, as on Linux:
// korvil is a console program.

#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/test_seams.h"

void showMessageBox(const char* caption, const char* text) {
    if (recordInsteadOfShowing(caption, text)) return;
    // IDOK once dismissed; 0 (under Wine also -1) when it could not be shown.
    if (MessageBoxA(GetFocus(), text, caption, MB_OK) > 0) return;
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
    fflush(stderr);
}
