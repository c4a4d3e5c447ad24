// Checks the loader against a copy of the BMP conformance suite: loads every
// .bmp file under its g/, q/ and b/ folders and checks the outcome against
// the table of expected outcomes in its README.md, rows such as
//   | `g/pal1wb.bmp` | exactly `reference/pal1.png` |
//   | `g/pal8v4.bmp` | a box: "TEXT" |   (one of the loader's failure texts)
// Usage: bmpsuite_check SUITE_DIR. Prints one line a file and exits non-zero
// when any outcome differs from the table.

#include <dirent.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "platform/test_seams.h"

namespace {

std::string shown;

void recordText(const char*, const char* text) { shown += text; }

std::vector<std::string> bmpFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp") names.push_back(name);
        }
        closedir(listing);
    }
    return names;
}

// The README's expectation for each file, by its path under the suite.
std::map<std::string, std::string> readExpectations(const std::string& suite) {
    std::map<std::string, std::string> expectations;
    std::ifstream readme(suite + "/README.md");
    std::string line;
    while (std::getline(readme, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        size_t nameEnd = line.find('`', 3);
        size_t cellStart = line.find("| ", nameEnd);
        if (nameEnd == std::string::npos || cellStart == std::string::npos) continue;
        std::string cell = line.substr(cellStart + 2);
        if (!cell.empty() && cell.back() == '|') cell.pop_back();
        while (!cell.empty() && cell.back() == ' ') cell.pop_back();
        expectations[line.substr(3, nameEnd - 3)] = cell;
    }
    return expectations;
}

// The text between the first two `marks` in `text`.
std::string between(const std::string& text, char mark) {
    size_t start = text.find(mark);
    size_t end = text.find(mark, start + 1);
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start + 1, end - start - 1);
}

// The reference's pixels as 8-bit red, green, blue, top row first; a 16-bit
// reference rounded to 8 bits.
std::vector<uint8_t> loadReference(const std::string& path, int* width, int* height) {
    int channels;
    std::vector<uint8_t> pixels;
    if (stbi_is_16_bit(path.c_str())) {
        stbi_us* wide = stbi_load_16(path.c_str(), width, height, &channels, 3);
        if (wide == nullptr) return pixels;
        for (size_t i = 0; i < size_t(*width) * *height * 3; ++i) pixels.push_back((wide[i] * 2 + 257) / 514);
        stbi_image_free(wide);
    } else {
        stbi_uc* narrow = stbi_load(path.c_str(), width, height, &channels, 3);
        if (narrow == nullptr) return pixels;
        pixels.assign(narrow, narrow + size_t(*width) * *height * 3);
        stbi_image_free(narrow);
    }
    return pixels;
}

// "exact", or where the first difference lies.
std::string compare(const RgbImage* image, const std::string& referencePath) {
    int width = 0, height = 0;
    std::vector<uint8_t> reference = loadReference(referencePath, &width, &height);
    if (reference.empty()) return "no reference";
    if (width != image->width || height != image->height) {
        return "size " + std::to_string(image->width) + "x" + std::to_string(image->height) + " vs " +
               std::to_string(width) + "x" + std::to_string(height);
    }
    for (int y = 0; y < height; ++y) {
        // The reference's first row is the top one; the image's is the bottom one.
        const uint8_t* expected = reference.data() + size_t(height - 1 - y) * width * 3;
        const uint8_t* actual = image->pixels + size_t(y) * width * 3;
        for (int i = 0; i < width * 3; ++i) {
            if (expected[i] != actual[i]) {
                return "differs at x " + std::to_string(i / 3) + " y " + std::to_string(y) + ": " +
                       std::to_string(actual[i]) + " for " + std::to_string(expected[i]);
            }
        }
    }
    return "exact";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s SUITE_DIR\n", argv[0]);
        return 2;
    }
    std::string suite = argv[1];
    std::map<std::string, std::string> expectations = readExpectations(suite);
    messageBoxRecorder = recordText;
    int mismatches = 0;
    for (const char* folder : {"g", "q", "b"}) {
        for (const std::string& name : bmpFiles(suite + "/" + folder)) {
            std::string file = std::string(folder) + "/" + name;
            std::string expected = expectations.count(file) ? expectations[file] : "";
            shown.clear();
            RgbImage* image = loadRgbImage((suite + "/" + file).c_str());
            std::string outcome;
            bool matches;
            if (image != nullptr) {
                outcome = "loaded " + std::to_string(image->width) + "x" + std::to_string(image->height);
                if (expected.rfind("exactly", 0) == 0) {
                    std::string verdict = compare(image, suite + "/" + between(expected, '`'));
                    outcome += ", " + verdict;
                    matches = verdict == "exact";
                } else {
                    matches = expected.rfind("a box or a picture", 0) == 0 || expected == "its pixels as stored";
                }
                free(image->pixels);
                free(image);
            } else {
                outcome = "refused: " + shown;
                matches = expected.rfind("a box or a picture", 0) == 0 ||
                          (expected.rfind("a box:", 0) == 0 && between(expected, '"') == shown);
            }
            if (!matches) ++mismatches;
            printf("%-4s %-26s %s%s\n", matches ? "ok" : "FAIL", file.c_str(), outcome.c_str(),
                   matches ? "" : ("; expected " + expected).c_str());
        }
    }
    printf("%d files differ from the table\n", mismatches);
    return mismatches == 0 ? 0 : 1;
}
