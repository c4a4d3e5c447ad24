// The box on Windows: MessageBoxA shows it, and when MessageBoxA can't (it
// returns 0 in a session without a desktop, and -1 under Wine without a
// display) the caption and text go to standard error instead, on one line.
// MessageBoxA is replaced in this program's import table by a stand-in that
// answers as the system would, so that each answer can be had here.

#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/message_box.h"
#include "tests/support/visible_promises.h"

namespace {

int boxAnswer = IDOK;
std::string boxCaption, boxText;

int WINAPI standInMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    boxCaption = caption;
    boxText = text;
    return boxAnswer;
}

// Points this program's import of `function` from `library` at
// `replacement`; returns what it pointed at, or null where there is none.
void* replaceImport(const char* library, const char* function, void* replacement) {
    uint8_t* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name != 0;
         ++module) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), library) != 0) continue;
        auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
        auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++address) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            VirtualProtect(&address->u1.Function, sizeof address->u1.Function, PAGE_READWRITE, &protection);
            void* previous = reinterpret_cast<void*>(address->u1.Function);
            address->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&address->u1.Function, sizeof address->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}

// What showMessageBox wrote to standard error for `text` under korvil's caption.
std::string standardErrorOfShowing(const char* text) {
    char folder[MAX_PATH], name[MAX_PATH];
    EXPECT_NE(GetTempPathA(sizeof folder, folder), 0u);
    EXPECT_NE(GetTempFileNameA(folder, "krv", 0, name), 0u);
    FILE* capture = fopen(name, "w+b");
    EXPECT_NE(capture, nullptr);
    fflush(stderr);
    const int standardError = _dup(_fileno(stderr));
    _dup2(_fileno(capture), _fileno(stderr));
    showMessageBox(promised::boxCaption, text);
    fflush(stderr);
    _dup2(standardError, _fileno(stderr));
    _close(standardError);
    fclose(capture);
    std::ifstream written(name, std::ios::binary);
    std::string output((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    written.close();
    DeleteFileA(name);
    // Whether the line ends in "\r\n" or "\n" is the C library's choice.
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    return output;
}

class WindowsMessageBox : public ::testing::Test {
   protected:
    void SetUp() override {
        system_ = replaceImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(standInMessageBoxA));
        ASSERT_NE(system_, nullptr) << "this program does not import MessageBoxA";
    }
    void TearDown() override {
        if (system_ != nullptr) replaceImport("user32.dll", "MessageBoxA", system_);
    }
    void* system_ = nullptr;
};

TEST_F(WindowsMessageBox, TheTextGoesToStandardErrorOnlyWhenNoBoxCouldBeShown) {
    struct Answer {
        const char* what;
        int returned;
        std::string written;
    };
    const std::string line = promised::standardErrorLine(promised::unknownFormatText);
    const Answer answers[] = {
        {"dismissed with OK", IDOK, ""},
        {"no desktop to show it on", 0, line},
        {"Wine without a display", -1, line},
    };
    for (const Answer& answer : answers) {
        boxAnswer = answer.returned;
        boxCaption.clear();
        boxText.clear();
        EXPECT_EQ(standardErrorOfShowing(promised::unknownFormatText), answer.written) << answer.what;
        EXPECT_EQ(boxCaption, promised::boxCaption) << answer.what;
        EXPECT_EQ(boxText, promised::unknownFormatText) << answer.what;
    }
}

}  // namespace
