#include "cli/compat/ghdl.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/words.h"
#include "cli/options.h"

namespace vexa::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = "-vexa.lib";
constexpr std::string_view kNoCoverage = "coverage is not collected by this build; the option is ignored";

constexpr std::string_view kHelp = R"(@PROG@ compat ghdl COMMAND [OPTIONS] [FILES | UNIT [ARCH]]

Libraries are kept as `{lib}-vexa.lib` records in the work folder, with each
library's analysis beside them (`{lib}-vexa.cache`).

commands:
  -a FILE...          analyze into the work library (only the files named and
                      those that depend on a changed one are analyzed)
  -e UNIT [ARCH]      elaborate (the architecture named, else the last one)
  -r UNIT [ARCH]      elaborate and run; --elab-run is the same
  -m UNIT             as -e
  -i FILE...          record the files without analyzing them
  -s FILE...          check the files without recording them
  --remove, --clean   remove the work library's record and analysis
  --dir               list the libraries
  --version, -v       print the version
  --help, -h          print this help

options taken (all commands):
  --std=87|93|93c|00|02|08|19   (87 is analyzed as 93)
  --work=NAME  --workdir=DIR  -PDIR
  -frelaxed, -frelaxed-rules, --relaxed   the rules other tools accept become warnings
  -fpsl        read PSL in comments
  -Wno-shared  silence unprotected-shared-variable
  -Wno-reserved  silence future-reserved-word
  -Wno-directive silence directive-warning

ignored (no equivalent, or nothing to do here):
  -Wno-hide -Wno-binding -Wno-library -Wno-specs -Wno-elaboration -Wno-others
  -Wno-static -Wno-runtime-error -Wno-unused -Wno-body -Wno-pure and any other
  -W... switch (no such warning here); --ieee=, -O..., --warn-..., -fno-...,
  -fsynopsys, -fexplicit, -fdiagnostics..., -fcaret-diagnostics, --mb-comments,
  --vital-checks, --no-vital-checks, -C, -v, -g (no effect on this analysis)
  --coverage, --coverage-output=FILE, -fprofile-arcs, -ftest-coverage, and the
  `coverage` command: coverage is not collected (one note, exit 0)
  -o FILE on -e/-r/--elab-run: nothing is written (the design runs from the
  library records)

run options (-r, --elab-run):
  --stop-time=TIME  -gNAME=VALUE  --assert-level=note|warning|error|failure|none
  --ieee-asserts=enable|disable|disable-at-0  --vcd=FILE  --wave=FILE (our format)
  --fst=FILE, --vcdgz=FILE (written as FILE.vcd)  --no-run
  ignored: --stop-delta=, --max-stack-alloc=, --disp-..., --trace-...,
  --backtrace-severity=, --psl-report..., --time-resolution=, --unbuffered

refused: any other option or command ("unknown option", "unknown command")
)";

int fail(const Console& console, std::string_view message) {
    fmt::print(console.err, "ghdl: {}\n", message);
    return 2;
}

void note(const Console& console, std::string_view message) { fmt::print(console.err, "ghdl: note: {}\n", message); }

using compat_words::lower;
using compat_words::one_of;
using compat_words::starts_with_any;

// The options and files of -a, -s and -i; a status when the command line is wrong.
std::optional<int> read_analysis_line(std::span<const std::string> args, GhdlOptions& options,
                                      std::vector<std::string>& files, const Console& console) {
    for (const std::string& arg : args) {
        auto result = parse_ghdl_option(options, arg, console);
        if (const std::string* error = std::get_if<std::string>(&result)) return fail(console, *error);
        if (std::get<GhdlOptionResult>(result) == GhdlOptionResult::Taken) continue;
        if (arg.starts_with('-')) return fail(console, fmt::format("unknown option `{}`", arg));
        files.push_back(arg);
    }
    if (files.empty()) return fail(console, "no files to analyze");
    return std::nullopt;
}

// A private folder in the temporary folder, removed with its contents at the end.
struct PrivateFolder {
    std::string path;
    PrivateFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::error_code ec;
        std::string base = tmp != nullptr && *tmp != '\0' ? std::string(tmp) : fs::temp_directory_path(ec).string();
        if (base.empty()) base = "/tmp";
        std::string pattern = (fs::path(base) / "vexa-ghdl-s-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = std::move(pattern);
    }
    ~PrivateFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
};

int record_only(const GhdlOptions& options, std::span<const std::string> files, const Console& console) {
    const CompatLibrary work = ghdl_library_file(options.work_dir, options.work);
    std::vector<LibraryRow> rows;
    if (std::optional<std::string> error = read_compat_library(work.record, rows)) return fail(console, *error);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const OrderTime now = ns < 0 ? 0 : OrderTime(ns);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = absolute_form(files[i]);
        const bool known = std::any_of(rows.begin(), rows.end(),
                                       [&](const LibraryRow& r) { return fs::path(r.path) == fs::path(path); });
        if (!known) rows.push_back({path, now + i, options.version});
    }
    if (std::optional<std::string> error = write_library_record(work, rows)) return fail(console, *error);
    return 0;
}

int elaborate(std::string_view command, std::span<const std::string> args, const Console& console,
              NestedDriver& driver) {
    GhdlOptions options;
    StoreRunSettings run;
    std::optional<std::string> unit;
    std::optional<std::string> architecture;
    bool no_run = false;
    bool expect_output = false;
    for (const std::string& arg : args) {
        if (expect_output) {
            expect_output = false;
            note(console, fmt::format("-o {}: nothing is written; the design runs from the library records", arg));
            continue;
        }
        if (arg == "-o") {
            expect_output = true;
            continue;
        }
        if (!unit) {
            auto result = parse_ghdl_option(options, arg, console);
            if (const std::string* error = std::get_if<std::string>(&result)) return fail(console, *error);
            if (std::get<GhdlOptionResult>(result) == GhdlOptionResult::Taken) continue;
            if (!arg.starts_with('-')) {
                unit = lower(arg);
                continue;
            }
        } else if (!arg.starts_with('-')) {
            if (architecture) return fail(console, fmt::format("unexpected argument `{}`", arg));
            architecture = lower(arg);
            continue;
        }
        if (arg.starts_with("--stop-time=")) {
            run.stop_time = arg.substr(12);
        } else if (arg.starts_with("-g")) {
            const size_t eq = arg.find('=', 2);
            if (eq == std::string::npos) return fail(console, fmt::format("bad generic `{}` (-gNAME=VALUE)", arg));
            run.generics.emplace_back(arg.substr(2, eq - 2), arg.substr(eq + 1));
        } else if (arg.starts_with("--assert-level=")) {
            const std::string level = arg.substr(15);
            if (level == "none") {
                run.stop_level.reset();
            } else if (std::optional<std::string_view> name = severity_name(level)) {
                run.stop_level = std::string(*name);
            } else {
                return fail(console, fmt::format("unknown --assert-level `{}`", level));
            }
        } else if (arg.starts_with("--ieee-asserts=")) {
            run.ieee_warnings = arg.substr(15) == "enable";
        } else if (arg == "--no-run") {
            no_run = true;
        } else if (arg.starts_with("--vcd=")) {
            run.vcd = arg.substr(6);
        } else if (arg.starts_with("--wave=")) {
            run.wave = arg.substr(7);
            note(console, fmt::format("--wave: {} is written in Vexara's waveform format", *run.wave));
        } else if (arg.starts_with("--fst=") || arg.starts_with("--vcdgz=")) {
            const std::string file = arg.substr(arg.find('=') + 1);
            run.vcd = file + ".vcd";
            note(console, fmt::format("{}: written as VCD to {}.vcd", arg, file));
        } else if (arg == "--coverage" || arg.starts_with("--coverage-output=")) {
            if (!options.coverage_said) note(console, kNoCoverage);
            options.coverage_said = true;
        } else if (starts_with_any(arg, {"--stop-delta=", "--max-stack-alloc=", "--disp-", "--backtrace-severity=",
                                         "--trace-", "--psl-report", "--time-resolution="}) ||
                   one_of(arg, {"--no-vital-checks", "--unbuffered"})) {
        } else {
            return fail(console, fmt::format("unknown option `{}`", arg));
        }
    }
    if (!unit) return fail(console, "no unit to elaborate");
    std::string top = unit->find('.') == std::string::npos ? fmt::format("{}.{}", options.work, *unit) : *unit;
    if (architecture) top += fmt::format("({})", *architecture);
    run.elaborate_only = command == "-e" || command == "-m" || no_run;
    return run_from_store(ghdl_libraries(options), ghdl_library_file(options.work_dir, options.work), top,
                          options.options, run, console, driver);
}

}  // namespace

std::string ghdl_version_text() {
    return "GHDL 4.1.0 (Vexara 0.8.0) [Dunoon edition]\n"
           " Vexara's VHDL simulator, answering as ghdl's command line\n"
           " mcode code generator\n";
}

std::variant<GhdlOptionResult, std::string> parse_ghdl_option(GhdlOptions& options, const std::string& arg,
                                                              const Console& console) {
    using syntax::VhdlVersion;
    if (arg.starts_with("--std=")) {
        const std::string value = arg.substr(6);
        if (value == "87") {
            note(console, "VHDL-87 is analyzed as VHDL-93");
            options.version = VhdlVersion::Vhdl1993;
        } else if (value == "93" || value == "93c") {
            options.version = VhdlVersion::Vhdl1993;
        } else if (value == "00" || value == "02") {
            options.version = VhdlVersion::Vhdl2002;
        } else if (value == "08") {
            options.version = VhdlVersion::Vhdl2008;
        } else if (value == "19") {
            options.version = VhdlVersion::Vhdl2019;
        } else {
            return fmt::format("unknown --std value `{}`", value);
        }
    } else if (arg.starts_with("--work=")) {
        options.work = lower(arg.substr(7));
    } else if (arg.starts_with("--workdir=")) {
        options.work_dir = arg.substr(10);
    } else if (arg.starts_with("-P")) {
        options.search_dirs.push_back(arg.substr(2));
    } else if (arg == "-fpsl") {
        options.options.psl = true;
    } else if (one_of(arg, {"-frelaxed", "--relaxed", "-frelaxed-rules"})) {
        options.options.relax = true;
    } else if (apply_warning_switch(options.options, arg)) {
    } else if (arg == "--coverage" || arg.starts_with("--coverage-output=") ||
               one_of(arg, {"-fprofile-arcs", "-ftest-coverage"})) {
        if (!options.coverage_said) note(console, kNoCoverage);
        options.coverage_said = true;
    } else if (starts_with_any(arg, {"--ieee=", "-W", "-O", "--warn-", "-fno-", "-fdiagnostics", "-fcaret-diagnostics",
                                     "--vital-checks"}) ||
               one_of(arg, {"-fsynopsys", "-fexplicit", "--mb-comments", "--no-vital-checks", "-C", "-v", "-g"})) {
    } else {
        return GhdlOptionResult::NotCommon;
    }
    return GhdlOptionResult::Taken;
}

CompatLibrary ghdl_library_file(const std::string& work_dir, std::string_view name) {
    std::string lib = lower(name);
    std::string record = (fs::path(work_dir) / (lib + std::string(kSuffix))).string();
    return {std::move(lib), std::move(record)};
}

std::vector<CompatLibrary> ghdl_libraries(const GhdlOptions& options) {
    std::vector<CompatLibrary> list = {ghdl_library_file(options.work_dir, options.work)};
    std::vector<std::string> dirs = {options.work_dir};
    dirs.insert(dirs.end(), options.search_dirs.begin(), options.search_dirs.end());
    for (const std::string& dir : dirs) {
        std::vector<fs::path> entries;
        std::error_code ec;
        for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(dir.empty() ? it->path().filename() : it->path());
        if (ec) continue;
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            const std::string name = entry.filename().string();
            if (name.size() >= kSuffix.size() && name.ends_with(kSuffix))
                list.push_back({name.substr(0, name.size() - kSuffix.size()), entry.string()});
        }
    }
    return dedup_library_list(list);
}

int compat_ghdl(std::span<const std::string> args, const Console& console, NestedDriver& driver) {
    if (args.empty()) return fail(console, "a command is needed (-a, -e, -r, --elab-run, ...)");
    const std::string& command = args[0];
    std::span<const std::string> rest = args.subspan(1);
    if (command == "-a" || command == "-s" || command == "-i") {
        GhdlOptions options;
        std::vector<std::string> files;
        if (std::optional<int> status = read_analysis_line(rest, options, files, console)) return *status;
        if (command == "-i") return record_only(options, files, console);
        const CompatLibrary work = ghdl_library_file(options.work_dir, options.work);
        if (command == "-a") {
            return analyze_pending(work, ghdl_libraries(options), files, options.version, options.options, console,
                                   driver);
        }
        PrivateFolder folder;
        if (folder.path.empty()) return fail(console, "cannot create a temporary folder for -s");
        const CompatLibrary check{work.name, (fs::path(folder.path) / "check-vexa.lib").string()};
        return analyze_pending(check, ghdl_libraries(options), files, options.version, options.options, console,
                               driver);
    }
    if (one_of(command, {"-e", "-m", "-r", "--elab-run"})) return elaborate(command, rest, console, driver);
    if (command == "--dir") {
        for (const CompatLibrary& library : ghdl_libraries(GhdlOptions{}))
            fmt::print(console.out, "{}: {}\n", library.name, library.record);
        return 0;
    }
    if (command == "--clean" || command == "--remove") {
        GhdlOptions options;
        for (const std::string& arg : rest) {
            auto result = parse_ghdl_option(options, arg, console);
            if (const std::string* error = std::get_if<std::string>(&result)) return fail(console, *error);
        }
        remove_library_files(ghdl_library_file(options.work_dir, options.work).record);
        return 0;
    }
    if (command == "-h" || command == "--help") {
        fmt::print(console.out, "{}", with_program_name(kHelp, console.program));
        return 0;
    }
    if ((command == "-v" || command == "--version") && rest.empty()) {
        fmt::print(console.out, "{}", ghdl_version_text());
        return 0;
    }
    if (command == "coverage") {
        note(console, kNoCoverage);
        return 0;
    }
    return fail(console, fmt::format("unknown command `{}`", command));
}

}  // namespace vexa::cli
