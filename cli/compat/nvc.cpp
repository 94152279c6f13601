#include "cli/compat/nvc.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/store.h"
#include "cli/compat/words.h"
#include "cli/options.h"

namespace vexa::cli {

namespace fs = std::filesystem;

namespace {

int fail(const Console& console, std::string_view message) {
    fmt::print(console.err, "nvc: {}\n", message);
    return 2;
}

void note(const Console& console, std::string_view message) { fmt::print(console.err, "nvc: note: {}\n", message); }

using compat_words::lower;
using compat_words::one_of;
using compat_words::starts_with_any;

enum class Command : uint8_t { None, Analysis, Elaboration, Run };

struct NvcLine {
    std::string work = "work";
    std::optional<std::string> work_dir;
    std::vector<std::string> search_dirs = {"."};
    std::vector<CompatLibrary> mapped;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2008;
    CompatOptions options;
    std::vector<std::string> files;
    std::optional<std::string> unit;
    bool elaborate = false;
    bool run = false;
    bool init = false;
    // --format=vcd: applied once the whole line is read, to the final waveform path.
    bool format_vcd = false;
    bool coverage_said = false;
    StoreRunSettings settings;
};

constexpr std::string_view kNoCoverage = "coverage is not collected by this build; the option is ignored";

constexpr std::string_view kHelp = R"(@PROG@ compat nvc [GLOBAL OPTIONS] -a FILE... [-e UNIT[-ARCH]] [-r [UNIT]]

Libraries are folders holding a `vexa-library.txt` record and the library's
analysis beside it; -a analyzes only the files named and those that depend on
a changed one.

global options taken:
  --std=1993|2000|2002|2008|2019 (or 93, 00, 02, 08, 19; 1987 as 1993)
  --work=NAME[:PATH]  -L PATH  --map=NAME:PATH  --init
  --ieee-warnings=on|off
  ignored (no effect here): -M SIZE, -H SIZE, --stderr=..., --messages=compact
  --cover, --cover=..., --cover-file=..., --cover-spec=..., and the commands
  --cover-merge, --cover-report, --cover-export: coverage is not collected
  (one note, exit 0)

-a options: --relaxed  --psl  -DNAME[=VALUE]
  -Wno-shared  silence unprotected-shared-variable
  -Wno-reserved  silence future-reserved-word
  -Wno-directive silence directive-warning
  ignored: any other -W... switch (no such warning here), --error-limit=,
  --check-synthesis, --no-save

-e options: -gNAME=VALUE (or -g NAME=VALUE); UNIT-ARCH runs that architecture
  ignored: --jit, --no-save, --verbose, --no-collapse, -V, -O..., --dump-...

-r options: --stop-time=TIME  --wave[=FILE] (our format; --format=vcd for VCD)
  --exit-severity=note|warning|error|failure
  ignored: --format=..., --stop-delta=, --include=, --exclude=, --dump-arrays,
  --stats, --trace

refused: -i, -c, --do, --make, --list, --dump, --syntax, --install,
  --print-deps, --preprocess (not supported yet); --load=, --vhpi... (VHPI
  plugins); any other option ("unknown option")
)";

std::optional<syntax::VhdlVersion> nvc_version(std::string_view v) {
    using syntax::VhdlVersion;
    if (one_of(v, {"1987", "1993", "87", "93"})) return VhdlVersion::Vhdl1993;
    if (one_of(v, {"2000", "2002", "00", "02"})) return VhdlVersion::Vhdl2002;
    if (one_of(v, {"2008", "08"})) return VhdlVersion::Vhdl2008;
    if (one_of(v, {"2019", "19"})) return VhdlVersion::Vhdl2019;
    return std::nullopt;
}

// Reads the whole command line; a status when it ends the invocation (help, version, an error).
std::optional<int> read_line(std::span<const std::string> args, NvcLine& line, const Console& console) {
    Command command = Command::None;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            fmt::print(console.out, "{}", with_program_name(kHelp, console.program));
            return 0;
        }
        if (arg == "--version") {
            fmt::print(console.out, "{}", nvc_version_text());
            return 0;
        }
        if (one_of(arg, {"--cover-merge", "--cover-report", "--cover-export"})) {
            note(console, kNoCoverage);
            return 0;
        }
        if (arg == "--cover" || starts_with_any(arg, {"--cover=", "--cover-file=", "--cover-spec="})) {
            if (!line.coverage_said) note(console, kNoCoverage);
            line.coverage_said = true;
            continue;
        }
        if (arg == "-a") {
            command = Command::Analysis;
        } else if (arg == "-e") {
            command = Command::Elaboration;
            line.elaborate = true;
        } else if (arg == "-r") {
            command = Command::Run;
            line.run = true;
        } else if (arg == "--init") {
            line.init = true;
        } else if (arg.starts_with("--std=")) {
            std::optional<syntax::VhdlVersion> v = nvc_version(std::string_view(arg).substr(6));
            if (!v) return fail(console, fmt::format("unknown --std value `{}`", arg.substr(6)));
            line.version = *v;
        } else if (arg.starts_with("--work=")) {
            const std::string value = arg.substr(7);
            const size_t colon = value.find(':', 2);
            line.work = lower(value.substr(0, colon));
            if (colon != std::string::npos) {
                line.work_dir = value.substr(colon + 1);
            } else {
                line.work_dir.reset();
            }
        } else if (arg == "-L") {
            std::optional<std::string> path = next();
            if (!path) return fail(console, "-L needs a path");
            line.search_dirs.push_back(*path);
        } else if (arg.starts_with("-L")) {
            line.search_dirs.push_back(arg.substr(2));
        } else if (arg.starts_with("--map=")) {
            const std::string value = arg.substr(6);
            const size_t colon = value.find(':');
            if (colon == std::string::npos) return fail(console, "--map takes NAME:PATH");
            line.mapped.push_back({lower(value.substr(0, colon)),
                                   (fs::path(value.substr(colon + 1)) / "vexa-library.txt").string()});
        } else if (arg == "-M" || arg == "-H") {
            next();
        } else if (starts_with_any(arg, {"-M", "-H", "--stderr="}) || arg == "--messages=compact") {
        } else if (arg.starts_with("--ieee-warnings=")) {
            line.settings.ieee_warnings = arg.substr(16) == "on";
        } else if (one_of(arg, {"-i", "-c", "--do", "--make", "--list", "--dump", "--syntax", "--install", "--print-deps",
                                "--preprocess"})) {
            return fail(console, fmt::format("the command `{}` is not supported yet", arg));
        } else if (command == Command::None) {
            return fail(console, fmt::format("unknown option `{}`", arg));
        } else if (command == Command::Analysis) {
            if (arg == "--relaxed") {
                line.options.relax = true;
            } else if (arg == "--psl") {
                line.options.psl = true;
            } else if (arg.starts_with("-D")) {
                const std::string def = arg.substr(2);
                const size_t eq = def.find('=');
                line.options.defines.emplace_back(def.substr(0, eq), eq == std::string::npos ? "1" : def.substr(eq + 1));
            } else if (apply_warning_switch(line.options, arg)) {
            } else if (arg.starts_with("--error-limit=") || one_of(arg, {"--check-synthesis", "--no-save"})) {
            } else if (arg.starts_with('-')) {
                return fail(console, fmt::format("unknown analysis option `{}`", arg));
            } else {
                line.files.push_back(arg);
            }
        } else if (command == Command::Elaboration) {
            if (arg.starts_with("-g")) {
                const std::string text = arg == "-g" ? next().value_or("") : arg.substr(2);
                const size_t eq = text.find('=');
                if (eq == std::string::npos) return fail(console, fmt::format("bad generic `{}` (-gNAME=VALUE)", text));
                line.settings.generics.emplace_back(text.substr(0, eq), text.substr(eq + 1));
            } else if (one_of(arg, {"--jit", "--no-save", "--verbose", "--no-collapse", "-V"}) ||
                       starts_with_any(arg, {"-O", "--dump-"})) {
            } else if (arg.starts_with('-')) {
                return fail(console, fmt::format("unknown elaboration option `{}`", arg));
            } else {
                line.unit = lower(arg);
            }
        } else {
            if (arg.starts_with("--stop-time=")) {
                line.settings.stop_time = arg.substr(12);
            } else if (arg == "--wave") {
                line.settings.wave = "wave.zvw";
            } else if (arg.starts_with("--wave=")) {
                line.settings.wave = arg.substr(7);
            } else if (arg == "--format=vcd") {
                line.format_vcd = true;
            } else if (arg.starts_with("--format=")) {
            } else if (arg.starts_with("--exit-severity=")) {
                std::optional<std::string_view> level = severity_name(std::string_view(arg).substr(16));
                if (!level) return fail(console, fmt::format("unknown --exit-severity `{}`", arg.substr(16)));
                line.settings.stop_level = std::string(*level);
            } else if (starts_with_any(arg, {"--load=", "--vhpi"})) {
                return fail(console, "VHPI plugins are not supported yet");
            } else if (starts_with_any(arg, {"--stop-delta=", "--include=", "--exclude="}) ||
                       one_of(arg, {"--dump-arrays", "--stats", "--trace"})) {
            } else if (arg.starts_with('-')) {
                return fail(console, fmt::format("unknown run option `{}`", arg));
            } else if (!line.unit) {
                line.unit = lower(arg);
            }
        }
    }
    if (line.format_vcd) {
        line.settings.vcd = line.settings.wave.value_or("wave.vcd");
        line.settings.wave.reset();
    }
    return std::nullopt;
}

}  // namespace

std::string nvc_version_text() { return "nvc 1.16.0 (Vexara 0.8.0)\n"; }

int compat_nvc(std::span<const std::string> args, const Console& console, NestedDriver& driver) {
    NvcLine line;
    if (std::optional<int> status = read_line(args, line, console)) return *status;
    if (line.settings.wave && !line.settings.wave->ends_with(".vcd"))
        note(console, "--wave is written in Vexara's waveform format (--format=vcd for VCD)");
    const std::string dir = line.work_dir.value_or(line.work);
    const CompatLibrary work{line.work, (fs::path(dir) / "vexa-library.txt").string()};
    std::vector<CompatLibrary> libraries = {work};
    libraries.insert(libraries.end(), line.mapped.begin(), line.mapped.end());
    for (const std::string& search : line.search_dirs) {
        std::vector<CompatLibrary> found = list_library_dirs(search);
        libraries.insert(libraries.end(), found.begin(), found.end());
    }
    libraries = dedup_library_list(libraries);
    if (line.init) {
        std::error_code ec;
        if (!fs::is_regular_file(work.record, ec)) {
            if (std::optional<std::string> error = write_library_record(work, {})) return fail(console, *error);
        }
    }
    if (!line.files.empty()) {
        const int code = analyze_pending(work, libraries, line.files, line.version, line.options, console, driver);
        if (code != 0) return code;
    }
    if (line.elaborate || line.run) {
        if (!line.unit) return fail(console, "no unit to elaborate");
        std::string unit = *line.unit;
        std::string architecture;
        if (const size_t dash = unit.find('-'); dash != std::string::npos) {
            architecture = unit.substr(dash + 1);
            unit.resize(dash);
        }
        if (unit.find('.') == std::string::npos) unit = fmt::format("{}.{}", line.work, unit);
        if (!architecture.empty()) unit += fmt::format("({})", architecture);
        line.settings.elaborate_only = !line.run;
        return run_from_store(libraries, work, unit, line.options, line.settings, console, driver);
    }
    if (!line.files.empty() || line.init) return 0;
    return fail(console, "nothing to do (-a, -e or -r)");
}

}  // namespace vexa::cli
