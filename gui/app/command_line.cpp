/*
 * Turns the window program's arguments and the renderer setting from the environment into a
 * decision: open a window, or print text and exit. Arguments are parsed in one pass, then checked
 * for combinations that do not go together, and the renderer is chosen last. Nothing here prints
 * or exits; the text and exit code are returned for the caller to act on.
 */
#include "gui/app/command_line.h"

#include <fmt/format.h>

namespace vexa::gui {

namespace {

constexpr std::string_view kUsage =
    "usage: vexaw [FILE.zvw | FILE.vcd | PROJECT.vexaproj] [options]\n"
    "       vexaw --run PROJECT.vexaproj|FILES.f|FILE.vhd [--top LIB.ENTITY] [--stop-time TIME]\n"
    "             [--compat] [options]\n"
    "       vexaw --demo | --stress | --vhdl-demo [options]\n"
    "\n"
    "--compat runs in compatibility mode: code the LRM forbids but whose meaning\n"
    "is clear is a warning, and simulated as written.\n"
    "\n"
    "options, in any order:\n"
    "  --setup FILE.wavesetup        show this wave setup once the waveform is open\n"
    "  --renderer auto|gpu|software  the graphics adapter that draws the window\n"
    "                                (default: VEXA_RENDERER, else auto)\n"
    "  -h, --help                    print this help and exit\n"
    "  -V, --version                 print the version and exit";

// An option that consumes the next argument. `takes` completes the error text, as in `--top takes
// an entity, such as work.tb`, and the member pointer lets one branch store the value for any row
// of the table.
struct ValueOption {
    std::string_view name;
    std::string_view takes;
    std::optional<std::string> CommandLine::*slot;
};

constexpr ValueOption kValueOptions[] = {
    {"--run", "a project, a file list or a VHDL file", &CommandLine::run},
    {"--top", "an entity, such as work.tb", &CommandLine::top},
    {"--setup", "a wave setup file", &CommandLine::setup},
    {"--renderer", "auto, gpu or software", &CommandLine::renderer},
    {"--stop-time", "a time, such as 10us or 250ns", &CommandLine::stop_time},
};

}  // namespace

std::string_view usage_text() { return kUsage; }

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            cl.help = true;
        } else if (a == "-V" || a == "--version") {
            cl.version = true;
        } else if (a == "--compat") {
            cl.compat = true;
        } else if (a == "--demo") {
            cl.demo = DemoKind::Demo;
        } else if (a == "--stress") {
            cl.demo = DemoKind::Stress;
        } else if (a == "--vhdl-demo" || a == "--kernel-demo") {
            cl.demo = DemoKind::VhdlDemo;
        } else if (const ValueOption* opt = [&]() -> const ValueOption* {
                       for (const ValueOption& o : kValueOptions)
                           if (a == o.name) return &o;
                       return nullptr;
                   }()) {
            // A following argument that starts with `--` means the value was left out, so `--top
            // --run` is an error. A single dash is let through as a value.
            if (i + 1 >= args.size() || (args[i + 1].size() >= 2 && args[i + 1].starts_with("--")))
                return std::unexpected(fmt::format("{} takes {}", opt->name, opt->takes));
            cl.*(opt->slot) = args[++i];
        } else if (a.size() >= 2 && a[0] == '-') {
            // Known options have to be matched before this branch. A lone `-` is too short for it
            // and is taken as a file name.
            return std::unexpected(fmt::format("unknown option `{}`", a));
        } else {
            if (cl.file) return std::unexpected(fmt::format("one file at a time: `{}` and `{}` were given", *cl.file, a));
            cl.file = a;
        }
    }
    // Kinds are counted, not arguments: `--demo --stress` counts once and the later one wins,
    // while a file together with --run gives 2 and is refused.
    int things = (cl.file ? 1 : 0) + (cl.run ? 1 : 0) + (cl.demo != DemoKind::None ? 1 : 0);
    if (things > 1) return std::unexpected("give one thing to open: a file, a demo or --run");
    if (!cl.run && (cl.top || cl.stop_time || cl.compat))
        return std::unexpected("--top, --stop-time and --compat go with --run");
    return cl;
}

std::expected<RendererChoice, std::string> choose_renderer(const std::optional<std::string>& option,
                                                           const std::optional<std::string>& env) {
    // The option hides the environment value even when the option is wrong, so a bad --renderer is
    // an error whatever the variable holds.
    const std::optional<std::string>& given = option ? option : env;
    if (!given) return RendererChoice::Auto;
    std::string lower = *given;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (lower == "auto") return RendererChoice::Auto;
    if (lower == "gpu") return RendererChoice::Gpu;
    if (lower == "software" || lower == "cpu") return RendererChoice::Software;
    return std::unexpected(fmt::format("vexaw: unknown renderer '{}' (auto, gpu or software)\n", *given));
}

StartDecision decide_start(std::span<const std::string> args, const std::optional<std::string>& env_renderer) {
    StartDecision d;
    auto cl = parse_command_line(args);
    if (!cl) {
        d.exit_code = 2;
        d.err = fmt::format("vexaw: {}\n\n{}\n", cl.error(), kUsage);
        return d;
    }
    // A parse error has already won at this point, so `--version --bogus` exits with 2. The
    // renderer is looked at only after these two, so a bad environment value cannot block the
    // version or help text.
    if (cl->version) {
        d.out = fmt::format("vexaw {}\n", kVersion);
        return d;
    }
    if (cl->help) {
        d.out = fmt::format("{}\n", kUsage);
        return d;
    }
    auto renderer = choose_renderer(cl->renderer, env_renderer);
    if (!renderer) {
        d.exit_code = 2;
        // This text already carries the program name and line end, unlike the parse error above,
        // which gets them there along with the usage.
        d.err = renderer.error();
        return d;
    }
    d.open_window = true;
    d.line = std::move(*cl);
    d.renderer = *renderer;
    return d;
}

}  // namespace vexa::gui
