// Folders and items through std::filesystem (error codes only), local time through localtime_r.

#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/env.h"

namespace vexa::platform {

namespace fs = std::filesystem;

namespace {

FsFailure failure_of(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return FsFailure::NotFound;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return FsFailure::AccessDenied;
    return FsFailure::Other;
}

}  // namespace

std::expected<ItemKind, FsFailure> item_kind(const std::string& path, bool follow) {
    std::error_code ec;
    const fs::file_status s = follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    switch (s.type()) {
        case fs::file_type::directory: return ItemKind::Folder;
        case fs::file_type::symlink: return ItemKind::Link;
        case fs::file_type::not_found: return std::unexpected(FsFailure::NotFound);
        case fs::file_type::regular: return ItemKind::File;
        default: return ItemKind::Other;
    }
}

std::expected<std::vector<std::string>, FsFailure> folder_names(const std::string& path) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    return names;
}

std::expected<std::vector<FolderEntry>, std::string> folder_entries(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::unexpected(std::string(std::strerror(errno)));
    const int fd = ::dirfd(dir);
    std::vector<FolderEntry> out;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.name = std::string(name);
        struct stat st {};
        bool got = ::fstatat(fd, d->d_name, &st, 0) == 0;
        if (!got) {
            // A link whose target is gone, or an entry gone meanwhile.
            if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            e.broken_link = S_ISLNK(st.st_mode);
        }
        e.kind = !got ? ItemKind::File
                 : S_ISDIR(st.st_mode) ? ItemKind::Folder
                 : S_ISREG(st.st_mode) ? ItemKind::File
                                       : ItemKind::Other;
        e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        e.modified_seconds = st.st_mtim.tv_sec;
        e.modified_nanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    return out;
}

std::optional<std::string> home_folder() {
    if (std::optional<std::string> home = env_value("HOME"); home && !home->empty()) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

std::expected<std::string, FsFailure> canonical_path(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    return p.string();
}

std::expected<void, FsFailure> create_folder(const std::string& path, bool parents) {
    std::error_code ec;
    if (parents)
        fs::create_directories(path, ec);
    else
        fs::create_directory(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    return {};
}

std::expected<void, FsFailure> remove_folder(const std::string& path, bool recursive) {
    std::error_code ec;
    if (recursive)
        fs::remove_all(path, ec);
    else
        fs::remove(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    return {};
}

std::expected<void, std::string> ensure_private_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(std::string("it is not a folder"));
    if (st.st_uid != ::getuid()) return std::unexpected(std::string("it belongs to another user"));
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

std::expected<void, std::string> create_new_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    ::close(fd);
    return {};
}

uint32_t user_id() { return static_cast<uint32_t>(::getuid()); }

std::expected<void, FsFailure> remove_file(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return std::unexpected(failure_of(ec));
    return {};
}

std::optional<std::string> local_data_folder() {
    if (std::optional<std::string> xdg = env_value("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) return xdg;
    std::optional<std::string> home = env_value("HOME");
    if (!home || home->empty()) return std::nullopt;
    if (home->back() == '/') return *home + ".local/share";
    return *home + "/.local/share";
}

std::optional<std::string> current_folder() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    if (ec) return std::nullopt;
    return p.string();
}

int64_t local_utc_offset(int64_t utc_seconds) {
    const std::time_t t = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
}

}  // namespace vexa::platform
