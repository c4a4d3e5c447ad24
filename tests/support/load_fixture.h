// Loads fixtures through loadRgbImage from a temporary file, recording the
// texts it would show instead of showing them.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "platform/test_seams.h"
#include "tests/support/test_pictures.h"

struct ShownText {
    std::string caption;
    std::string text;
};

inline std::vector<ShownText>& shownTexts() {
    static std::vector<ShownText> texts;
    return texts;
}

inline void recordShownText(const char* caption, const char* text) { shownTexts().push_back({caption, text}); }

// A loaded picture's pixels as 0xRRGGBB values, bottom row first.
inline std::vector<uint32_t> pixelColors(const RgbImage* image) {
    std::vector<uint32_t> colors;
    for (int64_t i = 0; i < int64_t{image->width} * image->height; ++i) {
        const uint8_t* pixel = image->pixels + 3 * i;
        colors.push_back(uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2]);
    }
    return colors;
}

// What a load may leave behind, besides heap blocks (the leak checker's):
// entries of `directory` (such as /proc/self/fd, the open descriptors), and
// mappings of the file at `path`.
inline int countEntries(const char* directory) {
    DIR* listing = opendir(directory);
    int count = 0;
    while (readdir(listing) != nullptr) ++count;
    closedir(listing);
    return count;
}

inline int countMappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) count += line.find(path) != std::string::npos;
    return count;
}

struct LoadOutcome {
    bool loaded = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> colors;    // 0xRRGGBB, bottom row first
    std::vector<std::string> texts;  // every text shown, in order
};

// A fixture in a file of its own, removed again by the test's end.
class LoaderTest : public ::testing::Test {
   protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvil-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        path = directory + "/KORVIL.BMP";
        shownTexts().clear();
        messageBoxRecorder = recordShownText;
        errorPopupsEnabled = 1;
    }
    void TearDown() override {
        messageBoxRecorder = nullptr;
        errorPopupsEnabled = 1;
        unlink(path.c_str());
        rmdir(directory.c_str());
    }

    LoadOutcome loadFile() {
        shownTexts().clear();
        LoadOutcome outcome;
        RgbImage* image = loadRgbImage(path.c_str());
        for (const ShownText& shown : shownTexts()) {
            EXPECT_EQ(shown.caption, "Error");
            outcome.texts.push_back(shown.text);
        }
        if (image != nullptr) {
            outcome.loaded = true;
            outcome.width = image->width;
            outcome.height = image->height;
            outcome.colors = pixelColors(image);
            free(image->pixels);
            free(image);
        }
        return outcome;
    }

    LoadOutcome load(const Bytes& bytes) {
        EXPECT_TRUE(writeBytes(path, bytes));
        return loadFile();
    }

    std::string directory;
    std::string path;
};
