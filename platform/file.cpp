#include "platform/file.h"
#include "platform/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace vexa::platform {

namespace {

constexpr uint64_t kNoLimit = ~uint64_t{0};

std::expected<std::string, Error> read_whole(const std::string& path, bool regular_only,
                                             uint64_t max_size) {
    // Not blocking: a FIFO without a writer is refused below instead of waited for.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(errno_error(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return std::unexpected(errno_error(err));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::unexpected(errno_error(EISDIR));
    }
    // A device or a FIFO may never end: only regular files are read, within the size they have.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(Error{"not a regular file"});
    }
    const auto too_large = [&] {
        ::close(fd);
        return std::unexpected(Error{fmt::format("larger than {} bytes", max_size), EFBIG});
    };
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > max_size) return too_large();
    std::string out;
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return std::unexpected(errno_error(err));
        }
        if (n == 0) break;
        if (static_cast<uint64_t>(n) > max_size - out.size()) return too_large();
        out.append(buf, static_cast<size_t>(n));
        // Without a limit of its own, a file is read as long as fstat said.
        if (!regular_only && out.size() >= static_cast<uint64_t>(st.st_size)) break;
    }
    ::close(fd);
    return out;
}

}  // namespace

std::expected<std::string, Error> read_file(const std::string& path) {
    return read_whole(path, false, kNoLimit);
}

std::expected<std::string, Error> read_regular_file(const std::string& path, uint64_t max_size) {
    return read_whole(path, true, max_size);
}

std::optional<std::string> not_a_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a special file";
    return fmt::format("{} is {}, not a file", path, kind);
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::expected<void, Error> write_file_atomic(const std::string& path, std::string_view bytes) {
    return write_file_replacing(path, fmt::format("{}.tmp-{}", path, static_cast<long>(::getpid())),
                                bytes);
}

std::expected<void, Error> write_file_replacing(const std::string& path, const std::string& tmp,
                                                std::string_view bytes) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(errno_error(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return std::unexpected(errno_error(err));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(errno_error(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(errno_error(err));
    }
    return {};
}

std::optional<uint64_t> modification_time_ns(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
    return uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
}

}  // namespace vexa::platform
