#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace mirefold::core {

// Positions in a UTF-8 text, one type per unit, so that a byte offset cannot be handed where a
// character or UTF-16 index is meant. A position moves by a count, two positions of one kind are a
// count apart, and positions of different kinds neither mix nor compare.
enum class ByteOffset : std::size_t {};
enum class CharIndex : std::size_t {};
enum class Utf16Index : std::size_t {};

template<class T>
concept TextIndex = std::same_as<T, ByteOffset> || std::same_as<T, CharIndex> || std::same_as<T, Utf16Index>;

template<TextIndex I>
constexpr std::size_t to_size(I index)
{
    return std::to_underlying(index);
}

template<TextIndex I>
constexpr I operator+(I index, std::size_t count)
{
    return I{to_size(index) + count};
}

template<TextIndex I>
constexpr I operator-(I index, std::size_t count)
{
    return I{to_size(index) - count};
}

template<TextIndex I>
constexpr std::size_t operator-(I end, I start)
{
    return to_size(end) - to_size(start);
}

template<TextIndex I>
constexpr I& operator+=(I& index, std::size_t count)
{
    return index = index + count;
}

template<TextIndex I>
constexpr I& operator-=(I& index, std::size_t count)
{
    return index = index - count;
}

}
