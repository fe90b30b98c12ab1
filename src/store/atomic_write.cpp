#include "store/atomic_write.hpp"

#include "core/chars.hpp"
#include "platform/random.hpp"
#include "platform/result.hpp"

#include <algorithm>
#include <utility>

namespace mirefold::store {

std::string temporary_file_name()
{
    std::string name(TEMP_PREFIX);
    for (char c : platform::uuid_v4())
        if (c != '-')
            name.push_back(c);
    return name;
}

bool is_temporary_file_name(std::string_view name)
{
    if (name.size() != TEMP_PREFIX.size() + 32 || !name.starts_with(TEMP_PREFIX))
        return false;
    auto hex = name.substr(TEMP_PREFIX.size());
    return std::ranges::all_of(hex, core::is_lower_hex_digit);
}

void remove_temporary_files(const std::filesystem::path& folder)
{
    auto entries = platform::list_directory(folder);
    if (!entries)
        return;
    // A leftover that cannot be removed is never read, and the next start tries again.
    for (const auto& entry : *entries)
        if (entry && entry->kind == platform::EntryKind::File && is_temporary_file_name(entry->name))
            (void)platform::remove_file(folder / entry->name);
}

namespace {

// The rename moves the change time on and nothing else: a file that still has the inode, size and
// modification time the written one had before it is the written one.
std::optional<platform::FileIdentity> identity_after_rename(const std::optional<platform::FileIdentity>& before,
    const std::filesystem::path& target)
{
    if (!before)
        return std::nullopt;
    auto after = platform::file_identity(target);
    if (!after || after->device != before->device || after->inode != before->inode || after->size != before->size
        || after->modified_ns != before->modified_ns)
        return std::nullopt;
    return *after;
}

}

StagedFile::StagedFile(std::filesystem::path target, std::filesystem::path temp)
    : m_target(std::move(target))
    , m_temp(std::move(temp))
{
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_temp(std::move(other.m_temp))
    , m_identity(std::move(other.m_identity))
    , m_pending(std::exchange(other.m_pending, false))
{
}

StagedFile::~StagedFile()
{
    // A temporary file that cannot be removed is swept at the next start.
    if (m_pending)
        (void)platform::remove_file(m_temp);
}

platform::IoResult<StagedFile> stage_file(const std::filesystem::path& target, std::string_view bytes, bool keep_identity,
    platform::FilePermissions permissions)
{
    return stage_file(target, std::span<const std::string_view>(&bytes, 1), keep_identity, permissions);
}

platform::IoResult<StagedFile> stage_file(const std::filesystem::path& target, std::span<const std::string_view> pieces,
    bool keep_identity, platform::FilePermissions permissions)
{
    auto folder = target.parent_path();
    if (!folder.empty())
        MF_TRY_STATUS(platform::create_directories(folder));
    auto temp = target;
    temp.replace_filename(temporary_file_name());
    StagedFile staged(target, temp);
    // The temporary name is fresh; creating it exclusively means nothing placed there beforehand
    // (a link, say) is ever written through.
    // The new file takes the place of the target, and so the mode the target was given, if any.
    if (auto written = platform::write_file_synced(temp, pieces, platform::FileCreation::NewOnly, permissions, target); !written)
        return std::unexpected(std::move(written.error()));
    if (keep_identity)
        if (auto identity = platform::file_identity(temp))
            staged.m_identity = *identity;
    return staged;
}

platform::IoResult<Durability> place_staged_file(StagedFile& staged, std::optional<platform::FileIdentity>* placed)
{
    if (placed)
        placed->reset();
    // The rename's own failure is what is reported; the temporary file goes with the staged one.
    MF_TRY_STATUS(platform::rename_replace(staged.m_temp, staged.m_target));
    staged.m_pending = false;
    if (placed)
        *placed = identity_after_rename(staged.m_identity, staged.m_target);
    // The rename is durable only once the folder's entries are flushed. The new content is in place
    // either way, so a failure here is no failed write; it is told apart so that the writer can be
    // told that the content may not survive a power loss.
    if (!platform::sync_directory(staged.m_target.parent_path()))
        return Durability::NotYetDurable;
    return Durability::Durable;
}

platform::IoResult<Durability> replace_file_atomic(const std::filesystem::path& target, std::string_view bytes,
    std::optional<platform::FileIdentity>* placed, platform::FilePermissions permissions)
{
    return replace_file_atomic(target, std::span<const std::string_view>(&bytes, 1), placed, permissions);
}

platform::IoResult<Durability> replace_file_atomic(const std::filesystem::path& target,
    std::span<const std::string_view> pieces, std::optional<platform::FileIdentity>* placed,
    platform::FilePermissions permissions)
{
    if (placed)
        placed->reset();
    auto staged = MF_TRY(stage_file(target, pieces, placed != nullptr, permissions));
    return place_staged_file(staged, placed);
}

platform::IoStatus write_file_atomic(const std::filesystem::path& target, std::string_view bytes)
{
    MF_TRY(replace_file_atomic(target, bytes));
    return {};
}

LibraryResult<Durability> replace_library_file(const std::filesystem::path& target, std::string_view bytes,
    std::optional<platform::FileIdentity>* placed)
{
    auto written = replace_file_atomic(target, bytes, placed);
    if (!written)
        return std::unexpected(library_io_error(written.error()));
    return *written;
}

LibraryStatus write_library_file(const std::filesystem::path& target, std::string_view bytes)
{
    MF_TRY(replace_library_file(target, bytes));
    return {};
}

}
