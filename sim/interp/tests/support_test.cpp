// Interpreter support routines: elements through aliases, missing-body messages, call sites and
// file handles held in values.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "sim/interp/support.h"
#include "sim/tests/lower_fixture.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sim {
namespace {

Value ints(std::vector<int64_t> xs, int64_t left, Dir dir) {
    std::vector<Value> vals;
    for (int64_t x : xs) vals.push_back(Value::of_int(x));
    return array_from_values(std::move(vals), left, dir);
}

TEST(AliasElement, OwnRangeOverAnObjectOfAnotherDirection) {
    // The object indexed 7 downto 0 holds its index at each position.
    const Value object = ints({7, 6, 5, 4, 3, 2, 1, 0}, 7, Dir::Downto);
    const std::optional<RangeValue> own = RangeValue{0, Dir::To, 3};
    struct Row {
        std::optional<RangeValue> range;
        int64_t index;
        std::string expected;  // the element, or the message
    };
    const Row rows[] = {
        {own, 3, "4"},
        {own, 0, "7"},
        {own, 4, "index 4 is out of the range 0 to 3 of alias nib (subtype NIBBLE)"},
        {own, -1, "index -1 is out of the range 0 to 3 of alias nib (subtype NIBBLE)"},
        {RangeValue{1, Dir::To, 0}, 1, "index 1 is out of the range 1 to 0 of alias nib (subtype NIBBLE)"},
        {RangeValue{0, Dir::To, 9}, 9, "the alias is longer than its object"},
        {std::nullopt, 7, "7"},
        {std::nullopt, 8, "index 8 is out of the range 7 downto 0 of alias nib (subtype NIBBLE)"},
        {std::nullopt, INT64_MIN,
         fmt::format("index {} is out of the range 7 downto 0 of alias nib (subtype NIBBLE)", INT64_MIN)},
    };
    for (const Row& r : rows) {
        EvalResult v = alias_element(r.range, r.index, object.array(), "nib", "NIBBLE");
        EXPECT_EQ(v ? std::to_string(v->int_value()) : v.error(), r.expected) << r.index;
    }
}

TEST(CollectIntValues, FieldsThenIndexes) {
    const Value rec = Value::record({ints({1, 2}, 0, Dir::To), ints({3, 4}, 5, Dir::Downto)});
    std::vector<int64_t> out{9};
    collect_int_values(rec, out);
    collect_int_values(Value::of_real(1.5), out);
    EXPECT_EQ(out, (std::vector<int64_t>{9, 1, 2, 3, 4}));
}

TEST(CallSite, LinesAndPathParts) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("vexa_call_site_{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "tb.vhd";
    std::ofstream(file) << "ab\ncd\n";
    syntax::SourceLines lines;
    lines.files.push_back({file.string(), {0, 3, 6}});
    lines.files.push_back({"C:\\work\\tb.vhd", {0}});
    lines.files.push_back({"secret.vhd", {0}});
    lines.protected_files.push_back(2);

    const std::string canon = std::filesystem::canonical(dir).string();
    SourceSite first = call_site_text(lines, sema::FileId(0), 0);
    EXPECT_EQ(first.line, 1u);
    EXPECT_EQ(first.file_name, "tb.vhd");
    EXPECT_EQ(first.file_path, canon);
    EXPECT_EQ(call_site_text(lines, sema::FileId(0), 2).line, 1u);
    EXPECT_EQ(call_site_text(lines, sema::FileId(0), 3).line, 2u);
    EXPECT_EQ(call_site_text(lines, sema::FileId(0), 100).line, 3u);

    // A path the system cannot resolve keeps its text, with slashes for backslashes.
    SourceSite win = call_site_text(lines, sema::FileId(1), 0);
    EXPECT_EQ(win.file_name, "tb.vhd");
    EXPECT_EQ(win.file_path, "C:/work");

    for (std::optional<sema::FileId> f : {std::optional(sema::FileId(2)),
                                          std::optional(sema::FileId(7)),
                                          std::optional<sema::FileId>()}) {
        SourceSite hidden = call_site_text(lines, f, 5);
        EXPECT_EQ(hidden.file_name, "(protected)");
        EXPECT_EQ(hidden.file_path, "");
        EXPECT_EQ(hidden.line, 1u);
    }
    std::filesystem::remove_all(dir);
}

class NoBody : public testing::LowerFixture {};

TEST_F(NoBody, MessagesForPlainAndForeignSubprograms) {
    analyse(
        "package p is\n"
        "  function f(x : integer) return integer;\n"
        "  procedure g;\n"
        "  attribute foreign : string;\n"
        "  attribute foreign of g : procedure is \"VHPI lib g\";\n"
        "end package;\n");
    const sema::DeclId f = decl_named("f", sema::DeclKind::Subprogram);
    const sema::DeclId g = decl_named("g", sema::DeclKind::Subprogram);
    EXPECT_EQ(no_body_message(db(), f, "subprogram"),
              "subprogram `f` has no body (is its package body analyzed?)");
    EXPECT_EQ(no_body_message(db(), g, "procedure"),
              "procedure `g` is foreign (attribute 'FOREIGN) and has no VHDL body: "
              "foreign code (VHPI) is not supported yet; give it a VHDL body, which Vexara runs");
}

}  // namespace
}  // namespace vexa::sim
