// The loader's failure texts and how they are shown.
#pragma once

constexpr const char* outOfMemoryText = "Out of memory.";
constexpr const char* unknownFormatText = "Unknown DIB file format.";
constexpr const char* conversionErrorText = "Image file conversion error.";

// Shows `text` in a box titled "Error" while errorPopupsEnabled is non-zero.
void showErrorText(const char* text);
