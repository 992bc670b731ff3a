#include "platform/sdl/display_lost.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace quorvex {

namespace {

std::function<void()>* last_words_hook = nullptr;

// Xlib's own types, kept opaque: SDL loads libX11 at run time, and the game needs only
// this one entry point of it.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

extern "C" int display_gone(void*) {
    if (last_words_hook && *last_words_hook) (*last_words_hook)();
    std::fputs("quorvex: lost the connection to the display; the game has ended\n", stderr);
    std::fflush(stderr);
    // Xlib exits when this handler returns; nothing that still holds the dead display may run.
    ::_exit(1);
}

}  // namespace

void on_display_lost(std::function<void()> last_words) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // The copy of libX11 that SDL already loaded, not a second one.
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    auto* set = reinterpret_cast<SetIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
    if (set) {
        static std::function<void()> hook;
        hook = std::move(last_words);
        last_words_hook = &hook;
        set(display_gone);
    }
    ::dlclose(x11);  // SDL keeps its own reference
}

}  // namespace quorvex
