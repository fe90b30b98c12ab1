#pragma once

// Ownership of a handle of a C interface, released when it goes out of scope.

#include <utility>

namespace mirefold::platform {

// Owns one handle of a C interface (a descriptor, a directory stream, a library object) and gives
// it back through `Release` when it goes out of scope or is replaced; `Empty` owns nothing.
template<class Handle, auto Release, Handle Empty = Handle {}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) { }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, Empty)) { }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_handle, Empty));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Empty; }

    // Gives the handle up without releasing it.
    [[nodiscard]] Handle release() noexcept { return std::exchange(m_handle, Empty); }

    void reset(Handle handle = Empty) noexcept
    {
        Handle old = std::exchange(m_handle, handle);
        // A release that fails here has no one to tell; a caller that must know uses close().
        if (old != Empty)
            (void)Release(old);
    }

    // Releases the owned handle now and gives what the release answered, for a release that can
    // report a failure (closing a descriptor reports a late write error).
    auto close() { return Release(std::exchange(m_handle, Empty)); }

private:
    Handle m_handle = Empty;
};

}
