// Loads fixtures through loadRgbImage from a temporary file, recording the
// texts it would show instead of showing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "platform/test_seams.h"
#include "tests/support/left_behind.h"
#include "tests/support/test_pictures.h"
#include "tests/support/visible_promises.h"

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

// A new empty folder in the system's folder for temporary files.
inline std::string makeTemporaryFolder() {
    std::random_device entropy;
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("korvil-test-" + std::to_string(entropy()));
        if (std::filesystem::create_directory(folder, error)) return folder.string();
    }
    return std::string();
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
        directory = makeTemporaryFolder();
        ASSERT_FALSE(directory.empty());
        path = (std::filesystem::path(directory) / "KORVIL.BMP").string();
        shownTexts().clear();
        messageBoxRecorder = recordShownText;
        errorPopupsEnabled = 1;
    }
    void TearDown() override {
        messageBoxRecorder = nullptr;
        errorPopupsEnabled = 1;
        std::error_code error;
        std::filesystem::remove(path, error);
        std::filesystem::remove(directory, error);
    }

    LoadOutcome loadFile() {
        shownTexts().clear();
        LoadOutcome outcome;
        RgbImage* image = loadRgbImage(path.c_str());
        for (const ShownText& shown : shownTexts()) {
            EXPECT_EQ(shown.caption, promised::boxCaption);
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
