/*
 * Checks how pattern templates with placeholders such as «NAME» are expanded into compiled
 * patterns for one scan. A registry of known names is built first, the context is made from it,
 * and the templates are then expanded against that context, which also holds the cache and the
 * running text of earlier passages. The last test covers that running text, whose results depend
 * on the order in which passages are passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/facts/fact_storage.hpp"
#include "continuity/facts/templates.hpp"

using namespace mirefold::continuity;

namespace {

// Each inner list is one entity, with ids e0, e1 and so on. Its first name doubles as the title,
// so an inner list must not be empty. Repeating a name in two lists gives two entities that share
// it.
EntityRegistry registry_of_names(const std::vector<std::vector<std::string>>& names)
{
    std::vector<EntityEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EntityEntry entry{"e" + std::to_string(i), names[i].front(), "character", {}};
        for (const std::string& name : names[i])
            entry.names.push_back({name, "title", name});
        entries.push_back(std::move(entry));
    }
    return index_registry_names(std::move(entries));
}

std::string first_name_match(FactContext& context, std::string_view text)
{
    // The outer parentheses make the matched name capture group 1. The flags leave out "i", so
    // matching in any case has to come from the name pattern itself.
    const auto re = expand_template(context, "(«NAME»)", "", "u");
    const auto caps = mirefold::pattern::js_captures(*re, text);
    return caps ? std::string(mirefold::pattern::js_capture_text(*caps, text, 1)) : std::string();
}

TEST(Templates, NamesLongestFirstOncePerTextAndWithinTheLimits)
{
    const ScanInput input;
    // Two entities share "Ann", and "Annabel" begins with it. The name of 121 characters is too
    // long and must be left out of the pattern without marking the context as truncated.
    const EntityRegistry registry = registry_of_names({{"Ann"}, {"Annabel"}, {"Ann"}, {std::string(121, 'x')}});
    FactContext context = build_name_pattern(registry, input, {});
    EXPECT_EQ(first_name_match(context, "annabel came"), "annabel") << "known names match in any case, longest first";
    const std::string& name = context.placeholders.at("NAME");
    EXPECT_EQ(name.find(std::string(121, 'x')), std::string::npos);
    // Finding the same position from the front and from the back means a single occurrence. The
    // bar at the end separates "Ann" from the start of "Annabel", where another letter follows.
    EXPECT_EQ(name.find("(?:a|A)(?:n|N)(?:n|N)|"), name.rfind("(?:a|A)(?:n|N)(?:n|N)|")) << "a shared name once";
    EXPECT_FALSE(context.truncated);
}

TEST(Templates, MoreThanFourThousandNamesTruncate)
{
    std::vector<std::vector<std::string>> names;
    for (int i = 0; i < 4'001; ++i)
        names.push_back({"N" + std::to_string(100'000 + i)});
    // Replaces the last name, so the count stays at 4,001, one too many. "Nx" has two characters
    // against seven for the others, such as "N100000", which makes it the one to go.
    names.back() = {"Nx"};
    const ScanInput input;
    const EntityRegistry registry = registry_of_names(names);
    FactContext context = build_name_pattern(registry, input, {});
    EXPECT_TRUE(context.truncated);
    EXPECT_EQ(context.placeholders.at("NAME").find("(?:n|N)(?:x|X)"), std::string::npos) << "the shortest is dropped";
}

TEST(Templates, EmptyRegistryStillReadsPronounsCaseSensitively)
{
    const ScanInput input;
    const EntityRegistry registry;
    FactContext context = build_name_pattern(registry, input, {});
    const auto subject = expand_template(context, "^«SUBJECT»$", "", "u");
    // "Mara" matches although the registry is empty, because a capitalised word is accepted as a
    // possible name.
    for (const char* word : {"she", "He", "her", "His", "Mara"})
        EXPECT_TRUE(mirefold::pattern::js_is_match(*subject, word)) << word;
    EXPECT_FALSE(mirefold::pattern::js_is_match(*subject, "sHE")) << "neither a pronoun as listed nor a capitalised name";
    // The same word passes once the flags include "i", so case is decided by the flags of each
    // expansion.
    EXPECT_TRUE(mirefold::pattern::js_is_match(*expand_template(context, "^(?:«SUBJECT»)$", "", "iu"), "sHE"));
}

TEST(Templates, ColourContextAndCache)
{
    const ScanInput input;
    const EntityRegistry registry;
    FactContext context = build_name_pattern(registry, input, {});
    // The third argument drives the other placeholders: "eyes" turns «ED» into "eyed" and «WORD»
    // into "eyes", and "hair" gives "haired" and "hair".
    const auto eyes = expand_template(context, "«C»-«ED» «WORD»", "eyes", "u");
    EXPECT_EQ(eyes->group_count(), 2u) << "the whole match and «C»";
    EXPECT_TRUE(mirefold::pattern::js_is_match(*eyes, "grey-eyed eyes"));
    EXPECT_TRUE(mirefold::pattern::js_is_match(*expand_template(context, "^«C»-«ED» «WORD»$", "hair", "u"), "red-haired hair"));
    EXPECT_TRUE(mirefold::pattern::js_is_match(*expand_template(context, "^a«C»«ED»«WORD»b$", "", "u"), "ab"));
    // Compares the returned handles: the same template, word and flags must hand back the very
    // pattern compiled before.
    EXPECT_EQ(expand_template(context, "«C»-«ED» «WORD»", "eyes", "u"), eyes) << "compiled once per scan";
    // Four expansions after the first would not fit: the repeated one adds nothing, which leaves
    // three entries.
    EXPECT_EQ(context.template_cache.size(), 3u);
}

TEST(Templates, RunningContextFollowsOneDocument)
{
    const ScanInput input;
    const EntityRegistry registry;
    FactContext context = build_name_pattern(registry, input, {});
    // The file is optional because a card has none, and the group defaults to manuscript so that
    // the card row alone has to name another.
    auto passage = [](std::string ref, std::string text, std::optional<std::string> file, std::string group = "manuscript") {
        Passage p;
        p.ref = std::move(ref);
        p.group = std::move(group);
        p.location.file_id = std::move(file);
        p.plain_text = std::make_shared<const std::string>(std::move(text));
        return p;
    };
    // Each call returns the text that came before the passage and then takes the passage in, so
    // these lines depend on their order.
    EXPECT_EQ(rolling_passage_context(context, passage("block:1", "One.", "f1")), "");
    EXPECT_EQ(rolling_passage_context(context, passage("block:2", std::string(5'000, 'a'), "f1")), " One.");
    // The running text keeps its last 3,200 characters. After 5,000 letters "a" the earlier "
    // One." has been pushed out completely.
    EXPECT_EQ(rolling_passage_context(context, passage("block:3", "Three.", "f1")), std::string(3'200, 'a'));
    EXPECT_EQ(rolling_passage_context(context, passage("card:c", "Card.", std::nullopt, "card")), "");
    EXPECT_EQ(rolling_passage_context(context, passage("block:4", "Four.", "f1")), "") << "a card in between";
    Passage gap = passage("block:5", "Five.", "f1");
    // A gap resets the context even though the passage before it belongs to the same file.
    gap.after_gap = true;
    EXPECT_EQ(rolling_passage_context(context, gap), "");
    EXPECT_EQ(rolling_passage_context(context, passage("block:6", "Six.", "f2")), "");
}

}
