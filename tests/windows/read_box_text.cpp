// Under Wine, for the end-to-end tests: waits up to 30 seconds for the
// message boxes titled "Error" that another program shows, then prints how
// many there are and the text of the first, as the box holds it. Exits with
// 1 when none came: a line with the count, then one with the text.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "tests/support/visible_promises.h"

namespace {

// A message box's text is the static control of this number in it.
constexpr int messageTextControl = 0xFFFF;

struct FoundBoxes {
    int count;
    HWND first;
};

BOOL CALLBACK countErrorBox(HWND window, LPARAM found) {
    char title[16];
    if (GetWindowTextA(window, title, sizeof title) > 0 && lstrcmpA(title, promised::boxCaption) == 0 &&
        IsWindowVisible(window)) {
        FoundBoxes* boxes = reinterpret_cast<FoundBoxes*>(found);
        if (boxes->count++ == 0) boxes->first = window;
    }
    return TRUE;
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);  // the text's line breaks as they are
    for (int attempt = 0; attempt < 600; ++attempt) {
        FoundBoxes boxes = {0, nullptr};
        EnumWindows(countErrorBox, reinterpret_cast<LPARAM>(&boxes));
        if (boxes.count > 0) {
            char text[512] = "";
            GetDlgItemTextA(boxes.first, messageTextControl, text, sizeof text);
            printf("%d\n%s", boxes.count, text);
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
