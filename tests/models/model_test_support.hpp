#pragma once

#include "models/checker_models.hpp"
#include "pack_test_support.hpp"
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::models::testing {

inline const fs::path MODEL_FIXTURES = fs::path(MIREFOLD_FIXTURES_DIR) / "models";
inline const fs::path ORT_LIBRARY = MIREFOLD_ORT_LIBRARY;

inline std::string fixture_bytes(const fs::path& path)
{
    auto bytes = platform::read_file_capped(path, std::size_t(1) << 30);
    EXPECT_TRUE(bytes) << path;
    return bytes ? *bytes : std::string();
}

inline std::string labels_json(std::string_view temperature = "1", std::string_view threshold = "0.4",
    std::string_view max_len = "64", std::string_view labels = R"(["conflict","explained","no_conflict"])")
{
    return fmt::format(R"({{"labels":{},"inputs":["input_ids","attention_mask"],"max_len":{},"temperature":{},"threshold":{}}})",
        labels, max_len, temperature, threshold);
}

// A continuity pack in a scratch folder with a manifest of its own files, so that the pack is
// current once they are in place. Unless a test adds onnxruntime.dll, the runtime comes from the
// npm library through runtime_path.
class TestPack {
public:
    TestPack()
    {
        m_manifest.id = "test-pack";
        m_manifest.display_name = "test pack";
        models.pack = { tmp.path / "pack", &m_manifest };
        models.runtime_path = ORT_LIBRARY;
        models.threads = 1;
        models.write = atomic_writer();
    }

    // Writes a file into the pack and lists it in the manifest with its digest and size.
    void add(std::string_view name, const std::string& bytes)
    {
        put_file(pack_file_path(models.pack, name), bytes);
        list(name, bytes);
    }

    // Lists a file in the manifest without writing it.
    void list(std::string_view name, const std::string& bytes)
    {
        m_names.emplace_back(name);
        m_digests.push_back(platform::sha256_hex(bytes));
        m_manifest.files.push_back({ m_names.back(), m_digests.back(), bytes.size() });
    }

    // The colour checker (the pack's root model) and the tokenizer every checker shares.
    void add_root_checker(const std::string& labels = labels_json(), std::string_view model = "checker.onnx")
    {
        add("tokenizer.json", fixture_bytes(MODEL_FIXTURES / "pack_tokenizer.json"));
        add_checker(COLOUR_CHECKER, labels, model);
    }

    void add_checker(const CheckerFiles& files, const std::string& labels = labels_json(),
        std::string_view model = "checker.onnx")
    {
        add(files.model, fixture_bytes(MODEL_FIXTURES / model));
        add(files.labels, labels);
    }

    // The manifest as `mirefold-dev score --manifest` reads it.
    std::string manifest_json() const
    {
        std::string out = "[";
        for (const PackFile& file : m_manifest.files)
            out += fmt::format("{}{{\"name\":\"{}\",\"digest\":\"{}\",\"size\":{}}}", out.size() > 1 ? "," : "",
                file.name, file.sha256, file.size);
        return out + "]";
    }

    Scratch tmp;
    CheckerModels models;

private:
    PackManifest m_manifest;
    std::deque<std::string> m_names;
    std::deque<std::string> m_digests;
};

}
