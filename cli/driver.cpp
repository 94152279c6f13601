#include "cli/driver.h"

#include <fmt/format.h>

#include "api/project.h"
#include "cli/analysis.h"
#include "cli/lib_command.h"
#include "cli/options.h"
#include "cli/project_options.h"
#include "cli/run.h"
#include "cli/watchdog.h"
#include "platform/env.h"

namespace vexa::cli {

int run_command_line(std::span<const std::string> args, const Console& console) {
    if (!args.empty() && args[0] == "lib") return run_lib_command(args.subspan(1), console);
    if (!args.empty() && args[0] == "compat") {
        fmt::print(console.err, "error: `{}` is not supported yet\n", args[0]);
        return 2;
    }
    RunOptions defaults;
    if (!args.empty() && (args[0] == "run" || api::is_project_file(args[0]))) {
        size_t project = args[0] == "run" ? 1 : 0;
        if (project == 1 && (args.size() < 2 || args[1].starts_with("-"))) {
            fmt::print(console.err, "error: `run` takes a project file: {} run PROJECT.vexaproj [options]\n",
                       console.program);
            return 2;
        }
        CommandLine loaded = load_project_options(args[project], console);
        if (const int* code = std::get_if<int>(&loaded)) return *code;
        defaults = std::move(std::get<RunOptions>(loaded));
        args = args.subspan(project + 1);
    } else {
        std::optional<std::string_view> seed = platform::env_switch("VEXA_ORDER_SEED");
        apply_order_seed_variable(defaults, seed ? std::optional<std::string>(*seed) : std::nullopt);
    }
    CommandLine line = parse_command_line(args, std::move(defaults), console);
    if (const int* code = std::get_if<int>(&line)) return *code;
    RunOptions& options = std::get<RunOptions>(line);
    start_memory_watchdog(options.max_memory);
    AnalysisOutcome analysis = run_analysis(options, console);
    if (analysis.exit_code) return *analysis.exit_code;
    return elaborate_and_run(std::move(analysis), options, console);
}

}  // namespace vexa::cli
