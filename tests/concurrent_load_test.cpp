// Loads in several threads at once, one of whose files another program cuts
// short while its pixels are converted: that load alone ends with the
// conversion text, the others load their pictures whole. And a thread that
// blocks SIGBUS is guarded all the same.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dib/load_steps.h"
#include "platform/test_seams.h"
#include "tests/support/load_fixture.h"

namespace {

// The texts the load of the calling thread shows.
thread_local std::vector<std::string>* threadTexts = nullptr;

void recordThreadText(const char*, const char* text) {
    if (threadTexts != nullptr) threadTexts->push_back(text);
}

// Each thread's part in a round: its file, cut to `cutTo` bytes (when not
// negative) just before its pixels are converted.
struct ThreadLoad {
    std::string path;
    int64_t cutTo = -1;
    LoadOutcome outcome;
};

thread_local ThreadLoad* currentLoad = nullptr;

// All loads of a round wait for one another before their pixels are
// converted (the file to cut short already cut), so that their conversions
// overlap.
struct Meeting {
    std::mutex lock;
    std::condition_variable arrived;
    int expected = 0;
    int count = 0;
};
Meeting meeting;

void cutThenMeet(LoadStep step) {
    if (step != LoadStep::pixelsAboutToBeConverted || currentLoad == nullptr) return;
    if (currentLoad->cutTo >= 0) {
        EXPECT_EQ(truncate(currentLoad->path.c_str(), currentLoad->cutTo), 0);
    }
    std::unique_lock<std::mutex> held(meeting.lock);
    ++meeting.count;
    meeting.arrived.notify_all();
    meeting.arrived.wait(held, [] { return meeting.count >= meeting.expected; });
}

void loadInThisThread(ThreadLoad* load) {
    std::vector<std::string> texts;
    threadTexts = &texts;
    currentLoad = load;
    RgbImage* image = loadRgbImage(load->path.c_str());
    currentLoad = nullptr;
    threadTexts = nullptr;
    load->outcome.texts = texts;
    if (image != nullptr) {
        load->outcome.loaded = true;
        load->outcome.width = image->width;
        load->outcome.height = image->height;
        load->outcome.colors = pixelColors(image);
        free(image->pixels);
        free(image);
    }
}

// Pictures of `side` x `side` pixels, each pixel's colour from its place.
Bytes picture24(int32_t side) {
    DibContents dib;
    dib.width = side;
    dib.height = side;
    std::vector<std::vector<uint32_t>> rows(side);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) rows[y].push_back(0x010000u * (x & 0xFF) + 0x0100u * (y & 0xFF) + 0x40);
    }
    dib.pixels = packRows(rows, 24);
    return buildBmp(dib);
}

Bytes runLength8(int32_t side) {
    DibContents dib;
    dib.width = side;
    dib.height = side;
    dib.bitCount = 8;
    dib.compression = 1;
    dib.colorsUsed = 2;
    dib.palette = {0x102030, 0x405060};
    for (int32_t y = 0; y < side; ++y) {
        // Runs of two pixels: a stream of many pages.
        for (int32_t x = 0; x < side; x += 2) {
            dib.pixels.insert(dib.pixels.end(), {0x02, static_cast<uint8_t>((x / 2 + y) % 2)});
        }
        dib.pixels.insert(dib.pixels.end(), {0x00, 0x00});
    }
    dib.pixels.insert(dib.pixels.end(), {0x00, 0x01});
    return buildBmp(dib);
}

using ConcurrentLoads = LoaderTest;

TEST_F(ConcurrentLoads, AFileCutShortInOneThreadEndsOnlyThatLoad) {
    const struct {
        const char* name;
        Bytes file;
        int64_t cutTo;  // inside the pixels
    } kinds[] = {
        {"24 bits", picture24(1024), 1500000},
        {"8-bit run-length", runLength8(1024), 500000},
    };
    messageBoxRecorder = recordThreadText;
    loadStepReached = cutThenMeet;
    const int descriptorsBefore = countOpenFiles();
    for (const auto& kind : kinds) {
        ASSERT_TRUE(writeBytes(path, kind.file));
        LoadOutcome whole = loadFile();
        ASSERT_TRUE(whole.loaded) << kind.name;
        // Three threads: the second one's file is cut short, each round.
        for (int round = 0; round < 8; ++round) {
            ThreadLoad loads[3];
            for (int i = 0; i < 3; ++i) {
                loads[i].path = directory + "/" + std::to_string(i) + ".BMP";
                ASSERT_TRUE(writeBytes(loads[i].path, kind.file));
            }
            loads[1].cutTo = kind.cutTo;
            meeting.expected = 3;
            meeting.count = 0;
            std::thread threads[3];
            for (int i = 0; i < 3; ++i) threads[i] = std::thread(loadInThisThread, &loads[i]);
            for (std::thread& thread : threads) thread.join();

            EXPECT_FALSE(loads[1].outcome.loaded) << kind.name;
            EXPECT_EQ(loads[1].outcome.texts, std::vector<std::string>{promised::conversionErrorText}) << kind.name;
            for (int i : {0, 2}) {
                ASSERT_TRUE(loads[i].outcome.loaded) << kind.name << ": thread " << i;
                EXPECT_TRUE(loads[i].outcome.texts.empty()) << kind.name << ": thread " << i;
                EXPECT_TRUE(loads[i].outcome.colors == whole.colors) << kind.name << ": thread " << i;
            }
            for (const ThreadLoad& load : loads) {
                EXPECT_EQ(countMappingsOf(load.path), 0) << kind.name;
                unlink(load.path.c_str());
            }
        }
    }
    loadStepReached = nullptr;
    EXPECT_EQ(countOpenFiles(), descriptorsBefore);
}

// A parent's blocked SIGBUS survives exec, and a thread may block it too:
// the guard takes the fault all the same, instead of the process ending.
TEST_F(ConcurrentLoads, AThreadBlockingSigbusStillGetsTheConversionText) {
    ASSERT_TRUE(writeBytes(path, picture24(64)));
    messageBoxRecorder = recordThreadText;
    loadStepReached = cutThenMeet;
    ThreadLoad load;
    load.path = path;
    load.cutTo = 5000;
    meeting.expected = 1;
    meeting.count = 0;
    std::thread thread([&] {
        sigset_t sigbus;
        sigemptyset(&sigbus);
        sigaddset(&sigbus, SIGBUS);
        pthread_sigmask(SIG_BLOCK, &sigbus, nullptr);
        loadInThisThread(&load);
        sigset_t after;
        pthread_sigmask(SIG_BLOCK, nullptr, &after);
        EXPECT_TRUE(sigismember(&after, SIGBUS)) << "the thread's mask was not given back";
    });
    thread.join();
    loadStepReached = nullptr;
    EXPECT_FALSE(load.outcome.loaded);
    EXPECT_EQ(load.outcome.texts, std::vector<std::string>{promised::conversionErrorText});
}

}  // namespace
