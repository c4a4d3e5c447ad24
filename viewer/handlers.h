// The window's GLUT callbacks.
#pragma once

// Draws the picture at pictureZoom times its size with its lower-left corner
// at pictureCornerFraction of the viewport's width and height (viewer/layout.h:
// twice its size, at 20 %); an empty black window without a picture. After
// the first frame, says once on standard error when OpenGL refused any of it.
void display();

// Fits the viewport, and the buffers drawn into, to the window, and sets the
// fixed orthographic view of viewHalfExtent (viewer/layout.h).
void reshape(int width, int height);
