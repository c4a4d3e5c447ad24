// An OpenGL that crashes inside korvil, as Mesa does when an allocation
// fails under it: preloaded (LD_PRELOAD), it stands in front of the real
// glXCreateNewContext and glDrawPixels, and the one that CRASHING_GL_CALL
// names crashes when korvil reaches it: glXCreateNewContext (which GLUT
// calls as it opens the window) reads memory that is not there, glDrawPixels
// (which draws the picture) aborts. The other goes on to the real one.

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isTheCrashingCall(const char* name) {
    const char* named = getenv("CRASHING_GL_CALL");
    return named != nullptr && strcmp(named, name) == 0;
}

}  // namespace

extern "C" GLXContext glXCreateNewContext(Display* display, GLXFBConfig config, int renderType, GLXContext shareList,
                                          Bool direct) {
    if (isTheCrashingCall("glXCreateNewContext")) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return *static_cast<GLXContext volatile*>(page);
    }
    using Real = GLXContext (*)(Display*, GLXFBConfig, int, GLXContext, Bool);
    auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glXCreateNewContext"));
    return real(display, config, renderType, shareList, direct);
}

extern "C" void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
    if (isTheCrashingCall("glDrawPixels")) abort();
    using Real = void (*)(GLsizei, GLsizei, GLenum, GLenum, const void*);
    auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawPixels"));
    real(width, height, format, type, pixels);
}
