#pragma once
// Folders and items of the file system, and the local time zone: what the simulated design may
// ask of the system through std.env. Failures come back as a kind, never as an exception.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace vexa::platform {

enum class FsFailure : uint8_t { NotFound = 0, AccessDenied = 1, Other = 2 };

enum class ItemKind : uint8_t { Folder = 0, File = 1, Link = 2, Other = 3 };

// What the item at `path` is; with `follow`, a symbolic link counts as what it points to.
std::expected<ItemKind, FsFailure> item_kind(const std::string& path, bool follow);
// The names in a folder, without "." and "..", in the order the system gives them; entries that
// cannot be read are skipped.
std::expected<std::vector<std::string>, FsFailure> folder_names(const std::string& path);
// One entry of a folder as a file chooser lists it: the name's bytes as stored, the kind with
// links followed (a link whose target is gone is a File marked broken), the size in bytes of a
// file, and the time of its last change (seconds and nanoseconds after 1970-01-01 UTC).
struct FolderEntry {
    std::string name;
    ItemKind kind = ItemKind::File;
    bool broken_link = false;
    uint64_t size = 0;
    int64_t modified_seconds = 0;
    uint32_t modified_nanoseconds = 0;
};
// The entries of a folder without "." and "..", in the order the system gives them; the error is
// the system's reason ("Permission denied").
std::expected<std::vector<FolderEntry>, std::string> folder_entries(const std::string& path);
// The user's home folder: HOME when set, else the password entry's; none without either.
std::optional<std::string> home_folder();
// The absolute path without links, "." or "..".
std::expected<std::string, FsFailure> canonical_path(const std::string& path);
// Creates a folder, with its missing parents when `parents` is set.
std::expected<void, FsFailure> create_folder(const std::string& path, bool parents);
// Removes a folder: an empty one, or with everything in it when `recursive` is set.
std::expected<void, FsFailure> remove_folder(const std::string& path, bool recursive);
// Removes a file.
std::expected<void, FsFailure> remove_file(const std::string& path);
// A folder only this user may enter: created with mode 0700 when missing; an existing one must
// be a folder (not a link) owned by this user, and loses any group or other permission. The
// error is the reason as text.
std::expected<void, std::string> ensure_private_folder(const std::string& path);
// Creates a new empty file of mode 0600; fails when the name exists, also as a link.
std::expected<void, std::string> create_new_file(const std::string& path);
// The real user id of this process (its id: platform/process.h).
uint32_t user_id();
// The process's current folder.
std::optional<std::string> current_folder();
// The user's folder for programs' local data, looked up now: XDG_DATA_HOME when it holds an
// absolute path, else .local/share in HOME; none when neither is set.
std::optional<std::string> local_data_folder();

// Seconds east of UTC of the local time zone at the moment `utc_seconds` after 1970-01-01.
int64_t local_utc_offset(int64_t utc_seconds);

}  // namespace vexa::platform
