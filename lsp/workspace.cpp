/*
 * Builds the empty design for a discovered project and collects setup messages under the project's
 * label.
 */
#include "lsp/workspace.h"

#include <fmt/format.h>

#include "api/live_design.h"
#include "api/project.h"
#include "lsp/project_reader.h"
#include "vhdl-sema/design.h"

namespace vexa::lsp {

// These members are defined here because the header only declares sema::Design, and unique_ptr
// needs the complete type to delete it.
WorkspaceLoad::WorkspaceLoad() = default;
WorkspaceLoad::WorkspaceLoad(WorkspaceLoad&&) noexcept = default;
WorkspaceLoad& WorkspaceLoad::operator=(WorkspaceLoad&&) noexcept = default;
WorkspaceLoad::~WorkspaceLoad() = default;

std::string unknown_rule_text(std::string_view name) {
    return api::unknown_project_rule(name);
}

WorkspaceLoad load_workspace(const DiscoveredProject& project, uint8_t default_version) {
    WorkspaceLoad load;
    uint8_t version = project.project ? project_std(*project.project) : default_version;
    // Versions run from 0 to 3; a larger number, say 7, falls back to 2 before the cast.
    if (version > 3) version = 2;
    api::LibrarySet set = api::run_library_set(false, static_cast<syntax::VhdlVersion>(version), project.project.get());
    load.design = std::move(set.design);
    for (const std::string& m : set.messages) load.messages.push_back(fmt::format("{}: {}", project.label, m));
    return load;
}

}  // namespace vexa::lsp
