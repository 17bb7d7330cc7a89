// A preload library for the window benchmark: counts the calls by which a program shows a
// picture (SDL 2's render present, window-surface update and GL swap; SDL 1.2's flip, rectangle
// updates and GL swap; the GL window system's copy of a part of the back buffer, looked up
// through SDL, once per rectangle) in a 64-bit counter at the start of the file named by
// KAGAMI_PRESENT_COUNTER, which the probe reads while the program runs. Works for any program
// on either SDL, so two engines are counted the same way.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<uint64_t>* counter() {
    static std::atomic<uint64_t>* mapped = [] {
        const char* path = std::getenv("KAGAMI_PRESENT_COUNTER");
        if (!path) {
            return static_cast<std::atomic<uint64_t>*>(nullptr);
        }
        const int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return static_cast<std::atomic<uint64_t>*>(nullptr);
        }
        void* p = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return p == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(p);
    }();
    return mapped;
}

// One library function may call another of the counted ones (an update of one rectangle that
// updates a list of them): only the outermost call counts.
thread_local int depth = 0;

struct Counted {
    Counted() {
        if (depth++ == 0) {
            if (auto* c = counter()) {
                c->fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    ~Counted() { --depth; }
};

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
CopySubBuffer realCopySubBuffer = nullptr;

void countedCopySubBuffer(void* display, unsigned long drawable, int x, int y, int w, int h) {
    Counted counted;
    realCopySubBuffer(display, drawable, x, y, w, h);
}

} // namespace

extern "C" {

void* SDL_GL_GetProcAddress(const char* name) {
    static auto real = next<void* (*)(const char*)>("SDL_GL_GetProcAddress");
    void* function = real(name);
    if (function && std::strcmp(name, "glXCopySubBufferMESA") == 0) {
        realCopySubBuffer = reinterpret_cast<CopySubBuffer>(function);
        return reinterpret_cast<void*>(&countedCopySubBuffer);
    }
    return function;
}

void SDL_RenderPresent(void* renderer) {
    Counted counted;
    static auto real = next<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
    Counted counted;
    static auto real = next<int (*)(void*)>("SDL_UpdateWindowSurface");
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    Counted counted;
    static auto real = next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    return real(window, rects, count);
}

void SDL_GL_SwapWindow(void* window) {
    Counted counted;
    static auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
    real(window);
}

int SDL_Flip(void* screen) {
    Counted counted;
    static auto real = next<int (*)(void*)>("SDL_Flip");
    return real(screen);
}

void SDL_UpdateRect(void* screen, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    Counted counted;
    static auto real =
        next<void (*)(void*, int32_t, int32_t, uint32_t, uint32_t)>("SDL_UpdateRect");
    real(screen, x, y, w, h);
}

void SDL_UpdateRects(void* screen, int count, void* rects) {
    Counted counted;
    static auto real = next<void (*)(void*, int, void*)>("SDL_UpdateRects");
    real(screen, count, rects);
}

void SDL_GL_SwapBuffers() {
    Counted counted;
    static auto real = next<void (*)()>("SDL_GL_SwapBuffers");
    real();
}

} // extern "C"
