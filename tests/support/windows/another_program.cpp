/*
 * Reaches Linux from a Windows test run under Wine by looking up Wine's own exports at run time.
 * unixPathOf turns a Windows path into its Linux one, runLinuxProgram starts a Linux program and
 * waits for it, and resizeFileAsAnotherProgram uses both to run truncate on a file.
 * makeVanishedPage and removeVanishedPage allocate and release a two-page block whose second page
 * cannot be read.
 */
#include "tests/support/another_program.h"

#include <windows.h>

#include "tests/support/windows/linux_programs.h"

using UnixFileName = char* (*)(const wchar_t* name);

std::string unixPathOf(const std::string& path) {
    auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Outside Wine the export is absent, so an empty result is how callers tell they are not under
    // Wine.
    if (unixFileName == nullptr) return std::string();
    std::wstring wide(path.begin(), path.end());
    char* unixName = unixFileName(wide.c_str());
    if (unixName == nullptr) return std::string();
    std::string result = unixName;
    // The name comes back on the process heap, so it is copied into the string before being freed
    // there.
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

using UnixSpawn = LONG(__cdecl*)(char* const* arguments, int wait);

bool runLinuxProgram(std::vector<std::string> arguments) {
    auto spawn = reinterpret_cast<UnixSpawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) return false;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    // The argument list must end with a null pointer; the pointers stay valid because `arguments`
    // lives until spawn returns.
    argv.push_back(nullptr);
    // The 1 makes spawn wait for the program, and only a zero result counts as success.
    return spawn(argv.data(), 1) == 0;
}

bool resizeFileAsAnotherProgram(const std::string& path, uint64_t size) {
    const std::string unixPath = unixPathOf(path);
    return !unixPath.empty() && runLinuxProgram({"/usr/bin/truncate", "-s", std::to_string(size), unixPath});
}

// Two committed pages, the second of which no read may touch: reading it
// raises EXCEPTION_ACCESS_VIOLATION, which the guard takes as it takes a
// page of a cut-short file under Wine.
bool makeVanishedPage(VanishedPage* pages) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    pages->pageBytes = system.dwPageSize;
    pages->bytes =
        static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * pages->pageBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (pages->bytes == nullptr) return false;
    // Both pages get a known byte before the second is closed off.
    for (size_t i = 0; i < 2 * pages->pageBytes; ++i) pages->bytes[i] = 0x5a;
    DWORD before;
    // Only the second page loses access, so reads of the first succeed and the first byte past it
    // faults.
    return VirtualProtect(pages->bytes + pages->pageBytes, pages->pageBytes, PAGE_NOACCESS, &before) != 0;
}

void removeVanishedPage(VanishedPage* pages) {
    if (pages->bytes != nullptr) VirtualFree(pages->bytes, 0, MEM_RELEASE);
    pages->bytes = nullptr;
}
