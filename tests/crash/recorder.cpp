/*
 * Turns the platform layer's file-system calls into a Trace that can be replayed. While a Recorder
 * is installed as the test hook, reported changes inside the data folder become events with paths
 * relative to it. Acknowledgements go into the same list, so their place among the changes is
 * kept. One mutex guards the trace. scan_folder lists a folder's contents in the form that the
 * trace's starting state uses.
 */
#include "trace.hpp"

#include <algorithm>
#include <cerrno>

namespace mirefold::crash {

namespace {

using Kind = TraceEvent::Kind;

Kind kind_of(platform::FsChange::Kind kind)
{
    switch (kind) {
    case platform::FsChange::Kind::CreateFile: return Kind::CreateFile;
    case platform::FsChange::Kind::Write: return Kind::Write;
    case platform::FsChange::Kind::SyncFile: return Kind::SyncFile;
    case platform::FsChange::Kind::SyncDirectory: return Kind::SyncDirectory;
    case platform::FsChange::Kind::Rename: return Kind::Rename;
    case platform::FsChange::Kind::MakeDirectory: return Kind::MakeDirectory;
    case platform::FsChange::Kind::RemoveFile:
    case platform::FsChange::Kind::RemoveDirectory:
    case platform::FsChange::Kind::RemoveTree: return Kind::Remove;
    }
    return Kind::Remove;
}

Status scan_into(const std::filesystem::path& dir, const std::string& prefix, std::vector<StoredEntry>& out)
{
    auto listed = platform::list_directory(dir);
    if (!listed)
        return fail("cannot list " + dir.string() + ": " + listed.error().text);
    std::vector<platform::DirEntry> entries;
    for (auto& entry : *listed) {
        if (!entry)
            return fail("cannot list " + dir.string() + ": " + entry.error().text);
        entries.push_back(*entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& entry : entries) {
        std::string path = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        if (entry.kind == platform::EntryKind::Directory) {
            // Pushed before its contents, because the replay looks up each entry's folder when it
            // builds the starting state.
            out.push_back({ path, std::nullopt });
            MF_TRY_STATUS(scan_into(dir / entry.name, path, out));
        } else if (entry.kind == platform::EntryKind::File) {
            auto bytes = platform::read_file_capped(dir / entry.name, 1u << 30);
            if (!bytes)
                return fail("cannot read " + path + ": " + bytes.error().text);
            out.push_back({ path, std::move(*bytes) });
        } else {
            return fail("neither a file nor a folder: " + path);
        }
    }
    return {};
}

}

Result<std::vector<StoredEntry>> scan_folder(const std::filesystem::path& dir)
{
    std::vector<StoredEntry> entries;
    MF_TRY_STATUS(scan_into(dir, "", entries));
    return entries;
}

Recorder::Recorder(std::filesystem::path data_dir, std::vector<StoredEntry> initial) : m_data_dir(std::move(data_dir))
{
    m_trace.initial = std::move(initial);
    // Installed after the starting state is stored; the earlier hook is kept so that the
    // destructor or finish can put it back.
    m_previous = platform::set_fs_test_hook(this);
    m_installed = true;
}

Recorder::~Recorder()
{
    if (m_installed)
        platform::set_fs_test_hook(m_previous);
}

// Gives the path inside the data folder, or nothing for one outside. With data folder /d,
// /d/library/a becomes library/a, while /e/x becomes ../e/x and is refused.
std::optional<std::string> Recorder::relative(const std::filesystem::path& path) const
{
    auto rel = path.lexically_normal().lexically_relative(m_data_dir.lexically_normal());
    if (rel.empty() || *rel.begin() == "..")
        return std::nullopt;
    std::string text = rel.generic_string();
    // The data folder itself is the empty path, which the replay resolves to its root folder.
    if (text == ".")
        return std::string();
    if (text.ends_with('/'))
        text.pop_back();
    return text;
}

void Recorder::changed(const platform::FsChange& change)
{
    auto path = relative(change.path);
    if (!path)
        return;
    TraceEvent event;
    event.kind = kind_of(change.kind);
    event.path = std::move(*path);
    if (change.kind == platform::FsChange::Kind::Rename) {
        // A rename whose target is outside cannot be replayed, so it is kept as a problem and
        // makes the replay fail.
        auto to = relative(change.to);
        if (!to) {
            std::lock_guard lock(m_mutex);
            m_trace.problems.push_back("a rename out of the data folder: " + change.to.string());
            return;
        }
        event.to = std::move(*to);
    }
    event.truncate = change.truncate;
    event.offset = change.offset;
    event.bytes = std::string(change.bytes);
    std::lock_guard lock(m_mutex);
    m_trace.events.push_back(std::move(event));
}

std::optional<platform::IoError> Recorder::directory_sync_failure(const std::filesystem::path& dir)
{
    std::lock_guard lock(m_mutex);
    if (!m_failing_sync || relative(dir) != m_failing_sync)
        return std::nullopt;
    // The request is used up here, so it fails one flush and not later ones.
    m_failing_sync.reset();
    return platform::io_error(EIO);
}

void Recorder::acknowledge(Acknowledgement ack)
{
    std::lock_guard lock(m_mutex);
    TraceEvent mark;
    mark.kind = Kind::Acknowledge;
    // Index of the entry pushed next: the first acknowledgement gets 0.
    mark.ack = m_trace.acks.size();
    m_trace.acks.push_back(std::move(ack));
    m_trace.events.push_back(std::move(mark));
}

void Recorder::fail_next_directory_sync(std::string folder)
{
    std::lock_guard lock(m_mutex);
    m_failing_sync = std::move(folder);
}

Trace Recorder::finish()
{
    // Unhooked first, so new changes stop arriving before the trace is moved out. Clearing
    // m_installed keeps the destructor from restoring the hook a second time.
    if (m_installed) {
        platform::set_fs_test_hook(m_previous);
        m_installed = false;
    }
    std::lock_guard lock(m_mutex);
    return std::move(m_trace);
}

}
