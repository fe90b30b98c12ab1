#pragma once

// What a frame log recorded, the interactive items and the texts, for headless tests that check
// where controls and words lie.
#include "ui/frame_log.hpp"
#include "ui/text_layout.hpp"

#include <filesystem>
#include <fstream>
#include <imgui.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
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

// The last frame line with texts in the closed log at `path` (null when there is none); the log is
// then removed.
inline nlohmann::json last_logged_frame_with_texts(const std::filesystem::path& path)
{
    std::string last;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && nlohmann::json::parse(line).contains("texts"))
                last = line;
    }
    std::filesystem::remove(path);
    return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
}

// The texts the last frame in the closed log at `path` drew (each with its text, rect and words),
// as the frame log records them; the log is then removed.
inline nlohmann::json logged_texts(const std::filesystem::path& path)
{
    nlohmann::json frame = last_logged_frame_with_texts(path);
    return frame.is_null() ? nlohmann::json::array() : frame["texts"];
}

// One word box of a text the last frame of a log drew.
struct LoggedWord {
    std::string text;
    std::string word;
    ui::Rect rect;
};

// The word boxes of every text the last frame in the closed log at `path` drew, in the order drawn;
// the log is then removed.
inline std::vector<LoggedWord> last_frame_words(const std::filesystem::path& path)
{
    std::vector<LoggedWord> words;
    const nlohmann::json frame = last_logged_frame_with_texts(path);
    if (frame.is_null())
        return words;
    for (const auto& text : frame["texts"])
        for (const auto& word : text["words"]) {
            const auto& r = word["rect"];
            words.push_back({ text["text"].get<std::string>(), word["word"].get<std::string>(),
                { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() } });
        }
    return words;
}

// The first box of the word in the text, or nothing when the frame did not draw it.
inline const LoggedWord* find_word(const std::vector<LoggedWord>& words, std::string_view text, std::string_view word)
{
    for (const LoggedWord& w : words)
        if (w.text == text && w.word == word)
            return &w;
    return nullptr;
}

// Draws `frames` frames of `draw` in a window of the size at the origin with the frame log open at
// `path`, and gives the word boxes of the last; nothing when the log cannot be opened.
template<class Draw>
std::vector<LoggedWord> logged_frame_words(const std::filesystem::path& path, float width, float height, int frames, Draw&& draw)
{
    if (!ui::frame_log::open(path))
        return {};
    for (int frame = 1; frame <= frames; ++frame) {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(static_cast<std::uint64_t>(frame), width, height);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        // Without a background of its own, so it hides nothing of a window `draw` opens.
        ImGui::Begin("##logged", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
        draw();
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
    }
    ui::frame_log::close();
    return last_frame_words(path);
}

// The width of the first occurrence of the word in the laid-out text: from its first character's
// left edge to its last one's right edge.
inline float word_width_in(const ui::Galley& galley, std::string_view word)
{
    std::size_t start = galley.job.text.find(word);
    if (start == std::string::npos)
        return 0;
    std::size_t end = start + word.size();
    float left = 0, right = 0;
    bool any = false;
    for (const ui::Cluster& c : galley.clusters)
        if (c.byte_start >= start && c.byte_end <= end) {
            left = any ? std::min(left, c.x) : c.x;
            right = any ? std::max(right, c.x + c.width) : c.x + c.width;
            any = true;
        }
    return right - left;
}

}
