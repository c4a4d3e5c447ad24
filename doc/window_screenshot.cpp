// Writes a PNG of korvil's window as it shows a picture: korvil runs under a
// private Xvfb (no window manager, so the window alone, without a frame) in
// the folder that holds the picture, and its window is read back once the
// picture is drawn. scripts/make-screenshot runs it for the README.
//
// Usage: window_screenshot KORVIL_PROGRAM PICTURE_FOLDER OUTPUT.PNG

#include <stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/polling.h"
#include "tests/e2e/virtual_display.h"

namespace {

bool showsSomething(const Frame& frame) {
    for (uint32_t pixel : frame.pixels) {
        if (pixel != 0) return true;
    }
    return false;
}

bool writePng(const Frame& frame, const char* path) {
    std::vector<uint8_t> rgb;
    for (uint32_t pixel : frame.pixels) {
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return stbi_write_png(path, frame.width, frame.height, 3, rgb.data(), frame.width * 3) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s KORVIL_PROGRAM PICTURE_FOLDER OUTPUT.PNG\n", argv[0]);
        return 2;
    }
    VirtualDisplay display;
    ChildProcess viewer;
    Frame frame;
    std::string problem;
    if (startVirtualDisplay(&display, &problem)) {
        ChildSetup setup;
        setup.arguments = {argv[1]};
        setup.workingDirectory = argv[2];
        setup.display = display.name;
        viewer = startChild(setup);
        TopLevelWindow window;
        if (viewer.pid <= 0) {
            problem = "korvil did not start";
        } else if (!waitUntil([&] { return findWindow(display.connection, "KORVIL", true, &window); })) {
            problem = "no window titled KORVIL showed";
        } else if (!waitUntil(
                       [&] { return grabWindow(display.connection, window.id, &frame) && showsSomething(frame); })) {
            problem = "the window stayed black";
        } else if (!writePng(frame, argv[3])) {
            problem = std::string("could not write ") + argv[3];
        }
    }
    stopChild(&viewer);
    stopVirtualDisplay(&display);
    if (!problem.empty()) {
        fprintf(stderr, "window_screenshot: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
