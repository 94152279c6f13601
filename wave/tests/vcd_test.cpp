#include "wave/vcd.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "wave/format.h"
#include "wave/paths.h"
#include "wave/reader.h"
#include "wave/vcd_write.h"

namespace vexa::wave {
namespace {

namespace fs = std::filesystem;

class Vcd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vexa-vcd-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string db_path() const { return (dir_ / "import.zvw").string(); }

    // Imports the text, read `piece` bytes at a time, and reads the database back whole.
    std::expected<WaveDb, LoadError> import(std::string_view text, std::size_t piece = 0,
                                            std::size_t open_budget = kVcdOpenBudget) {
        VcdReader r = vcd_reader_of_text(text, std::make_shared<LoadProgress>(), piece);
        auto model = import_vcd(r, db_path(), open_budget);
        if (!model) return std::unexpected(model.error());
        auto db = open_wave_db(db_path());
        EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().message);
        if (!db) return std::unexpected(LoadError::io(db.error().message));
        EXPECT_EQ(db->model.end_time, model->end_time);
        return std::move(*db);
    }

    fs::path dir_;
};

// "time:value" of every change of the variable's trace, values in binary.
std::string changes_of(const WaveModel& m, std::string_view path) {
    auto v = find_signal_by_path(m, path);
    if (!v) return "(no " + std::string(path) + ")";
    const Trace& t = m.traces[m.vars[*v].trace];
    std::string out;
    for (std::uint64_t i = 0; i < trace_len(t); ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(trace_time_at(t, i)) + ":" +
               format_value(trace_value_at(t, i), Radix::of(RadixKind::Binary));
    }
    return out;
}

constexpr std::string_view kHead = "$scope module top $end\n"
                                   "$var wire 1 ! a $end\n"
                                   "$var wire 4 \" v $end\n"
                                   "$var real 64 # r $end\n"
                                   "$var string 1 $ s $end\n"
                                   "$var event 1 % e $end\n"
                                   "$upscope $end\n"
                                   "$enddefinitions $end\n";

TEST_F(Vcd, FailuresWithTheirLines) {
    struct Case {
        std::string text;
        const char* message;
        std::uint64_t line;
    };
    const std::string h(kHead);  // 8 lines
    const Case cases[] = {
        {"$comment\nabc\n", "`$comment` is not closed: add `$end` after its contents", 1},
        {"\n\n$var wire\n1 $end", "incomplete `$var`: expected `$var <type> <size> <identifier> <name> $end`", 4},
        {"$var wire 1 ! $end", "`$var` with identifier `!` has no name", 1},
        {"$var wire x ! a $end", "`$var wire x ...`: the size `x` is not a whole number", 1},
        {"$var wire -1 ! a $end", "`$var wire -1 ...`: the size `-1` is not a whole number", 1},
        {"$var wire 4294967296 ! a $end",
         "`$var wire 4294967296 ...`: the size `4294967296` is not a whole number", 1},
        {"$var wire 16777217 ! a $end",
         "`$var wire 16777217 ...`: the size `16777217` is more than 16777216 elements", 1},
        {"$upscope $end", "`$upscope` without a matching `$scope`: remove it or add the missing `$scope`", 1},
        {"$timescale 2 ns $end", "invalid `$timescale 2ns`: the number must be 1, 10 or 100", 1},
        {"$timescale 1000 ps $end", "invalid `$timescale 1000ps`: the number must be 1, 10 or 100", 1},
        {"$timescale 1 as $end", "`$timescale 1as` is finer than 1 fs, which is not supported", 1},
        {"$timescale 1 NS $end",
         "invalid `$timescale 1NS`: the unit must be one of s, ms, us, ns, ps, fs", 1},
        {"\n#0\n", "unexpected `#0` in the header: expected a `$` keyword such as `$var` or `$enddefinitions`", 2},
        {h + "#", "`#` is not a valid time: expected `#` followed by digits", 9},
        {h + "#1a", "`#1a` is not a valid time: expected `#` followed by digits", 9},
        {h + "#18446744073709551616", "`#18446744073709551616` is not a valid time: expected `#` followed by digits", 9},
        {h + "#5\n#4", "time goes backwards from #5 to #4: times in a VCD file must not decrease", 10},
        {h + "1?", "value change for unknown identifier `?`: it was not declared with `$var` in the header", 9},
        {h + "1", "value change for unknown identifier ``: it was not declared with `$var` in the header", 9},
        {h + "b1010\n", "the file ends after a binary value: expected a signal identifier", 10},
        {h + "r1.5", "the file ends after a real value: expected a signal identifier", 9},
        {h + "sabc\n\n", "the file ends after a string value: expected a signal identifier", 11},
        {h + "b10\n!\nb1 #", "a binary value is assigned to identifier `#`, which was declared with a different type", 11},
        {h + "1#", "a scalar value is assigned to identifier `#`, which was declared with a different type", 9},
        {h + "r1 !", "a real value is assigned to identifier `!`, which was declared with a different type", 9},
        {h + "sx !", "a string value is assigned to identifier `!`, which was declared with a different type", 9},
        {h + "b10a2 \"", "`10a2` is not a valid binary value: use only 0, 1, x, z (or the std_ulogic characters U W L H -)", 9},
        {h + "b \"", "empty binary value: expected digits after `b`", 9},
        {h + "r1.5x #", "`r1.5x` is not a valid real number", 9},
        {h + "r #", "`r` is not a valid real number", 9},
        {h + "r+-1 #", "`r+-1` is not a valid real number", 9},
        {h + "p1 0 6 !", "this is an extended VCD file (`$dumpports`, IEEE 1800-2023 21.7.3), which is not supported yet: dump with `$dumpvars` (a 4-state VCD file) instead", 9},
        {h + "P1", "unexpected `P1`: expected a value change (such as `1!` or `b1010 !`) or a time (`#100`)", 9},
        {"$dumpports $end\n" + h + "\np0", "this is an extended VCD file (`$dumpports`, IEEE 1800-2023 21.7.3), which is not supported yet: dump with `$dumpvars` (a 4-state VCD file) instead", 11},
        // Quoted tokens are cut at 60 characters, control characters shown as U+FFFD.
        {h + std::string(100, 'q'), nullptr, 9},
        {h + "\x01\x02\xff", "unexpected `\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD`: expected a value change (such as `1!` or `b1010 !`) or a time (`#100`)", 9},
    };
    for (const Case& c : cases) {
        auto got = import(c.text);
        ASSERT_FALSE(got.has_value()) << c.text;
        EXPECT_EQ(got.error().kind, LoadError::Kind::Parse) << c.text;
        if (c.message) {
            EXPECT_EQ(got.error().message, c.message) << c.text;
        }
        EXPECT_EQ(got.error().line, c.line) << c.text;
    }
    auto long_token = import(h + std::string(100, 'q'));
    EXPECT_EQ(long_token.error().message, "unexpected `" + std::string(60, 'q') +
                                              "…`: expected a value change (such as `1!` or "
                                              "`b1010 !`) or a time (`#100`)");
    EXPECT_EQ(fmt_load_error(long_token.error()).substr(0, 8), "line 9: ");
    EXPECT_EQ(fmt_load_error(LoadError::cancelled()), "loading was cancelled");
    EXPECT_EQ(fmt_load_error(LoadError::io("No such file or directory")),
              "could not read the file: No such file or directory");
}

TEST_F(Vcd, HeaderEdges) {
    for (std::string_view text : {"", " \n\t\r\n "}) {
        auto db = import(text);
        ASSERT_TRUE(db.has_value());
        EXPECT_EQ(db->model.scopes.size(), 1u);
        EXPECT_TRUE(db->model.vars.empty());
        EXPECT_EQ(db->model.time_unit, 1000000u);
        EXPECT_EQ(db->model.end_time, 0u);
    }
    struct Unit {
        const char* section;
        std::uint64_t fs;
    };
    for (const Unit& u : {Unit{"$timescale $end", 1000000}, Unit{"$timescale 10 ps $end", 10000},
                          Unit{"$timescale 100fs $end", 100}, Unit{"$timescale 1 s $end", 1000000000000000}}) {
        auto db = import(u.section);
        ASSERT_TRUE(db.has_value()) << u.section;
        EXPECT_EQ(db->model.time_unit, u.fs) << u.section;
    }
    // A file ending inside the header keeps it; an empty $var is ignored; words of a name join.
    auto db = import("$date  Mon  1 $end $version v 2 $end $scope module top extra $end $scope x $end "
                     "$upscope $end $scope $end $upscope $end $var $end "
                     "$var reg 8 ! data [7:0] $end $var integer 0 \" z $end $var wire 3 ! twin $end");
    ASSERT_TRUE(db.has_value());
    const WaveModel& m = db->model;
    EXPECT_EQ(m.date, "Mon 1");
    EXPECT_EQ(m.version, "v 2");
    ASSERT_EQ(m.scopes.size(), 4u);
    EXPECT_EQ(m.scopes[1].name, "top");
    EXPECT_EQ(m.scopes[1].kind, "module");
    EXPECT_EQ(m.scopes[2].name, "x");
    EXPECT_EQ(m.scopes[2].kind, "");
    EXPECT_EQ(m.scopes[3].name, "(unnamed)");
    ASSERT_EQ(m.vars.size(), 3u);
    EXPECT_EQ(m.vars[0].name, "data[7:0]");
    EXPECT_EQ(m.vars[0].type, "reg");
    EXPECT_EQ(m.vars[0].trace, m.vars[2].trace);  // one identifier, one trace, first shape
    EXPECT_EQ(m.traces[m.vars[0].trace].width, 8u);
    EXPECT_EQ(m.traces[m.vars[1].trace].width, 1u);  // size 0
    // A stray $end opens a section up to the next $end; $VAR is not a keyword.
    auto stray = import("$end $var wire 1 ! a $end $VAR wire 1 \" b $end $var wire 1 # c $end");
    ASSERT_TRUE(stray.has_value());
    ASSERT_EQ(stray->model.vars.size(), 1u);
    EXPECT_EQ(stray->model.vars[0].name, "c");
    // $dumpvars before $enddefinitions is skipped with its changes; $var after it too.
    auto early = import("$var wire 1 ! a $end $dumpvars 1! $end $enddefinitions $end "
                        "$var wire 1 \" b $end #3 0!");
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->model.vars.size(), 1u);
    EXPECT_EQ(changes_of(early->model, "/a"), "3:0");
}

TEST_F(Vcd, ValueChanges) {
    const std::string h =
        "$timescale 1 ps $end $scope module t $end $var wire 8 ! w $end $var wire 4 \" n $end "
        "$var event 1 # e $end $var real 64 $ r $end $var string 1 % s $end "
        "$var wire 1 & one $end $upscope $end $enddefinitions $end\n";
    struct Case {
        std::string body;
        const char* path;
        const char* changes;
    };
    const Case cases[] = {
        {"#0 1!", "/t/w", "0:00000001"},
        {"#0 x!", "/t/w", "0:XXXXXXXX"},
        {"#0 -!", "/t/w", "0:--------"},
        {"#0 h!", "/t/w", "0:HHHHHHHH"},
        {"#0 b0h !", "/t/w", "0:0000000H"},
        {"#0 b110011 \"", "/t/n", "0:0011"},
        {"#0 b1 \"", "/t/n", "0:0001"},
        {"#0 bx1 \"", "/t/n", "0:XXX1"},
        {"#0 bz \"", "/t/n", "0:ZZZZ"},
        {"#0 BuWlH \"", "/t/n", "0:UWLH"},
        {"1& #5 0& #5 1& #6 0&", "/t/one", "0:1 6:0"},  // equal times replace, a change back drops
        {"#2 1# 1# #4 0#", "/t/e", "2:event 4:event"},
        {"#1 r1.5 $ #2 R-inf $ #3 rNaN $ #4 r+2e3 $", "/t/r", "1:1.5 2:-inf 3:NaN 4:2000"},
        {"#1 sab % $dumpoff $end #2 s %", "/t/s", "1:ab 2:"},
        {"#1 sab % #2 Scd %", "/t/s", "1:ab 2:cd"},
        {"#1 b1010 \" r1 $ sq % $dumpoff $end", "/t/n", "1:XXXX"},
        {"#1 b1010 \" r1 $ sq % $dumpoff $end", "/t/r", "1:1"},
        {"$comment #9 1! $end #1 1!", "/t/w", "1:00000001"},
        {"1! #0 0!", "/t/w", "0:00000000"},  // changes before the first time are at 0
    };
    for (const Case& c : cases) {
        auto db = import(h + c.body);
        ASSERT_TRUE(db.has_value()) << c.body << ": " << db.error().message;
        EXPECT_EQ(changes_of(db->model, c.path), c.changes) << c.body;
    }
    auto db = import(h + "#7 1! #9");
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(db->model.end_time, 9u);
    EXPECT_EQ(db->model.time_unit, 1000u);
}

TEST_F(Vcd, TokenReaderEdges) {
    // Line ends: CR LF counts like LF, CR alone never ends a line.
    for (auto [text, line] : std::initializer_list<std::pair<std::string_view, std::uint64_t>>{
             {"$var a\r\n\r\n$end", 3}, {"$var a\n\n$end", 3}, {"$var a\r\r$end", 1}}) {
        auto db = import(text);
        ASSERT_FALSE(db.has_value());
        EXPECT_EQ(db.error().line, line) << text;
    }
    // Tokens are whole across refills and longer than the first buffer; the last needs no LF.
    const std::string big(kVcdBufferSize + 12345, 'n');
    for (std::size_t piece : {std::size_t{0}, std::size_t{7}, kVcdBufferSize - 3}) {
        std::string text = "$comment " + big + " $end$ $endx $end  tail";
        VcdReader r = vcd_reader_of_text(text, nullptr, piece);
        ASSERT_TRUE(*next_vcd_token(r));
        auto words = read_vcd_section(r, "$comment");
        ASSERT_TRUE(words.has_value());
        ASSERT_EQ(words->size(), 3u);
        EXPECT_EQ((*words)[0], big);
        EXPECT_EQ((*words)[1], "$end$");
        EXPECT_EQ((*words)[2], "$endx");
        ASSERT_TRUE(*next_vcd_token(r));
        EXPECT_EQ(r.token, "tail");
        EXPECT_FALSE(*next_vcd_token(r));
        EXPECT_FALSE(*next_vcd_token(r));
    }
    // The section's keyword line, however far the file goes on.
    std::string open = "\n\n$comment" + std::string(5000, '\n') + "x";
    auto unclosed = import(open);
    EXPECT_EQ(unclosed.error().line, 3u);
    // Progress counts every byte; a set cancel flag stops the next refill.
    auto progress = std::make_shared<LoadProgress>();
    const std::string text(3 * kVcdBufferSize, ' ');
    VcdReader r = vcd_reader_of_text(text, progress);
    EXPECT_FALSE(*next_vcd_token(r));
    EXPECT_EQ(progress->bytes_read.load(), text.size());
    auto stopped = std::make_shared<LoadProgress>();
    stopped->cancel = true;
    VcdReader c = vcd_reader_of_text("1!", stopped);
    auto got = next_vcd_token(c);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(fmt_load_error(got.error()), "loading was cancelled");
    // Texts: invalid UTF-8 becomes U+FFFD.
    EXPECT_EQ(vcd_text("a\xff" "b\xc3\xa9"), "a\xEF\xBF\xBD" "b\xc3\xa9");
    EXPECT_EQ(vcd_quote("a\tb"), "a\xEF\xBF\xBD" "b");
}

TEST_F(Vcd, MergesBitWiseVectors) {
    struct Case {
        const char* vars;  // $var lines inside one scope
        const char* names;  // the variables after the import, in order
    };
    const Case cases[] = {
        {"$var wire 1 ! d[0] $end $var wire 1 \" d[1] $end $var wire 1 # d[2] $end", "d[0:2]"},
        {"$var wire 1 ! d[2] $end $var wire 1 \" d[1] $end $var wire 1 # d[0] $end", "d[2:0]"},
        {"$var wire 1 ! d[3] $end $var wire 1 \" d[1] $end", "d[3] d[1]"},
        {"$var wire 1 ! d[0] $end", "d[0]"},
        {"$var wire 1 ! d[1] $end $var wire 1 \" d[0] $end $var wire 1 # d[1] $end", "d[1] d[0] d[1]"},
        {"$var wire 1 ! d[1] $end $var wire 1 \" d[1] $end", "d[1] d[1]"},
        {"$var wire 1 ! d[-1] $end $var wire 1 \" d[+0] $end", "d[-1:0]"},
        {"$var wire 1 ! d[ 0 ] $end $var wire 1 \" d[ +1] $end", "d[0:1]"},
        {"$var wire 1 ! d[ 3 ] $end $var wire 1 \" d [4] $end", "d[3:4]"},
        {"$var wire 1 ! mem[3][0] $end $var wire 1 \" mem[3][1] $end", "mem[3][0:1]"},
        {"$var wire 2 ! x[0] $end $var wire 1 \" x[1] $end", "x[0] x[1]"},
        {"$var real 64 ! r[0] $end $var real 64 \" r[1] $end", "r[0] r[1]"},
        {"$var wire 0 ! z[0] $end $var wire 1 \" z[1] $end", "z[0:1]"},
        {"$var wire 1 ! d[0] $end $var wire 1 % k $end $var wire 1 \" d[1] $end", "d[0:1] k"},
        {"$var wire 1 ! d[x] $end $var wire 1 \" d[1] $end", "d[x] d[1]"},
    };
    for (const Case& c : cases) {
        auto db = import(std::string("$scope module t $end ") + c.vars + " $upscope $end");
        ASSERT_TRUE(db.has_value()) << c.vars;
        std::string names;
        for (const WaveVar& v : db->model.vars) names += (names.empty() ? "" : " ") + v.name;
        EXPECT_EQ(names, c.names) << c.vars;
    }
    // Values follow the bits; two scopes dumping the same identifiers share one vector trace; a
    // plain variable on a bit's identifier keeps its own changes; $dumpoff reaches the vector.
    auto db = import("$scope module a $end $var wire 1 ! d[1] $end $var wire 1 \" d[0] $end "
                     "$var wire 1 ! plain $end $upscope $end "
                     "$scope module b $end $var wire 1 ! d[1] $end $var wire 1 \" d[0] $end "
                     "$upscope $end $enddefinitions $end "
                     "#0 $dumpvars 1! 0\" $end #5 1\" #6 0! #8 $dumpoff $end");
    ASSERT_TRUE(db.has_value());
    const WaveModel& m = db->model;
    EXPECT_EQ(changes_of(m, "/a/d[1:0]"), "0:10 5:11 6:01 8:XX");
    EXPECT_EQ(m.vars[*find_signal_by_path(m, "/a/d[1:0]")].trace,
              m.vars[*find_signal_by_path(m, "/b/d[1:0]")].trace);
    EXPECT_EQ(changes_of(m, "/a/plain"), "0:1 6:0 8:X");
    EXPECT_EQ(m.vars[*find_signal_by_path(m, "/a/d[1:0]")].type, "wire");
    // A vector holds one change per time step: the value its bits have when the time moves on
    // (or the file ends); bits that come back within a step leave no change; a repeated time
    // goes on with the same step.
    auto steps = import("$scope module a $end $var wire 1 ! d[1] $end $var wire 1 \" d[0] $end "
                        "$upscope $end $enddefinitions $end "
                        "#0 0! 0\" #3 1! 1\" 0! #4 1! 0! #4 0\" 1\" #7 1! 0\" #9 0\" 1\"");
    ASSERT_TRUE(steps.has_value());
    EXPECT_EQ(changes_of(steps->model, "/a/d[1:0]"), "0:00 3:01 7:10 9:11");
}

// A model with every trace kind, written as VCD and imported: the same changes come back, texts
// with blanks spelled as the writer spells them and logic codes as VCD can hold them.
TEST_F(Vcd, WrittenVcdImportsToTheSameChanges) {
    std::mt19937 rng(76);
    WaveModel m = new_wave_model();
    m.time_unit = 1000;
    std::uint32_t top = add_scope(m, 0, "top", "module");
    std::uint32_t sub = add_scope(m, top, "sub", "module");
    std::vector<std::uint8_t> scratch, codes;
    std::uint32_t widths[] = {1, 3, 8, 70};
    for (std::uint32_t w : widths) {
        std::uint32_t t = add_trace(m, TraceKind::Logic, w);
        add_var(m, w == 8 ? sub : top, "l" + std::to_string(w), "wire", t);
    }
    std::uint32_t real = add_trace(m, TraceKind::Real, 0);
    add_var(m, sub, "r", "real", real);
    std::uint32_t text = add_trace(m, TraceKind::Text, 0);
    add_var(m, top, "s", "string", text);
    std::uint32_t ev = add_trace(m, TraceKind::Event, 0);
    add_var(m, top, "e", "event", ev);
    const std::uint8_t vcd_codes[] = {kLogicX, kLogic0, kLogic1, kLogicZ};
    for (std::uint64_t time = 0; time < 3000; time += 1 + rng() % 5) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            if (rng() % 3) continue;
            codes.resize(widths[i]);
            for (auto& c : codes) c = vcd_codes[rng() % 4];
            push_logic_change(m.traces[i], time, codes, scratch);
        }
        if (rng() % 4 == 0) {
            double x = std::ldexp(static_cast<double>(rng()), static_cast<int>(rng() % 80) - 40);
            std::uint8_t b[8];
            std::memcpy(b, &x, 8);
            push_change(m.traces[real], time, b);
        }
        if (rng() % 5 == 0) push_text_change(m.traces[text], time, "t" + std::to_string(rng() % 9) + "_x");
        if (rng() % 7 == 0) push_change(m.traces[ev], time, {});
    }
    m.end_time = 3100;
    std::string vcd;
    write_vcd_text(m, vcd);
    // Whole, in pieces, and with every trace's changes sent every few changes.
    const std::pair<std::size_t, std::size_t> ways[] = {{0, kVcdOpenBudget}, {4093, kVcdOpenBudget}, {0, 64}};
    for (auto [piece, budget] : ways) {
        auto db = import(vcd, piece, budget);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_EQ(db->model.time_unit, 1000u);
        EXPECT_EQ(db->model.end_time, 3100u);
        for (std::uint32_t v = 0; v < m.vars.size(); ++v) {
            std::string path = signal_path(m, v);
            EXPECT_EQ(changes_of(db->model, path), changes_of(m, path)) << path;
        }
    }
}

// Codes of every form find their trace: short ones by number (first character fastest, as
// writers count), codes numbered far past the others, long ones, non-ASCII bytes, and a code
// shared by two variables.
TEST_F(Vcd, IdentifierForms) {
    const char* codes[] = {"!", "~", "!!", "\"!", "~~~", "~~~~", "!!!!!", "long_code_7", "\xC3\xA9", "}\"#$"};
    std::string text = "$scope module top $end\n";
    for (std::size_t i = 0; i < std::size(codes); ++i)
        text += fmt::format("$var wire 1 {} s{} $end\n", codes[i], i);
    text += "$var wire 1 ~~~ alias $end\n$upscope $end\n$enddefinitions $end\n";
    for (std::size_t i = 0; i < std::size(codes); ++i)
        text += fmt::format("#{}\n1{}\n#{}\n0{}\n", 10 * i, codes[i], 10 * i + 5, codes[i]);
    auto db = import(text);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(changes_of(db->model, fmt::format("/top/s{}", i)),
                  fmt::format("{}:1 {}:0", 10 * i, 10 * i + 5))
            << codes[i];
    EXPECT_EQ(changes_of(db->model, "/top/alias"), "40:1 45:0");
    auto unknown = import(text + "1!!!\n");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_NE(unknown.error().message.find("unknown identifier `!!!`"), std::string::npos);
}

// Enough signals for the last changes to go out in several batches coded by threads beside the
// writer (and, with a small budget, in flushes along the way): every signal keeps its changes.
TEST_F(Vcd, ManySignalsKeepTheirChanges) {
    constexpr int kSignals = 20000;
    auto code = [](int i) {
        std::string c;
        for (int n = i + 1; n > 0; n /= 94) c += static_cast<char>('!' + n % 94);
        return c;
    };
    std::string text = "$scope module top $end\n";
    for (int i = 0; i < kSignals; ++i)
        text += fmt::format("$var wire {} {} s{} $end\n", i % 10 == 0 ? 8 : 1, code(i), i);
    text += "$upscope $end\n$enddefinitions $end\n";
    std::vector<std::string> want(kSignals), last(kSignals);  // a repeated value is no change
    std::mt19937 rng(7);
    for (int t = 0; t < 40; ++t) {
        text += fmt::format("#{}\n", t * 10);
        for (int i = 0; i < kSignals; ++i) {
            if (t > 0 && rng() % 4 != 0) continue;
            const unsigned v = rng() % 256;
            std::string bits = i % 10 == 0 ? fmt::format("{:08b}", v) : std::string(1, "01"[v % 2]);
            if (bits != last[i]) {
                if (!want[i].empty()) want[i] += ' ';
                want[i] += fmt::format("{}:{}", t * 10, bits);
                last[i] = bits;
            }
            text += i % 10 == 0 ? fmt::format("b{} {}\n", bits, code(i)) : bits + code(i) + "\n";
        }
    }
    for (std::size_t budget : {kVcdOpenBudget, std::size_t{1} << 18}) {
        auto db = import(text, 0, budget);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        for (int i = 0; i < kSignals; i += 7)
            ASSERT_EQ(changes_of(db->model, fmt::format("/top/s{}", i)), want[i]) << i << " budget " << budget;
    }
}

// Scopes nested 200,000 deep import, write and read back without recursion.
TEST_F(Vcd, DeepScopes) {
    std::string text;
    constexpr int kDepth = 200000;
    for (int i = 0; i < kDepth; ++i) text += "$scope module s $end\n";
    text += "$var wire 1 ! leaf $end\n";
    for (int i = 0; i < kDepth; ++i) text += "$upscope $end\n";
    text += "$enddefinitions $end #0 1! #3 0!\n";
    auto db = import(text);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(db->model.scopes.size(), kDepth + 1u);
    ASSERT_EQ(db->model.vars.size(), 1u);
    EXPECT_EQ(trace_len(db->model.traces[0]), 2u);
    EXPECT_EQ(first_signal_in_subtree(db->model, 1), 0u);
}

TEST_F(Vcd, OpenWaveformFile) {
    const std::string vcd = (dir_ / "in.vcd").string();
    auto missing = open_waveform_file(vcd, db_path(), std::make_shared<LoadProgress>());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(fmt_load_error(missing.error()), "could not read the file: No such file or directory");
    std::string text = std::string(kHead) + "#0 1! b101 \" #10 0!\n";
    FILE* f = std::fopen(vcd.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    auto progress = std::make_shared<LoadProgress>();
    ASSERT_TRUE(open_waveform_file(vcd, db_path(), progress).has_value());
    EXPECT_EQ(progress->total.load(), text.size());
    EXPECT_EQ(progress->bytes_read.load(), text.size());
    auto db = open_wave_db(db_path());
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(changes_of(db->model, "/top/v"), "0:0101");
    EXPECT_EQ(db->model.end_time, 10u);
}

}  // namespace
}  // namespace vexa::wave
