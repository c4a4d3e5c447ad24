#include "tests/support/left_behind.h"

#include <windows.h>

// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The committed regions of the views of the file at `path`, each given to
// `visit` with whether it starts a view. A view's file is named by its
// device ("\Device\HarddiskVolume1\..."): it is the file at `path` when
// its name ends with the path past the drive.
template <typename Visit>
void visitViewsOf(const std::string& path, Visit visit) {
    const std::string pastDrive = lowered(path.size() > 2 && path[1] == ':' ? path.substr(2) : path);
    const char* address = nullptr;
    MEMORY_BASIC_INFORMATION region;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_MAPPED) {
            char name[MAX_PATH * 2];
            DWORD length = GetMappedFileNameA(GetCurrentProcess(), region.BaseAddress, name, sizeof name);
            std::string mapped = lowered(std::string(name, length));
            if (mapped.size() >= pastDrive.size() &&
                mapped.compare(mapped.size() - pastDrive.size(), pastDrive.size(), pastDrive) == 0) {
                visit(region.BaseAddress == region.AllocationBase, region.RegionSize);
            }
        }
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
}

}  // namespace

int countOpenFiles() {
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return static_cast<int>(handles);
}

int countMappingsOf(const std::string& path) {
    int count = 0;
    visitViewsOf(path, [&](bool startsView, size_t) { count += startsView; });
    return count;
}

uint64_t mappedBytesOf(const std::string& path) {
    uint64_t bytes = 0;
    visitViewsOf(path, [&](bool, size_t size) { bytes += size; });
    return bytes;
}
