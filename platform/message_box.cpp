// Message boxes on every system: the tests record the box instead of it;
// korvil has the system show it (system.h), and where the system can show
// none, writes the caption and text to standard error on one line (korvil is
// a console program on every system).

#include "platform/message_box.h"

#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "platform/test_seams.h"

void showMessageBox(const char* caption, const char* text) {
    if (recordInsteadOfShowing(caption, text)) return;
    if (systemShowMessageBox(caption, text)) return;
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
    fflush(stderr);
}
