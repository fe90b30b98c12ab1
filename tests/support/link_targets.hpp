#pragma once

// The web link targets of the fixture html/link_targets.txt, each with whether the link check takes
// it: every layer that takes links (the sanitiser, the export parser, the editor) reads the same list.
#include <fstream>
#include <string>
#include <vector>

namespace mirefold::test_support {

struct LinkTargetCase {
    std::string href;
    bool accepted;
};

inline std::vector<LinkTargetCase> link_target_cases()
{
    std::ifstream in(std::string(MIREFOLD_FIXTURES_DIR) + "/html/link_targets.txt");
    std::vector<LinkTargetCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("accept ") || line.starts_with("refuse "))
            cases.push_back({ line.substr(7), line.starts_with("accept ") });
    }
    return cases;
}

}
