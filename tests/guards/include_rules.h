#pragma once
// The include directions between components and a scan of a source tree against them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::guards {

struct Violation {
    std::string file;  // relative to the root
    int line = 0;
    std::string include;
    std::string reason;
};

// The component a root-relative path belongs to ("vhdl-sema/db.h" -> "vhdl-sema"), or "" when
// its first folder is no component.
std::string component_of(std::string_view path);

// Why `file` may not include `include` (both relative to the root), or "" when it may.
std::string include_violation(std::string_view file, std::string_view include);

// Why the source `file` (relative to the root) with this text may not read the environment, or ""
// when it may: libraries take their settings from the programs (platform/env.* and the design's
// own std.env getenv excepted).
std::string environment_violation(std::string_view file, std::string_view text);

// Why the source `file` with this text may not read the analysed design, or "" when it may: the
// run time's hot paths (the statement loop, fast loops, the natives' kernels, value texts) work
// from lowered tables and include no vhdl-sema header, name no `Db` table (`types`, `decls`) and
// call no type query of it.
std::string runtime_analysis_violation(std::string_view file, std::string_view text);

// The `#include "..."` lines of a text: (line number, path).
std::vector<std::pair<int, std::string>> quoted_includes(std::string_view text);

// The `#include <...>` lines of a text: (line number, path).
std::vector<std::pair<int, std::string>> angle_includes(std::string_view text);

// Why `file` may not include the system header `include`, or "" when it may: the GUI
// toolkit's headers (ImGui, GLFW, GL) stay in the .cpp files of gui/, LLVM's in those of jit/llvm/.
std::string toolkit_include_violation(std::string_view file, std::string_view include);

// Every source file of every component under root, checked (includes, and the environment with
// an empty `include`). Build folders are not components,
// so they are never read.
std::vector<Violation> scan_tree(const std::filesystem::path& root);

}  // namespace vexa::guards
