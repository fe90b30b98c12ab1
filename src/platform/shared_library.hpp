#pragma once

// Shared libraries loaded only by the runs that need them.

#include "platform/result.hpp"

#include <string>

namespace mirefold::platform {

// A shared library loaded while the program runs, for code only some runs need: loading it at
// start-up would cost every run its relocations and start-up work. It stays loaded for the rest of
// the run, since most libraries cannot be unloaded safely once used.
class LoadedLibrary {
public:
    // Loads `name` through the system's own search ("libcurl.so.4"), or by path when it holds a
    // separator. The error is the loader's own reason, for the caller's sentence.
    [[nodiscard]] static Result<LoadedLibrary> open(const std::string& name);

    // The address of the exported `symbol`, or null when the library has none.
    void* find(const char* symbol) const;

    // Sets `function` to the exported function `symbol`; false when the library has none.
    template<class F>
    bool bind(F& function, const char* symbol) const
    {
        function = reinterpret_cast<F>(find(symbol));
        return function != nullptr;
    }

private:
    explicit LoadedLibrary(void* handle) : m_handle(handle) { }
    void* m_handle = nullptr;
};

// Binds a list of functions of one library and keeps the first the library lacks, so that a loader
// binds them all in a row and names what was missing once.
class SymbolBinder {
public:
    explicit SymbolBinder(const LoadedLibrary& library) : m_library(library) { }

    template<class F>
    void operator()(F& function, const char* symbol)
    {
        if (!m_library.bind(function, symbol) && !m_missing)
            m_missing = symbol;
    }

    // The first symbol not found, or null when every one was.
    const char* missing() const { return m_missing; }

private:
    const LoadedLibrary& m_library;
    const char* m_missing = nullptr;
};

}
