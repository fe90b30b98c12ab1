#pragma once

#include "core/model.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace mirefold::gen {

// The corpus folder the build was configured with.
std::filesystem::path default_corpus_dir();

// A valid project of about `words` words of manuscript prose taken from the corpus novels: parts
// and chapters in folders, paragraphs with headings, quotes, lists, scene breaks and a few tables,
// footnotes and endnotes with their anchors, snapshots, tags and metadata, boards of cards with
// edges in a board tree, and links. The same words and seed always give the same project.
[[nodiscard]] Result<core::Project> gen_project(std::size_t words, std::uint64_t seed,
    const std::filesystem::path& corpus_dir = default_corpus_dir());

}
