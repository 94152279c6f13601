// xvhdl, xelab and xsim, and the options and project files that xvhdl and xelab share.

#include "cli/compat/xsim.h"

#include <filesystem>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/vsim.h"
#include "cli/compat/words.h"
#include "platform/file.h"

namespace vexa::cli {

namespace fs = std::filesystem;

using compat_words::lower;
using compat_words::one_of;

namespace {

constexpr std::string_view kXsimDir = "xsim.dir";

int fail(const Console& console, std::string_view tool, std::string_view message) {
    fmt::print(console.err, "{}: {}\n", tool, message);
    return 2;
}

bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

std::string trim_copy(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The lines of a text: split at "\n", a "\r" before it dropped.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return lines;
}

std::string unquoted(std::string word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

// The library a run's cache belongs to: the visible one of the top's library name, else its
// default folder.
CompatLibrary top_library(std::span<const CompatLibrary> libraries, const std::string& top) {
    const std::string name = top.substr(0, top.find('.'));
    for (const CompatLibrary& library : libraries)
        if (library.name == name) return library;
    return parse_library_spec(name);
}

std::string plain_name_refusal(std::string_view name) {
    return fmt::format("a snapshot name is a plain name, not a path: `{}`", name);
}

}  // namespace

CompatLibrary parse_library_spec(std::string_view text) {
    const size_t eq = text.find('=');
    if (eq != std::string_view::npos) return {lower(text.substr(0, eq)), library_record_in(std::string(text.substr(eq + 1)))};
    const std::string name = lower(text);
    return {name, library_record_in((fs::path(kXsimDir) / name).string())};
}

CommonOptionResult classify_common_option(std::span<const std::string> args, size_t& at, CommonOptionState& state) {
    using Kind = CommonOptionResult::Kind;
    const std::string& arg = args[at];
    const bool has_value = at + 1 < args.size();
    if (one_of(arg, {"-93_mode", "--93_mode"})) {
        state.version = syntax::VhdlVersion::Vhdl1993;
    } else if (one_of(arg, {"-2008", "--2008", "-vhdl2008", "--vhdl2008"})) {
        state.version = syntax::VhdlVersion::Vhdl2008;
    } else if (one_of(arg, {"-2019", "--2019", "-vhdl2019", "--vhdl2019"})) {
        state.version = syntax::VhdlVersion::Vhdl2019;
    } else if (one_of(arg, {"-relax", "--relax"})) {
        state.options.relax = true;
    } else if (one_of(arg, {"-d", "-define", "--define"})) {
        if (!has_value) return {Kind::Error, "-d needs NAME=VALUE"};
        const std::string& value = args[++at];
        const size_t eq = value.find('=');
        if (eq == std::string::npos) {
            state.options.defines.emplace_back(value, "1");
        } else {
            state.options.defines.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        }
    } else if (one_of(arg, {"-L", "-lib", "--lib"})) {
        if (!has_value) return {Kind::Error, "-L needs a library"};
        state.libraries.push_back(parse_library_spec(args[++at]));
    } else if (one_of(arg, {"-incr", "--incr", "-nolog", "--nolog", "-stats", "--stats", "--nosignalhandlers",
                            "--driver_display_limit"})) {
    } else if (one_of(arg, {"-i", "-v", "-log", "--log", "--include", "-initfile", "--initfile", "--verbose",
                            "-uvm_version", "--uvm_version", "-sourcelibdir", "--sourcelibdir", "-sourcelibext",
                            "--sourcelibext", "--encryptdumps"})) {
        if (has_value) ++at;
    } else {
        return {Kind::NotCommon, {}};
    }
    return {Kind::Taken, {}};
}

std::expected<std::vector<PrjEntry>, std::string> read_prj_file(const std::string& path,
                                                                syntax::VhdlVersion default_version) {
    auto text = platform::read_file(path);
    if (!text) return std::unexpected(fmt::format("cannot read {}: {}", path, text.error().message));
    if (!is_utf8(*text)) return std::unexpected(fmt::format("cannot read {}: stream did not contain valid UTF-8", path));
    const std::string folder = fs::path(path).parent_path().string();
    std::vector<PrjEntry> entries;
    for (std::string_view line : text_lines(*text)) {
        // `#` and `//` both start a comment.
        const std::vector<std::string> words = argument_file_words(line);
        if (words.empty()) continue;
        const std::string& kind = words[0];
        PrjEntry entry;
        if (kind == "nosort") continue;
        if (kind == "vhdl") {
            entry.version = default_version;
        } else if (kind == "vhdl2008") {
            entry.version = syntax::VhdlVersion::Vhdl2008;
        } else if (kind == "vhdl2019") {
            entry.version = syntax::VhdlVersion::Vhdl2019;
        } else if (kind == "verilog" || kind == "sv") {
            return std::unexpected(fmt::format("{}: Verilog is not supported yet", path));
        } else {
            return std::unexpected(fmt::format("{}: unknown line kind `{}`", path, kind));
        }
        if (words.size() < 2) return std::unexpected(fmt::format("{}: `{}` has no library", path, kind));
        entry.library = lower(words[1]);
        for (size_t i = 2; i < words.size(); ++i) entry.files.push_back(resolve_listed_path(folder, unquoted(words[i])));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<CompatLibrary> visible_xsim_libraries(std::span<const CompatLibrary> libraries) {
    std::vector<CompatLibrary> all(libraries.begin(), libraries.end());
    const std::vector<CompatLibrary> found = list_library_dirs(std::string(kXsimDir));
    all.insert(all.end(), found.begin(), found.end());
    return dedup_library_list(all);
}

int analyze_source_groups(std::span<const SourceGroup> groups, std::span<const CompatLibrary> libraries,
                          const CompatOptions& options, const Console& console, NestedDriver& driver) {
    for (const SourceGroup& group : groups) {
        std::vector<CompatLibrary> list = visible_xsim_libraries(libraries);
        list.push_back(group.library);
        list = dedup_library_list(list);
        const int code = analyze_pending(group.library, list, group.files, group.version, options, console, driver);
        if (code != 0) return code;
    }
    return 0;
}

std::optional<std::string> write_snapshot(const std::string& folder, const Snapshot& snapshot) {
    std::string text = fmt::format("top={}\nrelax={}\n", snapshot.top, snapshot.relax ? 1 : 0);
    for (const auto& [name, value] : snapshot.generics) text += fmt::format("generic {}={}\n", name, value);
    for (const CompatLibrary& library : snapshot.libraries)
        text += fmt::format("lib {}={}\n", library.name, fs::path(library.record).parent_path().string());
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fmt::format("cannot create {}: {}", folder, ec.message());
    const std::string path = (fs::path(folder) / "vexa-snapshot.txt").string();
    if (std::optional<std::string> error = replace_file(path, text)) {
        const std::string head = fmt::format("cannot write {}: ", path);
        return fmt::format("cannot write the snapshot: {}",
                           error->starts_with(head) ? error->substr(head.size()) : *error);
    }
    return std::nullopt;
}

std::expected<Snapshot, std::string> read_snapshot(std::string_view text) {
    Snapshot snapshot;
    bool has_top = false;
    for (std::string_view line : text_lines(text)) {
        if (line.size() < 4) continue;
        if (line.starts_with("top=")) {
            snapshot.top = std::string(line.substr(4));
            has_top = true;
        } else if (line.starts_with("relax=")) {
            snapshot.relax = line.size() == 7 && line[6] == '1';
        } else if (line.starts_with("generic ")) {
            const std::string_view rest = line.substr(8);
            const size_t eq = rest.find('=');
            if (eq != std::string_view::npos)
                snapshot.generics.emplace_back(std::string(rest.substr(0, eq)), std::string(rest.substr(eq + 1)));
        } else if (line.starts_with("lib ")) {
            const std::string_view rest = line.substr(4);
            const size_t eq = rest.find('=');
            if (eq != std::string_view::npos)
                snapshot.libraries.push_back({lower(rest.substr(0, eq)), library_record_in(std::string(rest.substr(eq + 1)))});
        }
    }
    if (!has_top) return std::unexpected(std::string("the snapshot has no top"));
    return snapshot;
}

std::optional<std::string> snapshot_folder(std::string_view name) {
    // The name becomes a folder under xsim.dir: a path would reach outside it.
    if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") return std::nullopt;
    return (fs::path(kXsimDir) / name).string();
}

int compat_xvhdl(std::span<const std::string> args, const Console& console, NestedDriver& driver) {
    CommonOptionState common;
    CompatLibrary work = parse_library_spec("work");
    std::vector<std::string> projects;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const CommonOptionResult r = classify_common_option(args, i, common);
        if (r.kind == CommonOptionResult::Kind::Error) return fail(console, "xvhdl", r.message);
        if (r.kind == CommonOptionResult::Kind::Taken) continue;
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            fmt::print(console.out, "xvhdl [--2008] [-work LIB[=DIR]] [-prj FILE] FILE...\n");
            return 0;
        }
        if (arg == "-version" || arg == "--version") {
            fmt::print(console.out, "xvhdl (Vexara 0.8.0)\n");
            return 0;
        }
        if (arg == "-f" || arg == "--file") return fail(console, "xvhdl", "-f files are not supported yet");
        if (arg == "-prj" || arg == "--prj") {
            if (i + 1 >= args.size()) return fail(console, "xvhdl", "-prj needs a file");
            projects.push_back(args[++i]);
        } else if (arg == "-work" || arg == "--work") {
            if (i + 1 >= args.size()) return fail(console, "xvhdl", "-work needs a library");
            work = parse_library_spec(args[++i]);
        } else if (arg.starts_with('-')) {
            return fail(console, "xvhdl", fmt::format("unknown option `{}`", arg));
        } else {
            files.push_back(arg);
        }
    }
    std::vector<SourceGroup> groups;
    for (const std::string& project : projects) {
        auto entries = read_prj_file(project, common.version);
        if (!entries) return fail(console, "xvhdl", entries.error());
        for (PrjEntry& entry : *entries)
            groups.push_back({parse_library_spec(entry.library), entry.version, std::move(entry.files)});
    }
    if (!files.empty()) groups.push_back({work, common.version, files});
    if (groups.empty()) return fail(console, "xvhdl", "no files to analyze");
    return analyze_source_groups(groups, common.libraries, common.options, console, driver);
}

int compat_xelab(std::span<const std::string> args, const Console& console, NestedDriver& driver) {
    CommonOptionState common;
    bool run_after = false;
    std::optional<std::string> snapshot_name;
    std::vector<std::string> tops;
    StoreRunSettings run;
    std::vector<std::string> projects;
    for (size_t i = 0; i < args.size(); ++i) {
        const CommonOptionResult r = classify_common_option(args, i, common);
        if (r.kind == CommonOptionResult::Kind::Error) return fail(console, "xelab", r.message);
        if (r.kind == CommonOptionResult::Kind::Taken) continue;
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "-version" || arg == "--version") {
            fmt::print(console.out, "xelab (Vexara 0.8.0)\n");
            return 0;
        }
        if (one_of(arg, {"-R", "-runall", "--runall"})) {
            run_after = true;
        } else if (one_of(arg, {"-s", "-snapshot", "--snapshot"})) {
            if (has_value) {
                snapshot_name = args[++i];
            } else {
                snapshot_name.reset();
            }
        } else if (arg == "-top" || arg == "--top") {
            if (has_value) tops.push_back(lower(args[++i]));
        } else if (arg == "-generic_top" || arg == "--generic_top") {
            const std::string value = unquoted(has_value ? args[++i] : std::string());
            const size_t eq = value.find('=');
            if (eq == std::string::npos)
                return fail(console, "xelab", fmt::format("bad -generic_top `{}` (NAME=VALUE)", value));
            run.generics.emplace_back(trim_copy(std::string_view(value).substr(0, eq)),
                                      trim_copy(std::string_view(value).substr(eq + 1)));
        } else if (arg == "-prj" || arg == "--prj") {
            if (has_value) projects.push_back(args[++i]);
        } else if (one_of(arg, {"-dll", "-sdfmax", "-sdfmin", "-sdfroot", "-sv_lib", "-sv_root"})) {
            return fail(console, "xelab", fmt::format("{} is not supported yet", arg));
        } else if (one_of(arg, {"-O0", "-O1", "-O2", "-O3", "--O0", "--O1", "--O2", "--O3", "-nosdf", "--nosdf",
                                "-standalone", "--standalone", "--nospecify", "--notimingchecks",
                                "--no_timing_checks"})) {
        } else if (one_of(arg, {"-O", "-mt", "--mt", "-debug", "--debug", "-timescale", "--timescale", "--sdfnowarn",
                                "--sdfnoerror", "-maxdelay", "-mindelay", "-typdelay", "-pulse_r", "-pulse_e",
                                "-pulse_int_r", "-pulse_int_e", "-maxdesigndepth", "--maxdesigndepth",
                                "--override_timeunit", "--override_timeprecision", "-transport_int_delays"})) {
            if (has_value) ++i;
        } else if (arg.starts_with('-')) {
            return fail(console, "xelab", fmt::format("unknown option `{}`", arg));
        } else {
            tops.push_back(lower(arg));
        }
    }
    for (const std::string& project : projects) {
        auto entries = read_prj_file(project, common.version);
        if (!entries) return fail(console, "xelab", entries.error());
        std::vector<SourceGroup> groups;
        for (PrjEntry& entry : *entries)
            groups.push_back({parse_library_spec(entry.library), entry.version, std::move(entry.files)});
        if (const int code = analyze_source_groups(groups, common.libraries, common.options, console, driver))
            return code;
    }
    if (tops.empty()) return fail(console, "xelab", "a top unit is needed (xelab LIB.TOP)");
    if (tops.size() > 1) return fail(console, "xelab", "only one top unit is supported yet");
    const std::string full = tops[0].find('.') != std::string::npos ? tops[0] : fmt::format("work.{}", tops[0]);
    const std::string name = snapshot_name ? *snapshot_name : full.substr(full.rfind('.') + 1);
    const std::optional<std::string> folder = snapshot_folder(name);
    if (!folder) return fail(console, "xelab", plain_name_refusal(name));
    const std::vector<CompatLibrary> libraries = visible_xsim_libraries(common.libraries);
    const CompatLibrary cache = top_library(libraries, full);
    StoreRunSettings check = run;
    check.elaborate_only = true;
    if (const int code = run_from_store(libraries, cache, full, common.options, check, console, driver)) return code;
    const Snapshot snapshot{full, common.options.relax, run.generics, common.libraries};
    if (std::optional<std::string> error = write_snapshot(*folder, snapshot)) return fail(console, "xelab", *error);
    if (run_after) return run_from_store(libraries, cache, full, common.options, run, console, driver);
    return 0;
}

int compat_xsim(std::span<const std::string> args, const Console& console, NestedDriver& driver, std::FILE* in) {
    std::optional<std::string> name;
    bool run_all = false;
    std::vector<std::string> batch_files;
    std::optional<std::string> wave;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "-version" || arg == "--version") {
            fmt::print(console.out, "xsim (Vexara 0.8.0)\n");
            return 0;
        }
        if (one_of(arg, {"-R", "-runall", "--runall"})) {
            run_all = true;
        } else if (one_of(arg, {"-t", "-tclbatch", "--tclbatch"})) {
            if (has_value) batch_files.push_back(args[++i]);
        } else if (arg == "-wdb" || arg == "--wdb") {
            if (has_value) {
                wave = args[++i];
            } else {
                wave.reset();
            }
        } else if (one_of(arg, {"-g", "-gui", "--gui"})) {
            fmt::print(console.err, "xsim: note: -gui: run in batch; open the waveform with vexaw\n");
        } else if (one_of(arg, {"-nolog", "--nolog", "-stats", "--stats", "-ieeewarnings", "--ieeewarnings",
                                "--nosignalhandlers"})) {
        } else if (one_of(arg, {"-log", "--log", "-view", "--view", "-onerror", "--onerror", "-onfinish",
                                "--onfinish", "-sv_seed", "--sv_seed", "-protoinst", "--protoinst", "-maxdeltaid",
                                "--maxdeltaid", "-testplusarg", "--testplusarg"})) {
            if (has_value) ++i;
        } else if (arg.starts_with('-')) {
            return fail(console, "xsim", fmt::format("unknown option `{}`", arg));
        } else {
            name = arg;
        }
    }
    if (!name) return fail(console, "xsim", "a snapshot is needed (xsim SNAPSHOT)");
    const std::string not_found = fmt::format("snapshot `{}` not found (run xelab first)", *name);
    const std::optional<std::string> folder = snapshot_folder(*name);
    if (!folder) return fail(console, "xsim", not_found);
    auto text = platform::read_file((fs::path(*folder) / "vexa-snapshot.txt").string());
    if (!text || !is_utf8(*text)) return fail(console, "xsim", not_found);
    auto snapshot = read_snapshot(*text);
    if (!snapshot) return fail(console, "xsim", snapshot.error());
    LoadedDesign design;
    design.libraries = visible_xsim_libraries(snapshot->libraries);
    design.cache_library = top_library(design.libraries, snapshot->top);
    design.top = snapshot->top;
    design.options.relax = snapshot->relax;
    design.run.generics = snapshot->generics;
    if (wave) fmt::print(console.err, "xsim: note: -wdb: {} is written in Vexara's waveform format\n", *wave);
    ToolSession session;
    session.tool = "xsim";
    session.wave_path = wave;
    session.design = std::move(design);
    std::string script;
    if (run_all) {
        script = "run all\nquit\n";
    } else if (!batch_files.empty()) {
        for (const std::string& file : batch_files) {
            auto batch = platform::read_file(file);
            if (!batch) return fail(console, "xsim", fmt::format("cannot read {}: {}", file, batch.error().message));
            if (!is_utf8(*batch))
                return fail(console, "xsim", fmt::format("cannot read {}: stream did not contain valid UTF-8", file));
            script += *batch;
            script += '\n';
        }
    } else {
        script = read_script_input(in);
    }
    VariableMap variables;
    XsimCommands commands(session, console, driver);
    const ScriptResult result = run_tcl_script(script, variables, commands);
    return finish_script(session, result, console, driver);
}

ScriptResult XsimCommands::command(std::span<const std::string> words, VariableMap&) {
    const std::string& name = words[0];
    const std::span<const std::string> args = words.subspan(1);
    if (name != "run") run_pending(session_, console_, driver_);
    const auto done = [](std::optional<std::string> error) -> ScriptResult {
        if (error) return std::unexpected(std::move(*error));
        return ScriptFlow::go_on();
    };
    if (name == "run") {
        if (args.empty()) {
            fmt::print(console_.err, "xsim: note: run without a time runs 1000 ns\n");
            return done(tcl_run(session_, "1000 ns", console_));
        }
        if (args.size() == 1) {
            if (args[0] == "-all" || args[0] == "all") return done(tcl_run(session_, std::nullopt, console_));
            return done(tcl_run(session_, args[0], console_));
        }
        if (args.size() == 2) return done(tcl_run(session_, fmt::format("{} {}", args[0], args[1]), console_));
        return std::unexpected(unexpected_arguments(args));
    }
    if (name == "restart") {
        session_.ran = false;
        session_.pending = {};
        return ScriptFlow::go_on();
    }
    if (name == "quit" || name == "exit") return ScriptFlow::quit(quit_code(args));
    if (name == "puts") {
        print_words(args, console_);
        return ScriptFlow::go_on();
    }
    if (name == "log_vcd") {
        if (!session_.vcd_path) session_.vcd_path = "dump.vcd";
        return ScriptFlow::go_on();
    }
    if (name == "open_vcd") {
        session_.vcd_path = args.empty() ? std::string("dump.vcd") : args[0];
        return ScriptFlow::go_on();
    }
    if (one_of(name, {"log_wave", "add_wave", "add_wave_group", "add_wave_divider"})) {
        if (!session_.wave_path) {
            session_.wave_path = "xsim.zvw";
            fmt::print(console_.err, "xsim: note: waveforms are recorded to xsim.zvw (Vexara's waveform format)\n");
        }
        return ScriptFlow::go_on();
    }
    if (one_of(name, {"stop_vcd", "start_vcd", "flush_vcd", "close_vcd", "close_sim", "set_property", "current_scope",
                      "set_msg_config", "save_wave_config", "open_wave_config"}))
        return ScriptFlow::go_on();
    return std::unexpected(fmt::format("the command `{}` is not supported yet", name));
}

}  // namespace vexa::cli
