#pragma once
// What design a workspace folder holds: file lists, the dependency scan and order of files, the
// folder walk with its ignore rules, project discovery and project choice.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa::api {
struct Project;
}

namespace vexa::lsp {

// One source file of a design and the library it is analysed into.
struct DesignSource {
    std::string library;
    std::string path;
    friend bool operator==(const DesignSource&, const DesignSource&) = default;
};

// The design chosen for a workspace folder.
struct DiscoveredProject {
    std::shared_ptr<const api::Project> project;  // only when a project file was chosen
    std::vector<DesignSource> sources;             // in analysis order
    std::string label;                             // where the design came from, as text
    std::vector<std::string> messages;             // for the user, from project choice
};

// ---- File lists and dependency order

// A file list: `library NAME` lines (lower-cased) and paths joined to `folder`. Every line is cut
// at its first '#'.
std::vector<DesignSource> read_file_list(std::string_view text, std::string_view folder);

struct UnitUse {
    std::optional<std::string> library;  // none: the using file's own library (`work`)
    std::string unit;
    friend bool operator==(const UnitUse&, const UnitUse&) = default;
};

struct DependencyScan {
    std::vector<std::string> declared;   // unit names, lower case, in text order
    std::vector<UnitUse> uses;
    std::vector<std::string> libraries;  // library clause names other than std, ieee, work
    friend bool operator==(const DependencyScan&, const DependencyScan&) = default;
};

// The units a VHDL text declares and uses, from its tokens alone.
DependencyScan scan_dependencies(std::string_view bytes);

// Which files declare a unit: key library, '\0', unit name.
struct UnitTable {
    std::unordered_map<std::string, std::vector<uint32_t>> files;
};
UnitTable unit_table(const std::vector<std::string>& libraries, const std::vector<DependencyScan>& scans);

// The files that file `file` depends on (duplicates kept).
std::vector<uint32_t> file_dependencies(const UnitTable& units, const std::vector<std::string>& libraries,
                                        const std::vector<DependencyScan>& scans, uint32_t file);

// One root of the depth-first walk: `file` and what it reaches, each placed after its
// dependencies; marks are 0 (not seen), 1 (in progress), 2 (done).
void visit_dependencies(uint32_t file, const std::vector<std::vector<uint32_t>>& dependencies,
                        std::vector<uint8_t>& marks, std::vector<uint32_t>& order);

// The analysis order of a list of files: positions in the list, each once.
std::vector<uint32_t> order_files(const std::vector<std::string>& libraries,
                                  const std::vector<DependencyScan>& scans);

// ---- Folder walk and ignore rules

struct GitignorePattern {
    std::string text;
    bool anchored = false;
    bool dir_only = false;
    bool negated = false;
    friend bool operator==(const GitignorePattern&, const GitignorePattern&) = default;
};

struct Gitignore {
    std::string root;
    std::vector<GitignorePattern> patterns;
};

// Files named exactly `name` in `folder` and down to `depth` folder levels below it, in sorted
// depth-first order; folders whose name begins with '.' are not searched.
void find_files_named(const std::string& folder, std::string_view name, uint32_t depth,
                      std::vector<std::string>& out);

// Every .vhd and .vhdl file under `folder`, in listing order, leaving out ignored entries,
// hidden folders, node_modules and target. Each folder (by device and inode) is entered once,
// so folder links that form a cycle end.
void walk_vhdl_files(const std::string& folder, const Gitignore& rules, std::vector<std::string>& out);

Gitignore read_gitignore(const std::string& folder);
std::optional<GitignorePattern> parse_gitignore_line(std::string_view line);
bool glob_match(std::string_view pattern, std::string_view text);

// ---- Discovery and choice

// A comparison key of a file path: components with '.' dropped and '..' applied, joined by '/'.
std::string source_key(std::string_view path);

// The design of a folder without project file or file list: UVVM compile orders, an OSVVM
// build script, or every VHDL file in dependency order.
DiscoveredProject discover_projects(const std::string& folder);

// The paths of the folder's entries that are project files (links followed), unsorted.
std::vector<std::string> list_project_files(const std::string& folder);

// The design for a workspace folder: the option's project file or file list, a project file of
// the folder, its vexa.f, else discovery. Never fails; problems become messages.
DiscoveredProject choose_project(const std::string& folder, const std::optional<std::string>& project_file);

}  // namespace vexa::lsp
