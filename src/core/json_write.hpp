#pragma once

// The stored JSON form of a project and of each of its records.

#include "core/model.hpp"

#include <nlohmann/json.hpp>

namespace mirefold::core {

using Json = nlohmann::json;

// The stored JSON form of a project. The object type keeps members in byte order of the key, so
// printing gives them sorted whatever order they were added in. Never fails.
Json project_to_json(const Project& project);

// Whole floats below 2^53 in magnitude become integers (signed when negative, -0.0 gives 0), other
// finite floats stay floats, NaN and infinities become null.
Json float_to_json_number(double value);

// Writers of the other records, for callers that store one record on its own.
Json folder_to_json(const Folder& folder);
Json file_to_json(const File& file);
Json block_to_json(const Block& block);
Json note_to_json(const Note& note);
Json whiteboard_to_json(const Whiteboard& board);
Json card_to_json(const Card& card);
Json edge_to_json(const Edge& edge);
Json board_folder_to_json(const BoardFolder& folder);
Json link_to_json(const Link& link);
Json endpoint_to_json(const Endpoint& endpoint);
Json publication_layout_to_json(const PublicationLayout& layout);

}
