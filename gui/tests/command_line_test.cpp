/*
 * Checks how a list of arguments and an optional renderer setting from the environment become a
 * start decision. decide_start either asks for an exit, with a code and the text for each output
 * stream, or asks for a window and names the renderer, file, demonstration or setup to use. The
 * exit cases run from one table that compares the complete output, so a changed word in a message
 * shows up here. The window cases look at single fields, and parse_command_line is called directly
 * where the parsed values matter.
 */
#include "gui/app/command_line.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace vexa::gui {
namespace {

// Wraps a message the way a rejected line is reported: prefix, message, blank line, usage text.
// The final line feed is added here because usage_text() ends without one.
std::string usage_error(std::string_view message) {
    return fmt::format("vexaw: {}\n\n{}\n", message, usage_text());
}

struct Case {
    std::vector<std::string> args;
    // No value and an empty value differ: without one the default renderer applies, while an empty
    // string is taken as a renderer name and refused with code 2.
    std::optional<std::string> env;
    int exit_code;
    std::string out;
    std::string err;  // empty: none
};

TEST(CommandLine, ExitsBeforeAnyWindow) {
    const std::string version = "vexaw 0.8.0\n";
    const std::string help = std::string(usage_text()) + "\n";
    // -V wins over -h in either order. --run and --setup do not swallow a following word that
    // starts with two dashes: in `--run --top work.tb` the run target counts as missing.
    const Case cases[] = {
        {{"-V"}, {}, 0, version, ""},
        {{"--version", "-h"}, {}, 0, version, ""},
        {{"-h", "-V"}, {}, 0, version, ""},
        {{"--help"}, {}, 0, help, ""},
        {{"-h"}, {}, 0, help, ""},
        {{"--renderer", "foo"}, {}, 2, "", "vexaw: unknown renderer 'foo' (auto, gpu or software)\n"},
        {{}, std::string(""), 2, "", "vexaw: unknown renderer '' (auto, gpu or software)\n"},
        {{"--renderer", ""}, {}, 2, "", "vexaw: unknown renderer '' (auto, gpu or software)\n"},
        {{"a", "b"}, {}, 2, "", usage_error("one file at a time: `a` and `b` were given")},
        {{"--top", "x"}, {}, 2, "", usage_error("--top, --stop-time and --compat go with --run")},
        {{"--run"}, {}, 2, "", usage_error("--run takes a project, a file list or a VHDL file")},
        {{"--demo", "x.zvw"}, {}, 2, "", usage_error("give one thing to open: a file, a demo or --run")},
        // Errors anywhere on the line win over help.
        {{"-h", "--nope"}, {}, 2, "", usage_error("unknown option `--nope`")},
        {{"--nope", "-h"}, {}, 2, "", usage_error("unknown option `--nope`")},
        {{"-h", "f.zvw", "--demo"}, {}, 2, "", usage_error("give one thing to open: a file, a demo or --run")},
        {{"f.zvw", "--top", "work.tb"}, {}, 2, "", usage_error("--top, --stop-time and --compat go with --run")},
        {{"--compat"}, {}, 2, "", usage_error("--top, --stop-time and --compat go with --run")},
        {{"--run", "--top", "work.tb"}, {}, 2, "", usage_error("--run takes a project, a file list or a VHDL file")},
        {{"", "x"}, {}, 2, "", usage_error("one file at a time: `` and `x` were given")},
        {{"--stop-time"}, {}, 2, "", usage_error("--stop-time takes a time, such as 10us or 250ns")},
        {{"--setup", "--x"}, {}, 2, "", usage_error("--setup takes a wave setup file")},
        {{"-x"}, {}, 2, "", usage_error("unknown option `-x`")},
        // The renderer is checked only once the line is good and asks for a window.
        {{"--renderer", "GPU", "-V"}, {}, 0, version, ""},
        // What later work opens is refused, after the checks.
        {{"--renderer", "nope", "--demo"}, {}, 2, "", "vexaw: unknown renderer 'nope' (auto, gpu or software)\n"},
    };
    for (const Case& c : cases) {
        StartDecision d = decide_start(c.args, c.env);
        // Serves as the failure message. An empty argument is invisible in it, so {"", "x"} reads
        // as a space and x.
        std::string line = fmt::format("{}", fmt::join(c.args, " "));
        EXPECT_FALSE(d.open_window) << line;
        EXPECT_EQ(d.exit_code, c.exit_code) << line;
        EXPECT_EQ(d.out, c.out) << line;
        EXPECT_EQ(d.err, c.err) << line;
    }
}

TEST(CommandLine, ValuesAndWindow) {
    // Values are kept as typed: `-w.tb` is accepted after --top although it starts with a dash,
    // and `1 us` keeps its space.
    auto cl = parse_command_line(std::vector<std::string>{"--run", "tb.vhd", "--top", "-w.tb", "--top", "work.tb",
                                                          "--stop-time", "1 us", "--compat"});
    ASSERT_TRUE(cl.has_value());
    EXPECT_EQ(cl->run, "tb.vhd");
    EXPECT_EQ(cl->top, "work.tb");  // a repeated option replaces the earlier value
    EXPECT_EQ(cl->stop_time, "1 us");
    EXPECT_TRUE(cl->compat);

    StartDecision d = decide_start({}, std::nullopt);
    EXPECT_TRUE(d.open_window);
    // A wave setup opens the window and waits there for the waveform.
    d = decide_start(std::vector<std::string>{"--demo", "--setup", "a.wavesetup"}, std::nullopt);
    EXPECT_TRUE(d.open_window);
    EXPECT_EQ(d.line.setup, "a.wavesetup");
    EXPECT_EQ(d.renderer, RendererChoice::Auto);
    // The option beats the environment value, and letter case does not matter in either source.
    d = decide_start(std::vector<std::string>{"--renderer", "SoftWare"}, std::string("gpu"));
    EXPECT_TRUE(d.open_window);
    EXPECT_EQ(d.renderer, RendererChoice::Software);
    d = decide_start({}, std::string("Cpu"));
    EXPECT_EQ(d.renderer, RendererChoice::Software);
    d = decide_start({}, std::string("GPU"));
    EXPECT_EQ(d.renderer, RendererChoice::Gpu);
    // Waveform files and the demonstrations open the window, which loads them.
    struct Opens {
        std::vector<std::string> args;
        std::optional<std::string> file;
        DemoKind demo;
    };
    // A lone "-" is the file of that name (standard input is not read).
    for (const Opens& o : {Opens{{"wave.zvw"}, "wave.zvw", DemoKind::None}, Opens{{"-"}, "-", DemoKind::None},
                           {{"--demo"}, std::nullopt, DemoKind::Demo},
                           {{"--demo", "--stress"}, std::nullopt, DemoKind::Stress},
                           {{"--kernel-demo"}, std::nullopt, DemoKind::VhdlDemo}}) {
        d = decide_start(o.args, std::nullopt);
        EXPECT_TRUE(d.open_window) << o.args[0];
        EXPECT_EQ(d.line.file, o.file);
        EXPECT_EQ(d.line.demo, o.demo);
    }
}

// Code that prints the text adds the line feed, as the help and error expectations above do; one
// at the end of the text would give a doubled line break.
TEST(CommandLine, UsageTextEndsWithoutLineFeed) {
    EXPECT_TRUE(usage_text().starts_with("usage: vexaw [FILE.zvw | FILE.vcd | PROJECT.vexaproj] [options]\n"));
    EXPECT_TRUE(usage_text().ends_with("  -V, --version                 print the version and exit"));
}

}  // namespace
}  // namespace vexa::gui
