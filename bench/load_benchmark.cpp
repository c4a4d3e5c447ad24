// Times loadRgbImage on generated pictures, side by side with what a load
// can be measured against:
// - floor: a warm copy of the result's number of bytes, the least any
//   reader that hands back a new picture must do;
// - fresh_floor: the floor of the loader's two-block structure, which
//   converts into a 24-bit picture and then repacks it: two blocks of the
//   result's size new from the system (as the loader gets them, backed with
//   huge pages where the system has them on), each filled with one copy;
// - two other readers of the format, its peers: stb_image asking for 3
//   channels, and SDL2 loading the file and converting it to 24-bit RGB. A
//   peer that can't read a picture is not timed on it; the summary says why.
// After the runs it prints a table of times, megabytes of result per second
// and the ratios between them, and one of the peak memory of a load.
//
// The last picture is a small one at the start of an 8 GiB file that is a
// hole for the rest, as a file being written by another program may be:
// loading it must cost what the picture needs, not what the file's size says.
//
// The pictures are written to a temporary folder at start and removed at the
// end. Google Benchmark's flags apply, e.g. --benchmark_repetitions=5 (the
// table then uses the medians) or --benchmark_filter=rgb24; and --cold times
// loads that each come after a pause, as at a viewer's start (see
// pauseBeforeColdLoad).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "dib/dib.h"
#include "platform/memory_blocks.h"

namespace {

// How much memory one load held at its peak, against what it may hold: the
// mapped file, the 24-bit picture (rows padded to 4 bytes) and the result.
struct PeakMemory {
    double measuredMegabytes = NAN;
    double boundMegabytes = NAN;
};

// A picture the benchmarks load, and what each reader made of it.
struct BenchPicture {
    std::string name;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
    std::string path;
    std::string check;  // whether the loader's result matches a peer's
    PeakMemory peak;
    uint64_t sparseTail = 0;   // bytes of hole after the picture, as in a huge file that holds it at its start
    std::string stbFailure{};  // why stb_image can't read it; empty when it can
    std::string sdlFailure{};  // why SDL2 can't read it; empty when it can
};

enum class Reader { loader, floor, freshFloor, stbImage, sdl2 };
const char* const readerNames[] = {"loader", "floor", "fresh_floor", "stb_image", "sdl2"};

uint64_t resultBytes(const BenchPicture& picture) {
    return uint64_t{static_cast<uint32_t>(picture.width)} * static_cast<uint32_t>(picture.height) * 3;
}

// With --cold, every load (and fresh floor) comes after a pause of
// coldPauseMilliseconds, timed out, and each benchmark makes coldLoads of
// them, one a repetition, so that the table shows their median:
// memory then is as a single load at a viewer's start finds it. On a
// virtual machine whose host takes freed memory back after a second or
// two, memory touched right after it was freed (as in a tight loop) costs
// far less than memory touched later.
bool coldMode = false;
constexpr unsigned coldPauseMilliseconds = 2500;
constexpr int coldLoads = 5;

void pauseBeforeColdLoad(benchmark::State& state) {
    if (!coldMode) return;
    state.PauseTiming();
    usleep(coldPauseMilliseconds * 1000);
    state.ResumeTiming();
}

long minorFaults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The result of each reader as packed R, G, B rows, bottom row first; empty
// when the reader failed.
std::vector<uint8_t> loaderPixels(const BenchPicture& picture) {
    std::vector<uint8_t> pixels;
    if (RgbImage* image = loadRgbImage(picture.path.c_str())) {
        pixels.assign(image->pixels, image->pixels + resultBytes(picture));
        free(image->pixels);
        free(image);
    }
    return pixels;
}

// Empty, with the reason in `failure`, when the peer can't read the picture.
std::vector<uint8_t> stbPixels(const BenchPicture& picture, std::string* failure) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, channels = 0;
    if (uint8_t* top = stbi_load(picture.path.c_str(), &width, &height, &channels, 3)) {
        size_t rowBytes = size_t{static_cast<uint32_t>(width)} * 3;
        for (int y = height - 1; y >= 0; --y) pixels.insert(pixels.end(), top + y * rowBytes, top + (y + 1) * rowBytes);
        stbi_image_free(top);
    } else {
        *failure = stbi_failure_reason();
    }
    return pixels;
}

std::vector<uint8_t> sdlPixels(const BenchPicture& picture, std::string* failure) {
    std::vector<uint8_t> pixels;
    SDL_Surface* loaded = SDL_LoadBMP(picture.path.c_str());
    SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (rgb != nullptr) {
        const uint8_t* top = static_cast<const uint8_t*>(rgb->pixels);
        for (int y = rgb->h - 1; y >= 0; --y) {
            pixels.insert(pixels.end(), top + y * rgb->pitch, top + y * rgb->pitch + rgb->w * 3);
        }
    } else {
        *failure = SDL_GetError();
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return pixels;
}

// Notes which peers can't read the picture, and compares the loader's result
// with the first peer that reads it.
std::string checkAgainstPeers(BenchPicture* picture) {
    std::vector<uint8_t> stb = stbPixels(*picture, &picture->stbFailure);
    std::vector<uint8_t> sdl = sdlPixels(*picture, &picture->sdlFailure);
    std::vector<uint8_t> loaded = loaderPixels(*picture);
    if (loaded.empty()) return "loader fails";
    if (!stb.empty()) return loaded == stb ? "same as stb_image" : "DIFFERS from stb_image";
    if (!sdl.empty()) return loaded == sdl ? "same as sdl2" : "DIFFERS from sdl2";
    return "no peer reads it";
}

// Kilobytes of the process's resident memory: now (VmRSS) or at its peak
// since the last resetPeakResidentMemory (VmHWM).
long residentKilobytes(const char* field) {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kilobytes = -1;
    size_t fieldLength = strlen(field);
    while (fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, field, fieldLength) == 0 && line[fieldLength] == ':')
            kilobytes = atol(line + fieldLength + 1);
    }
    fclose(status);
    return kilobytes;
}

bool resetPeakResidentMemory() {
    FILE* clearRefs = fopen("/proc/self/clear_refs", "w");
    if (clearRefs == nullptr) return false;
    bool reset = fputs("5", clearRefs) >= 0;
    return fclose(clearRefs) == 0 && reset;
}

// The growth of resident memory (the file's mapped pages included) from
// before one load to its peak, and the bound it must keep to.
PeakMemory measurePeakMemory(const BenchPicture& picture) {
    PeakMemory peak;
    struct stat file;
    if (stat(picture.path.c_str(), &file) != 0) return peak;
    uint64_t pictureBytes = bitmapRowStride(picture.width, 24) * bitmapRowCount(picture.height);
    double mappedBytes = static_cast<double>(file.st_size - picture.sparseTail);  // the hole is never read
    peak.boundMegabytes = (mappedBytes + pictureBytes + resultBytes(picture)) / 1e6;
    if (!resetPeakResidentMemory()) return peak;
    long before = residentKilobytes("VmRSS");
    RgbImage* image = loadRgbImage(picture.path.c_str());
    long highest = residentKilobytes("VmHWM");
    if (image != nullptr && before >= 0 && highest >= 0) peak.measuredMegabytes = (highest - before) * 1024 / 1e6;
    if (image != nullptr) free(image->pixels);
    free(image);
    return peak;
}

void countResult(benchmark::State& state, const BenchPicture& picture, long faultsBefore) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * resultBytes(picture)));
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(minorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void benchLoader(benchmark::State& state, const BenchPicture* picture) {
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        pauseBeforeColdLoad(state);
        RgbImage* image = loadRgbImage(picture->path.c_str());
        if (image == nullptr) {
            state.SkipWithError("loadRgbImage fails on this picture");
            break;
        }
        benchmark::DoNotOptimize(image->pixels);
        free(image->pixels);
        free(image);
    }
    countResult(state, *picture, faultsBefore);
}

void benchFloor(benchmark::State& state, const BenchPicture* picture) {
    size_t size = resultBytes(*picture);
    std::vector<uint8_t> source(size, 0x5A), destination(size, 0);
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        memcpy(destination.data(), source.data(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    countResult(state, *picture, faultsBefore);
}

// `size` bytes new from the system, all pages faulted in at once, as the
// loader gets its large blocks (backed with huge pages where the system has
// them on, see pagePolicy); release with free.
uint8_t* newPrefaultedBlock(size_t size) { return static_cast<uint8_t*>(allocatePrefaultedResultBlock(size)); }

// The system's setting named `name` of transparent huge pages (Linux), as
// it reads, its choice in brackets; "none" where it has none.
std::string hugePageSetting(const char* name) {
    std::string path = std::string("/sys/kernel/mm/transparent_hugepage/") + name;
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) return "none";
    char line[128] = "";
    if (fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
    fclose(file);
    std::string setting = line;
    while (!setting.empty() && setting.back() == '\n') setting.pop_back();
    return setting;
}

// The page policy the loads were timed under: the loader (and the fresh
// floor) advise blocks of 1 MiB or more for huge pages, which the system's
// settings then grant or not.
std::string pagePolicy() {
    return "Pages: blocks of 1 MiB or more advised for transparent huge pages (MADV_HUGEPAGE), aligned to their "
           "size;\nthe system's setting: enabled \"" +
           hugePageSetting("enabled") + "\", defrag \"" + hugePageSetting("defrag") + "\"\n";
}

void benchFreshFloor(benchmark::State& state, const BenchPicture* picture) {
    size_t size = resultBytes(*picture);
    std::vector<uint8_t> source(size, 0x5A);
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        pauseBeforeColdLoad(state);
        uint8_t* picturePixels = newPrefaultedBlock(size);
        uint8_t* resultPixels = picturePixels ? newPrefaultedBlock(size) : nullptr;
        if (resultPixels == nullptr) {
            free(picturePixels);
            state.SkipWithError("out of memory");
            break;
        }
        memcpy(picturePixels, source.data(), size);
        memcpy(resultPixels, picturePixels, size);
        benchmark::DoNotOptimize(resultPixels);
        benchmark::ClobberMemory();
        free(picturePixels);
        free(resultPixels);
    }
    countResult(state, *picture, faultsBefore);
}

void benchStbImage(benchmark::State& state, const BenchPicture* picture) {
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        pauseBeforeColdLoad(state);
        int width = 0, height = 0, channels = 0;
        uint8_t* pixels = stbi_load(picture->path.c_str(), &width, &height, &channels, 3);
        if (pixels == nullptr) {
            state.SkipWithError((std::string("stb_image: ") + stbi_failure_reason()).c_str());
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    countResult(state, *picture, faultsBefore);
}

void benchSdl2(benchmark::State& state, const BenchPicture* picture) {
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        pauseBeforeColdLoad(state);
        SDL_Surface* loaded = SDL_LoadBMP(picture->path.c_str());
        SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
        if (rgb == nullptr) {
            SDL_FreeSurface(loaded);
            state.SkipWithError((std::string("SDL2: ") + SDL_GetError()).c_str());
            break;
        }
        benchmark::DoNotOptimize(rgb->pixels);
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(loaded);
    }
    countResult(state, *picture, faultsBefore);
}

std::string benchmarkName(Reader reader, const BenchPicture& picture) {
    return std::string(readerNames[static_cast<int>(reader)]) + "/" + picture.name;
}

// One time per benchmark name: the median of the repetitions when there
// are several, else the run's own time. Failed runs are remembered too.
struct Timing {
    double milliseconds = NAN;
    std::string failure;
};

// Shows each run as the console does and keeps its time for the table.
class RecordingReporter : public benchmark::ConsoleReporter {
   public:
    std::map<std::string, Timing> timings;

    // The console's header, its warning that the library was built for
    // debugging explained: Debian's libbenchmark is compiled without NDEBUG,
    // which keeps the library's own checks on. The code it times, the loop
    // included, is compiled here, with this build's flags.
    bool ReportContext(const Context& context) override {
        std::ostream& errors = GetErrorStream();
        std::ostringstream header;
        SetErrorStream(&header);
        bool reported = ConsoleReporter::ReportContext(context);
        SetErrorStream(&errors);
        std::istringstream lines(header.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Library was built as DEBUG") != std::string::npos) {
                line =
                    "Note: the benchmark library (Debian's) was built without NDEBUG, so its own checks run; the "
                    "timed code is built here,\nwith this build's flags, and is not affected.";
            }
            errors << line << '\n';
        }
        return reported;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            Timing& timing = timings[name];
            if (run.error_occurred) {
                timing.failure = run.error_message;
            } else if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                         : std::isnan(timing.milliseconds)) {
                timing.milliseconds = run.GetAdjustedRealTime() * millisecondsPerUnit(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

   private:
    static double millisecondsPerUnit(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1.0;
            case benchmark::kSecond: return 1e3;
        }
        return NAN;
    }
};

std::string formatTime(const Timing& timing, int width) {
    char text[32];
    if (!std::isnan(timing.milliseconds)) {
        snprintf(text, sizeof text, "%*.2f", width, timing.milliseconds);
    } else {
        snprintf(text, sizeof text, "%*s", width, timing.failure.empty() ? "-" : "fails");
    }
    return text;
}

std::string formatRatio(double ratio, int width) {
    char text[32];
    if (std::isnan(ratio)) {
        snprintf(text, sizeof text, "%*s", width, "-");
    } else {
        snprintf(text, sizeof text, "%*.1fx", width - 1, ratio);
    }
    return text;
}

// The summary: times in milliseconds, the loader's result in MB/s, how many
// times faster the loader is than each peer, how many times each floor it
// takes, and the largest speed-up over the fastest peer that a load of this
// structure could reach here (fastest peer / fresh floor); whether the
// loader's pixels match a peer's; and why a peer was not timed.
void printSummary(const std::vector<BenchPicture>& pictures, const RecordingReporter& reporter) {
    printf(
        "\nSummary: ms per load (medians when repeated). floor = a warm copy of the result's bytes; fresh = two new\n"
        "blocks of the result's size filled with one copy each, the floor of the loader's two-block structure (a\n"
        "24-bit picture, then the result); \"vs\" = peer time / loader time; \"/\" = loader time / floor time;\n"
        "reachable = fastest peer / fresh, the most a load of this structure could gain on the peers here\n");
    printf("%s", pagePolicy().c_str());
    printf("%-16s %8s %6s %7s %7s %9s %8s %7s %7s %6s %6s %9s  %s\n", "picture", "loader", "MB/s", "floor", "fresh",
           "stb_image", "sdl2", "vs stb", "vs sdl2", "/floor", "/fresh", "reachable", "check");
    std::vector<std::string> untimed;
    for (const BenchPicture& picture : pictures) {
        auto timing = [&](Reader reader) {
            auto found = reporter.timings.find(benchmarkName(reader, picture));
            return found == reporter.timings.end() ? Timing{} : found->second;
        };
        Timing loader = timing(Reader::loader), floor = timing(Reader::floor), fresh = timing(Reader::freshFloor);
        Timing stb = timing(Reader::stbImage), sdl = timing(Reader::sdl2);
        if (std::isnan(loader.milliseconds) && loader.failure.empty()) continue;  // filtered out
        double megabytesPerSecond = resultBytes(picture) / 1e6 / (loader.milliseconds / 1e3);
        double versusStb = stb.milliseconds / loader.milliseconds;
        double versusSdl = sdl.milliseconds / loader.milliseconds;
        double fastestPeer = std::fmin(stb.milliseconds, sdl.milliseconds);  // ignores one not timed
        printf("%-16s %8s %6.0f %7s %7s %9s %8s %7s %7s %6s %6s %9s  %s\n", picture.name.c_str(),
               formatTime(loader, 8).c_str(), megabytesPerSecond, formatTime(floor, 7).c_str(),
               formatTime(fresh, 7).c_str(), formatTime(stb, 9).c_str(), formatTime(sdl, 8).c_str(),
               formatRatio(versusStb, 7).c_str(), formatRatio(versusSdl, 7).c_str(),
               formatRatio(loader.milliseconds / floor.milliseconds, 6).c_str(),
               formatRatio(loader.milliseconds / fresh.milliseconds, 6).c_str(),
               formatRatio(fastestPeer / fresh.milliseconds, 9).c_str(), picture.check.c_str());
        if (!picture.stbFailure.empty())
            untimed.push_back(picture.name + ": stb_image can't read it (" + picture.stbFailure + ")");
        if (!picture.sdlFailure.empty())
            untimed.push_back(picture.name + ": SDL2 can't read it (" + picture.sdlFailure + ")");
    }
    if (!untimed.empty()) printf("\nNot timed (\"-\" above):\n");
    for (const std::string& line : untimed) printf("  %s\n", line.c_str());

    printf(
        "\nPeak memory of one load: growth of resident memory (mapped file included), against the bound of\n"
        "mapped file + 24-bit picture + result\n");
    printf("%-16s %9s %9s %6s\n", "picture", "peak MB", "bound MB", "share");
    for (const BenchPicture& picture : pictures) {
        printf("%-16s %9.1f %9.1f %5.0f%%\n", picture.name.c_str(), picture.peak.measuredMegabytes,
               picture.peak.boundMegabytes, 100 * picture.peak.measuredMegabytes / picture.peak.boundMegabytes);
    }
}

bool writePicture(const BenchPicture& picture) {
    Bytes bytes = picture.compression == BI_RLE8 ? makeRle8Bmp(picture.width, picture.height)
                                                 : makeNoiseBmp(picture.width, picture.height, picture.bitCount);
    return writeBytes(picture.path, bytes) &&
           truncate(picture.path.c_str(), static_cast<off_t>(bytes.size() + picture.sparseTail)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--cold") != 0) continue;
        coldMode = true;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    errorPopupsEnabled = 0;

    char folderPattern[] = "/tmp/korvil-bench-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    std::string folder = folderPattern;
    std::vector<BenchPicture> pictures = {
        {"rgb24_4096x4096", 4096, 4096, 24, BI_RGB, "", "", {}},
        {"rgb24_3001x2001", 3001, 2001, 24, BI_RGB, "", "", {}},
        {"pal1_4096x4096", 4096, 4096, 1, BI_RGB, "", "", {}},
        {"pal8_4096x4096", 4096, 4096, 8, BI_RGB, "", "", {}},
        {"rgb32_4096x4096", 4096, 4096, 32, BI_RGB, "", "", {}},
        {"rle8_4096x4096", 4096, 4096, 8, BI_RLE8, "", "", {}},
        {"rgb24_64x48_8GiB", 64, 48, 24, BI_RGB, "", "", {}, uint64_t{8} << 30},
    };
    bool written = true;
    for (BenchPicture& picture : pictures) {
        picture.path = folder + "/" + picture.name + ".bmp";
        written = written && writePicture(picture);
        picture.check = checkAgainstPeers(&picture);
        picture.peak = measurePeakMemory(picture);
    }

    if (written) {
        for (const BenchPicture& picture : pictures) {
            auto add = [&](Reader reader, void (*function)(benchmark::State&, const BenchPicture*)) {
                benchmark::internal::Benchmark* added =
                    benchmark::RegisterBenchmark(benchmarkName(reader, picture).c_str(), function, &picture)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                if (coldMode && reader != Reader::floor) added->Iterations(1)->Repetitions(coldLoads);
            };
            add(Reader::loader, benchLoader);
            add(Reader::floor, benchFloor);
            add(Reader::freshFloor, benchFreshFloor);
            if (picture.stbFailure.empty()) add(Reader::stbImage, benchStbImage);
            if (picture.sdlFailure.empty()) add(Reader::sdl2, benchSdl2);
        }
        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(pictures, reporter);
    } else {
        fprintf(stderr, "cannot write the pictures to %s\n", folder.c_str());
    }

    for (const BenchPicture& picture : pictures) unlink(picture.path.c_str());
    rmdir(folder.c_str());
    benchmark::Shutdown();
    return written ? 0 : 1;
}
