#include "cli/options.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "api/project.h"
#include "platform/file.h"
#include "vhdl-sema/libraries/builtin_sources.h"

namespace vexa::cli {

namespace {

constexpr std::string_view kUsage = R"usage(
usage: @PROG@ [options] FILE.vhd... [-f FILES.f]...
       @PROG@ run PROJECT.vexaproj [options]
       @PROG@ lib compile uvvm|osvvm FOLDER | lib list | lib remove uvvm|osvvm
       @PROG@ compat ghdl|nvc|vcom|vsim|xvhdl|xelab|xsim|... ARGS...

Analyzes the files in order, elaborates the top entity and runs it. The
standard packages (std, ieee) are built in.

`run` runs a project file: its sources with their libraries and VHDL
versions, its top level, generics and options; options given after it
take precedence over the project's.

`lib compile` analyzes your copy of UVVM or OSVVM once and keeps a record
of it: designs that name its libraries find them without listing their
files (`lib --help` says more).

`compat` takes the command lines of other simulators (ghdl, nvc; vlib, vmap,
vdel, vcom, vopt and vsim; xvhdl, xelab and xsim), so that their users'
scripts and test runners run here (`compat --help` lists them).

options:
  -f FILES.f         analyze the files a file list names: `library NAME`
                     lines choose the library, other lines are file paths
                     (relative to the file list), `#` starts a comment
  --work NAME        the library for files given on the command line (default work)
  --top NAME         the top-level entity (default: the last entity analyzed)
  --std 93|02|08|19  VHDL version (default 08)
  --file-std 93|02|08|19
                     analyze the files that follow it (named on the command
                     line, or in a file list of a later -f) as this VHDL
                     version; the standard packages stay --std's
  --stop-time TIME   stop at this time, e.g. 10us, 250ns, 1.5 ms (default:
                     run until nothing is left to simulate)
  --vcd FILE         record every signal into a VCD file
  --vcd-states 4|9   the letters of std_logic elements in the VCD: each its
                     own, U X 0 1 Z W L H - (9, the default), or folded onto
                     the four states of strict IEEE 1364 readers (4)
  --wave FILE        record every signal into a waveform database, written
                     while the simulation runs (open it with vexaw), with
                     the design's structure (which processes drive and
                     read each signal)
  --wave-deltas on|off
                     whether the waveform database keeps the delta cycles
                     of each time step: what changed in each, and the
                     processes that ran (default on)
  --cache FILE       keep the analysis in FILE and load it next time: only the
                     files that changed, those that depend on them and files
                     added after the others are analyzed again
  --analyze-only     analyze (and keep the analysis, with --cache), then exit
  --elaborate-only   analyze and elaborate the top, then exit without running
                     it
  --keep-going       after analysis errors, report them and elaborate anyway
                     (a top that does not depend on the units in error
                     runs; the exit code still says the analysis failed)
  --psl              read PSL in `-- psl` comments too
  --order-seed N     run the processes of each simulation cycle in the
                     order of a fixed permutation drawn from N (default:
                     the instances of each process statement together,
                     in elaboration order; the LRM leaves the order open:
                     a result that changes with N shows a race between
                     processes)
  -gNAME=VALUE       set a generic of the top-level entity; with a path
                     from the top (`-gtop.uut.width=8`), of that
                     instance, replacing its actual. VALUE is written as
                     VHDL writes a literal of the generic's type: 42,
                     16#FF#, 1.5, 20ns or 20 ns, idle, 1 or '1', 0101 or
                     "0101", x"A5", hello; (1, 2, 3) for an array or a
                     record
  -DNAME=VALUE       define a conditional analysis identifier for
                     `if directives (LRM 24.2.1); undefined ones are empty
  --quiet            only print errors and failures
  --no-summary       no summary line at the end of a run
  --jit on|off       compile what qualifies to native code (default on;
                     anything not compiled, and anything compiled code
                     cannot decide, runs in the interpreter)
  --jit-cache DIR|off
                     keep compiled code in DIR between runs (default
                     $XDG_CACHE_HOME/vexara/jit, else ~/.cache/vexara/jit;
                     VEXA_JIT_CACHE=off or --jit-cache off: not kept)
  --max-steps N      stop a process that runs N operations without waiting
                     (a loop without a `wait`; default 2000000000, each
                     function call half as many; 0 = no limit)
  --max-memory SIZE  stop with an error when the process uses more memory
                     than SIZE (such as 4G or 512M; default 4G, 0 = no
                     limit), so one runaway test cannot exhaust the machine
  --stop-level note|warning|error|failure
                     the least severity of a report that stops the
                     simulation (default failure)
  --exit-level note|warning|error|failure
                     the least severity of a report that makes the exit
                     code non-zero (default error)
  --ieee-warnings on|off
                     whether assertions in the IEEE packages (such as the
                     metavalue warnings of numeric_std) report (default on)
  --compat           compatibility mode: code the LRM forbids but whose
                     meaning is clear is a warning, and simulated as
                     written (the rules marked so in --rules)
  --allow RULE       do not report diagnostics of RULE (see --rules)
  --warn RULE        report them as warnings
  --deny RULE        report them as errors
  --rules            list the diagnostic rules and exit
  --cache-from FILE  another stored analysis to go on from when --cache's own
                     holds none of these sources
  --no-stored-warnings
                     a loaded analysis does not print its warnings again
  --cache-any-rules  a run takes a stored analysis made with other --allow,
                     --warn and --deny settings as it is (`compat` passes
                     these three)
  --write-libraries DIR
                     write the sources of the built-in VHDL libraries
                     (std, ieee, ...) into DIR and exit
  -h, --help         print this help and exit
  -V, --version      print the version and exit

exit codes:
  0  the design ran (or, with --elaborate-only, elaborated), and no report
     of --exit-level or above was made
  1  analysis or elaboration failed (with --keep-going too), a report of
     --exit-level or above was made, std.env.stop or finish gave a status
     other than 0, or the VCD file or waveform database could not be
     written
  2  the command line is wrong, or a file, file list or project file
     cannot be read
  3  the run used more memory than --max-memory allows
)usage";

void print_usage(std::FILE* to, const Console& console) {
    fmt::print(to, "{}\n", usage_text(console.program));
}

// Reports a command-line error; the code is 2.
int fail(const Console& console, std::string_view message) {
    fmt::print(console.err, "error: {}\n", message);
    return 2;
}

std::optional<bool> parse_on_off(std::string_view text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

std::string_view trim_blanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// "-gNAME=VALUE" and "-DNAME=VALUE": NAME up to the first '=', VALUE all after it.
std::optional<NameValue> split_assignment(std::string_view arg, std::string_view prefix) {
    if (!arg.starts_with(prefix)) return std::nullopt;
    std::string_view rest = arg.substr(prefix.size());
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return NameValue{std::string(rest.substr(0, eq)), std::string(rest.substr(eq + 1))};
}

int write_builtin_libraries(const std::string& dir, const Console& console) {
    std::vector<LibraryFile> files;
    for (const auto& [path, text] : sema::builtin_library_sources()) files.push_back({std::string(path), text});
    return write_libraries(files, dir, console);
}

}  // namespace

std::string with_program_name(std::string_view text, std::string_view program) {
    std::string out;
    for (;;) {
        size_t mark = text.find("@PROG@");
        out += text.substr(0, mark);
        if (mark == std::string_view::npos) break;
        out += program;
        text.remove_prefix(mark + 6);
    }
    return out;
}

std::string usage_text(std::string_view program) {
    std::string_view text = kUsage.substr(1);  // the raw literal's first line break
    text.remove_suffix(1);                     // and its last
    return with_program_name(text, program);
}

std::optional<uint64_t> parse_count(std::string_view text) { return api::parse_unsigned(text, UINT64_MAX); }

std::optional<uint64_t> parse_size(std::string_view text) {
    text = trim_blanks(text);
    if (text.empty()) return std::nullopt;
    uint64_t multiplier = 1;
    switch (text.back()) {
        case 'k': case 'K': multiplier = uint64_t{1} << 10; break;
        case 'm': case 'M': multiplier = uint64_t{1} << 20; break;
        case 'g': case 'G': multiplier = uint64_t{1} << 30; break;
        case 't': case 'T': multiplier = uint64_t{1} << 40; break;
        default: break;
    }
    if (multiplier != 1) text.remove_suffix(1);
    std::optional<uint64_t> count = parse_count(trim_blanks(text));
    if (!count || (*count != 0 && *count > UINT64_MAX / multiplier)) return std::nullopt;
    return *count * multiplier;
}

void apply_order_seed_variable(RunOptions& options, std::optional<std::string_view> value) {
    if (!value) return;
    if (std::optional<uint64_t> seed = parse_count(*value)) options.order_seed = seed;
}

std::string rules_listing() {
    std::string out;
    for (const syntax::RuleInfo& info : syntax::rule_table()) {
        std::string_view level = info.level == syntax::DiagLevel::Warning ? "warning"
                                 : info.lowerable ? "error (--compat: warning)"
                                                  : "error";
        out += fmt::format("{:<30} {:<26} {}\n", info.name, level, info.description);
    }
    return out;
}

int write_libraries(std::span<const LibraryFile> files, const std::string& dir, const Console& console) {
    namespace fs = std::filesystem;
    for (const LibraryFile& file : files) {
        fs::path path = fs::path(dir) / file.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            fmt::print(console.err, "error: {}: {}\n", path.parent_path().string(), ec.message());
            return 1;
        }
        auto written = platform::write_file_atomic(path.string(), file.text);
        if (!written) {
            fmt::print(console.err, "error: {}: {}\n", path.string(), written.error().message);
            return 1;
        }
    }
    fmt::print(console.out, "wrote {} files of the built-in libraries into {}\n", files.size(), dir);
    return 0;
}

CommandLine parse_command_line(std::span<const std::string> args, RunOptions options,
                               const Console& console) {
    size_t i = 0;
    // The value of the option at args[i], or none when it is the last argument.
    auto value = [&]() -> std::optional<std::string> {
        if (i + 1 >= args.size()) return std::nullopt;
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            print_usage(console.out, console);
            return 0;
        }
        if (arg == "-V" || arg == "--version") {
            fmt::print(console.out, "{} {}\n", console.program, kVersion);
            return 0;
        }
        if (arg == "--rules") {
            fmt::print(console.out, "{}", rules_listing());
            return 0;
        }
        if (arg == "--write-libraries") {
            std::optional<std::string> dir = value();
            if (!dir) return fail(console, "--write-libraries takes a directory");
            return write_builtin_libraries(*dir, console);
        }
        if (arg == "-f") {
            std::optional<std::string> list = value();
            if (!list) {
                return fail(console, "-f takes a file list: -f FILES.f (`library NAME` lines, then the files' paths)");
            }
            auto entries = api::load_file_list(*list);
            if (!entries) return fail(console, entries.error());
            for (api::FileListEntry& e : *entries) {
                options.sources.push_back({std::move(e.library), std::move(e.path), options.file_std});
            }
        } else if (arg == "--work") {
            options.work_library = value().value_or("work");
        } else if (arg == "--top") {
            options.top = value();
        } else if (arg == "--std" || arg == "--file-std") {
            std::optional<std::string> v = value();
            std::optional<VhdlVersion> version = v ? syntax::parse_vhdl_version(*v) : std::nullopt;
            if (!version) return fail(console, fmt::format("{} takes 93, 02, 08 or 19", arg));
            if (arg == "--std") options.std = *version;
            else options.file_std = *version;
        } else if (arg == "--stop-time") {
            std::optional<std::string> v = value();
            std::optional<uint64_t> fs = v ? api::parse_time(*v) : std::nullopt;
            if (!fs) return fail(console, "--stop-time takes a time such as 10us or 250ns");
            options.stop_time = *fs;
        } else if (arg == "--vcd") {
            options.vcd_path = value();
        } else if (arg == "--vcd-states") {
            std::optional<std::string> v = value();
            if (!v || (*v != "4" && *v != "9")) return fail(console, "--vcd-states takes 4 or 9");
            options.vcd_four_states = *v == "4";
        } else if (arg == "--wave") {
            options.wave_path = value();
        } else if (arg == "--cache") {
            options.cache_path = value();
        } else if (arg == "--cache-from") {
            options.cache_from = value();
        } else if (arg == "--cache-any-rules") {
            options.cache_any_rules = true;
        } else if (arg == "--no-stored-warnings") {
            options.stored_warnings = false;
        } else if (arg == "--wave-deltas" || arg == "--ieee-warnings" || arg == "--jit") {
            std::optional<std::string> v = value();
            std::optional<bool> on = v ? parse_on_off(*v) : std::nullopt;
            if (!on) return fail(console, fmt::format("{} takes on or off", arg));
            if (arg == "--wave-deltas") options.wave_deltas = *on;
            else if (arg == "--ieee-warnings") options.ieee_warnings = *on;
            else options.jit = *on;
        } else if (arg == "--jit-cache") {
            std::optional<std::string> v = value();
            if (!v || v->empty()) return fail(console, "--jit-cache takes a folder or off");
            options.jit_cache = *v;
        } else if (arg == "--analyze-only") {
            options.analyze_only = true;
        } else if (arg == "--elaborate-only") {
            options.elaborate_only = true;
        } else if (arg == "--keep-going") {
            options.keep_going = true;
        } else if (arg == "--psl") {
            options.psl = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--no-summary") {
            options.summary = false;
        } else if (arg == "--compat") {
            options.compat = true;
        } else if (arg == "--order-seed") {
            std::optional<std::string> v = value();
            std::optional<uint64_t> seed = v ? parse_count(*v) : std::nullopt;
            if (!seed) return fail(console, "--order-seed takes a number");
            options.order_seed = seed;
        } else if (arg == "--max-steps") {
            std::optional<std::string> v = value();
            std::optional<uint64_t> steps = v ? parse_count(*v) : std::nullopt;
            if (!steps) return fail(console, "--max-steps takes a number of operations (0 = no limit)");
            options.max_steps = steps;
        } else if (arg == "--max-memory") {
            std::optional<std::string> v = value();
            std::optional<uint64_t> size = v ? parse_size(*v) : std::nullopt;
            if (!size) return fail(console, "--max-memory takes a size such as 4G or 512M (0 = no limit)");
            options.max_memory = *size;
        } else if (arg == "--stop-level" || arg == "--exit-level") {
            std::optional<std::string> v = value();
            std::optional<Severity> level = v ? parse_severity(*v) : std::nullopt;
            if (!level) return fail(console, fmt::format("{} takes note, warning, error or failure", arg));
            if (arg == "--stop-level") options.stop_level = *level;
            else options.exit_level = *level;
        } else if (arg == "--allow" || arg == "--warn" || arg == "--deny") {
            std::optional<std::string> rule = value();
            if (!rule) return fail(console, fmt::format("{} takes a rule name (see --rules)", arg));
            RuleAction action = arg == "--allow"  ? RuleAction::Allow
                                : arg == "--warn" ? RuleAction::Warn
                                                  : RuleAction::Deny;
            options.rule_overrides.emplace_back(*rule, action);
        } else if (auto generic = split_assignment(arg, "-g")) {
            options.generics.push_back(std::move(*generic));
        } else if (auto define = split_assignment(arg, "-D")) {
            options.defines.push_back(std::move(*define));
        } else if (arg.starts_with("-")) {
            fmt::print(console.err, "error: unknown option `{}`\n\n", arg);
            print_usage(console.err, console);
            return 2;
        } else if (api::is_project_file(arg)) {
            return fail(console, fmt::format("{0} is a project file: run it with `{1} run {0} [options]`, "
                                             "the project first",
                                             arg, console.program));
        } else {
            options.sources.push_back({options.work_library, arg, options.file_std});
        }
    }
    if (options.sources.empty() && options.project_path) {
        fmt::print(console.err,
                   "error: {}: the project names no source file: add `source PATH` lines to it, or name the files "
                   "after it on the command line\n",
                   *options.project_path);
        return 2;
    }
    if (options.sources.empty()) {
        print_usage(console.err, console);
        return 2;
    }
    for (RunSource& source : options.sources) {
        if (source.version == options.std) source.version.reset();
    }
    return options;
}

}  // namespace vexa::cli
