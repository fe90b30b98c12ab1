#pragma once

// What the project list shows of one project.

#include <cstdint>
#include <optional>
#include <string>

namespace mirefold::store {

inline constexpr std::string_view UNREADABLE_PROJECT_NAME = "Unreadable project";

// One row of the project list.
struct ProjectSummary {
    std::string id;
    std::string name;
    std::optional<std::string> content_modified;
    std::uint64_t revision = 0;

    bool operator==(const ProjectSummary&) const = default;
};

}
