#pragma once

#include "platform/file_dialog.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace mirefold::test {

// Answers every save dialog with one path (nothing cancels) and records what was asked.
class DialogAnswer {
public:
    explicit DialogAnswer(std::optional<std::filesystem::path> answer)
    {
        platform::set_file_chooser([this, answer](const platform::FileDialogRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~DialogAnswer() { platform::set_file_chooser({}); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    std::vector<platform::FileDialogRequest> requests;
};

}
