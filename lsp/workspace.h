#pragma once
// The design of a workspace as the server loads it.

#include <memory>
#include <string>
#include <vector>

#include "lsp/project.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::lsp {

struct WorkspaceLoad {
    std::unique_ptr<sema::Design> design;
    std::vector<std::string> messages;  // each after the design's label
    WorkspaceLoad();
    WorkspaceLoad(WorkspaceLoad&&) noexcept;
    WorkspaceLoad& operator=(WorkspaceLoad&&) noexcept;
    ~WorkspaceLoad();
};

// A design of the project's version (else `default_version`: 0 = 1993 ... 3 = 2019) with the
// project's settings; no source is added yet. Never fails: a setting that cannot be applied
// becomes a message.
WorkspaceLoad load_workspace(const DiscoveredProject& project, uint8_t default_version);

// The text that names a rule the rule table does not hold.
std::string unknown_rule_text(std::string_view name);

}  // namespace vexa::lsp
