// The floor under the window's own start-up and memory: a bare SDL2 window with an OpenGL 3.3 core
// context, made as the application makes its own, that clears once, swaps and ends. With
// MIREFOLD_DEBUG set it prints the same "first frame shown" line as the application, so
// bench/window_figures.py reads both the same way; with BARE_WINDOW_HOLD_SECONDS it stays open
// that long after the swap, so its private memory can be read beside the application's.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

double clock_seconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Seconds since the process started, from its start time in /proc/self/stat.
double seconds_since_start()
{
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file)
        return 0.0;
    char text[4096] = {};
    std::size_t size = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[size] = '\0';
    const char* close = nullptr;
    for (const char* p = text; *p; ++p)
        if (*p == ')')
            close = p;
    if (!close)
        return 0.0;
    unsigned long long ticks = 0;
    // After the name: the state, then fields 4 to 21; the start time is field 22.
    const char* p = close + 2;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
    }
    ticks = std::strtoull(p, nullptr, 10);
    return clock_seconds(CLOCK_BOOTTIME) - static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1320, 860,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (std::getenv("MIREFOLD_DEBUG"))
        std::fprintf(stderr, "first frame shown at %.3fs, %.3fs of processor time\n", seconds_since_start(),
            clock_seconds(CLOCK_PROCESS_CPUTIME_ID));
    if (const char* hold = std::getenv("BARE_WINDOW_HOLD_SECONDS")) {
        // Asleep but for its events, as an idle window is.
        Uint32 until = SDL_GetTicks() + static_cast<Uint32>(std::atof(hold) * 1000.0);
        SDL_Event event;
        for (;;) {
            int left = static_cast<int>(until - SDL_GetTicks());
            if (left <= 0 || (SDL_WaitEventTimeout(&event, left) && event.type == SDL_QUIT))
                break;
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
