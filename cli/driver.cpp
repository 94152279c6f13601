#include "cli/driver.h"

#include <fmt/format.h>

#include "api/output_files.h"
#include "api/project.h"
#include "cli/analysis.h"
#include "cli/compat/dispatch.h"
#include "cli/lib_command.h"
#include "cli/options.h"
#include "cli/project_options.h"
#include "cli/run.h"
#include "cli/watchdog.h"
#include "platform/env.h"
#include "platform/file.h"

namespace vexa::cli {

namespace {

// The files of the run that are not fit for it, refused before anything runs: a cache that is a
// device or FIFO, a recording in the place of a device, FIFO or folder, an output that would replace a file that is not a recording,
// a project's output outside the project. 0, or 2 after the message.
int refuse_unfit_files(const RunOptions& options, std::span<const OutsideOutput> outside, const Console& console) {
    for (const OutsideOutput& o : outside) {
        if ((o.vcd ? options.vcd_path : options.wave_path) == o.path) {
            fmt::print(console.err, "error: {}\n", o.message);
            return 2;
        }
    }
    // A cache in a folder's place fails to save with a warning and the run goes on; a device or a
    // FIFO would be read without end.
    if (options.cache_path && !platform::is_folder(*options.cache_path)) {
        if (std::optional<std::string> kind = platform::not_a_file(*options.cache_path)) {
            fmt::print(console.err, "error: {}\n", *kind);
            return 2;
        }
    }
    for (const std::optional<std::string>& output : {options.vcd_path, options.wave_path}) {
        if (!output) continue;
        if (std::optional<std::string> refusal = api::output_refusal(*output)) {
            fmt::print(console.err, "error: {}\n", *refusal);
            return 2;
        }
    }
    return 0;
}

// How many runs of this thread are going on: a compat command runs the driver again inside
// its own run, one nested run after another.
thread_local int run_depth = 0;

struct RunDepth {
    RunDepth() { ++run_depth; }
    ~RunDepth() { --run_depth; }
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;
    bool nested() const { return run_depth > 1; }
};

}  // namespace

constexpr std::string_view kRunUsage = R"(usage: @PROG@ run PROJECT.vexaproj [options]
       @PROG@ PROJECT.vexaproj [options]

Runs a project file: its sources with their libraries and VHDL versions, its
top level, generics and options. Options given after it (those of `@PROG@
--help`) take precedence over the project's.
)";

int run_command_line(std::span<const std::string> args, const Console& console) {
    if (!args.empty() && args[0] == "lib") return run_lib_command(args.subspan(1), console);
    RunDepth depth;
    if (!args.empty() && args[0] == "compat") return run_compat_command(args.subspan(1), console, process_driver());
    RunOptions defaults;
    std::vector<OutsideOutput> outside;
    if (!args.empty() && (args[0] == "run" || api::is_project_file(args[0]))) {
        size_t project = args[0] == "run" ? 1 : 0;
        if (project == 1 && args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
            fmt::print(console.out, "{}", with_program_name(kRunUsage, console.program));
            return 0;
        }
        if (project == 1 && (args.size() < 2 || args[1].starts_with("-"))) {
            fmt::print(console.err, "error: `run` takes a project file: {} run PROJECT.vexaproj [options]\n",
                       console.program);
            return 2;
        }
        CommandLine loaded = load_project_options(args[project], console, &outside);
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
    if (const int refused = refuse_unfit_files(options, outside, console)) return refused;
    // The process has one watchdog; a nested run without a limit of its own keeps the one set.
    if (!depth.nested() || options.max_memory != 0) start_memory_watchdog(options.max_memory);
    AnalysisOutcome analysis = run_analysis(options, console);
    if (analysis.exit_code) return *analysis.exit_code;
    return elaborate_and_run(std::move(analysis), options, console);
}

}  // namespace vexa::cli
