#pragma once

// The object reader: statements of a person's own thing lost or used.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_text.hpp"

namespace mirefold::storyreaders {

// A person's own thing lost (role "gone") or used (role "use").
struct ObjectHit {
    std::string person;
    std::string thing;
    std::string_view role;
    std::string_view kind;
    std::size_t chapter = 0;
    std::size_t passage = 0;
    // Where the noun starts in the passage.
    std::size_t start = 0;
    std::size_t noun_end = 0;
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
    // How a thing was lost: "B" broken, "D" sold, "G" given away, "L" lost, "P" pawned, "S" stolen,
    // "T" thrown away; none for a use.
    std::optional<char32_t> loss_code;
};

// The text right after a noun carries on its word: a letter, a digit, "-", "_" or U+2010.
bool noun_continues(std::string_view after);

std::vector<ObjectHit> read_objects(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                                    ReasonCounts* reasons = nullptr);
// Index names of known gender that the named patterns may match, in key order.
std::vector<std::string_view> gendered_simple_names(const PeopleIndex& people);
std::string_view pronoun_tag(std::string_view tag);

}
