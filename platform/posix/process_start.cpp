// The process's start on a POSIX system: standard descriptors, signals, and the
// display the boxes go to.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/message_box_display.h"
#include "platform/posix/process_signals.h"
#include "platform/system.h"

namespace {

// Puts /dev/null in place of each of descriptors 0, 1 and 2 that is closed.
// Left closed, the next file opened would take its number: a picture read as
// standard input, or the X connection taking standard error's place, where a
// library's warning would corrupt the protocol stream and hang korvil.
void openClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one, as those below it are open.
        // Without /dev/null (a bare chroot), any descriptor holds the place:
        // reading or writing the root folder fails harmlessly.
        if (open("/dev/null", O_RDWR) < 0) open("/", O_RDONLY | O_DIRECTORY);
    }
}

// Here, not in viewer/: only an X system's box needs it, and before glutInit.
// The display GLUT's glutInit will open, as it reads its options: the value
// of the last -display; null when there is none. Each of its options that
// takes a value (-display, -geometry) takes the next argument, whatever it
// is; the others (-direct, -indirect, -iconic, -gldebug, -sync) take none.
const char* displayNamedIn(int argc, char** argv) {
    const char* named = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-display") == 0) {
            if (++i < argc) named = argv[i];
        } else if (strcmp(argv[i], "-geometry") == 0) {
            ++i;
        }
    }
    return named;
}

}  // namespace

void systemPrepareProcessStart(int argc, char** argv) {
    openClosedStandardDescriptors();
    prepareProcessSignals();
    messageBoxDisplay = displayNamedIn(argc, argv);
}
