// Message boxes on every system: the tests record the box instead of it;
// korvil has the system show it (system.h).

#include "platform/message_box.h"

#include "platform/system.h"
#include "platform/test_seams.h"

void showMessageBox(const char* caption, const char* text) {
    if (recordInsteadOfShowing(caption, text)) return;
    systemShowMessageBox(caption, text);
}
