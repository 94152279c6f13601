// Wave setups: the text read and written, the view captured and applied.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <unistd.h>

#include "gui/look/theme.h"
#include "gui/toolkit/painter.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/setup.h"
#include "wave/paths.h"
#include "wave/trace_pages.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using K = SetupRow::Kind;

// Folds both outcomes into one string, so a table can list accepted and rejected texts side by
// side: a setup that parses gives `(parsed)`, anything else gives the parser's own message.
std::string err(std::string_view text) {
    auto r = parse_wave_setup(text);
    return r ? std::string("(parsed)") : r.error();
}

// A parse failure is recorded without ending the test, and an empty setup comes back. Callers that
// index into the rows must therefore check the row count with an ASSERT first.
WaveSetup ok(std::string_view text) {
    auto r = parse_wave_setup(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
    return r ? *r : WaveSetup{};
}

// All bits set, the largest time the format can hold. The parser test below reads it as
// 340282366920938463463374607431768211455, which is 2^128 - 1.
constexpr SetupTime kMax = ~static_cast<SetupTime>(0);

// The header is the first line that is neither blank nor a comment, with surrounding spaces and a
// carriage return ignored. A keyword with no version at all counts as no header, while a version
// outside 1 to 3, or one that is not a number, is quoted back. The space before the number is
// optional and a plus sign is accepted.
TEST(WaveSetupText, HeaderAndVersions) {
    const std::string no = "not a wave setup (the first line must be `vexa-wave-setup 3`)";
    const std::pair<std::string_view, std::string> cases[] = {
        {"", no},
        {"# only\n\n   \n", no},
        {"vexa-wave-setup\n", no},
        {"wave-setup 3\n", no},
        {"vexa-wave-setup 4\n", "this wave setup has format version 4; this build reads versions 1 to 3"},
        {"vexa-wave-setup two\n", "this wave setup has format version two; this build reads versions 1 to 3"},
        {"vexa-wave-setup 0\n", "this wave setup has format version 0; this build reads versions 1 to 3"},
        {"vexa-wave-setup +3\n", "(parsed)"},
        {"vexa-wave-setup3", "(parsed)"},
        {"vexa-wave-setup 1\r\n", "(parsed)"},
        {"# c\n\n  vexa-wave-setup 2  \n", "(parsed)"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(err(text), want) << text;
    // Comment lines before the header count in the line numbers.
    EXPECT_EQ(err("# a\n\nvexa-wave-setup 3\ncursor 5 ns\n"), "line 4: expected `cursor N fs`: `cursor 5 ns`");
}

// Limits sit one step past the last good value: 2^128 for a time, 256 for a depth, 2^32 for a bit,
// 0 and 13 for a height. Names are case-sensitive, so `Red` is refused, and fs is the only unit.
// In the group case that ends in a backslash and a quote, the quote is escaped, so the name never
// closes.
TEST(WaveSetupText, EveryLineError) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"signal", "a signal needs its path"},
        {"expr valid", "an expression is in quotes"},
        {"expr \"valid", "an expression is in quotes"},
        {"group x", "a group's name is in quotes"},
        {"group \"a\\\"", "a group's name is in quotes"},
        {"cursor 5 ns", "expected `cursor N fs`"},
        {"cursor -5 fs", "expected `cursor N fs`"},
        {"cursor 1.5 fs", "expected `cursor N fs`"},
        {"cursor 340282366920938463463374607431768211456 fs", "expected `cursor N fs`"},
        {"cursor2 5", "expected `cursor2 N fs`"},
        {"marker x fs a", "expected `marker N fs NAME`"},
        {"view 1 fs", "expected `view N fs M fs`"},
        {"view 1 fs 2 ps", "expected `view N fs M fs`"},
        {"view 5 fs 5 fs", "the view must end after it starts"},
        {"view 6 fs 5 fs", "the view must end after it starts"},
        {"signal /a depth=256", "a depth is a number"},
        {"group \"g\" depth=x", "a depth is a number"},
        {"divider depth=x label", "a depth is a number"},
        {"expr \"a\" depth=-1", "a depth is a number"},
        {"signal /a bit=-1", "a bit is a number"},
        {"signal /a bit=4294967296", "a bit is a number"},
        {"signal /a radix=decimal", "unknown radix"},
        {"signal /a radix=float:31", "unknown radix"},
        {"signal /a color=Red", "a color is a name (red, green, ...) or #rrggbb"},
        {"signal /a color=#12345", "a color is a name (red, green, ...) or #rrggbb"},
        {"signal /a color=#12345g", "a color is a name (red, green, ...) or #rrggbb"},
        {"signal /a analog=line", "analog is `step` or `linear`"},
        {"signal /a analog=step range=1", "a range is `view` or `MIN:MAX`"},
        {"signal /a range=a:b", "a range is `view` or `MIN:MAX`"},
        {"signal /a height=0", "a height is 1 to 12 rows"},
        {"signal /a height=13", "a height is 1 to 12 rows"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(err(fmt::format("vexa-wave-setup 3\n{}\n", line)), fmt::format("line 2: {}: `{}`", message, line));
    // The example: line 7 with a height of 20, nothing partial.
    EXPECT_EQ(err("vexa-wave-setup 3\nsignal /tb/a\n\n# x\nsignal /tb/b\ncursor 1 fs\n  signal /tb/x height=20  \n"),
              "line 7: a height is 1 to 12 rows: `signal /tb/x height=20`");
}

// What the parser accepts or passes over. Unknown lines, attributes and flags are skipped without
// an error, so the twelve rows are six signals, one expression, three dividers and two groups.
TEST(WaveSetupText, LinesAndAttributes) {
    WaveSetup s = ok("vexa-wave-setup 3\n"
                     "unknown line here\n"
                     "signal /tb/a radix=octal color=red bit=3 depth=2 expanded future=1 flag height=+4\n"
                     "signal /tb/b range=1:2\n"
                     "signal /tb/c analog=step\n"
                     "signal /tb/d analog=linear range=5:-inf range=view\n"
                     "signal /tb/e range=3:1 analog=step color=#A0b1C2 radix=sfixed:-3\n"
                     "signal /tb/f analog=step range=NaN:Infinity\n"
                     "expr  \"a and \\\"b\\\\\"  radix=binary bit=2 expanded height=3\n"
                     "divider depth=2 two words  here\n"
                     "divider just a label\n"
                     "divider\n"
                     "group \"g \\x\" closed depth=1 other\n"
                     "group \"open\"\n"
                     "cursor 10 fs extra\n"
                     "cursor 12 fs\n"
                     "cursor2 340282366920938463463374607431768211455 fs\n"
                     "marker 7 fs  first   name \n"
                     "marker 8 fs\n"
                     "view 1 fs 9 fs\n");
    ASSERT_EQ(s.rows.size(), 12u);
    const SetupAttributes& a = s.rows[0].attributes;
    EXPECT_EQ(a.radix, wave::Radix::of(wave::RadixKind::Octal));
    // The name `red` stands for exactly this color, #f25f5c; the writer test relies on the same
    // three numbers.
    EXPECT_EQ(a.color, (std::array<uint8_t, 3>{242, 95, 92}));
    EXPECT_EQ(a.bit, 3u);
    EXPECT_EQ(a.depth, 2);
    EXPECT_TRUE(a.expanded);
    EXPECT_EQ(a.height, 4);
    EXPECT_FALSE(s.rows[1].attributes.analog);  // a range alone gives no analog display
    ASSERT_TRUE(s.rows[2].attributes.analog);
    EXPECT_EQ(s.rows[2].attributes.analog->style, AnalogStyle::Steps);
    // With `analog=step` and no range, the range falls back to the whole trace.
    EXPECT_EQ(s.rows[2].attributes.analog->range, AnalogRange::Whole);
    EXPECT_EQ(s.rows[3].attributes.analog->style, AnalogStyle::Lines);
    EXPECT_EQ(s.rows[3].attributes.analog->range, AnalogRange::Shown);  // the later range wins
    // Here the range stands before `analog` on the line, so attributes must be gathered first and
    // combined at the end of the line. A minimum above the maximum is neither swapped nor refused.
    const AnalogSettings& e = *s.rows[4].attributes.analog;
    EXPECT_EQ(e.range, AnalogRange::Fixed);
    EXPECT_EQ(e.min, 3.0);  // in the order written
    EXPECT_EQ(e.max, 1.0);
    EXPECT_EQ(s.rows[4].attributes.color, (std::array<uint8_t, 3>{0xa0, 0xb1, 0xc2}));
    EXPECT_EQ(s.rows[4].attributes.radix, wave::Radix::fixed(true, -3));
    EXPECT_TRUE(std::isnan(s.rows[5].attributes.analog->min));
    EXPECT_EQ(s.rows[5].attributes.analog->max, INFINITY);
    EXPECT_EQ(s.rows[6].kind, K::Expression);
    EXPECT_EQ(s.rows[6].text, "a and \"b\\");
    // An expression has no single bits to pick or unfold, so `bit=2` and `expanded` are dropped
    // from it, while radix and height are kept.
    EXPECT_FALSE(s.rows[6].attributes.bit);
    EXPECT_FALSE(s.rows[6].attributes.expanded);
    EXPECT_EQ(s.rows[6].attributes.height, 3);
    EXPECT_EQ(s.rows[7].kind, K::Divider);
    EXPECT_EQ(s.rows[7].attributes.depth, 2);
    // Only a leading `depth=` is taken as an attribute. The rest of the line is the label, and its
    // inner double space survives.
    EXPECT_EQ(s.rows[7].text, "two words  here");
    EXPECT_EQ(s.rows[8].text, "just a label");
    EXPECT_EQ(s.rows[8].attributes.depth, 0);
    EXPECT_EQ(s.rows[9].text, "");
    EXPECT_EQ(s.rows[10].kind, K::Group);
    // Inside quotes a backslash stands for the character after it, whatever that is, so `\x` reads
    // as a plain x.
    EXPECT_EQ(s.rows[10].text, "g x");
    EXPECT_FALSE(s.rows[10].open);
    EXPECT_EQ(s.rows[10].attributes.depth, 1);
    EXPECT_TRUE(s.rows[11].open);
    // The last cursor line wins. The earlier one, with its surplus word, is no error; its 10 is
    // simply replaced by 12.
    EXPECT_EQ(s.cursor, SetupTime(12));
    EXPECT_EQ(s.cursor2, kMax);
    ASSERT_EQ(s.markers.size(), 2u);
    // A marker's name is rebuilt from its words with one space between them, unlike a divider's
    // label, which keeps its spacing.
    EXPECT_EQ(s.markers[0].name, "first name");
    EXPECT_EQ(s.markers[1].name, "");
    EXPECT_EQ(s.view, std::pair(SetupTime(1), SetupTime(9)));
}

// Builds a signal row for the writer tests. The kind is left at its default, which the writer puts
// out as `signal`.
SetupRow signal(std::string path, wave::RadixKind radix = wave::RadixKind::Hex) {
    SetupRow r;
    r.text = std::move(path);
    r.attributes.radix = wave::Radix::of(radix);
    return r;
}

// The writer picks the lowest format version that can carry the setup. Hex, binary and signed
// signals fit version 1, an octal signal raises it to 2, and a marker or a second cursor raises it
// to 3.
TEST(WaveSetupText, WriterVersionsColoursAndOrder) {
    WaveSetup s;
    s.rows = {signal("/tb/a"), signal("/tb/b", wave::RadixKind::Binary), signal("/tb/c", wave::RadixKind::Signed)};
    s.cursor = 5;
    s.view = std::pair(SetupTime(0), SetupTime(100));
    SetupRow e;
    e.kind = K::Expression;
    e.text = "a";
    e.attributes.radix = wave::Radix::of(wave::RadixKind::Ascii);
    e.attributes.analog = AnalogSettings{};
    e.attributes.height = 4;
    s.rows.push_back(e);  // expression rows do not count in the version
    EXPECT_EQ(setup_version(s), 1u);
    EXPECT_EQ(write_wave_setup(s),
              "vexa-wave-setup 1\n# Wave setup written by Vexara; see docs/wave-setup.md.\n"
              "signal /tb/a radix=hex\nsignal /tb/b radix=binary\nsignal /tb/c radix=signed\n"
              "expr \"a\" radix=ascii analog=step height=4\ncursor 5 fs\nview 0 fs 100 fs\n");
    s.rows.push_back(signal("/tb/d", wave::RadixKind::Octal));
    EXPECT_EQ(setup_version(s), 2u);
    s.markers.push_back({3, ""});
    EXPECT_EQ(setup_version(s), 3u);
    // Markers go first, so that the second cursor alone must account for version 3.
    s.markers.clear();
    s.cursor2 = 1;
    EXPECT_EQ(setup_version(s), 3u);

    SetupRow all = signal("/tb/x", wave::RadixKind::Unsigned);
    all.attributes.color = std::array<uint8_t, 3>{242, 95, 92};
    all.attributes.bit = 7;
    all.attributes.depth = 2;
    all.attributes.expanded = true;
    // The large maximum shows that numbers are written out in full, without an exponent: 1e21
    // becomes a 1 and 21 zeros.
    all.attributes.analog = AnalogSettings{AnalogRange::Fixed, -1.5, 1e21, AnalogStyle::Lines};
    all.attributes.height = 3;
    WaveSetup t;
    t.rows = {all};
    // One step away from the named red in the last channel, so the writer must fall back to
    // #f25f5d. Further down the exact red is put back and has to come out as `color=red`.
    t.rows[0].attributes.color = std::array<uint8_t, 3>{242, 95, 93};
    // The order of the parts differs by kind. A divider puts its depth before the label, because
    // the label runs to the end of the line; a group's name is quoted, so its depth and `closed`
    // can follow it.
    SetupRow d;
    d.kind = K::Divider;
    d.attributes.depth = 1;
    d.text = "a b";
    SetupRow g;
    g.kind = K::Group;
    g.text = "q\"\\";
    g.open = false;
    g.attributes.depth = 3;
    t.rows.push_back(d);
    t.rows.push_back(g);
    // A marker without a name still gets the space after `fs`, hence the trailing blank in the
    // expected text.
    t.markers = {{9, ""}, {10, "m x"}};
    EXPECT_EQ(write_wave_setup(t),
              "vexa-wave-setup 3\n# Wave setup written by Vexara; see docs/wave-setup.md.\n"
              "signal /tb/x radix=unsigned color=#f25f5d bit=7 depth=2 expanded analog=linear "
              "range=-1.5:1000000000000000000000 height=3\n"
              "divider depth=1 a b\ngroup \"q\\\"\\\\\" depth=3 closed\nmarker 9 fs \nmarker 10 fs m x\n");
    t.rows.resize(1);
    t.rows[0].attributes = all.attributes;
    t.rows[0].attributes.analog = AnalogSettings{AnalogRange::Fixed, -INFINITY, NAN, AnalogStyle::Steps};
    EXPECT_NE(write_wave_setup(t).find("color=red bit=7 depth=2 expanded analog=step range=-inf:NaN height=3\n"),
              std::string::npos);
    EXPECT_EQ(quote_setup_text("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Reading stops at the first quote that is not escaped and hands back the unescaped text
    // together with whatever follows it, including the leading space. Text that does not start
    // with a quote, or never closes, gives no result.
    EXPECT_EQ(read_quoted_text("\"a\\\"b\\\\c\\d\" rest")->first, "a\"b\\cd");
    EXPECT_EQ(read_quoted_text("\"a\\\"b\\\\c\\d\" rest")->second, " rest");
    EXPECT_FALSE(read_quoted_text("\"open"));
    EXPECT_FALSE(read_quoted_text("x\"\""));
}

// The faults of a plain-word path, a line feed in a name and a time past the ticks.
TEST(WaveSetupText, QuotedPathsLineFeedsAndHugeTimes) {
    WaveSetup s;
    // A space would end an unquoted path early, and a leading quote would be taken for the start
    // of a quoted one. A plain path is still written without quotes.
    s.rows = {signal("/tb/\\my sig\\"), signal("\"odd"), signal("/tb/plain")};
    s.rows[0].attributes.bit = 2;
    // Every control character becomes one space: the line feed separates the words and the last
    // two leave two trailing blanks. Reading the line back then drops those blanks.
    s.markers = {{5, "two\nlines\r\x01"}};
    SetupRow g;
    g.kind = K::Group;
    g.text = "g\nh";
    SetupRow d;
    d.kind = K::Divider;
    d.text = "x\ny";
    s.rows.push_back(g);
    s.rows.push_back(d);
    const std::string text = write_wave_setup(s);
    EXPECT_NE(text.find("signal \"/tb/\\\\my sig\\\\\" radix=hex bit=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("signal /tb/plain radix=hex\n"), std::string::npos);
    EXPECT_NE(text.find("marker 5 fs two lines  \n"), std::string::npos);
    WaveSetup back = ok(text);
    // Still five rows: a line feed written as it stands would have cut the group's and the
    // divider's lines in two.
    ASSERT_EQ(back.rows.size(), 5u);
    EXPECT_EQ(back.rows[0].text, "/tb/\\my sig\\");
    EXPECT_EQ(back.rows[0].attributes.bit, 2u);
    EXPECT_EQ(back.rows[1].text, "\"odd");
    EXPECT_EQ(back.rows[3].text, "g h");
    EXPECT_EQ(back.rows[4].text, "x y");
    EXPECT_EQ(back.markers[0].name, "two lines");

    // A cursor at 2^70 fs stays at the largest tick rather than wrapping to 0.
    wave::WaveModel model = wave::new_wave_model();
    // One tick per femtosecond, so dividing by the unit does not shrink the huge times below, and
    // they reach the 64-bit tick limit.
    model.time_unit = 1;
    WaveView view = new_wave_view();
    WaveSetup far;
    far.cursor = static_cast<SetupTime>(1) << 70;
    far.markers = {{kMax, "end"}};
    apply_wave_setup(view, model, far);
    EXPECT_EQ(view.cursor, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(view.markers[0].time, std::numeric_limits<uint64_t>::max());
}

// Random setups of every kind of line survive write, parse, write.
TEST(WaveSetupText, GeneratedSetupsRoundTrip) {
    // A fixed seed gives the same 200 setups on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    const char* paths[] = {"/tb/a", "/tb/\\x y\\", "/tb/d[7:0]", "\"q", "/top/ü/z"};
    const char* names[] = {"", "m", "a b", "ü \"q\" \\"};
    const double nums[] = {0.0, 1.0, -1.5, 1e-7, 123456.75, INFINITY, -INFINITY, NAN};
    for (int round = 0; round < 200; ++round) {
        WaveSetup s;
        const uint32_t n = pick(12);
        for (uint32_t i = 0; i < n; ++i) {
            SetupRow r;
            r.kind = static_cast<K>(pick(4));
            r.attributes.depth = static_cast<uint8_t>(pick(4));
            // Attributes are set only on the kinds whose lines keep them. An attribute lost on
            // reading would make the final comparison fail although the text matched.
            if (r.kind == K::Signal || r.kind == K::Expression) {
                r.text = r.kind == K::Signal ? paths[pick(5)] : names[pick(4)];
                const wave::Radix radixes[] = {wave::Radix::of(wave::RadixKind::Binary), wave::Radix::of(wave::RadixKind::Gray),
                                               wave::Radix::fixed(false, -5), wave::Radix::floating(11)};
                r.attributes.radix = radixes[pick(4)];
                if (pick(2)) r.attributes.color = std::array<uint8_t, 3>{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
                r.attributes.height = static_cast<uint8_t>(1 + pick(12));
                if (pick(2)) {
                    AnalogSettings a;
                    a.style = static_cast<AnalogStyle>(pick(2));
                    a.range = static_cast<AnalogRange>(pick(3));
                    // Only a fixed range writes its two numbers, so for the other ranges they stay
                    // at their defaults and compare equal after reading.
                    if (a.range == AnalogRange::Fixed) a.min = nums[pick(8)], a.max = nums[pick(8)];
                    r.attributes.analog = a;
                }
                if (r.kind == K::Signal) {
                    if (pick(2)) r.attributes.bit = static_cast<uint32_t>(rng());
                    r.attributes.expanded = pick(2);
                }
            } else if (r.kind == K::Group) {
                r.text = names[pick(4)];
                r.open = pick(2);
            } else {
                r.text = pick(2) ? "a  b" : "";
            }
            s.rows.push_back(r);
        }
        // The shift may push high bits out of the 128, which still leaves a valid time. Spreading
        // the value this way covers both tick-sized and far larger cursors.
        if (pick(2)) s.cursor = static_cast<SetupTime>(rng()) << pick(100);
        if (pick(2)) s.cursor2 = kMax;
        // Single spaces only, since runs of spaces in a marker's name do not survive reading.
        for (uint32_t m = pick(3); m > 0; --m) s.markers.push_back({static_cast<SetupTime>(rng()), pick(2) ? "x y" : ""});
        // The start is at most 9 and the end at least 10, because the parser refuses a view that
        // does not end after it starts.
        if (pick(2)) s.view = std::pair(SetupTime(pick(10)), SetupTime(10) + pick(1000));
        const std::string text = write_wave_setup(s);
        WaveSetup back = ok(text);
        // Comparing text with text also covers setups holding NaN, which the field comparison
        // below has to leave out.
        EXPECT_EQ(write_wave_setup(back), text);
        // NaN never equals itself: compare the rest field by field through the text above and here.
        bool has_nan = false;
        for (const SetupRow& r : s.rows)
            if (r.attributes.analog && (std::isnan(r.attributes.analog->min) || std::isnan(r.attributes.analog->max))) has_nan = true;
        if (!has_nan) {
            EXPECT_EQ(back, s) << text;
        }
    }
}

// A small model with one top scope. The order of the members matters: the scope is added to the
// model while the struct is being built, so the model must be declared first.
struct Model {
    wave::WaveModel m = wave::new_wave_model();
    uint32_t tb = wave::add_scope(m, 0, "tb", "entity");
    // Gives every variable a trace of its own and returns the variable's index, the value a row's
    // `var` is checked against.
    uint32_t var(std::string_view name, uint32_t scope, uint32_t width = 8) {
        return wave::add_var(m, scope, name, "", wave::add_trace(m, wave::TraceKind::Logic, width));
    }
};

// Applies a setup to a view that already holds state, then captures the view and expects the same
// setup. Rows are looked up by path in the model, and closed groups take their deeper rows in.
TEST(WaveSetupApply, RowsGroupsAndLookups) {
    Model md;
    const uint32_t data = md.var("data", md.tb);
    const uint32_t dut = wave::add_scope(md.m, md.tb, "dut", "instance");
    const uint32_t rec = wave::add_scope(md.m, md.tb, "rec", "record t");
    md.var("f", rec, 1);
    WaveSetup s = ok("vexa-wave-setup 3\n"
                     "signal /tb/data radix=binary expanded\n"
                     "signal /tb/data bit=0 depth=1\n"
                     "signal /tb/data bit=1 depth=1\n"
                     "signal /tb/dut\n"
                     "signal /tb/rec color=blue height=2\n"
                     "group \"outer\" closed\n"
                     "group \"inner\" depth=1 closed\n"
                     "signal /tb/gone depth=2\n"
                     "divider depth=1 d\n"
                     "group \"g1\" depth=1 closed\n"
                     "signal /tb/data depth=2\n"
                     "signal /tb/data depth=2\n"
                     "signal /tb/data depth=1\n"
                     "expr \"data and 1\" radix=unsigned analog=step\n"
                     "cursor 2500 fs\ncursor2 999 fs\nmarker 4000 fs m\n");
    md.m.time_unit = 1000;
    WaveView v = new_wave_view();
    // Leftovers that applying must clear: rows, focus, picks and a derived trace. The window start
    // and the pending fit are set too, but those have to survive.
    v.rows.resize(3);
    v.focus_row = 1;
    v.picked = {0};
    v.view_start = 77;
    v.fit_pending = true;
    v.derived_traces[TraceKey{}] = DerivedTrace{};
    apply_wave_setup(v, md.m, s);
    ASSERT_EQ(v.rows.size(), 7u);
    EXPECT_EQ(v.rows[0].var, data);
    EXPECT_TRUE(v.rows[0].open);
    EXPECT_EQ(v.rows[0].radix.kind, wave::RadixKind::Binary);
    EXPECT_EQ(v.rows[1].bit, 0u);
    EXPECT_EQ(v.rows[2].bit, 1u);
    EXPECT_EQ(v.rows[2].depth, 1);
    // The row keeps its place and its path although nothing is shown for it, so a later capture
    // can write the line back.
    EXPECT_FALSE(v.rows[3].var || v.rows[3].scope);  // an instance is a missing row
    (void)dut;
    EXPECT_EQ(v.rows[4].scope, rec);
    EXPECT_EQ(v.rows[4].height, 2);
    // outer holds inner (which holds the missing row), the divider and g1 with its two rows.
    const WaveRow& outer = v.rows[5];
    EXPECT_TRUE(outer.is_group);
    ASSERT_EQ(outer.folded_rows.size(), 4u);
    EXPECT_EQ(outer.folded_rows[0].label, "inner");
    ASSERT_EQ(outer.folded_rows[0].folded_rows.size(), 1u);
    EXPECT_EQ(outer.folded_rows[0].folded_rows[0].label, "/tb/gone");
    EXPECT_TRUE(outer.folded_rows[1].is_divider);
    EXPECT_EQ(outer.folded_rows[2].folded_rows.size(), 2u);  // depth 2, 2; the row of depth 1 is not
    EXPECT_EQ(outer.folded_rows[3].depth, 1);
    EXPECT_TRUE(v.rows[6].is_expression);
    EXPECT_EQ(v.rows[6].label, "data and 1");
    EXPECT_TRUE(v.rows[6].analog);
    EXPECT_FALSE(v.focus_row);
    EXPECT_TRUE(v.picked.empty());
    EXPECT_TRUE(v.derived_traces.empty());
    // Times are cut down to whole ticks of 1000 fs: 2500 gives 2, 999 gives 0 and 4000 gives 4.
    EXPECT_EQ(v.cursor, 2u);
    EXPECT_EQ(v.cursor2, 0u);
    EXPECT_EQ(v.markers[0].time, 4u);
    // Without a view line the window and the pending fit stay.
    EXPECT_EQ(v.view_start, 77);
    EXPECT_TRUE(v.fit_pending);

    // Capture gives the same lines back, closed groups' rows after them.
    md.m.time_unit = 1000;
    WaveSetup again = capture_wave_setup(v, 1000);
    // The setup had no view line, so the window that capture supplies is removed before comparing.
    again.view.reset();
    s.cursor = 2000;  // cut to whole ticks
    s.cursor2 = 0;
    EXPECT_EQ(again, s);
}

// A window is converted to ticks first and then spread over the canvas: 1000000 fs at 1000 fs per
// tick is 1000 ticks, and over 800 px that gives 1.25 ticks per pixel. The scale has a floor of
// 0.0001, reached by one tick over 20000 px, which would otherwise give 0.00005. Starts are cut to
// whole ticks, so 2500 fs begins at 2.
TEST(WaveSetupApply, Windows) {
    struct Case {
        SetupTime start, end;
        uint64_t unit;
        float canvas;
        double start_ticks, tpp;
    };
    const Case cases[] = {
        {0, 1000000, 1000, 800, 0, 1.25},
        {0, 1000000, 1000, 10, 0, 100},
        {0, 1, 1, 800, 0, 0.00125},
        {0, 1, 1, 20000, 0, 0.0001},
        {5000, 13000, 0, 800, 5000, 10},  // a unit of 0 divides by 1
        {2500, 4500, 1000, 100, 2, 0.02},
    };
    for (const Case& c : cases) {
        wave::WaveModel m = wave::new_wave_model();
        m.time_unit = c.unit;
        WaveView v = new_wave_view();
        v.canvas_width = c.canvas;
        v.canvas_known = true;
        // A remembered fit from before; it must be gone once the setup sets its own window.
        v.fitted_view = std::pair(1.0, 1.0);
        WaveSetup s;
        s.view = std::pair(c.start, c.end);
        apply_wave_setup(v, m, s);
        EXPECT_DOUBLE_EQ(v.view_start, c.start_ticks);
        EXPECT_DOUBLE_EQ(v.ticks_per_pixel, c.tpp) << c.canvas;
        EXPECT_FALSE(v.fit_pending);
        EXPECT_FALSE(v.fitted_view);
        EXPECT_EQ(v.end_time, static_cast<uint64_t>(c.end / (c.unit ? c.unit : 1)));
    }
    // Before the first frame the window waits for the canvas width (here 690 px).
    wave::WaveModel m = wave::new_wave_model();
    m.time_unit = 1000;
    m.end_time = 10000;
    WaveView v = new_wave_view();
    WaveSetup s;
    s.view = std::pair(SetupTime(1000000), SetupTime(1690000));
    apply_wave_setup(v, m, s);
    EXPECT_TRUE(v.pending_window);
    // While the window is waiting, capture must return the requested one, or saving before the
    // first frame would lose it.
    const WaveSetup before = capture_wave_setup(v, 1000);
    EXPECT_EQ(before.view, s.view);
    RecordingPainter p;
    WaveFrameOut out;
    // The first drawn frame supplies the canvas width. The window is 1000 to 1690 ticks, so 690
    // ticks over 690 px give exactly one tick per pixel.
    draw_waves_frame(v, m, WaveArea{0, 0, 1000, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), 1, out);
    EXPECT_FALSE(v.pending_window);
    EXPECT_DOUBLE_EQ(v.view_start, 1000);
    EXPECT_DOUBLE_EQ(v.ticks_per_pixel, 1.0);
    EXPECT_EQ(capture_wave_setup(v, 1000).view, s.view);
}

TEST(WaveSetupFiles, ReadAndSaveMessages) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / fmt::format("vexa-setup-{}", ::getpid());
    fs::create_directories(dir);
    const std::string empty = (dir / "e.wavesetup").string();
    // The temporary stream closes at the end of this statement, so the empty file exists before it
    // is read.
    std::ofstream(empty) << "";
    SetupLoad l = read_wave_setup_file(empty);
    EXPECT_FALSE(l.setup);
    EXPECT_EQ(l.message, fmt::format("Could not open {}: not a wave setup (the first line must be `vexa-wave-setup 3`)", empty));
    l = read_wave_setup_file((dir / "none").string());
    EXPECT_EQ(l.message, fmt::format("Could not open {}: No such file or directory", (dir / "none").string()));
    WaveSetup s;
    s.rows = {signal("/tb/a")};
    const std::string good = (dir / "g.wavesetup").string();
    // Saving returns nothing on success and the message on failure, so a false value is the good
    // outcome here.
    EXPECT_FALSE(save_wave_setup_file(good, s));
    EXPECT_EQ(read_wave_setup_file(good).setup, s);
    // The parent directory does not exist, and saving reports that rather than creating it.
    const std::string bad = (dir / "no" / "x.wavesetup").string();
    EXPECT_EQ(save_wave_setup_file(bad, s), fmt::format("Could not save {}: No such file or directory", bad));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vexa::gui
