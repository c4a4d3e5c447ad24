// An SDL2 that shows its boxes through Wayland first, as a build of SDL
// whose drivers come in that order does: when WAYLAND_DISPLAY names a socket
// that takes the connection, the box is up there, on the compositor, until
// the compositor goes; otherwise it hands the box to the real SDL2
// (REAL_SDL2_LIBRARY), which draws it on the X display DISPLAY names. Found
// in front of the real one (LD_LIBRARY_PATH, as libSDL2-2.0.so.0) by the
// test of the display korvil's box goes to. (Debian's own SDL2 tries X11
// first, so with it alone nothing would show where the box went.)

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True once the box was up on the compositor that WAYLAND_DISPLAY names
// (a name in XDG_RUNTIME_DIR, or a path) and the compositor went; false when
// there is none to take it.
bool showOnWayland() {
    const char* name = getenv("WAYLAND_DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string path = name[0] == '/' ? name : std::string(runtime != nullptr ? runtime : "") + "/" + name;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (compositor < 0) return false;
    if (connect(compositor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(compositor);
        return false;
    }
    char byte;
    ssize_t got;
    do {
        got = read(compositor, &byte, 1);
    } while (got > 0 || (got < 0 && errno == EINTR));
    close(compositor);
    return true;
}

}  // namespace

extern "C" int SDL_ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, void* window) {
    if (showOnWayland()) return 0;
    void* real = dlopen(REAL_SDL2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (real == nullptr) return -1;
    using Show = int (*)(uint32_t, const char*, const char*, void*);
    auto show = reinterpret_cast<Show>(dlsym(real, "SDL_ShowSimpleMessageBox"));
    return show != nullptr ? show(flags, title, message, window) : -1;
}
