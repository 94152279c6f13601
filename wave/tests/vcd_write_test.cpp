#include "wave/vcd_write.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "wave/reader.h"
#include "wave/vcd.h"
#include "wave/wave_model.h"

namespace vexa::wave {
namespace {

std::string vcd_of(const WaveModel& model) {
    std::string out;
    write_vcd_text(model, out);
    return out;
}

// The part after "$enddefinitions $end\n".
std::string changes_of(const WaveModel& model) {
    const std::string text = vcd_of(model);
    const std::string mark = "$enddefinitions $end\n";
    const size_t at = text.find(mark);
    EXPECT_NE(at, std::string::npos);
    return text.substr(at + mark.size());
}

void push_logic(Trace& trace, uint64_t time, std::vector<uint8_t> codes) {
    std::vector<uint8_t> scratch;
    push_logic_change(trace, time, codes, scratch);
}

void push_real(Trace& trace, uint64_t time, double d) {
    uint8_t bytes[8];
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    push_change(trace, time, bytes);
}

TEST(VcdWrite, Identifiers) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "!"}, {93, "~"}, {94, "!!"}, {95, "\"!"}, {188, "!\""}, {8929, "~~"}, {8930, "!!!"},
    };
    for (const auto& [n, id] : cases) EXPECT_EQ(vcd_identifier(n), id) << n;
    // Codes are distinct: bijective numbering never repeats.
    std::vector<std::string> seen;
    for (uint64_t n = 0; n < 20000; ++n) seen.push_back(vcd_identifier(n));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(vcd_identifier(std::numeric_limits<uint64_t>::max()).size(), 10u);
}

TEST(VcdWrite, Timescale) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "1 fs"},
        {1, "1 fs"},
        {10, "10 fs"},
        {100, "100 fs"},
        {3, "1 fs"},
        {1000, "1 ps"},
        {1000000, "1 ns"},
        {2000000, "1 fs"},
        {10000000, "10 ns"},
        {1000000000, "1 us"},
        {100000000000000ull, "100 ms"},
        {1000000000000000ull, "1 s"},
        {100000000000000000ull, "100 s"},
        {1000000000000000000ull, "1 fs"},
    };
    for (const auto& [u, text] : cases) EXPECT_EQ(format_timescale(u), text) << u;
}

TEST(VcdWrite, WholeDocument) {
    WaveModel m = new_wave_model();
    m.time_unit = 1;
    m.version = "Vexara 0.8.0";
    const uint32_t top = add_scope(m, 0, "top level", "process");
    const uint32_t bus = add_trace(m, TraceKind::Logic, 4);
    const uint32_t bit = add_trace(m, TraceKind::Logic, 1);
    const uint32_t txt = add_trace(m, TraceKind::Text, 0);
    const uint32_t num = add_trace(m, TraceKind::Real, 0);
    const uint32_t ev = add_trace(m, TraceKind::Event, 0);
    add_var(m, 0, "clk", "signal", bit);
    add_var(m, top, "data bus[3:0]", "std_logic_vector", bus);
    add_var(m, top, "alias", "std_logic_vector", bus);
    add_var(m, top, "state", "state_t", txt);
    add_var(m, top, "r", "real", num);
    add_var(m, top, "e", "event", ev);

    push_logic(m.traces[bus], 0, {kLogicU, kLogic1, kLogicL, kLogicZ});
    push_logic(m.traces[bit], 0, {kLogicH});
    push_logic(m.traces[bit], 5, {kLogic0});
    push_text_change(m.traces[txt], 5, "a b");
    push_real(m.traces[num], 7, 3.0);
    push_change(m.traces[ev], 7, {});
    m.end_time = 20;

    const std::string expected =
        "$date\n  -\n$end\n"
        "$version\n  Vexara 0.8.0\n$end\n"
        "$timescale 1 fs $end\n"
        "$var wire 1 \" clk $end\n"
        "$scope module top level $end\n"
        "$var wire 4 ! data_bus[3:0] $end\n"
        "$var wire 4 ! alias $end\n"
        "$var string 1 # state $end\n"
        "$var real 64 $ r $end\n"
        "$var event 1 % e $end\n"
        "$upscope $end\n"
        "$enddefinitions $end\n"
        "#0\n"
        "bU1Lz !\n"
        "H\"\n"
        "#5\n"
        "0\"\n"
        "sa_b #\n"
        "#7\n"
        "r3 $\n"
        "1%\n"
        "#20\n";
    EXPECT_EQ(vcd_of(m), expected);
}

TEST(VcdWrite, HeaderDefaultsAndEmptyModel) {
    WaveModel m = new_wave_model();
    m.end_time = 42;
    EXPECT_EQ(vcd_of(m),
              "$date\n  -\n$end\n$version\n  Vexara\n$end\n$timescale 1 ns $end\n"
              "$enddefinitions $end\n#42\n");
    m.date = "today";
    EXPECT_EQ(vcd_of(m).substr(0, 18), "$date\n  today\n$end");
}

TEST(VcdWrite, VariableWithoutTrace) {
    WaveModel m = new_wave_model();
    add_var(m, 0, "ghost", "t", 500);
    EXPECT_NE(vcd_of(m).find("$var event 1 ?% ghost $end\n"), std::string::npos);
}

// Names through record elements open scopes of their records; points inside parentheses,
// brackets or an extended identifier, and at either end, do not.
TEST(VcdWrite, RecordElementNamesOpenScopes) {
    WaveModel m = new_wave_model();
    const uint32_t t = add_trace(m, TraceKind::Logic, 1);
    const char* names[] = {"r.a", "r.s.b", "r.s.c", "r.d", "x", "arr(2).f", "v(1.5)", "\\p.q\\",
                           ".lead", "trail."};
    for (const char* name : names) add_var(m, 0, name, "signal", t);
    const std::string text = vcd_of(m);
    const size_t from = text.find("$var");
    EXPECT_EQ(text.substr(from, text.find("$enddefinitions") - from),
              "$var wire 1 ! a $end\n"
              "$scope module s $end\n$var wire 1 ! b $end\n$var wire 1 ! c $end\n$upscope $end\n"
              "$var wire 1 ! d $end\n$upscope $end\n"
              "$var wire 1 ! x $end\n"
              "$scope module arr(2) $end\n$var wire 1 ! f $end\n$upscope $end\n"
              "$var wire 1 ! v(1.5) $end\n$var wire 1 ! \\p.q\\ $end\n"
              "$var wire 1 ! .lead $end\n$var wire 1 ! trail. $end\n");
    EXPECT_NE(text.find("$scope module r $end\n$var wire 1 ! a"), std::string::npos);
}

TEST(VcdWrite, EndTimeLine) {
    WaveModel m = new_wave_model();
    const uint32_t t = add_trace(m, TraceKind::Logic, 1);
    add_var(m, 0, "s", "signal", t);
    push_logic(m.traces[t], 0, {kLogic1});
    m.end_time = 1000;
    EXPECT_EQ(changes_of(m), "#0\n1!\n#1000\n");
    push_logic(m.traces[t], 1000, {kLogic0});
    EXPECT_EQ(changes_of(m), "#0\n1!\n#1000\n0!\n");
}

TEST(VcdWrite, LogicDigits) {
    WaveModel m = new_wave_model();
    const uint32_t all = add_trace(m, TraceKind::Logic, 9);
    const uint32_t empty = add_trace(m, TraceKind::Logic, 0);
    push_logic(m.traces[all], 1, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    push_change(m.traces[empty], 1, {});
    // A code above 8 can only come from a damaged file; it prints as x.
    const uint8_t bad[] = {0xF2};
    Trace& odd = m.traces[add_trace(m, TraceKind::Logic, 2)];
    push_change(odd, 1, bad);
    // Each code its own letter by default; folded onto the four states of 1364 on request.
    EXPECT_EQ(changes_of(m), "#1\nbUx01zWLH- !\nb \"\nbx0 #\n");
    std::string four;
    write_vcd_text(m, four, VcdStates::Four);
    EXPECT_EQ(four.substr(four.find("#1\n")), "#1\nbxx01zx01x !\nb \"\nbx0 #\n");
}

TEST(VcdWrite, RealForms) {
    const std::vector<std::pair<double, std::string>> cases = {
        {3.0, "3"},
        {-0.0, "-0"},
        {123.456, "123.456"},
        {5e-5, "0.00005"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "0.00000015"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [d, text] : cases) {
        WaveModel m = new_wave_model();
        push_real(m.traces[add_trace(m, TraceKind::Real, 0)], 0, d);
        EXPECT_EQ(changes_of(m), "#0\nr" + text + " !\n") << text;
    }
    // The longest forms still fit.
    WaveModel m = new_wave_model();
    Trace& t = m.traces[add_trace(m, TraceKind::Real, 0)];
    push_real(t, 0, -std::numeric_limits<double>::max());
    push_real(t, 1, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(changes_of(m), "#0\nr-17976931348623157" + std::string(292, '0') + " !\n#1\nr0." +
                                 std::string(323, '0') + "5 !\n");
}

TEST(VcdWrite, SameTimeChangesOfOneTraceGoToLaterPasses) {
    WaveModel m = new_wave_model();
    const uint32_t a = add_trace(m, TraceKind::Logic, 1);
    const uint32_t b = add_trace(m, TraceKind::Logic, 1);
    push_logic(m.traces[b], 3, {kLogic1});
    // push_change never leaves two changes at one time; a damaged file can.
    m.traces[a].times = {3, 3, 4};
    m.traces[a].values = {0x20, 0x30, 0x20};
    EXPECT_EQ(changes_of(m), "#3\n0!\n1\"\n1!\n#4\n0!\n");
}

TEST(VcdWrite, TimesOutOfOrderStillWriteEveryChange) {
    WaveModel m = new_wave_model();
    const uint32_t a = add_trace(m, TraceKind::Logic, 1);
    m.traces[a].times = {5, 2, 9};
    m.traces[a].values = {0x20, 0x30, 0x20};
    m.end_time = 9;
    EXPECT_EQ(changes_of(m), "#5\n0!\n#2\n1!\n#9\n0!\n");
}

TEST(VcdWrite, ManyTracesInterleave) {
    // Each trace changes at its own times; the output must be in time order with traces in
    // index order within one time.
    WaveModel m = new_wave_model();
    for (int i = 0; i < 200; ++i) add_trace(m, TraceKind::Logic, 1);
    for (int i = 0; i < 200; ++i)
        for (uint64_t t = i % 7; t < 100; t += 1 + i % 5)
            push_logic(m.traces[i], t, {static_cast<uint8_t>(t % 2 ? kLogic1 : kLogic0)});
    const std::string text = changes_of(m);
    std::string expected;
    std::vector<size_t> cursor(200, 0);
    for (uint64_t t = 0; t < 100; ++t) {
        std::string lines;
        for (uint32_t i = 0; i < 200; ++i) {
            Trace& tr = m.traces[i];
            if (cursor[i] < tr.times.size() && tr.times[cursor[i]] == t) {
                lines += (tr.values[cursor[i]] >> 4) == kLogic1 ? '1' : '0';
                lines += vcd_identifier(i) + "\n";
                ++cursor[i];
            }
        }
        if (!lines.empty()) expected += "#" + std::to_string(t) + "\n" + lines;
    }
    EXPECT_EQ(text, expected);
}

TEST(VcdWrite, DeepScopes) {
    WaveModel m = new_wave_model();
    uint32_t row = 0;
    for (int i = 0; i < 100000; ++i) row = add_scope(m, row, "s", "");
    const std::string text = vcd_of(m);
    size_t ups = 0;
    for (size_t at = text.find("$upscope"); at != std::string::npos;
         at = text.find("$upscope", at + 1))
        ++ups;
    EXPECT_EQ(ups, 100000u);
}

TEST(VcdWrite, File) {
    WaveModel m = new_wave_model();
    const uint32_t t = add_trace(m, TraceKind::Logic, 1);
    add_var(m, 0, "s", "signal", t);
    for (uint64_t i = 0; i < 5000; ++i) push_logic(m.traces[t], i, {i % 2 ? kLogic1 : kLogic0});

    const std::string path = ::testing::TempDir() + "vexa_vcd_write_test_" + std::to_string(::getpid()) + ".vcd";
    ASSERT_TRUE(write_vcd(path, m).has_value());
    auto text = platform::read_file(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, vcd_of(m));
    std::remove(path.c_str());

    auto err = write_vcd("/nonexistent-dir/./sub/../out.vcd", m);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().message,
              "cannot access /nonexistent-dir/out.vcd: No such file or directory");
}

// The nine states come back from our import as they were written; the four-state form keeps
// what 1364 has (x for U, W and -, 0 for L, 1 for H).
TEST(VcdWrite, NineStatesRoundTripThroughTheImport) {
    WaveModel m = new_wave_model();
    const uint32_t bus = add_trace(m, TraceKind::Logic, 9);
    const uint32_t bit = add_trace(m, TraceKind::Logic, 1);
    add_var(m, 0, "bus", "signal", bus);
    add_var(m, 0, "bit", "signal", bit);
    const std::vector<uint8_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    push_logic(m.traces[bus], 0, all);
    for (uint8_t c = 0; c < 9; ++c) push_logic(m.traces[bit], c, {c});
    m.end_time = 10;
    const std::string db_path =
        ::testing::TempDir() + "vexa_vcd_nine_" + std::to_string(::getpid()) + ".zvw";
    const std::pair<VcdStates, std::vector<uint8_t>> cases[] = {
        {VcdStates::Nine, all},
        {VcdStates::Four, {1, 1, 2, 3, 4, 1, 2, 3, 1}},
    };
    for (const auto& [states, want] : cases) {
        std::string text;
        write_vcd_text(m, text, states);
        VcdReader r = vcd_reader_of_text(text, std::make_shared<LoadProgress>());
        auto imported = import_vcd(r, db_path);
        ASSERT_TRUE(imported.has_value()) << imported.error().message;
        auto db = open_wave_db(db_path);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        std::vector<uint8_t> vector_codes, bit_codes;
        for (const WaveVar& v : db->model.vars) {
            const Trace& t = db->model.traces[v.trace];
            if (v.name == "bus") {
                ASSERT_EQ(trace_len(t), 1u);
                const TraceValue value = trace_value_at(t, 0);
                for (uint32_t i = 0; i < value.width; ++i) vector_codes.push_back(logic_code_at(value.bytes, i));
            } else {
                for (uint64_t i = 0; i < trace_len(t); ++i)
                    bit_codes.push_back(logic_code_at(trace_value_at(t, i).bytes, 0));
            }
        }
        EXPECT_EQ(vector_codes, want);
        // Changes to the same letter are no changes once folded.
        std::vector<uint8_t> bits = want;
        bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
        EXPECT_EQ(bit_codes, bits);
        std::remove(db_path.c_str());
    }
}

// A recording written as it goes gives the text of the whole model, wherever the writes fall:
// at every time step, every few steps or only at the end. The changes include values replaced
// and brought back within one time step, across a write.
TEST(VcdStream, GivesTheTextOfTheWholeModel) {
    struct Policy {
        const char* name;
        int every;  // write at every n-th new time step, 0: never before the end
    };
    const Policy policies[] = {{"every step", 1}, {"every third", 3}, {"every 50th", 50}, {"at the end", 0}};
    const std::string path = ::testing::TempDir() + "vexa_vcd_stream_test_" + std::to_string(::getpid()) + ".vcd";
    for (const Policy& policy : policies) {
        SCOPED_TRACE(policy.name);
        auto build = [](WaveModel& m) {
            m = new_wave_model();
            m.time_unit = 1000;
            const uint32_t top = add_scope(m, 0, "top", "process");
            add_var(m, 0, "clk", "signal", add_trace(m, TraceKind::Logic, 1));
            add_var(m, top, "bus[4:0]", "signal", add_trace(m, TraceKind::Logic, 5));
            add_var(m, top, "n", "integer", add_trace(m, TraceKind::Text, 0));
            add_var(m, top, "r", "real", add_trace(m, TraceKind::Real, 0));
            add_var(m, top, "e", "event", add_trace(m, TraceKind::Event, 0));
        };
        WaveModel whole, streamed;
        build(whole);
        build(streamed);
        auto stream = VcdStream::open(path, streamed);
        ASSERT_TRUE(stream.has_value()) << stream.error().message;
        std::mt19937 rng(77);
        uint64_t time = 0;
        int steps = 0;
        auto push = [&](uint32_t trace, uint64_t t, uint32_t v) {
            for (WaveModel* m : {&whole, &streamed}) {
                Trace& tr = m->traces[trace];
                switch (trace) {
                    case 0: push_logic(tr, t, {static_cast<uint8_t>(v % 2 ? kLogic1 : kLogic0)}); break;
                    case 1: push_logic(tr, t, {uint8_t(v % 9), uint8_t(v / 9 % 9), kLogic0, kLogicZ, uint8_t(v % 4)}); break;
                    case 2: push_text_change(tr, t, std::to_string(v % 6)); break;
                    case 3: push_real(tr, t, v % 5 * 0.5); break;
                    default: push_change(tr, t, {}); break;
                }
            }
            stream->touched(trace);
        };
        for (int i = 0; i < 4000; ++i) {
            if (rng() % 4 == 0) {
                time += 1 + rng() % 3;
                if (policy.every != 0 && ++steps % policy.every == 0) stream->write_before(streamed, time);
            }
            push(rng() % 5, time, rng() % 40);
        }
        whole.end_time = time + 7;
        ASSERT_TRUE(stream->finish(streamed, time + 7).has_value());
        auto text = platform::read_file(path);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, vcd_of(whole));
        // What was written went off the model: each trace keeps its last change at most.
        for (const Trace& tr : streamed.traces) EXPECT_LE(tr.times.size(), 1u);
    }
    std::remove(path.c_str());

    WaveModel m = new_wave_model();
    auto err = VcdStream::open("/nonexistent-dir/./sub/../out.vcd", m);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().message, "cannot access /nonexistent-dir/out.vcd: No such file or directory");
}

}  // namespace
}  // namespace vexa::wave
