#pragma once
// The project open in the window: its file read, written and watched for changes made
// elsewhere. The application's project operations (open, install, save, close, make) are
// GuiApp's, in gui/app/project.cpp.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/project.h"
#include "gui/editor/buffer.h"  // FileStamp

namespace vexa::gui {

// Whether paths name files that are not folders, each answer kept for a second (the panel and
// the dialog ask for every row in every frame); cleared when the window gains the focus.
class FileChecks {
public:
    bool is_file(const std::string& path, std::chrono::steady_clock::time_point now);
    bool is_file(const std::string& path) { return is_file(path, std::chrono::steady_clock::now()); }
    void clear() { answers_.clear(); }

private:
    std::unordered_map<std::string, std::pair<bool, std::chrono::steady_clock::time_point>> answers_;
};

struct OpenProject {
    api::Project settings;
    std::string path;    // the project file, absolute
    std::string folder;  // the folder that holds it, absolute; relative paths start there
    // The file as it was opened or last saved; a save refuses a file that differs from it.
    std::optional<FileStamp> stamp;
};

inline constexpr uint64_t kProjectFileLimit = uint64_t{16} << 20;

// The path made absolute (lexically, against the current folder; unchanged when that fails) and
// its folder.
OpenProject project_record(const std::string& path, api::Project settings);
// `path` absolute and lexically normalised, or unchanged when there is no current folder.
std::string absolute_path(const std::string& path);

struct ReadProject {
    api::ParsedProject parsed;
    std::optional<FileStamp> stamp;
};
// Reads and parses a project file: a regular file of at most 16 MiB. The error is "cannot
// access {}: {}" (the reason: the system's, "not a regular file" or "the file is larger than
// 16 MiB") or "{}: {}" with the reader's message.
std::expected<ReadProject, std::string> read_project_file(const std::string& path);

// The comment lines of a project file's text that the writer does not write itself.
size_t foreign_comment_lines(std::string_view text);

struct ProjectWrite {
    std::optional<std::string> error;    // "cannot access {}: {}"
    std::optional<std::string> warning;  // the comments kept in the .bak file
};
// Writes the project text through the replacing writer and takes the new stamp. A file that
// held comments of its own is first copied to "{path}.bak".
ProjectWrite write_project_file(OpenProject& record);
// The refusal when the file changed on disk since it was opened or saved, else none.
std::optional<std::string> changed_on_disk(const OpenProject& record);

// A project file's name for titles: the last component without its last extension (".vexaproj"
// and ".." stay whole; invalid text replaced).
std::string project_stem(std::string_view path);
// "top" → "top.vexaproj"; a name that ends in the extension in any case stays.
std::string with_project_extension(const std::string& path);

}  // namespace vexa::gui
