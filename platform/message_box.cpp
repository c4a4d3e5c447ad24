#include "platform/message_box.h"

#include <cstdio>
#include <cstring>

#include "platform/system.h"
#include "platform/test_seams.h"

void showMessageBox(const char* caption, const char* text) {
    if (recordInsteadOfShowing(caption, text)) return;
    if (systemShowMessageBox(caption, text)) return;
    // On one line (korvil is a console program on every system).
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
    fflush(stderr);
}
