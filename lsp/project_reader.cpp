#include "lsp/project_reader.h"

#include <fmt/format.h>

#include "lsp/text.h"

namespace vexa::lsp {

// Reading .vexaproj files and running OSVVM scripts come with the project reader of the api
// library; until then these say so.

std::expected<ProjectRead, std::string> read_project(const std::string& path) {
    std::expected<std::string, std::string> text = read_text_file(path);
    if (!text) return std::unexpected(fmt::format("cannot access {}: {}", display_path(path), text.error()));
    return std::unexpected(fmt::format("{}: reading project files is not built yet", display_path(path)));
}

std::optional<std::string> osvvm_script_path(const std::string&) { return std::nullopt; }

std::expected<ScriptRun, std::string> run_scripts(const std::string&, const std::optional<std::string>&) {
    return std::unexpected(std::string("running OSVVM scripts is not built yet"));
}

void apply_project_settings(sema::Design&, const api::Project&, std::vector<std::string>&) {}

std::optional<uint8_t> project_source_version(const api::Project&, size_t) { return std::nullopt; }

uint8_t project_std(const api::Project&) { return 2; }

}  // namespace vexa::lsp
