#include "core/derived_text.hpp"

#include "core/text.hpp"

#include <string_view>
#include <unordered_map>

namespace mirefold::core {

namespace {

bool is_table_block(const Block& block) { return block.tag == "table"; }

}

bool DerivedText::derived_from(const Block& block) const
{
    return table == is_table_block(block) && html == block.html;
}

DerivedText DerivedText::derive(const Block& block)
{
    DerivedText out;
    out.html = block.html;
    out.table = is_table_block(block);
    std::string plain = html_to_plain_text(block.html);
    out.words = count_words(plain);
    if (plain == block.html)
        out.m_plain_is_html = true;
    else
        out.m_plain = std::move(plain);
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
    std::size_t bytes = sizeof(DerivedText) + 2 * sizeof(long) + string_heap(text.html);
    if (&text.plain_text() != &text.html)
        bytes += string_heap(text.plain_text());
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
