// vsim's command line: a batch run of scripts, or the design handed to the GUI.

#include "cli/compat/vsim.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/words.h"
#include "platform/file.h"
#include "platform/process.h"

namespace vexa::cli {

namespace fs = std::filesystem;

using compat_words::lower;
using compat_words::one_of;
using compat_words::starts_with_any;

namespace {

int fail(const Console& console, std::string_view message) {
    fmt::print(console.err, "vsim: {}\n", message);
    return 2;
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Options that take a value, as the scan for a design unit reads the command line.
bool scan_takes_value(std::string_view arg) {
    return one_of(arg, {"-L",     "-t",      "-l",       "-f",       "-do",     "-Lf",      "-lib",     "-wlf",
                        "-tab",   "-work",   "-note",    "-outf",    "-title",  "-fatal",   "-error",   "-logfile",
                        "-sv_seed", "-msgmode", "-warning", "-onfinish", "-suppress", "-voptargs", "-displaymsgmode"});
}

bool names_design_unit(std::span<const std::string> args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (scan_takes_value(arg)) {
            ++i;
        } else if (arg.empty() || (!arg.starts_with('-') && !arg.starts_with('+'))) {
            return true;
        }
    }
    return false;
}

// The script of the `-do` values: each the text of the file it names, or itself.
std::string script_of(std::span<const std::string> values) {
    std::string text;
    for (const std::string& value : values) {
        bool taken = false;
        if (is_file(value)) {
            if (auto file = platform::read_file(value); file && is_utf8(*file)) {
                text += *file;
                taken = true;
            }
        }
        if (!taken) text += value;
        text += '\n';
    }
    return text;
}

int run_scripts(std::optional<LoadedDesign> design, std::span<const std::string> do_values, const Console& console,
                NestedDriver& driver, std::FILE* in) {
    ToolSession session;
    session.tool = "vsim";
    session.design = std::move(design);
    const std::string text = do_values.empty() ? read_script_input(in) : script_of(do_values);
    VariableMap variables;
    VsimCommands commands(session, console, driver);
    const ScriptResult result = run_tcl_script(text, variables, commands);
    return finish_script(session, result, commands.console(), driver);
}

int hand_to_gui(const VsimCommand& cmd, const Console& console) {
    if (!cmd.do_values.empty())
        fmt::print(console.err, "vsim: note: the -do scripts are not run in the GUI yet (use -c to run them)\n");
    const std::optional<std::string> exe = platform::executable_path();
    if (!exe) return fail(console, "cannot find the GUI");
    const std::optional<std::string> gui = find_gui_program(*exe);
    if (!gui) return fail(console, "cannot find the GUI (bin/vexaw) next to this program");
    const std::string list = (fs::path(cmd.design.cache_library.record).parent_path() / "vexa-vsim.f").string();
    if (std::optional<std::string> error = write_gui_file_list(list, cmd.design.libraries)) return fail(console, *error);
    std::fflush(console.out);
    std::fflush(console.err);
    const std::vector<std::string> args = {"--run", list, "--top", cmd.design.top};
    auto code = platform::run_program(*gui, args);
    if (!code) return fail(console, fmt::format("cannot start the GUI: {}", code.error().message));
    return *code == 0 ? 0 : 1;
}

}  // namespace

std::expected<VsimCommand, std::string> compat_vsim(std::span<const std::string> raw) {
    auto expanded = expand_argument_files(raw);
    if (!expanded) return std::unexpected(std::move(expanded.error()));
    const std::vector<std::string>& args = *expanded;
    VsimCommand cmd;
    std::optional<std::string> unit;
    std::string default_library = "work";
    std::vector<std::string> search;
    Generics generics;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (one_of(arg, {"-c", "-batch", "-console"})) {
            cmd.batch = true;
        } else if (arg == "-i" || arg == "-gui") {
            cmd.batch = false;
        } else if (arg == "-L" || arg == "-Lf") {
            if (!has_value) return std::unexpected(std::string("-L needs a library"));
            search.push_back(lower(args[++i]));
        } else if (arg == "-lib" || arg == "-work") {
            if (has_value) default_library = args[++i];
        } else if (arg == "-do") {
            if (!has_value) return std::unexpected(std::string("-do needs commands or a file"));
            cmd.do_values.push_back(args[++i]);
        } else if (one_of(arg, {"-pli", "-sv_lib", "-sdfmin", "-sdftyp", "-sdfmax"})) {
            return std::unexpected(fmt::format("{} is not supported yet", arg));
        } else if (one_of(arg, {"-t",          "-l",           "-wlf",           "-tab",          "-note",
                                "-outf",       "-title",       "-fatal",         "-error",        "-logfile",
                                "-sv_seed",    "-msgmode",     "-sv_root",       "-warning",      "-onfinish",
                                "-suppress",   "-voptargs",    "-classdebug",    "-assertdebug",  "-coverage_type",
                                "-trace_foreign", "-displaymsgmode"})) {
            ++i;
        } else if (one_of(arg, {"-quiet",       "-nolog",        "-stats",          "-vopt",
                                "-novopt",      "-debugDB",      "-qwavedb",        "-nostats",
                                "-voptauto",    "-nostdout",     "-coverage",       "-keepstdout",
                                "-nocoverage",  "-nofsmdebug",   "-visualizer",     "-no_autoacc",
                                "-assertcover", "-wlfnocollapse", "-noautoldlibpath", "-wlfcollapsetime",
                                "-wlfcollapsedelta", "-permit_unmatched_virtual_intf"}) ||
                   starts_with_any(arg, {"-voptargs=", "-qwavedb=", "-stats=", "+"})) {
        } else if (arg.starts_with("-g") || arg.starts_with("-G")) {
            const std::string text = arg.substr(2);
            const size_t eq = text.find('=');
            if (eq == std::string::npos) return std::unexpected(fmt::format("bad generic `{}` (-gNAME=VALUE)", arg));
            generics.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else if (arg.starts_with('-')) {
            return std::unexpected(fmt::format("unknown option `{}`", arg));
        } else {
            if (unit) return std::unexpected(std::string("only one design unit can be loaded"));
            unit = lower(arg);
        }
    }
    if (!unit) return std::unexpected(std::string("a design unit to load is needed (vsim LIB.TOP)"));
    const LibraryMap map = load_library_map();
    const std::string default_record = library_record_in(lookup_library_dir(map.entries, default_library));
    std::string top;
    if (std::optional<SavedDesign> saved = read_saved_design(vopt_design_path(default_record, *unit), generics)) {
        if (!saved->top) return std::unexpected(std::string("a vopt design without a top"));
        top = *saved->top;
        generics = std::move(saved->generics);
    } else {
        top = unit->find('.') != std::string::npos ? *unit : fmt::format("{}.{}", default_library, *unit);
    }
    std::vector<CompatLibrary> libraries = list_libraries(map.entries);
    for (const std::string& name : search) libraries.push_back({name, library_record_in(lookup_library_dir(map.entries, name))});
    const std::string default_name = lower(default_library);
    if (std::none_of(libraries.begin(), libraries.end(), [&](const CompatLibrary& l) { return l.name == default_name; }))
        libraries.push_back({default_name, default_record});
    cmd.design.libraries = dedup_library_list(libraries);
    const std::string top_library = lower(top.substr(0, top.find('.')));
    cmd.design.cache_library = {top_library, library_record_in(lookup_library_dir(map.entries, top_library))};
    cmd.design.top = std::move(top);
    cmd.design.run.generics = std::move(generics);
    return cmd;
}

std::optional<std::string> find_gui_program(const std::string& exe) {
    const fs::path folder = fs::path(exe).parent_path();
    for (const fs::path& candidate : {folder / "vexaw", folder / "bin" / "vexaw"})
        if (is_file(candidate.string())) return candidate.string();
    return std::nullopt;
}

std::string gui_file_list(std::span<const CompatLibrary> libraries) {
    struct Entry {
        OrderTime time;
        std::string library;
        std::string path;
    };
    std::vector<Entry> entries;
    std::vector<LibraryRow> rows;
    for (const CompatLibrary& library : libraries) {
        if (read_compat_library(library.record, rows)) continue;
        for (LibraryRow& row : rows) entries.push_back({row.time, library.name, std::move(row.path)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.time != b.time) return a.time < b.time;
        if (a.library != b.library) return a.library < b.library;
        return fs::path(a.path) < fs::path(b.path);
    });
    std::string text = "# Written by vsim for the GUI\n";
    std::string previous;
    for (const Entry& e : entries) {
        if (e.library != previous) {
            text += fmt::format("library {}\n", e.library);
            previous = e.library;
        }
        text += e.path;
        text += '\n';
    }
    return text;
}

std::optional<std::string> write_gui_file_list(const std::string& path, std::span<const CompatLibrary> libraries) {
    return replace_file(path, gui_file_list(libraries));
}

int run_compat_vsim(std::span<const std::string> args, const Console& console, NestedDriver& driver, std::FILE* in) {
    if (std::find(args.begin(), args.end(), "-version") != args.end()) {
        fmt::print(console.out, "vsim (Vexara 0.8.0)\n");
        return 0;
    }
    if (!names_design_unit(args)) {
        if (args.empty()) return fail(console, "the GUI needs a design unit to load");
        bool batch = false;
        std::vector<std::string> do_values;
        for (size_t i = 0; i < args.size(); ++i) {
            if (one_of(args[i], {"-c", "-batch", "-console"})) batch = true;
            if (args[i] == "-do" && i + 1 < args.size()) do_values.push_back(args[++i]);
        }
        if (do_values.empty() && !batch) return fail(console, "the GUI needs a design unit to load");
        return run_scripts(std::nullopt, do_values, console, driver, in);
    }
    auto cmd = compat_vsim(args);
    if (!cmd) return fail(console, cmd.error());
    if (cmd->batch) return run_scripts(std::move(cmd->design), cmd->do_values, console, driver, in);
    return hand_to_gui(*cmd, console);
}

}  // namespace vexa::cli
