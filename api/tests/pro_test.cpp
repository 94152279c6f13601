#include "api/pro.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file.h"

namespace vexa::api {

void PrintTo(const ProSource& s, std::ostream* os) { *os << "{" << s.library << ", " << s.path << "}"; }

namespace {

namespace fs = std::filesystem;

// A scratch folder of its own for each test, removed at the end.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name) : dir(fs::temp_directory_path() / ("vexa_pro_" + name)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string write(const std::string& rel, const std::string& text) const {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path(const std::string& rel) const { return (dir / rel).string(); }
};

std::vector<std::vector<std::string>> words_of(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    for (ProCommand& c : split_pro_commands(text)) out.push_back(std::move(c.words));
    return out;
}

TEST(ProScript, SplittingCommands) {
    using W = std::vector<std::vector<std::string>>;
    struct Case {
        std::string text;
        W want;
    };
    const Case cases[] = {
        {"analyze a.vhd; # note\n", W{{"analyze", "a.vhd"}}},
        {"analyze a.vhd # note\n", W{{"analyze", "a.vhd", "#", "note"}}},
        {"analyze \\\n  a.vhd\n", W{{"analyze", "a.vhd"}}},
        {"analyze \\\r\n  a.vhd\r\n", W{{"analyze", "\\"}, {"a.vhd"}}},
        {"analyze \"a b.vhd\"\n", W{{"analyze", "a b.vhd"}}},
        {"analyze {a b}.vhd\n", W{{"analyze", "a b.vhd"}}},
        {"if {$x} {\n  analyze a\n} else {b}\n", W{{"if", "$x", "\n  analyze a\n", "else", "b"}}},
        {"analyze [FindSettingsPkgBody  My Pkg]x y\n", W{{"analyze", "[FindSettingsPkgBody  My Pkg]x", "y"}}},
        {"analyze a[b c]d\n", W{{"analyze", "a[b c]d"}}},
        {"library {a\nb c\n", W{{"library", "a\nb c\n"}}},
        {"x a\\\n", W{{"x", "a\\"}}},
        {"\n;;  \n", W{}},
    };
    for (const Case& c : cases) EXPECT_EQ(words_of(c.text), c.want) << c.text;
    std::vector<ProCommand> lines = split_pro_commands("a\n\nb {\nc\n} d\ne\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].lines, (std::vector<uint32_t>{3, 3, 5}));
    EXPECT_EQ(lines[2].lines[0], 6u);
}

TEST(ProScript, ExpandingWords) {
    EXPECT_EQ(expand_pro_word("$::osvvm::ToolName-x", "."), "Vexara-x");
    EXPECT_EQ(expand_pro_word("${ToolVendor}y", "."), "Vexaray");
    EXPECT_EQ(expand_pro_word("$", "."), "0");
    EXPECT_EQ(expand_pro_word("a[FindSettingsPkgBody P]b", "."), "aP_default.vhdb");
    EXPECT_EQ(expand_pro_word("[FindSettingsPkgBody Pkgx", "."), "Pkg_default.vhd");
    EXPECT_EQ(expand_pro_word("x[", "."), "x");
    EXPECT_EQ(expand_pro_word("\\$VhdlVersion", "."), "\\2008");
}

TEST(ProConditions, Table) {
    struct Case {
        std::string condition;
        bool holds;
    };
    const Case cases[] = {
        {"", false},         {"   ", false},         {"!", true},
        {"0", false},        {"no", false},          {"off", false},
        {"false", false},    {"False", true},        {"00", true},
        {"0.0", true},       {"Vexara eq Vexara", true}, {"Vexara ne XSIM", true},
        {"10 > 9", true},    {"10 gt 9", true},      {"abc < abd", false},
        {"1.0 == 1", true},  {"1.0 eq 1", false},    {"a || b && 0", true},
        {"!(1 == 2)", true}, {"(1 == 1", true},      {"1 == 1 == 0", true},
        {"nan == nan", false}, {"a==a", true},       {"\"a b\" eq \"a b\"", true},
        {"1e3 == 1000", true}, {"1 != 2", true},     {"x != x", false},
        {"= =", true},
    };
    for (const Case& c : cases) EXPECT_EQ(pro_condition_holds(c.condition), c.holds) << c.condition;
    EXPECT_EQ(split_condition("a==b"), (std::vector<std::string>{"a", "==", "b"}));
    EXPECT_EQ(split_condition("($x ne \"XSIM\")&&!y"),
              (std::vector<std::string>{"(", "$x", "ne", "XSIM", ")", "&&", "!", "y"}));
}

TEST(ProConditions, SettingsAndBrackets) {
    EXPECT_EQ(osvvm_setting("::osvvm::ToolName"), "Vexara");
    EXPECT_EQ(osvvm_setting("::osvvm::::osvvm::VhdlVersion"), "2008");
    EXPECT_EQ(osvvm_setting("FunctionalCoverageIntegratedInSimulator"), "default");
    EXPECT_EQ(osvvm_setting("ToolSupportsDeferredConstants"), "1");
    EXPECT_EQ(osvvm_setting("::osvvm::NoSuchSetting"), "0");
    EXPECT_EQ(osvvm_setting("toolname"), "0");
    EXPECT_EQ(osvvm_setting(""), "0");
    Scratch s("brackets");
    fs::create_directories(s.dir / "there");
    EXPECT_EQ(pro_bracket_command({"DirectoryExists", "nowhere"}, s.dir.string()), "0");
    EXPECT_EQ(pro_bracket_command({"DirectoryExists", "there"}, s.dir.string()), "1");
    EXPECT_EQ(pro_bracket_command({"FindOsvvmScriptSettingsPkg"}, "."), "OsvvmScriptSettingsPkg_default.vhd");
    EXPECT_EQ(pro_bracket_command({"FindSettingsPkgBody"}, "."), "");
    EXPECT_EQ(pro_bracket_command({"FindSettingsPkgBody", "a", "b"}, "."), "");
    EXPECT_EQ(pro_bracket_command({}, "."), "");
    EXPECT_EQ(pro_bracket_command({"file", "join", "a", "b", "c.vhd"}, "."), "a/b/c.vhd");
    EXPECT_EQ(pro_bracket_command({"file", "join", "a", "/abs"}, "."), "/abs");
    EXPECT_EQ(pro_bracket_command({"file", "join"}, "."), "");
}

TEST(ProScript, SettingTheCurrentFolder) {
    Scratch s("cwd");
    std::string top = s.write("tb/RunDemo.pro",
                              "library L\n"
                              "set ::osvvm::CurrentWorkingDirectory [file join $::osvvm::CurrentWorkingDirectory TestCases]\n"
                              "RunTest t1.vhd\n"
                              "set ::osvvm::Other [file join $::osvvm::CurrentWorkingDirectory elsewhere]\n"
                              "analyze ${::osvvm::CurrentWorkingDirectory}/../x.vhd\n"
                              "include sub\n"
                              "analyze y.vhd\n");
    s.write("tb/TestCases/sub.pro", "analyze in_sub.vhd\n");
    ProRun run = run_osvvm_scripts(top, std::nullopt);
    std::string t = s.path("tb");
    std::vector<ProSource> want = {
        {"l", t + "/TestCases/t1.vhd"},
        {"l", t + "/TestCases/../x.vhd"},
        {"l", t + "/TestCases/in_sub.vhd"},
        {"l", t + "/TestCases/y.vhd"},
    };
    EXPECT_EQ(run.sources, want);
    ASSERT_EQ(run.tests.size(), 1u);
    EXPECT_EQ(run.tests[0].name, "t1");
}

TEST(ProScript, RunningScripts) {
    Scratch s("run");
    std::string top = s.write("top/top.pro",
                              "library MyLib\n"
                              "analyze a.vhd\n"
                              "analyze [FindSettingsPkgBody MyPkg]\n"
                              "if {$::osvvm::ToolName eq \"Vexara\"} { analyze yes.vhd } else { analyze no.vhd }\n"
                              "if {0} { analyze never.vhd }\n"
                              "if {0} { analyze never.vhd } elseif {1} { analyze elif.vhd } else { analyze x.vhd }\n"
                              "ChangeWorkingDirectory ../src\n"
                              "analyze b.vhd\n"
                              "include sub\n"
                              "analyze c.vhd\n"
                              "Analyze ignored.vhd\n"
                              "set x 1\n"
                              "TestSuite S1\n"
                              "RunTest tb_x.vhd [generic WIDTH \"8\"] [generic MODE fast] [generic A] x\n"
                              "simulate tb_y\n");
    s.write("src/sub.pro", "analyze in_sub.vhd\nChangeWorkingDirectory far\nlibrary other\n");
    s.write("src/sub/build.pro", "analyze wrong.vhd\n");
    ProRun run = run_osvvm_scripts(top, std::nullopt);
    std::string t = s.path("top");
    std::vector<ProSource> want = {
        {"mylib", t + "/a.vhd"},           {"mylib", t + "/MyPkg_default.vhd"}, {"mylib", t + "/yes.vhd"},
        {"mylib", t + "/elif.vhd"},        {"mylib", t + "/../src/b.vhd"},
        {"mylib", t + "/../src/in_sub.vhd"}, {"other", t + "/../src/c.vhd"},
        {"other", t + "/../src/tb_x.vhd"},
    };
    EXPECT_EQ(run.sources, want);
    ASSERT_EQ(run.tests.size(), 2u);
    EXPECT_EQ(run.tests[0].name, "tb_x");
    EXPECT_EQ(run.tests[0].suite, "S1");
    EXPECT_EQ(run.tests[0].library, "other");
    EXPECT_EQ(run.tests[0].generics,
              (std::vector<std::pair<std::string, std::string>>{{"WIDTH", "8"}, {"MODE", "fast"}}));
    EXPECT_EQ(run.tests[0].first_source, 7u);
    EXPECT_EQ(run.tests[0].source_count, 8u);
    EXPECT_EQ(run.tests[1].name, "tb_y");
    EXPECT_TRUE(run.warnings.empty());
}

TEST(ProScript, TargetsAndWarnings) {
    Scratch s("targets");
    s.write("only/only.pro", "analyze o.vhd\n");
    s.write("both.pro", "analyze b1.vhd\n");
    s.write("both/build.pro", "analyze b2.vhd\n");
    s.write("Cased/CASED.PRO", "analyze c.vhd\n");
    EXPECT_EQ(pro_script_path(s.path("only")), s.path("only") + "/only.pro");
    EXPECT_EQ(pro_script_path(s.path("only") + "/"), s.path("only") + "/only.pro");
    EXPECT_EQ(pro_script_path(s.path("both")), s.path("both.pro"));
    EXPECT_EQ(pro_script_path(s.path("Cased")), s.path("Cased") + "/CASED.PRO");
    EXPECT_EQ(pro_script_path(s.path("none")), std::nullopt);

    std::string self = s.write("self.pro", "analyze x.vhd\ninclude self.pro\n");
    ProRun loop = run_osvvm_scripts(self, std::nullopt);
    EXPECT_EQ(loop.sources.size(), 21u);
    ASSERT_EQ(loop.warnings.size(), 1u);
    EXPECT_NE(loop.warnings[0].find("self.pro:2: "), std::string::npos) << loop.warnings[0];

    std::string bad = s.write("bad.pro", "include missing\nif {1} {\n\n  include bin.pro\n}\n");
    s.write("bin.pro", "analyze \xff.vhd\n");
    ProRun warned = run_osvvm_scripts(bad, std::nullopt);
    ASSERT_EQ(warned.warnings.size(), 2u);
    EXPECT_EQ(warned.warnings[0], bad + ":1: `include missing` names no build script (" + s.path("missing") +
                                      " is neither a script nor a folder with one); it is passed over");
    EXPECT_EQ(warned.warnings[1],
              bad + ":4: the build script " + s.path("bin.pro") + " is not UTF-8 text; it is passed over");
    EXPECT_TRUE(run_osvvm_scripts(s.path("nothing.pro"), std::nullopt).sources.empty());

    // Commands that act on files or run programs are skipped with one warning each.
    std::string acts = s.write("acts.pro", "exec make gen\nanalyze a.vhd\nfile delete -force out\n"
                                           "if {1} {\n  exec rm x\n}\nSetVHDLVersion 2008\nputs hi\n");
    ProRun skipped = run_osvvm_scripts(acts, std::nullopt);
    EXPECT_EQ(skipped.sources.size(), 1u);
    EXPECT_EQ(skipped.warnings, (std::vector<std::string>{
                                    acts + ":1: `exec` is not run by this build; the line is skipped",
                                    acts + ":3: `file delete` is not run by this build; the line is skipped",
                                    acts + ":5: `exec` is not run by this build; the line is skipped"}));
}

TEST(ProPackages, GeneratedTexts) {
    Scratch s("packages");
    fs::create_directories(s.dir / "Scripts");
    s.write("Scripts/OsvvmSettingsRequired.tcl", "namespace eval ::osvvm {\r\n  variable OsvvmVersion   2026.01\r\n}\r\n");
    fs::create_directories(s.dir / "tb");
    std::string folder = s.path("tb");
    std::string pkgs = s.path("out/deep");
    auto body = create_osvvm_script_settings_pkg(pkgs, folder);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, pkgs + "/OsvvmScriptSettingsPkg_generated.vhd");
    std::string home = fs::canonical(s.dir).string();
    EXPECT_EQ(*platform::read_file(*body),
              "-- This file is autogenerated by CreateOsvvmScriptSettingsPkg (Vexara's OSVVM test plan)\n"
              "package body OsvvmScriptSettingsPkg is\n"
              "  constant OSVVM_HOME_DIRECTORY         : string := \"" + home + "\" ;\n"
              "  constant OSVVM_TEMP_OUTPUT_DIRECTORY  : string := \"OsvvmTemp\" ;\n"
              "  constant OSVVM_BASE_DIRECTORY         : string := \"\" ;\n"
              "  constant OSVVM_BUILD_YAML_FILE        : string := \"OsvvmRun.yml\" ;\n"
              "  constant OSVVM_TRANSCRIPT_YAML_FILE   : string := \"OSVVM_transcript.yml\" ;\n"
              "  constant OSVVM_REVISION               : string := \"2026.01\" ;\n"
              "  constant OSVVM_SETTINGS_REVISION      : string := \"2026.01\" ;\n"
              "  constant ALERT_YAML_VERSION           : string := \"0.1\" ;\n"
              "  constant SCOREBOARD_YAML_VERSION      : string := \"0.1\" ;\n"
              "  constant COVERAGE_YAML_VERSION        : string := \"0.1\" ;\n"
              "  constant REQUIREMENTS_YAML_VERSION    : string := \"0.1\" ;\n"
              "end package body OsvvmScriptSettingsPkg ;\n");

    auto common = create_test_case_common_pkg(pkgs, folder, {"CreateTestCaseCommonPkg"}, "");
    ASSERT_TRUE(common.has_value());
    EXPECT_EQ(*common, pkgs + "/_TestCaseCommonPkg.vhd");
    std::string src = fs::canonical(folder).string();
    EXPECT_EQ(*platform::read_file(*common),
              "-- This file is autogenerated by CreateTestCaseCommonPkg (Vexara's OSVVM test plan)\n"
              "library osvvm ;\n"
              "context osvvm.OsvvmContext ;\n"
              "package TestCaseCommonPkg is\n"
              "  constant PATH_TO_TEST_SRC            : string := \"" + src + "/\" ;\n"
              "  constant PATH_TO_VALIDATED_RESULTS   : string  := PATH_TO_TEST_SRC & \"../ValidatedResults/\" ;\n"
              "  constant CHECK_TRANSCRIPT            : boolean := PATH_TO_TEST_SRC'length > 0 ;\n"
              "  constant BUILD_NAME                  : string  := \"Vexara\" ;\n"
              "  constant TEST_SUITE_NAME             : string  := \"\" ;\n"
              "  constant PATH_TO_RESULTS             : string := OSVVM_BASE_DIRECTORY & BUILD_NAME & \"/results/\" & TEST_SUITE_NAME & \"/\" ;\n"
              "  constant RESULTS_DIR             : string := PATH_TO_RESULTS ;\n"
              "  constant VALIDATED_RESULTS_DIR   : string := PATH_TO_VALIDATED_RESULTS ;\n"
              "end package TestCaseCommonPkg ;\n");

    // Names that would leave the package folder give no package; quotes in literals are doubled.
    EXPECT_FALSE(create_test_case_common_pkg(pkgs, folder, {"CreateTestCaseCommonPkg", "../x"}, "S"));
    EXPECT_FALSE(create_test_case_common_pkg(pkgs, folder, {"CreateTestCaseCommonPkg", "P"}, "a/b"));
    EXPECT_FALSE(create_test_case_common_pkg(pkgs, folder, {"CreateTestCaseCommonPkg", "P"}, "a\\b"));
    auto quoted = create_test_case_common_pkg(pkgs, folder, {"CreateTestCaseCommonPkg", "P", "r\"s"}, "q\"t");
    ASSERT_TRUE(quoted.has_value());
    std::string text = *platform::read_file(*quoted);
    EXPECT_NE(text.find("PATH_TO_TEST_SRC & \"r\"\"s/\" ;"), std::string::npos) << text;
    EXPECT_NE(text.find(":= \"q\"\"t\" ;"), std::string::npos) << text;

    s.write("Scripts/OsvvmSettingsRequired.tcl", "set OsvvmVersion 1.2\n");
    EXPECT_FALSE(create_osvvm_script_settings_pkg(pkgs, folder));
}

TEST(ProScript, GeneratingFormsOfAnalyze) {
    Scratch s("generating");
    s.write("Scripts/OsvvmSettingsRequired.tcl", "variable OsvvmVersion 1.2\n");
    std::string script = s.write("tb/tb.pro",
                                 "library osvvm\n"
                                 "analyze [FindOsvvmScriptSettingsPkg]\n"
                                 "TestSuite Uart\n"
                                 "analyze [CreateTestCaseCommonPkg MyPkg]\n");
    ProRun without = run_osvvm_scripts(script, std::nullopt);
    EXPECT_EQ(without.sources, (std::vector<ProSource>{{"osvvm", s.path("tb") + "/OsvvmScriptSettingsPkg_default.vhd"}}));
    std::string pkgs = s.path("pkgs");
    ProRun with = run_osvvm_scripts(script, pkgs);
    EXPECT_EQ(with.sources, (std::vector<ProSource>{{"osvvm", pkgs + "/OsvvmScriptSettingsPkg_generated.vhd"},
                                                    {"osvvm", pkgs + "/Uart_MyPkg.vhd"}}));
}

}  // namespace
}  // namespace vexa::api
