/*
 * Holds a T through an owning pointer whose null state is the empty state, so there is no separate
 * flag to keep in step. Copies clone the value, moves hand over the pointer, and the copying
 * assignments share one helper that overwrites a held value in place. As with std::optional, `*`
 * is unchecked and `value()` throws when empty.
 */
#pragma once

// An optional value kept on the heap: one pointer when absent, for members that almost every record
// leaves out (a block's typography), where std::optional would hold the whole value in each of them.
// It is a value like std::optional: copies are deep and independent, == compares the values.

#include <memory>
#include <optional>
#include <utility>

namespace mirefold::core {

template<class T>
class OptionalBox {
public:
    OptionalBox() noexcept = default;
    OptionalBox(std::nullopt_t) noexcept { }
    OptionalBox(const T& value) : m_value(std::make_unique<T>(value)) { }
    OptionalBox(T&& value) : m_value(std::make_unique<T>(std::move(value))) { }
    OptionalBox(const std::optional<T>& value) : m_value(value ? std::make_unique<T>(*value) : nullptr) { }
    OptionalBox(const OptionalBox& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) { }
    // Unlike a moved-from std::optional, the source is left empty, and references to the value
    // stay valid in the new owner.
    OptionalBox(OptionalBox&&) noexcept = default;
    ~OptionalBox() = default;

    OptionalBox& operator=(const OptionalBox& other)
    {
        if (this != &other)
            assign(other.m_value.get());
        return *this;
    }
    OptionalBox& operator=(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    OptionalBox& operator=(const T& value)
    {
        assign(&value);
        return *this;
    }
    OptionalBox& operator=(T&& value)
    {
        // Moves into the existing object when there is one, so references to it survive and the
        // box allocates nothing.
        if (m_value)
            *m_value = std::move(value);
        else
            m_value = std::make_unique<T>(std::move(value));
        return *this;
    }
    OptionalBox& operator=(const std::optional<T>& value)
    {
        assign(value ? &*value : nullptr);
        return *this;
    }

    operator std::optional<T>() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    // Precondition: the box holds a value. `->` instead gives a null pointer for an empty box.
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

    T& value() &
    {
        check();
        return *m_value;
    }
    const T& value() const&
    {
        check();
        return *m_value;
    }
    template<class U>
    T value_or(U&& fallback) const
    {
        // Returns a new T either way; the fallback is converted only when the box is empty.
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { m_value.reset(); }
    template<class... Args>
    T& emplace(Args&&... args)
    {
        // The new value is built before the old one is destroyed, so a throwing constructor leaves
        // the old one in place, and the arguments may refer to it.
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

    friend bool operator==(const OptionalBox& a, const OptionalBox& b)
    {
        // The states are compared first: values are read only when both sides hold one, and two
        // empty boxes are equal.
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const OptionalBox& a, const T& b) { return a && *a == b; }
    friend bool operator==(const OptionalBox& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

private:
    // Reuses the held value's storage when there is one, as std::optional does.
    void assign(const T* value)
    {
        if (!value)
            m_value.reset();
        else if (m_value)
            *m_value = *value;
        else
            m_value = std::make_unique<T>(*value);
    }
    void check() const
    {
        if (!m_value)
            throw std::bad_optional_access();
    }

    std::unique_ptr<T> m_value;
};

}
