#pragma once

// The byte layout of what the window keeps between starts (the interface atlas, the interface
// program): values written as this machine holds them, read back only by the same build's kind of
// machine, every read checked against what is left.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace mirefold::ui {

class KeptBytesWriter {
public:
    template<class T>
    void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_out.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void put_bytes(const void* data, std::size_t size) { m_out.append(static_cast<const char*>(data), size); }
    void put_bytes(std::string_view bytes) { m_out.append(bytes); }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

class KeptBytesReader {
public:
    explicit KeptBytesReader(std::string_view bytes) : m_rest(bytes) { }
    // False, leaving `value` as it was, when fewer bytes are left than it takes.
    template<class T>
    bool get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_rest.size() < sizeof(T))
            return false;
        std::memcpy(&value, m_rest.data(), sizeof(T));
        m_rest.remove_prefix(sizeof(T));
        return true;
    }
    // The next `size` bytes, pointing into what is read; none when fewer are left.
    std::optional<std::string_view> get_bytes(std::size_t size)
    {
        if (m_rest.size() < size)
            return std::nullopt;
        auto bytes = m_rest.substr(0, size);
        m_rest.remove_prefix(size);
        return bytes;
    }
    bool done() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

}
