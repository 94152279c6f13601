#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

namespace vexa::platform {

namespace {

void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

std::expected<ReadFile, Error> ReadFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno_error(errno));
    return ReadFile(fd);
}

ReadFile::ReadFile(ReadFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        close_fd(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ReadFile::~ReadFile() { close_fd(fd_); }

std::expected<void, Error> ReadFile::read_at(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    while (done < out.size()) {
        if (offset + done > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            return std::unexpected(errno_error(EINVAL));
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error(errno));
        }
        if (n == 0) return std::unexpected(Error{"unexpected end of file", 0});
        done += static_cast<size_t>(n);
    }
    return {};
}

std::expected<size_t, Error> ReadFile::read_some_at(uint64_t offset,
                                                    std::span<uint8_t> out) const {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return std::unexpected(errno_error(EINVAL));
    while (true) {
        const ssize_t n = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return std::unexpected(errno_error(errno));
    }
}

std::expected<uint64_t, Error> ReadFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::unexpected(errno_error(errno));
    return static_cast<uint64_t>(st.st_size);
}

std::expected<WriteFile, Error> WriteFile::create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(errno_error(errno));
    return WriteFile(fd);
}

std::expected<WriteFile, Error> WriteFile::append(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(errno_error(errno));
    // The position is the end from the start, not only after the first write.
    if (::lseek(fd, 0, SEEK_END) < 0) {
        const int e = errno;
        close_fd(fd);
        return std::unexpected(errno_error(e));
    }
    return WriteFile(fd);
}

WriteFile::WriteFile(WriteFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        close_fd(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

WriteFile::~WriteFile() { close_fd(fd_); }

std::expected<size_t, Error> WriteFile::write_some(std::span<const uint8_t> data) {
    for (;;) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n > 0) return static_cast<size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        return std::unexpected(errno_error(n < 0 ? errno : EIO));
    }
}

std::expected<void, Error> WriteFile::write_all(std::span<const uint8_t> data) {
    while (!data.empty()) {
        auto n = write_some(data);
        if (!n) return std::unexpected(std::move(n.error()));
        data = data.subspan(*n);
    }
    return {};
}

std::expected<uint64_t, Error> WriteFile::position() const {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return std::unexpected(errno_error(errno));
    return static_cast<uint64_t>(at);
}

std::expected<uint64_t, Error> WriteFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::unexpected(errno_error(errno));
    return static_cast<uint64_t>(st.st_size);
}

std::expected<void, Error> WriteFile::seek(uint64_t offset) {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return std::unexpected(errno_error(EINVAL));
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        return std::unexpected(errno_error(errno));
    return {};
}

std::expected<void, Error> WriteFile::truncate(uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return std::unexpected(errno_error(errno));
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) return std::unexpected(errno_error(errno));
    return {};
}

}  // namespace vexa::platform
