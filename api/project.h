#pragma once
// Reading what names a design's sources: file lists, project file names, time texts, and the
// default top of an analysed design.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::sema {
struct Db;
}

namespace vexa::api {

// One path line of a file list with the library in force.
struct FileListEntry {
    std::string library;
    std::string path;
    friend bool operator==(const FileListEntry&, const FileListEntry&) = default;
};

// Reads a file list: `library NAME` lines choose the library of the lines after them (first
// "work"), `#` lines and blank lines are skipped, other lines are paths joined to the list's
// folder unless absolute. The error is "cannot read {path}: {reason}".
std::expected<std::vector<FileListEntry>, std::string> load_file_list(const std::string& path);

// The entries of a file list's text; `folder` is the list's folder ("" for none).
std::vector<FileListEntry> parse_file_list(std::string_view text, std::string_view folder);

// True when the file name ends in ".vexaproj" (any ASCII case) and is more than the extension.
bool is_project_file(std::string_view path);

// A time such as "10 ns" or "1.5ms" in femtoseconds, held at the largest value when larger;
// none for a bare number, an unknown unit or a negative number.
std::optional<uint64_t> parse_time(std::string_view text);

// "library.entity" of the entity analysed last over all libraries, or none.
std::optional<std::string> default_top(const sema::Db& db);

// The text with Unicode white space removed at both ends.
std::string_view trim_unicode(std::string_view text);

}  // namespace vexa::api
