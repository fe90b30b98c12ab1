#pragma once

// The interactive items a frame log recorded, for headless tests that check where controls lie.
#include "ui/text_layout.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace mirefold::test_support {

// The rectangles of every interactive item of every frame in the closed log at `path`, which is
// then removed.
inline std::vector<ui::Rect> logged_item_rects(const std::filesystem::path& path)
{
    std::vector<ui::Rect> items;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json frame = nlohmann::json::parse(line);
            for (const auto& item : frame["items"]) {
                const auto& r = item["rect"];
                items.push_back({ r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() });
            }
        }
    }
    std::filesystem::remove(path);
    return items;
}

// The texts the last frame in the closed log at `path` drew (each with its text, rect and words),
// as the frame log records them; the log is then removed.
inline nlohmann::json logged_texts(const std::filesystem::path& path)
{
    std::string last;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                last = line;
    }
    std::filesystem::remove(path);
    if (last.empty())
        return nlohmann::json::array();
    return nlohmann::json::parse(last)["texts"];
}

}
