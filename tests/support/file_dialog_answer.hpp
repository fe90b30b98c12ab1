#pragma once

#include "platform/file_dialog.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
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

    // One save dialog was asked for, suggesting the name, with one filter of one extension.
    void expect_one_save(const std::string& suggested_name, const std::string& filter, const std::string& extension) const
    {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, platform::FileDialogKind::Save);
        EXPECT_EQ(requests[0].suggested_name, suggested_name);
        EXPECT_EQ(requests[0].filter_name, filter);
        EXPECT_EQ(requests[0].extensions, std::vector<std::string> { extension });
    }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    std::vector<platform::FileDialogRequest> requests;
};

}
