#pragma once

#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mirefold::test {

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        auto made = platform::make_temp_dir("mirefold-test-");
        if (!made)
            throw std::runtime_error(made.error().text);
        m_path = *made;
    }
    ~TempFolder() { (void)platform::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline std::string read_bytes(const std::filesystem::path& path)
{
    auto bytes = platform::read_file_capped(path, 1u << 30);
    if (!bytes)
        return "<unreadable: " + bytes.error().text + ">";
    return *bytes;
}

inline void put_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    ASSERT_TRUE(platform::create_directories(path.parent_path()));
    ASSERT_TRUE(platform::write_file_synced(path, bytes));
}

// Names in a folder, sorted; empty when it cannot be listed.
inline std::vector<std::string> names_in(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    auto listed = platform::list_directory(dir);
    if (listed)
        for (const auto& entry : *listed)
            if (entry)
                names.push_back(entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string fixture(const std::string& name)
{
    return read_bytes(std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "store" / name);
}

// Every file below a folder with its bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files[entry.path().string()] = entry.is_regular_file() ? read_bytes(entry.path()) : "<dir>";
    return files;
}

// A stored project's text: the library's wrapper around the project's own JSON.
inline std::string stored(const std::string& id, const std::string& revision, const std::string& project)
{
    return "{\"id\":\"" + id + "\",\"revision\":" + revision + ",\"project\":" + project + "}";
}

}
