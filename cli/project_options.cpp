#include "cli/project_options.h"

#include <fmt/format.h>

#include "api/output_files.h"
#include "api/project.h"
#include "platform/env.h"
#include "platform/file.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

CommandLine load_project_options(const std::string& project_path, const Console& console,
                                 std::vector<OutsideOutput>* outside) {
    if (std::optional<std::string> kind = platform::not_a_file(project_path)) {
        fmt::print(console.err, "error: {}\n", *kind);
        return 2;
    }
    auto text = platform::read_file(project_path);
    if (!text) {
        fmt::print(console.err, "error: cannot access {}: {}\n", project_path, text.error().message);
        return 2;
    }
    auto parsed = api::parse_project(*text);
    if (!parsed) {
        fmt::print(console.err, "error: {}: {}\n", project_path, parsed.error());
        return 2;
    }
    for (const std::string& warning : parsed->warnings) fmt::print(console.err, "warning: {}: {}\n", project_path, warning);
    const api::Project& project = parsed->project;
    const std::string folder = api::project_folder(project_path);

    RunOptions options;
    options.project_path = project_path;
    options.std = project.std;
    options.top = project.top;
    if (project.stop_time)
        if (std::optional<uint64_t> fs = api::parse_time(*project.stop_time)) options.stop_time = *fs;
    if (project.vcd) options.vcd_path = syntax::utf8_lossy(api::resolve_path(folder, *project.vcd));
    if (project.waveform) options.wave_path = syntax::utf8_lossy(api::resolve_path(folder, *project.waveform));
    // A project someone else wrote writes only inside its own folder.
    const auto keep_inside = [&](bool vcd, const std::optional<std::string>& written,
                                 const std::optional<std::string>& path, uint32_t line) {
        if (!written || !outside || api::lies_inside(folder, *path)) return;
        outside->push_back({vcd, *path,
                            fmt::format("{}:{}: `{}` lies outside the project's folder: give a path inside it, "
                                        "or pass --vcd/--wave on the command line",
                                        project_path, line, syntax::utf8_lossy(*written))});
    };
    keep_inside(true, project.vcd, options.vcd_path, project.vcd_line);
    keep_inside(false, project.waveform, options.wave_path, project.waveform_line);
    options.order_seed = project.order_seed;
    std::optional<std::string_view> seed = platform::env_switch("VEXA_ORDER_SEED");
    apply_order_seed_variable(options, seed);
    options.ieee_warnings = project.ieee_warnings;
    options.compat = project.compat;
    options.psl = project.psl;
    options.stop_level = static_cast<Severity>(project.stop_level);
    options.exit_level = static_cast<Severity>(project.exit_level);
    options.project_generics = project.generics;
    options.defines = project.defines;
    for (const auto& [rule, level] : project.rule_levels) {
        RuleAction action = level == 0 ? RuleAction::Allow : level == 1 ? RuleAction::Warn : RuleAction::Deny;
        options.rule_overrides.emplace_back(rule, action);
    }
    // Native code off takes the thread's back end away, as `--jit off` does; a later `--jit on`
    // gives it back.
    if (!project.native_code) options.jit = false;
    options.wave_setups = project.wave_setups;
    for (api::ProjectSource& source : api::project_sources(project, folder)) {
        std::optional<VhdlVersion> version;
        if (source.version != project.std) version = source.version;
        options.sources.push_back({std::move(source.library), syntax::utf8_lossy(source.path), version});
    }
    return options;
}

std::vector<NameValue> merged_generics(const RunOptions& options) {
    std::vector<NameValue> out = options.generics;
    for (const NameValue& generic : options.project_generics) {
        bool given = false;
        for (const NameValue& other : options.generics)
            if (api::same_name(other.first, generic.first)) given = true;
        if (!given) out.push_back(generic);
    }
    return out;
}

}  // namespace vexa::cli
