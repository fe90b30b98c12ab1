#pragma once
// A one-chapter project of two short paragraphs that the research tests ask their questions of.
#include "core/model.hpp"

namespace mirefold::test_support {

inline core::Project storm_project()
{
    core::Project project;
    project.id = "p";
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    core::File file;
    file.id = "f1";
    file.title = "Storm";
    file.blocks = { core::Block { "b1", "p", "The storm broke over the lighthouse.", std::nullopt },
        core::Block { "b2", "p", "Mira leaves the harbour at dawn.", std::nullopt } };
    project.tree.children.push_back(file);
    return project;
}

}
