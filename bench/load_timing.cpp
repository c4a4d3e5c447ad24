// The time loadRgbImage takes on three 4096 x 4096 pictures (24 bits, 8
// bits, 8-bit run-length), measured inside the process, so that a program
// run under an emulator (the Windows build under Wine) is timed without its
// start-up: built for every system, to set the builds side by side.
// Usage: load_timing [ROUNDS]. Prints the median and the fastest of ROUNDS
// warm loads of each (7 by default), in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "dib/dib.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvil-load-timing";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        Bytes file;
    } pictures[] = {
        {"24 bits", makeNoiseBmp(4096, 4096, 24)},
        {"8 bits", makeNoiseBmp(4096, 4096, 8)},
        {"8-bit run-length", makeRle8Bmp(4096, 4096)},
    };
    printf("%-18s %10s %10s  (ms, %d warm loads)\n", "4096 x 4096", "median", "fastest", rounds);
    int failures = 0;
    for (const auto& picture : pictures) {
        const std::string path = (folder / "KORVIL.BMP").string();
        if (!writeBytes(path, picture.file)) return 2;
        std::vector<double> times;
        for (int round = 0; round <= rounds; ++round) {  // the first one warms the file up
            auto start = std::chrono::steady_clock::now();
            RgbImage* image = loadRgbImage(path.c_str());
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (image == nullptr) {
                ++failures;
                break;
            }
            free(image->pixels);
            free(image);
            if (round > 0) times.push_back(took.count());
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        printf("%-18s %10.1f %10.1f\n", picture.name, times[times.size() / 2], times.front());
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
