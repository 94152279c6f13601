#include "api/live_design.h"

#include <fmt/format.h>

#include "api/design_setup.h"
#include "api/lib.h"
#include "api/project.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

LibrarySet::LibrarySet() = default;
LibrarySet::LibrarySet(LibrarySet&&) noexcept = default;
LibrarySet& LibrarySet::operator=(LibrarySet&&) noexcept = default;
LibrarySet::~LibrarySet() = default;

LiveDesign::LiveDesign() = default;
LiveDesign::LiveDesign(LiveDesign&&) noexcept = default;
LiveDesign& LiveDesign::operator=(LiveDesign&&) noexcept = default;
LiveDesign::~LiveDesign() = default;

std::string unknown_project_rule(std::string_view name) {
    return fmt::format("unknown diagnostic rule `{}` (`vexa --rules` lists the rules)", name);
}

void apply_project_settings(sema::Design& design, const Project& project, std::vector<std::string>& messages) {
    design.overrides.compat = project.compat;
    design.db.psl_comments = project.psl;
    for (const auto& [name, value] : project.defines) replace_named_entry(design.db.defines, name, value);
    for (const auto& [name, level] : project.rule_levels) {
        std::optional<syntax::Rule> rule = syntax::rule_from_name(name);
        if (!rule) {
            messages.push_back(unknown_project_rule(name));
            continue;
        }
        if (std::optional<std::string> refused =
                syntax::set_rule_override(design.overrides, *rule, static_cast<syntax::RuleAction>(level)))
            messages.push_back(*refused);
    }
}

LibrarySet run_library_set(bool compat, syntax::VhdlVersion version, const Project* project) {
    LibrarySet set;
    if (project) version = project->std;
    if (static_cast<uint8_t>(version) > 3) version = syntax::VhdlVersion::Vhdl2008;
    set.design = std::make_unique<sema::Design>(sema::new_design(version));
    // The compiled UVVM and OSVVM copies: a unit of their libraries is loaded when named.
    set.design->db.library_records = compiled_library_sources();
    if (project) apply_project_settings(*set.design, *project, set.messages);
    if (compat) set.design->overrides.compat = true;
    return set;
}

uint32_t registered_file(const sema::Design& design, std::string_view name) {
    for (size_t i = design.file_order.size(); i-- > 0;) {
        sema::FileId f = design.file_order[i].first;
        if (design.files.path(f) == name) return f.value;
    }
    return 0;
}

void LiveDesign::build(std::unique_ptr<sema::Design> start, std::vector<LiveSource> list) {
    design = std::move(start);
    sources = std::move(list);
    for (LiveSource& s : sources) {
        sema::add_source_file(*design, s.library, s.name, s.text, false, s.version);
        s.file = registered_file(*design, s.name);
    }
    note_whole_analysis();
}

std::vector<sema::FileId> LiveDesign::reanalyze(sema::FileId file, std::string text) {
    return sema::reanalyze_file(*design, file, std::move(text));
}

std::vector<sema::FileId> LiveDesign::update(size_t index, std::string text) {
    LiveSource& s = sources[index];
    s.text = text;
    if (s.file == 0) return {};
    return reanalyze(sema::FileId{s.file}, std::move(text));
}

bool LiveDesign::rebuild_due() const {
    return design && design->db.decls.size() > 2 * uint64_t(loaded_decls);
}

void LiveDesign::note_whole_analysis() { loaded_decls = design ? uint32_t(design->db.decls.size()) : 0; }

}  // namespace vexa::api
