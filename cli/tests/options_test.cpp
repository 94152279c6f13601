#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "api/design_setup.h"
#include "cli/analysis.h"
#include "cli/tests/captured_console.h"
#include "vhdl-sema/design.h"

namespace vexa::cli {
namespace {

struct Parsed {
    std::optional<RunOptions> options;
    int code = -1;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    Captured cap;
    CommandLine line = parse_command_line(args, RunOptions{}, cap.console);
    Parsed p;
    if (auto* o = std::get_if<RunOptions>(&line)) p.options = std::move(*o);
    else p.code = std::get<int>(line);
    p.out = cap.out();
    p.err = cap.err();
    return p;
}

TEST(Numbers, CountsAndSizes) {
    struct Case {
        const char* text;
        std::optional<uint64_t> count;
        std::optional<uint64_t> size;
    } cases[] = {
        {"7", 7, 7},
        {"+7", 7, 7},
        {"-7", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"0", 0, 0},
        {"100", 100, 100},
        {"4G", std::nullopt, uint64_t{4} << 30},
        {"4g", std::nullopt, uint64_t{4} << 30},
        {" 4 G ", std::nullopt, uint64_t{4} << 30},
        {"512m", std::nullopt, uint64_t{512} << 20},
        {"2K", std::nullopt, 2048},
        {"1T", std::nullopt, uint64_t{1} << 40},
        {"16777216T", std::nullopt, std::nullopt},  // 2^64 does not fit
        {"16777215T", std::nullopt, uint64_t{16777215} << 40},
        {"4GB", std::nullopt, std::nullopt},
        {"1.5G", std::nullopt, std::nullopt},
        {"G", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"7 ", std::nullopt, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_count(c.text), c.count) << c.text;
        EXPECT_EQ(parse_size(c.text), c.size) << c.text;
    }
}

TEST(Numbers, OrderSeedVariable) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<uint64_t> seed;
    } cases[] = {{std::nullopt, std::nullopt}, {"5", 5}, {"+5", 5}, {"abc", std::nullopt}, {"-5", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) {
        RunOptions o;
        apply_order_seed_variable(o, c.value);
        EXPECT_EQ(o.order_seed, c.seed) << c.value.value_or("(unset)");
    }
    // The command line wins over the variable.
    RunOptions o;
    apply_order_seed_variable(o, "5");
    Captured cap;
    std::vector<std::string> args = {"--order-seed", "1", "a.vhd"};
    CommandLine line = parse_command_line(args, o, cap.console);
    EXPECT_EQ(std::get<RunOptions>(line).order_seed, 1u);
}

TEST(CommandLine, GenericsAndDefines) {
    Parsed p = parse({"-gW=", "-gA=B=C", "-g=5", "-DX=1", "-Dx=", "a.vhd"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->generics, (std::vector<NameValue>{{"W", ""}, {"A", "B=C"}, {"", "5"}}));
    EXPECT_EQ(p.options->defines, (std::vector<NameValue>{{"X", "1"}, {"x", ""}}));

    for (const char* unknown : {"-gW", "-DX", "-", "--", "--std=08", "-x"}) {
        Parsed q = parse({unknown, "a.vhd"});
        EXPECT_EQ(q.code, 2) << unknown;
        EXPECT_TRUE(q.err.starts_with(fmt::format("error: unknown option `{}`\n\nusage: vexa [options]", unknown)))
            << q.err;
        EXPECT_TRUE(q.err.ends_with("more memory than --max-memory allows\n")) << unknown;
    }
}

TEST(CommandLine, ValueErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--std", "99", "-h"}, "--std takes 93, 02, 08 or 19"},
        {{"a.vhd", "--file-std", "2009"}, "--file-std takes 93, 02, 08 or 19"},
        {{"a.vhd", "--std"}, "--std takes 93, 02, 08 or 19"},
        {{"a.vhd", "--stop-time", "10"}, "--stop-time takes a time such as 10us or 250ns"},
        {{"a.vhd", "--wave-deltas", "ON"}, "--wave-deltas takes on or off"},
        {{"a.vhd", "--ieee-warnings"}, "--ieee-warnings takes on or off"},
        {{"a.vhd", "--jit", "yes"}, "--jit takes on or off"},
        {{"a.vhd", "--order-seed", "-7"}, "--order-seed takes a number"},
        {{"a.vhd", "--max-memory", "4GB"}, "--max-memory takes a size such as 4G or 512M (0 = no limit)"},
        {{"a.vhd", "--max-memory", "1.5G"}, "--max-memory takes a size such as 4G or 512M (0 = no limit)"},
        {{"a.vhd", "--stop-level", "fatal"}, "--stop-level takes note, warning, error or failure"},
        {{"a.vhd", "--exit-level"}, "--exit-level takes note, warning, error or failure"},
        {{"a.vhd", "--deny"}, "--deny takes a rule name (see --rules)"},
        {{"a.vhd", "-f"}, "-f takes a file list: -f FILES.f (`library NAME` lines, then the files' paths)"},
        {{"--write-libraries"}, "--write-libraries takes a directory"},
        {{"a.vhd", "b.vexaproj"}, "b.vexaproj is a project file: run it with `vexa run b.vexaproj [options]`, the "
                                  "project first"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.code, 2) << c.message;
        EXPECT_EQ(p.err, fmt::format("error: {}\n", c.message));
        EXPECT_EQ(p.out, "");
    }
}

// The usage names every option the reader takes and every form of the command.
TEST(CommandLine, UsageListsEveryOption) {
    const std::string usage = usage_text("vexa");
    for (std::string_view word :
         {"-f FILES.f", "--work", "--top", "--std", "--file-std", "--stop-time", "--vcd", "--wave ", "--wave-deltas",
          "--cache FILE", "--cache-from", "--no-stored-warnings", "--cache-any-rules", "--analyze-only",
          "--elaborate-only", "--keep-going", "--psl", "--order-seed", "-gNAME=VALUE", "-DNAME=VALUE", "--quiet",
          "--no-summary", "--jit", "--max-memory", "--stop-level", "--exit-level", "--ieee-warnings", "--compat ",
          "--allow", "--warn", "--deny", "--rules", "--write-libraries", "--help", "--version", "vexa run PROJECT",
          "vexa lib compile", "vexa compat ghdl|nvc"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(CommandLine, ImmediateOptionsStopReading) {
    Parsed help = parse({"-h", "--std", "99"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, usage_text("vexa") + "\n");
    EXPECT_EQ(help.err, "");

    Parsed rules = parse({"--rules", "missing.vhd"});
    EXPECT_EQ(rules.code, 0);
    EXPECT_EQ(rules.out, rules_listing());

    Parsed version = parse({"--version", "--bogus"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "vexa 0.8.0\n");
}

TEST(CommandLine, NothingToAnalyze) {
    for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"--std", "08"}}) {
        Parsed p = parse(args);
        EXPECT_EQ(p.code, 2);
        EXPECT_EQ(p.err, usage_text("vexa") + "\n");
    }
}

TEST(CommandLine, LibrariesVersionsAndValues) {
    using V = VhdlVersion;
    Parsed p = parse({"a.vhd", "--work", "lib2", "b.vhd", "--file-std", "93", "c.vhd", "--file-std", "1993",
                      "d.vhd", "--file-std", "08", "e.vhd", "--top", "--quiet", "", "--work"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->sources, (std::vector<RunSource>{{"work", "a.vhd", {}},
                                                          {"lib2", "b.vhd", {}},
                                                          {"lib2", "c.vhd", V::Vhdl1993},
                                                          {"lib2", "d.vhd", V::Vhdl1993},
                                                          {"lib2", "e.vhd", {}},
                                                          {"lib2", "", {}}}));
    EXPECT_EQ(p.options->top, "--quiet");
    EXPECT_FALSE(p.options->quiet);
    EXPECT_EQ(p.options->work_library, "work");

    Parsed q = parse({"a.vhd", "--std", "93", "--top", "tb", "--stop-time", "1.5 ms", "--max-memory", "0",
                      "--stop-level", "Warning", "--exit-level", "NOTE", "--allow", "Syntax", "--warn",
                      "missing-separator", "--jit", "off", "--top"});
    ASSERT_TRUE(q.options);
    EXPECT_EQ(q.options->std, V::Vhdl1993);
    EXPECT_FALSE(q.options->top);
    EXPECT_EQ(q.options->stop_time, 1'500'000'000'000u);
    EXPECT_EQ(q.options->max_memory, 0u);
    EXPECT_EQ(q.options->stop_level, Severity::Warning);
    EXPECT_EQ(q.options->exit_level, Severity::Note);
    EXPECT_EQ(q.options->jit, false);
    EXPECT_EQ(q.options->rule_overrides.size(), 2u);
    EXPECT_EQ(q.options->rule_overrides[0].first, "Syntax");
}

TEST(Rules, ListingHasTheTableRows) {
    std::string listing = rules_listing();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 31);
    EXPECT_TRUE(listing.starts_with(fmt::format("{:<30} {:<26} {}\n", "syntax", "error",
                                                "Text that is not VHDL: tokens, grammar, tool directives.")));
    EXPECT_NE(listing.find(fmt::format("{:<30} {:<26} ", "missing-separator", "error (--compat: warning)")),
              std::string::npos);
    EXPECT_NE(listing.find(fmt::format("{:<30} {:<26} ", "future-reserved-word", "warning")), std::string::npos);
}

TEST(Libraries, WrittenIntoFoldersAndReplaced) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vexa_write_libraries_test";
    fs::remove_all(dir);
    const std::vector<LibraryFile> files = {{"std/standard.vhdl", "package standard is\nend;\n"},
                                            {"ieee/numeric_std-body.vhdl", "-- body\n"}};
    auto text_of = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    for (int round = 0; round < 2; ++round) {  // the second round replaces the files
        Captured cap;
        EXPECT_EQ(write_libraries(files, dir.string(), cap.console), 0);
        EXPECT_EQ(cap.out(), fmt::format("wrote 2 files of the built-in libraries into {}\n", dir.string()));
        EXPECT_EQ(text_of(dir / "std/standard.vhdl"), "package standard is\nend;\n");
        EXPECT_EQ(text_of(dir / "ieee/numeric_std-body.vhdl"), "-- body\n");
    }
    // A file where a folder must go: the first failure ends it with code 1.
    { std::ofstream(dir / "blocker") << "x"; }
    Captured cap;
    EXPECT_EQ(write_libraries(files, (dir / "blocker").string(), cap.console), 1);
    EXPECT_EQ(cap.out(), "");
    EXPECT_EQ(cap.err(), fmt::format("error: {}: Not a directory\n", (dir / "blocker/std").string()));
    fs::remove_all(dir);
}

TEST(Program, NamesAndSeverities) {
    struct NameCase {
        const char* path;
        const char* name;
    } names[] = {{"/usr/bin/vexa", "vexa"}, {"vexa.exe", "vexa"}, {"/x/my.tool.exe", "my.tool"},
                 {"/x/.tool", ".tool"},     {"/x/..", ".."},      {"/x/", "vexa"}};
    for (const NameCase& c : names) EXPECT_EQ(program_name_of(c.path), c.name) << c.path;

    EXPECT_EQ(parse_severity("Warning"), Severity::Warning);
    EXPECT_EQ(parse_severity("FAILURE"), Severity::Failure);
    EXPECT_EQ(parse_severity("fatal"), std::nullopt);
    EXPECT_EQ(parse_severity(" note"), std::nullopt);
    EXPECT_EQ(severity_name("Fatal"), "failure");
    EXPECT_EQ(severity_name("ERROR"), "error");
    EXPECT_EQ(severity_name("none"), std::nullopt);
}

TEST(Analysis, DefinesReplaceIgnoringCase) {
    std::vector<NameValue> defines;
    api::replace_named_entry(defines, "X", "1");
    api::replace_named_entry(defines, "Y", "0");
    api::replace_named_entry(defines, "x", "2");
    EXPECT_EQ(defines, (std::vector<NameValue>{{"Y", "0"}, {"x", "2"}}));
}

TEST(Analysis, RuleOptions) {
    struct Case {
        const char* name;
        RuleAction action;
        std::optional<std::string> message;
    } cases[] = {
        {"syntax", RuleAction::Allow,
         "`syntax` is an error that cannot be lowered: the design has no meaning without it"},
        {"syntax", RuleAction::Warn,
         "`syntax` is an error that cannot be lowered: the design has no meaning without it"},
        {"syntax", RuleAction::Deny, std::nullopt},
        {"future-reserved-word", RuleAction::Warn, std::nullopt},
        {"missing-separator", RuleAction::Warn, std::nullopt},
        {"Syntax", RuleAction::Deny, api::unknown_rule_message("Syntax")},
        {"port_subtype", RuleAction::Allow, api::unknown_rule_message("port_subtype")},
    };
    for (const Case& c : cases) {
        sema::Design design = sema::new_design(VhdlVersion::Vhdl2008);
        EXPECT_EQ(api::apply_rule_option(design, c.name, c.action), c.message) << c.name;
        EXPECT_EQ(design.overrides.entries.size(), c.message ? 0u : 1u) << c.name;
    }
    EXPECT_TRUE(api::unknown_rule_message("x").starts_with("unknown diagnostic rule `x`; the rules are: syntax, "));
    EXPECT_TRUE(api::unknown_rule_message("x").ends_with(", signal-actual-not-static, range-attribute-prefix, unconstrained-port-conversion, unconstrained-type-bound, pure-function-output"));
}

TEST(Analysis, CompatSummaries) {
    EXPECT_EQ(api::compat_summary(2, 0, {}), std::nullopt);
    EXPECT_EQ(api::compat_summary(1, 1, {"missing-separator"}),
              "1 error, all of code the LRM forbids whose meaning is clear (missing-separator), which some "
              "libraries rely on; run with --compat to accept it and simulate it as written");
    EXPECT_EQ(api::compat_summary(3, 1, {"port-subtype"}),
              "3 errors; 1 of them is of code the LRM forbids whose meaning is clear (port-subtype), which some "
              "libraries rely on and --compat accepts, the others must be fixed");
    EXPECT_EQ(api::compat_summary(4, 2, {"missing-separator", "call-before-body"}),
              "4 errors; 2 of them are of code the LRM forbids whose meaning is clear (missing-separator, "
              "call-before-body), which some libraries rely on and --compat accepts, the others must be fixed");
}

}  // namespace
}  // namespace vexa::cli
