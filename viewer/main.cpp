// korvil: shows KORVIL.BMP from the current directory at twice its size.

#include <GL/glut.h>

#include "platform/crash_report.h"
#include "platform/process_start.h"
#include "platform/window_presence.h"
#include "viewer/globals.h"
#include "viewer/handlers.h"

int main(int argc, char** argv) {
    // Before anything else, whatever the parent left behind; the arguments
    // stay as they are, for GLUT.
    prepareProcessStart(argc, argv);
    // The picture is loaded before any window exists, so that a failure's
    // message box comes first.
    image = loadRgbImage(imageFileName);
    // What korvil does from here on, for the line a crash would leave.
    enterViewerPhase(ViewerPhase::openingWindow);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(windowPositionX, windowPositionY);
    glutCreateWindow(windowTitle);
    watchCurrentWindow();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutWindowStatusFunc(windowStatus);
    enterViewerPhase(ViewerPhase::drawing);
    glutMainLoop();
}
