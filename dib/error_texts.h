// The loader's failure texts and how they are shown.
#pragma once

constexpr const char* outOfMemoryText = "Out of memory.";
constexpr const char* unknownFormatText = "Unknown DIB file format.";
constexpr const char* conversionErrorText = "Image file conversion error.";
// Filled with the file's name.
constexpr const char* openFailureFormat = "Failed to open DIB file %s.\n";

// Shows `text` in a box titled "Error" while errorPopupsEnabled is non-zero.
void showErrorText(const char* text);
