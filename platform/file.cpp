#include "platform/file.h"
#include "platform/file_replace.h"

#include <atomic>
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

namespace {

// The file a chain of symbolic links ends at (which may not exist yet); `path` itself when it
// is no link. Gives up after 40 links, as the system does.
std::string link_target(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<size_t>(n) >= to.size()) return at;
        to.resize(static_cast<size_t>(n));
        if (to.empty()) return at;
        if (to.front() == '/') {
            at = std::move(to);
        } else {
            const size_t slash = at.rfind('/');
            at = slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
        }
    }
    return at;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Opens a new temporary beside `target`: `tmp` when given, else ".{name}.{pid}-{n}.tmp".
int open_temporary(const std::string& target, const std::string* tmp, std::string& name) {
    if (tmp) {
        name = *tmp;
        return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    static std::atomic<uint64_t> counter{0};
    const size_t slash = target.rfind('/');
    const std::string head = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 64; ++attempt) {
        name = fmt::format("{}.{}.{}-{}.tmp", head, base, static_cast<long>(::getpid()), counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::expected<void, Error> replace_file_with(const std::string& path, const std::string* tmp,
                                             std::string_view bytes) {
    // A link stays a link: the file it names is written, with its temporary beside it.
    const std::string target = link_target(path);
    if (target != path) tmp = nullptr;
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : new_file_mode();
    std::string name;
    const int fd = open_temporary(target, tmp, name);
    if (fd < 0) return std::unexpected(errno_error(errno));
    int err = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(name.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        return std::unexpected(errno_error(err));
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

std::expected<void, Error> write_file_replacing(const std::string& path, std::string_view bytes) {
    return replace_file_with(path, nullptr, bytes);
}

std::expected<void, Error> write_file_atomic(const std::string& path, std::string_view bytes) {
    return replace_file_with(path, nullptr, bytes);
}

std::expected<void, Error> write_file_replacing(const std::string& path, const std::string& tmp,
                                                std::string_view bytes) {
    return replace_file_with(path, &tmp, bytes);
}

std::optional<uint64_t> modification_time_ns(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
    return uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
}

}  // namespace vexa::platform
