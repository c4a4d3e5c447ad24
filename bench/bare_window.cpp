// The floor of any GLUT viewer here: freeglut opening the viewer's window
// (600 x 400 at (50, 50), titled KORVIL) and clearing it to one colour, not
// black, so that its first frame can be seen. viewer_timing times its first
// frame beside korvil's.

#include <GL/glut.h>

namespace {

void display() {
    glClearColor(0.75f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glutSwapBuffers();
}

void reshape(int width, int height) { glViewport(0, 0, width, height); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(600, 400);
    glutInitWindowPosition(50, 50);
    glutCreateWindow("KORVIL");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMainLoop();
}
