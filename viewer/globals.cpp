/*
 * Defines the viewer's compiled-in file name, title, window size and picture.
 */
#include "viewer/globals.h"

char imageFileName[] = "KORVIL.BMP";
char windowTitle[] = "KORVIL";
int32_t windowWidth = 600;
int32_t windowHeight = 400;
// Null until main stores what loadRgbImage returns.
RgbImage* image = nullptr;
