#pragma once
// Reading what names a design's sources: file lists, project file names, time texts, and the
// default top of an analysed design.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-syntax/token.h"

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

// `path` under `folder` ('/'-joined), or `path` itself when it is absolute or there is no folder.
std::string join_path(std::string_view folder, std::string_view path);

// A decimal number written with digits only (a leading '+' allowed), at most `max`.
std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max);

// "library.entity" of the entity analysed last over all libraries, or none.
std::optional<std::string> default_top(const sema::Db& db);

// The text with Unicode white space removed at both ends.
std::string_view trim_unicode(std::string_view text);
// The length in bytes of the Unicode white-space character that begins `text`, or 0.
size_t unicode_space_at(std::string_view text);

using syntax::VhdlVersion;

// One `source` line of a project: the path as written, the library in force as written, and the
// file's own version.
struct SourceEntry {
    std::string path;
    std::string library;
    std::optional<VhdlVersion> version;
    // Options of the line this build does not know (a newer Vexara's), as read: a save writes
    // them back.
    std::vector<std::string> options = {};
    friend bool operator==(const SourceEntry&, const SourceEntry&) = default;
};

using ProjectPair = std::pair<std::string, std::string>;

// A project file as read; the defaults are those of a file that does not set the field.
struct Project {
    VhdlVersion std = VhdlVersion::Vhdl2008;
    // One per name, any case; a library without a version is one named on a bare `library`
    // line that no source uses.
    std::vector<std::pair<std::string, std::optional<VhdlVersion>>> libraries;
    // Options of `library` lines this build does not know, one entry a name (any case), each
    // option once, in order: a save writes them on every line of that library.
    std::vector<std::pair<std::string, std::vector<std::string>>> library_options;
    std::vector<SourceEntry> sources;
    std::optional<std::string> top;
    std::vector<ProjectPair> generics;
    std::vector<ProjectPair> defines;
    std::optional<std::string> stop_time;  // as written
    bool compat = false;
    bool psl = false;
    std::vector<std::pair<std::string, uint8_t>> rule_levels;  // 0 allow, 1 warn, 2 deny
    bool native_code = true;
    bool ieee_warnings = true;
    uint8_t stop_level = 3;  // 0 note, 1 warning, 2 error, 3 failure
    uint8_t exit_level = 2;
    std::optional<uint64_t> order_seed;
    std::optional<std::string> waveform;
    std::optional<std::string> vcd;
    uint32_t waveform_line = 0;  // where they were given
    uint32_t vcd_line = 0;
    std::vector<std::string> wave_setups;
    // Statements this build does not know (a newer Vexara's), as written, in order: a save
    // writes them back.
    std::vector<std::string> unknown_lines;

    // Equal settings: library names compare ignoring ASCII case, the libraries' order does not
    // count, and where the waves were given (the line numbers) is no setting.
    friend bool operator==(const Project& a, const Project& b);
};

struct ParsedProject {
    Project project;
    std::vector<std::string> warnings;  // "line N: ...", in order
};

// Reads a project file's text; the error is one message ("line N: {message}: `{line}`" for a
// statement).
std::expected<ParsedProject, std::string> parse_project(std::string_view text);

// One resolved source of a project.
struct ProjectSource {
    std::string library;
    std::string path;
    VhdlVersion version = VhdlVersion::Vhdl2008;
    friend bool operator==(const ProjectSource&, const ProjectSource&) = default;
};

// The folder that holds the project file: its canonical path less the last component (the path
// as given when it cannot be made canonical; "" without a folder part).
std::string project_folder(const std::string& project_path);
// `path` when absolute, else `base` joined with it.
std::string resolve_path(std::string_view base, std::string_view path);
// The sources in file order: paths resolved against `folder`, each with its own version, else its
// library's, else the project's.
std::vector<ProjectSource> project_sources(const Project& project, std::string_view folder);
std::optional<VhdlVersion> project_library_std(const Project& project, std::string_view library);
// Drops the library's entries (any case) and, with a version, appends (library, version).
void set_library_std(Project& project, std::string_view library, std::optional<VhdlVersion> version);

// `KEY on` or `KEY off` (exactly two words, lower case); else "expected `KEY on` or `KEY off`".
std::expected<bool, std::string> parse_on_off(const std::vector<std::string>& words, std::string_view key);
// note 0, warning 1, error 2, failure 3 in any ASCII case.
std::optional<uint8_t> parse_report_level(std::string_view word);
// The version as written in project files and messages: 1993, 2002, 2008, 2019.
std::string_view version_year(VhdlVersion version);
// ASCII case-insensitive equality of two names.
bool same_name(std::string_view a, std::string_view b);

// The whole text of a project file for `project`, which `parse_project` reads back as an equal
// project as long as no path, name or value holds a line break: "\n" line ends, the sources
// grouped under `library` lines, then the settings, the flags and rules, the statements this
// build did not know, and the waves.
std::string write_project(const Project& project);
// The library names of the sources, each once (ignoring ASCII case) as first written, in order.
std::vector<std::string> source_libraries(const Project& project);
// A path as a project file writes it: quoted (quotes doubled) when empty or when it holds a
// quote or white space; text that is not UTF-8 becomes U+FFFD.
std::string project_path_text(std::string_view path);
// The text with every double quote doubled.
std::string escape_quotes(std::string_view text);
// `path` relative to the folder `base` ("." for the folder itself), when both are absolute and
// share a folder below the root; else `path` unchanged. Components compare exactly.
std::string relative_path(std::string_view path, std::string_view base);

}  // namespace vexa::api
