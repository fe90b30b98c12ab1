#include "platform/verified_library.hpp"

#include "platform/fs.hpp"
#include "platform/sha256.hpp"
#include "platform/unique_fd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirefold::platform {

namespace {

constexpr std::size_t COPY_BLOCK = 1024 * 1024;
constexpr int ALL_SEALS = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;

std::string system_text(int code)
{
    return io_error(code).text;
}

// The file at `path` opened for reading once, when it is a regular file.
Result<UniqueFd> open_regular_file(const std::filesystem::path& path)
{
    // Non-blocking, so that a pipe put at the path is refused at once instead of waiting for a writer.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file)
        return fail(system_text(errno));
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return fail(system_text(errno));
    if (!S_ISREG(st.st_mode))
        return fail("it is not a regular file");
    return file;
}

Status write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(system_text(errno));
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// A sealed private memory file holding every byte read from `file`, positioned at its start.
Result<UniqueFd> sealed_copy(const UniqueFd& file)
{
    UniqueFd copy(::memfd_create(std::string(VERIFIED_LIBRARY_COPY_NAME).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!copy)
        return fail(system_text(errno));
    std::vector<char> buffer(COPY_BLOCK);
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(system_text(errno));
        }
        if (n == 0)
            break;
        MF_TRY_STATUS(write_all(copy.get(), buffer.data(), static_cast<std::size_t>(n)));
    }
    if (::fcntl(copy.get(), F_ADD_SEALS, ALL_SEALS) != 0 || ::lseek(copy.get(), 0, SEEK_SET) != 0)
        return fail(system_text(errno));
    return copy;
}

}

Result<LoadedLibrary> load_verified_library(const std::filesystem::path& path, const LibraryCheck& check)
{
    UniqueFd copy;
    {
        const UniqueFd file = MF_TRY(open_regular_file(path));
        copy = MF_TRY(sealed_copy(file));
    }
    // What is hashed is the sealed copy itself, which nothing can change any more: the bytes the
    // check judges are the bytes the loader maps.
    const std::string digest = MF_TRY(descriptor_sha256_hex(copy));
    MF_TRY_STATUS(check(digest));
    LoadedLibrary library = MF_TRY(LoadedLibrary::open("/proc/self/fd/" + std::to_string(copy.get())));
    (void)copy.release();
    return library;
}

}
