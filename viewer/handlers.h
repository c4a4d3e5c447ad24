// The window's GLUT callbacks.
#pragma once

// Draws the picture at twice its size with its lower-left corner at 20 % of
// the viewport's width and height; an empty black window without a picture.
void display();

// Fits the viewport to the window and sets the fixed orthographic view.
void reshape(int width, int height);
