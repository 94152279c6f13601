#include "lsp/main.h"

#include <csignal>

#include <algorithm>
#include <chrono>
#include <set>

#include <fmt/format.h>

#include "lsp/workspace.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/thread.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"

namespace vexa::lsp {

namespace {

constexpr const char* kUsage =
    "usage: vexa-lsp\n"
    "       vexa-lsp --check DIR [--project PROJECT.vexaproj|FILES.f] [--compat]\n"
    "       vexa-lsp --order FILES.f\n"
    "       vexa-lsp --osvvm-plan BUILD.pro TESTS.pro OUT_DIR\n"
    "       vexa-lsp --version | --help\n"
    "\n"
    "Without options, the language server for VHDL, over its standard input and\n"
    "output: your editor starts it. `--check` analyzes the design in DIR as the\n"
    "server would and prints what it finds; `--order` prints a file list's files\n"
    "in dependency order; `--osvvm-plan` writes a file list per OSVVM test of\n"
    "TESTS.pro and their table into OUT_DIR.\n"
    "\n"
    "The editor's initializationOptions:\n"
    "  projectFile  the project file or file list to use, relative to the folder\n"
    "  std          the default VHDL version: \"93\", \"02\", \"08\" or \"19\" (2008)\n"
    "  compat       true: lower the diagnostics that `vexa --compat` lowers\n";

constexpr size_t kServerStack = size_t{1} << 30;

// The position of the first argument after the program's path that equals `option`.
std::optional<size_t> find_option(const std::vector<std::string>& args, std::string_view option) {
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == option) return i;
    return std::nullopt;
}

// Paths written to a file list that this program's reader would cut at '#': one warning each.
class HashWarnings {
public:
    void check(std::string_view path, Console& console) {
        if (path.find('#') == std::string_view::npos || !seen_.emplace(path).second) return;
        console.err(fmt::format("vexa-lsp: warning: {} holds '#', where a file list line ends for vexa-lsp: "
                                "the list will not read back\n",
                                path));
    }

private:
    std::set<std::string, std::less<>> seen_;
};

int finish(int status, const Console& console) { return console.failed() ? 1 : status; }

// A top that names a file of the plan: no folder steps, no NUL.
bool names_a_file(std::string_view top) {
    return top.find('/') == std::string_view::npos && top.find('\0') == std::string_view::npos &&
           top.find("..") == std::string_view::npos;
}

}  // namespace

int order_mode(const std::string& list_path, Console& console) {
    std::expected<std::string, std::string> text = read_text_file(list_path);
    if (!text) {
        console.err(fmt::format("vexa-lsp: {}: {}\n", display_path(list_path), text.error()));
        return finish(1, console);
    }
    std::optional<std::string> parent = parent_path(list_path);
    std::string base = parent ? *parent : std::string(".");
    std::vector<DesignSource> rows = read_file_list(*text, base);
    std::vector<std::string> libraries;
    std::vector<DependencyScan> scans;
    for (const DesignSource& row : rows) {
        libraries.push_back(row.library);
        std::expected<std::string, platform::Error> bytes = platform::read_file(row.path);
        scans.push_back(scan_dependencies(bytes ? *bytes : std::string()));
    }
    std::string out;
    HashWarnings hashes;
    const std::string* library = nullptr;
    for (uint32_t i : order_files(libraries, scans)) {
        if (library == nullptr || *library != rows[i].library) {
            library = &rows[i].library;
            out += fmt::format("library {}\n", *library);
        }
        // '\' is a file-name character here and stays as it is.
        std::string shown = display_path(strip_base(rows[i].path, base));
        hashes.check(shown, console);
        out += shown;
        out += '\n';
    }
    console.out(out);
    return finish(0, console);
}

int check_mode(const std::string& folder, const std::optional<std::string>& project_path, bool compat,
               Console& console) {
    const auto start = std::chrono::steady_clock::now();
    DiscoveredProject project = choose_project(folder, project_path);
    WorkspaceLoad load = load_workspace(project, 2);
    sema::Design& design = *load.design;
    if (compat) design.overrides.compat = true;
    for (const std::string& m : project.messages) console.err(fmt::format("vexa-lsp: {}\n", m));
    for (const std::string& m : load.messages) console.err(fmt::format("vexa-lsp: {}\n", m));

    for (size_t i = 0; i < project.sources.size(); ++i) {
        const DesignSource& source = project.sources[i];
        std::expected<std::string, platform::Error> bytes = platform::read_file(source.path);
        if (!bytes) {
            console.err(fmt::format("cannot read {}: {}\n", display_path(source.path), bytes.error().message));
            continue;
        }
        syntax::VhdlVersion version = design.default_version;
        if (project.project) {
            if (std::optional<uint8_t> v = project_source_version(*project.project, i); v && *v <= 3)
                version = static_cast<syntax::VhdlVersion>(*v);
        }
        sema::add_source_file(design, source.library, display_path(source.path), std::move(*bytes), false,
                              version);
    }

    size_t errors = 0, warnings = 0, unsupported = 0;
    std::string rendered;
    for (const sema::RecordedDiagnostic& d : design.diagnostics) {
        rendered += sema::format_diagnostic(design, d);
        if (d.diagnostic.rule == syntax::Rule::Unsupported) ++unsupported;
        else if (d.diagnostic.level == syntax::DiagLevel::Error) ++errors;
        else ++warnings;
    }
    console.err(rendered);
    auto elapsed = std::chrono::steady_clock::now() - start;
    double seconds = elapsed.count() < 0 ? 0.0 : std::chrono::duration<double>(elapsed).count();
    console.out(fmt::format("{} files from {}: {} errors, {} warnings, {} not supported yet ({:.1f}s)\n",
                            project.sources.size(), project.label, errors, warnings, unsupported, seconds));
    return finish(errors > 0 ? 1 : 0, console);
}

int write_test_plan(const ScriptRun& build, const ScriptRun& tests, const std::string& out_dir, Console& console) {
    const std::string folder = join_path(out_dir, "tests");
    if (!platform::create_folder(folder, true) || platform::item_kind(folder, true) != platform::ItemKind::Folder) {
        console.err(fmt::format("cannot create {}\n", display_path(folder)));
        return finish(1, console);
    }
    HashWarnings hashes;
    bool incomplete = false;
    std::string table;
    for (size_t k = 0; k < tests.tests.size(); ++k) {
        const ScriptTest& test = tests.tests[k];
        std::string generics = "-";
        if (!test.generics.empty()) {
            generics.clear();
            for (const auto& [name, value] : test.generics) {
                if (!generics.empty()) generics += ' ';
                generics += fmt::format("{}={}", name, value);
            }
        }
        std::string list_path = "-";
        if (!names_a_file(test.top)) {
            console.err(fmt::format("vexa-lsp: test {}: `{}` cannot name a file\n", k, syntax::shown_text(test.top)));
            incomplete = true;
        } else {
            std::string list;
            const std::string* library = nullptr;
            auto add = [&](const DesignSource& source) {
                if (library == nullptr || *library != source.library) {
                    library = &source.library;
                    list += fmt::format("library {}\n", source.library);
                }
                std::string path = display_path(absolute_path(source.path));
                hashes.check(path, console);
                list += path;
                list += '\n';
            };
            for (const DesignSource& source : build.sources) add(source);
            uint32_t end = std::min<uint32_t>(test.end_source, static_cast<uint32_t>(tests.sources.size()));
            for (uint32_t i = test.first_source; i < end; ++i) add(tests.sources[i]);
            list_path = join_path(folder, fmt::format("{:03}_{}.f", k, test.top));
            if (!platform::write_file_atomic(list_path, list)) return finish(1, console);
            list_path = display_path(list_path);
        }
        table += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", k, test.suite, test.library, test.top, generics, list_path);
    }
    if (!platform::write_file_atomic(join_path(out_dir, "tests.tsv"), table)) return finish(1, console);
    console.out(fmt::format("{} tests, {} files\n", tests.tests.size(), tests.sources.size()));
    return finish(incomplete ? 1 : 0, console);
}

int plan_mode(const std::string& build_script, const std::string& tests_script, const std::string& out_dir,
              Console& console) {
    std::optional<std::string> generated = join_path(out_dir, "generated");
    ScriptRun build = run_scripts(build_script, generated);
    ScriptRun tests = run_scripts(tests_script, generated);
    return write_test_plan(build, tests, out_dir, console);
}

int run_lsp(const std::vector<std::string>& args, Console& console) {
    auto any = [&](std::string_view a, std::string_view b) {
        return std::any_of(args.begin(), args.end(), [&](const std::string& x) { return x == a || x == b; });
    };
    if (any("-V", "--version")) {
        console.out(fmt::format("{}\n", kVersionLine));
        return finish(0, console);
    }
    if (any("-h", "--help")) {
        console.out(kUsage);
        return finish(0, console);
    }
    if (std::optional<size_t> at = find_option(args, "--order")) {
        if (*at + 1 >= args.size()) {
            console.err("usage: vexa-lsp --order PROJECT.f\n");
            return finish(2, console);
        }
        return order_mode(args[*at + 1], console);
    }
    if (std::optional<size_t> at = find_option(args, "--osvvm-plan")) {
        if (*at + 3 >= args.size()) {
            console.err("usage: vexa-lsp --osvvm-plan BUILD.pro TESTS.pro OUT_DIR\n");
            return finish(2, console);
        }
        return plan_mode(args[*at + 1], args[*at + 2], args[*at + 3], console);
    }
    if (std::optional<size_t> at = find_option(args, "--check")) {
        std::string folder = *at + 1 < args.size() ? args[*at + 1] : std::string(".");
        std::optional<std::string> project;
        if (std::optional<size_t> p = find_option(args, "--project"); p && *p + 1 < args.size())
            project = args[*p + 1];
        bool compat = std::find(args.begin() + 1, args.end(), "--compat") != args.end();
        return check_mode(folder, project, compat, console);
    }
    return serve_mode(console);
}

int lsp_main(int argc, char** argv) {
    // A closed standard output shows as a failed write, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv, argv + argc);
    Console console;
    int status = 0;
    // The thread keeps the process's own name: it has none of its own.
    std::string name = platform::current_thread_name();
    std::expected<platform::Thread, platform::Error> thread =
        platform::spawn_thread_shrinking(name, kServerStack, size_t{8} << 20,
                                         [&] { status = run_lsp(args, console); }, nullptr);
    if (!thread) {
        console.err(fmt::format("vexa-lsp: cannot start the server thread: {}\n", thread.error().message));
        return 101;
    }
    if (std::expected<void, platform::Error> joined = thread->join(); !joined) {
        console.err(fmt::format("vexa-lsp: {}\n", joined.error().message));
        return 1;
    }
    return status;
}

}  // namespace vexa::lsp
