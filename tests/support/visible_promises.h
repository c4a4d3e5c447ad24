// What a user of korvil sees, as the tests hold it: written here once, from
// what korvil promises its users, and never taken from korvil's own headers,
// so that a change to what korvil shows fails the tests instead of moving
// their expectations with it. The documents are checked against it too
// (documents_test.cpp).
#pragma once

#include <string>

namespace promised {

// The window as it opens: its title, its top-left corner on the screen and
// the size of its inside, in pixels.
constexpr const char* windowTitle = "KORVIL";
constexpr int windowX = 50;
constexpr int windowY = 50;
constexpr int windowWidth = 600;
constexpr int windowHeight = 400;

// Each of the picture's pixels is a zoom x zoom square of window pixels.
constexpr int zoom = 2;
constexpr const char* zoomInWords = "twice";

// The picture's lower-left corner lies at this percentage of the window's
// width (from its left edge) and of its height (from its bottom edge), at
// every size the window takes; everything else in the window is black.
constexpr int cornerPercent = 20;

// The window pixel, counted from the left (or bottom) edge of a window
// `size` pixels wide (or high), where the picture's first column (or row)
// starts: the first pixel whose centre lies at or past the corner's place.
inline int cornerPixel(int size) {
    int pixel = 0;
    while ((pixel + 0.5) * 100 < cornerPercent * size) ++pixel;  // its centre, in hundredths
    return pixel;
}

// The caption of every box korvil shows, and the texts it shows there (or
// writes to standard error, as "Error: " and the text, when no box can be
// shown), with their line ends as korvil writes them.
constexpr const char* boxCaption = "Error";
constexpr const char* openFailureText = "Failed to open DIB file KORVIL.BMP.\n";
constexpr const char* outOfMemoryText = "Out of memory.";
constexpr const char* unknownFormatText = "Unknown DIB file format.";
constexpr const char* conversionErrorText = "Image file conversion error.";
constexpr const char* failureTexts[] = {openFailureText, outOfMemoryText, unknownFormatText, conversionErrorText};

// The open-failure text for a file at `path`, which korvil names as it was
// asked to open it.
inline std::string openFailureTextFor(const std::string& path) { return "Failed to open DIB file " + path + ".\n"; }

// What korvil writes to standard error for `text` when no box can be shown.
inline std::string standardErrorLine(const std::string& text) {
    std::string line = std::string(boxCaption) + ": " + text;
    if (line.back() != '\n') line += '\n';
    return line;
}

}  // namespace promised
