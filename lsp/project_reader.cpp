#include "lsp/project_reader.h"

#include <fmt/format.h>

#include "api/design_setup.h"
#include "api/pro.h"
#include "api/project.h"
#include "lsp/text.h"
#include "lsp/workspace.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"

namespace vexa::lsp {

std::expected<ProjectRead, std::string> read_project(const std::string& path) {
    std::expected<std::string, std::string> text = read_text_file(path);
    if (!text) return std::unexpected(fmt::format("cannot access {}: {}", display_path(path), text.error()));
    std::expected<api::ParsedProject, std::string> parsed = api::parse_project(*text);
    if (!parsed) return std::unexpected(fmt::format("{}: {}", display_path(path), parsed.error()));
    ProjectRead read;
    for (const api::ProjectSource& s : api::project_sources(parsed->project, api::project_folder(path)))
        read.sources.push_back({s.library, s.path});
    read.warnings = std::move(parsed->warnings);
    read.project = std::make_shared<const api::Project>(std::move(parsed->project));
    return read;
}

std::optional<std::string> osvvm_script_path(const std::string& folder) {
    return api::pro_script_path(folder);
}

ScriptRun run_scripts(const std::string& script, const std::optional<std::string>& generated) {
    api::ProRun run = api::run_osvvm_scripts(script, generated);
    ScriptRun out;
    out.sources.reserve(run.sources.size());
    for (api::ProSource& s : run.sources) out.sources.push_back({std::move(s.library), std::move(s.path)});
    for (api::ProTest& t : run.tests)
        out.tests.push_back({std::move(t.suite), std::move(t.library), std::move(t.name), std::move(t.generics),
                             t.first_source, t.source_count});
    return out;
}

std::optional<uint8_t> project_source_version(const api::Project& project, size_t index) {
    if (index >= project.sources.size()) return std::nullopt;
    const api::SourceEntry& row = project.sources[index];
    if (row.version) return static_cast<uint8_t>(*row.version);
    if (std::optional<syntax::VhdlVersion> v = api::project_library_std(project, row.library))
        return static_cast<uint8_t>(*v);
    return static_cast<uint8_t>(project.std);
}

uint8_t project_std(const api::Project& project) { return static_cast<uint8_t>(project.std); }

}  // namespace vexa::lsp
