#include "core/derived_text.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace mirefold::core {

namespace {

bool is_table_block(const Block& block) { return block.tag == "table"; }

// A 64-bit hash of the markup's bytes, taken on every look at a kept value, and the warm word count
// looks at every block's: four independent lanes of eight bytes each, so that the multiplications
// of one lane need not wait for those of another, which keeps that count within about twice the
// time the byte comparison with a copy took. The mixing is that of the common 64-bit four-lane
// hashes; every byte and the length count.
constexpr std::uint64_t PRIME_1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t PRIME_2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t PRIME_3 = 0x165667B19E3779F9u;
constexpr std::uint64_t PRIME_4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t PRIME_5 = 0x27D4EB2F165667C5u;

std::uint64_t read_u64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t read_u32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t lane_round(std::uint64_t acc, std::uint64_t input)
{
    return std::rotl(acc + input * PRIME_2, 31) * PRIME_1;
}

std::uint64_t merge_lane(std::uint64_t h, std::uint64_t lane)
{
    return (h ^ lane_round(0, lane)) * PRIME_1 + PRIME_4;
}

std::uint64_t html_hash(std::string_view html)
{
    const char* p = html.data();
    const char* const end = p + html.size();
    std::uint64_t h = PRIME_5;
    if (html.size() >= 32) {
        std::uint64_t v1 = PRIME_1 + PRIME_2;
        std::uint64_t v2 = PRIME_2;
        std::uint64_t v3 = 0;
        std::uint64_t v4 = 0 - PRIME_1;
        for (; end - p >= 32; p += 32) {
            v1 = lane_round(v1, read_u64(p));
            v2 = lane_round(v2, read_u64(p + 8));
            v3 = lane_round(v3, read_u64(p + 16));
            v4 = lane_round(v4, read_u64(p + 24));
        }
        h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        for (std::uint64_t lane : { v1, v2, v3, v4 })
            h = merge_lane(h, lane);
    }
    h += html.size();
    for (; end - p >= 8; p += 8)
        h = std::rotl(h ^ lane_round(0, read_u64(p)), 27) * PRIME_1 + PRIME_4;
    if (end - p >= 4) {
        h = std::rotl(h ^ (read_u32(p) * PRIME_1), 23) * PRIME_2 + PRIME_3;
        p += 4;
    }
    for (; p < end; ++p)
        h = std::rotl(h ^ (static_cast<unsigned char>(*p) * PRIME_5), 11) * PRIME_1;
    h ^= h >> 33;
    h *= PRIME_2;
    h ^= h >> 29;
    h *= PRIME_3;
    h ^= h >> 32;
    return h;
}

}

bool DerivedText::derived_from(const Block& block) const
{
    return table == is_table_block(block) && m_html_size == block.html.size() && m_html_hash == html_hash(block.html);
}

// The value and its shared counts take one allocation of 64 bytes: one value is kept for every
// block of the open project.
static_assert(sizeof(DerivedText) <= 40);

DerivedText DerivedText::derive(const Block& block)
{
    DerivedText out;
    out.m_html_size = static_cast<std::uint32_t>(std::min<std::size_t>(block.html.size(), UINT32_MAX));
    out.m_html_hash = html_hash(block.html);
    out.table = is_table_block(block);
    std::string plain = html_to_plain_text(block.html);
    out.words = static_cast<std::uint32_t>(std::min<std::uint64_t>(count_words(plain), UINT32_MAX));
    if (plain != block.html) {
        // Built by appending, the text has room for up to twice its length; the value is kept for
        // every block of the open project, so it keeps no more than its text.
        plain.shrink_to_fit();
        out.m_plain = std::make_unique<const std::string>(std::move(plain));
    }
    if (auto anchors = parse_note_carriers(block.html, out.table))
        out.anchors = std::make_unique<const ParsedNoteCarriers>(std::move(*anchors));
    return out;
}

std::shared_ptr<const DerivedText> kept_derived_text(const Block& block)
{
    std::shared_ptr<const DerivedText> held = block.derived.load();
    if (held && !held->derived_from(block))
        held.reset();
    return held;
}

std::shared_ptr<const DerivedText> derived_text(const Block& block)
{
    if (std::shared_ptr<const DerivedText> held = kept_derived_text(block))
        return held;
    // Two threads may both derive the same markup here; either value is right, so the last kept wins.
    auto fresh = std::make_shared<const DerivedText>(DerivedText::derive(block));
    block.derived.store(fresh);
    return fresh;
}

bool keep_derived_text(const Block& block, std::shared_ptr<const DerivedText> value)
{
    if (!value || !value->derived_from(block) || kept_derived_text(block))
        return false;
    block.derived.store(std::move(value));
    return true;
}

void carry_derived_texts(const std::vector<Block>& from, const std::vector<Block>& into)
{
    std::unordered_map<std::string_view, const Block*> by_id;
    by_id.reserve(from.size());
    for (const Block& block : from)
        by_id.try_emplace(block.id, &block);
    for (const Block& block : into) {
        if (auto it = by_id.find(block.id); it != by_id.end())
            keep_derived_text(block, kept_derived_text(*it->second));
    }
}

std::size_t derived_text_bytes(const DerivedText& text)
{
    // make_shared puts the value and its counts in one allocation; strings past the short-string
    // buffer hold their characters apart.
    auto string_heap = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
    std::size_t bytes = sizeof(DerivedText) + 2 * sizeof(long);
    if (text.m_plain)
        bytes += sizeof(std::string) + string_heap(*text.m_plain);
    if (text.anchors) {
        bytes += sizeof(ParsedNoteCarriers);
        if (text.anchors->rewritten)
            bytes += string_heap(*text.anchors->rewritten);
        for (auto const& [id, sup] : text.anchors->carriers)
            bytes += sizeof(std::pair<std::string, bool>) + string_heap(id);
    }
    return bytes;
}

}
