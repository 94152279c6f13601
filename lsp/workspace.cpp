#include "lsp/workspace.h"

#include <fmt/format.h>

#include "api/lib.h"
#include "lsp/project_reader.h"
#include "vhdl-sema/design.h"

namespace vexa::lsp {

WorkspaceLoad::WorkspaceLoad() = default;
WorkspaceLoad::WorkspaceLoad(WorkspaceLoad&&) noexcept = default;
WorkspaceLoad& WorkspaceLoad::operator=(WorkspaceLoad&&) noexcept = default;
WorkspaceLoad::~WorkspaceLoad() = default;

std::string unknown_rule_text(std::string_view name) {
    return fmt::format("unknown diagnostic rule `{}` (`vexa --rules` lists the rules)", name);
}

WorkspaceLoad load_workspace(const DiscoveredProject& project, uint8_t default_version) {
    WorkspaceLoad load;
    uint8_t version = project.project ? project_std(*project.project) : default_version;
    if (version > 3) version = 2;
    load.design = std::make_unique<sema::Design>(sema::new_design(static_cast<syntax::VhdlVersion>(version)));
    // The compiled UVVM and OSVVM copies: a unit of their libraries is loaded when named.
    load.design->db.library_records = api::compiled_library_sources();
    if (project.project) {
        std::vector<std::string> messages;
        apply_project_settings(*load.design, *project.project, messages);
        for (const std::string& m : messages) load.messages.push_back(fmt::format("{}: {}", project.label, m));
    }
    return load;
}

}  // namespace vexa::lsp
