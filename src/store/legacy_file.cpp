#include "store/legacy.hpp"

#include "platform/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace mirefold::store {

platform::IoResult<std::optional<std::string>> read_legacy_file(const std::filesystem::path& path, std::size_t max_bytes)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes; O_NOCTTY keeps a
    // terminal device from becoming ours. What the path is only counts once it is open.
    platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file)
        return std::unexpected(platform::io_error(errno));
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return std::unexpected(platform::io_error(errno));
    if (S_ISDIR(st.st_mode))
        return std::unexpected(platform::io_error(EISDIR));
    if (!S_ISREG(st.st_mode))
        return std::optional<std::string> {};
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        return std::unexpected(platform::io_error(EFBIG));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The file may grow while it is read, so the cap holds on what is actually read.
    char buffer[65536];
    for (;;) {
        std::size_t room = max_bytes - bytes.size() + 1;
        ssize_t n = ::read(file.get(), buffer, std::min(sizeof buffer, room));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(platform::io_error(errno));
        }
        if (n == 0)
            return std::optional<std::string> { std::move(bytes) };
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes)
            return std::unexpected(platform::io_error(EFBIG));
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}
