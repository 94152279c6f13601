#pragma once
// The server's road to project files and OSVVM scripts: reading a .vexaproj project, finding
// and running an OSVVM build script, and the settings a project gives a design.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lsp/project.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::lsp {

struct ProjectRead {
    std::shared_ptr<const api::Project> project;
    std::vector<DesignSource> sources;  // resolved against the project file's folder
    std::vector<std::string> warnings;
};

// A project file read and parsed; the error is the text that "cannot use the project: {}"
// shows: "cannot access {path}: {reason}" or "{path}: {parse error}".
std::expected<ProjectRead, std::string> read_project(const std::string& path);

// The OSVVM build script that belongs to a folder by its name, or none.
std::optional<std::string> osvvm_script_path(const std::string& folder);

// One `simulate` of a script run: the sources it needs are those from `first_source` (where its
// TestSuite began) up to `end_source`.
struct ScriptTest {
    std::string suite;
    std::string library;
    std::string top;
    std::vector<std::pair<std::string, std::string>> generics;
    uint32_t first_source = 0;
    uint32_t end_source = 0;
};

struct ScriptRun {
    std::vector<DesignSource> sources;
    std::vector<ScriptTest> tests;
};

// Runs an OSVVM .pro script and the scripts it includes; generated packages go to `generated`
// when given. A script that cannot be read adds nothing.
ScriptRun run_scripts(const std::string& script, const std::optional<std::string>& generated);

// The VHDL version of a project's source `index`: its own, else its library's, else the
// project's; none past the project's sources.
std::optional<uint8_t> project_source_version(const api::Project& project, size_t index);

// The project's own VHDL version (0 = 1993 ... 3 = 2019).
uint8_t project_std(const api::Project& project);

}  // namespace vexa::lsp
