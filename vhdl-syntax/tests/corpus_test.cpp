// Whole design files in the styles real projects use: each must parse without a diagnostic at
// the VHDL version its name carries (..._93.vhd, _02, _08, _19), with PSL comments off and on.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhdl-syntax/design_file.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

namespace fs = std::filesystem;

fs::path fixture_dir() {
    // Fixtures next to this source are preferred; the second path is relative to the working
    // directory, for runs where the path compiled in does not exist.
    fs::path here = fs::path(__FILE__).parent_path() / "fixtures";
    if (fs::is_directory(here)) return here;
    return fs::path("vhdl-syntax/tests/fixtures");
}

std::vector<std::string> fixture_names() {
    std::vector<std::string> names;
    std::error_code ec;
    // With `ec`, a missing directory gives an empty list instead of an exception;
    // CoversEveryVersion then fails with 0 versions instead of 4.
    for (const auto& entry : fs::directory_iterator(fixture_dir(), ec)) {
        if (entry.path().extension() == ".vhd") names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting keeps the order of the test cases stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<VhdlVersion> version_of(const std::string& name) {
    // Anchored at the end: `uart_08.vhd` gives `08`, while `uart.vhd` or `uart_08_top.vhd` gives
    // nullopt, which fails the test instead of skipping the file.
    static const std::regex pattern("_(93|02|08|19)\\.vhd$");
    std::smatch m;
    if (!std::regex_search(name, m, pattern)) return std::nullopt;
    return parse_vhdl_version(m[1].str());
}

std::string read_file(const fs::path& path) {
    // Binary mode keeps CR LF pairs, so that byte offsets match the file. A file that cannot be
    // opened reads as empty, which the test rejects.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, ParsesCleanlyAndLosslessly) {
    const std::string& name = GetParam();
    const auto version = version_of(name);
    ASSERT_TRUE(version.has_value())
        << name << ": the file name does not end in _93, _02, _08 or _19";
    const std::string text = read_file(fixture_dir() / name);
    ASSERT_FALSE(text.empty()) << name;

    for (bool psl : {false, true}) {
        SCOPED_TRACE(psl ? "PSL comments on" : "PSL comments off");
        ParsedFile f = parse_design_file(text, *version, {}, psl);
        EXPECT_EQ(testing::describe(f.diagnostics), "") << name;

        std::string joined;
        joined.reserve(text.size());
        // Joining the slices in list order shows gaps, overlaps and swapped tokens at once.
        for (const Token& t : f.tree.tokens) joined.append(text, t.start, t.end - t.start);
        // Compared as a bool, so that a failure does not print both whole texts.
        EXPECT_TRUE(joined == text) << name << ": the tokens do not reproduce the file";

        auto broken = check_tree_invariants(f.tree);
        EXPECT_FALSE(broken.has_value()) << name << ": " << *broken;

        // A clean parse has no error nodes, and its design units hold every significant token.
        std::vector<bool> covered(f.tree.tokens.size(), false);
        size_t units = 0;
        for (size_t i = 0; i < f.tree.nodes.size(); ++i) {
            const SyntaxNode& n = f.tree.nodes[i];
            EXPECT_NE(n.kind, NodeKind::Error) << name << ": error node " << i;
            if (n.kind != NodeKind::DesignUnit) continue;
            ++units;
            for (uint32_t t = n.first_token; t < n.token_end; ++t) covered[t] = true;
        }
        EXPECT_GT(units, 0u) << name;
        for (size_t t = 0; t < f.tree.tokens.size(); ++t) {
            // Only flagged tokens must be covered; comments and blanks between units may lie
            // outside. Stops at the first miss to keep the output short.
            if (f.tree.token_flags[t] && !covered[t]) {
                ADD_FAILURE() << name << ": significant token " << t
                              << " outside every design unit";
                break;
            }
        }
    }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string s = info.param;
    for (char& c : s) {
        // GoogleTest allows only letters, digits and underscores here and needs unique names:
        // `uart_08.vhd` becomes `uart_08_vhd`, and `a-b_08.vhd` would clash with `a_b_08.vhd`.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Corpus, ::testing::ValuesIn(fixture_names()), test_name);

TEST(CorpusSet, CoversEveryVersion) {
    std::set<VhdlVersion> versions;
    for (const std::string& name : fixture_names()) {
        if (auto v = version_of(name)) versions.insert(*v);
    }
    EXPECT_EQ(versions.size(), 4u) << "fixtures should exist for VHDL-1993, -2002, -2008 and -2019";
}

}  // namespace
}  // namespace vexa::syntax
