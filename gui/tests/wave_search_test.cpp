// The value search: queries, matching, and searches against a plain scan, in memory and paged.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "gui/wave_view/derived.h"
#include "gui/wave_view/search.h"
#include "gui/wave_view/search_bar.h"
#include "wave/format.h"
#include "wave/trace_pages.h"
#include "wave/wave_file.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using Q = SearchQuery::Kind;
using R = wave::RadixKind;

std::vector<uint8_t> codes_of(std::string_view s) {
    std::vector<uint8_t> c;
    for (char ch : s) c.push_back(static_cast<uint8_t>(std::string_view(wave::kLogicCodeChars).find(ch)));
    return c;
}

// A packed logic value and its view.
struct Logic {
    std::vector<uint8_t> packed;
    uint32_t width;
    explicit Logic(std::string_view s) : width(static_cast<uint32_t>(s.size())) {
        packed.assign((s.size() + 1) / 2, 0);
        for (size_t i = 0; i < s.size(); ++i) {
            const uint8_t c = codes_of(s.substr(i, 1))[0];
            packed[i / 2] |= static_cast<uint8_t>(i % 2 ? c : c << 4);
        }
    }
    wave::TraceValue value() const { return wave::TraceValue::of_bytes(packed, width); }
};

TEST(WaveSearch, Queries) {
    struct Case {
        std::string_view text;
        R radix;
        Q kind;
        __int128 value = 0;
        bool is_signed = false;
        std::string_view pattern = "";
    };
    const Case cases[] = {
        {"X", R::Hex, Q::Unknown},          {"U", R::Hex, Q::Unknown},
        {"Unknown", R::Hex, Q::Unknown},    {"UNKNOWN", R::Ascii, Q::Unknown},
        {"Z", R::Ascii, Q::HighImpedance},  {"xx", R::Hex, Q::Pattern, 0, false, "xx"},
        {"zz", R::Hex, Q::Pattern, 0, false, "zz"},
        {"0X1F", R::Hex, Q::Number, 31},    {"0x1f", R::Binary, Q::Number, 31},
        {"1_f", R::Hex, Q::Number, 31},     {"x\"1F\"", R::Unsigned, Q::Number, 31},
        {"0b101", R::Hex, Q::Number, 5},    {"o\"17\"", R::Hex, Q::Number, 15},
        {"-1", R::Signed, Q::Number, -1, true}, {"-1", R::Unsigned, Q::Number, -1, true},
        {"255", R::Signed, Q::Number, 255, true}, {"-1", R::Hex, Q::Number, -1, false},
        {"2.5", R::Hex, Q::Pattern, 0, false, "2.5"}, {"2", R::Hex, Q::Number, 2},
        {"1?", R::Hex, Q::Pattern, 0, false, "1?"}, {"hello", R::Ascii, Q::Pattern, 0, false, "hello"},
        {"0x", R::Hex, Q::Pattern, 0, false, "x"},  // no digits after the prefix
        {"170141183460469231731687303715884105727", R::Unsigned, Q::Number,
         static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1)},
        {"170141183460469231731687303715884105728", R::Unsigned, Q::Pattern, 0, false,
         "170141183460469231731687303715884105728"},
        {"--1", R::Signed, Q::Number, 1, true},  // the integer's own sign after the decimal one
    };
    for (const Case& c : cases) {
        const SearchQuery q = read_search_query(c.text, wave::Radix::of(c.radix));
        EXPECT_EQ(static_cast<int>(q.kind), static_cast<int>(c.kind)) << c.text;
        if (c.kind == Q::Number) {
            EXPECT_TRUE(q.value == c.value) << c.text;
            EXPECT_EQ(q.is_signed, c.is_signed) << c.text;
        }
        if (c.kind == Q::Pattern) {
            EXPECT_EQ(q.text, c.pattern) << c.text;
        }
    }
}

TEST(WaveSearch, Matching) {
    struct Case {
        std::string_view query;
        R radix;
        std::string_view value;
        bool match;
    };
    const Case cases[] = {
        {"-1", R::Signed, "11111111", true},   {"255", R::Signed, "11111111", false},
        {"255", R::Unsigned, "11111111", true}, {"-1", R::Unsigned, "11111111", true},
        {"-1", R::Hex, "11111111", false},     {"ff", R::Hex, "HHHHLLLL", false},
        {"f0", R::Hex, "HHHHLLLL", true},      {"1", R::Hex, "U1", false},
        {"0", R::Hex, "Z0", false},            {"1?", R::Hex, "00011010", true},
        {"1?", R::Hex, "00000101", false},     {"x", R::Hex, "0X10", true},
        {"x", R::Hex, "ZZZZ", false},          {"z", R::Hex, "ZZZZ", true},
        {"u", R::Binary, "0101", false},       {"0", R::Hex, "", true},
        {"0x7", R::Binary, "0111", true},
    };
    for (const Case& c : cases) {
        const Logic v(c.value);
        const wave::Radix radix = wave::Radix::of(c.radix);
        EXPECT_EQ(search_matches_value(v.value(), radix, read_search_query(c.query, radix)), c.match)
            << c.query << " on " << c.value;
    }
    // A real row in Hex: "2.5" reads as the number, "2" is a Number and finds nothing.
    const wave::Radix hex = wave::Radix::of(R::Hex);
    EXPECT_TRUE(search_matches_value(wave::TraceValue::of_real(2.5), hex, read_search_query("2.5", hex)));
    EXPECT_FALSE(search_matches_value(wave::TraceValue::of_real(2.0), hex, read_search_query("2", hex)));
    EXPECT_FALSE(search_matches_value(wave::TraceValue::of_real(2.25), hex, read_search_query("2.5", hex)));
}

struct Bus {
    wave::WaveModel model = wave::new_wave_model();
    uint32_t top = wave::add_scope(model, 0, "tb", "entity");
    uint32_t var = wave::add_var(model, top, "data", "", wave::add_trace(model, wave::TraceKind::Logic, 8));
    std::vector<uint8_t> scratch;
    uint32_t odd = wave::add_var(model, top, "odd", "", wave::add_trace(model, wave::TraceKind::Logic, 5));
    void push(uint64_t t, std::string_view bits) {
        wave::push_logic_change(model.traces[model.vars[var].trace], t, codes_of(bits), scratch);
        wave::push_logic_change(model.traces[model.vars[odd].trace], t, codes_of(bits.substr(3)), scratch);
        model.end_time = std::max(model.end_time, t);
    }
};

// Stretches of small binary values give pages that their summaries skip.
std::string random_bits(std::mt19937& rng, uint64_t i) {
    if ((i / 40000) % 2 == 0) {
        std::string s = "0000";
        for (int k = 0; k < 4; ++k) s += (rng() % 2) ? '1' : '0';
        return s;
    }
    static const char* const kSome[] = {"00000000", "11111111", "10100101", "0000XXXX", "ZZZZZZZZ",
                                        "0101U101", "00011111", "HLHLLHLH", "0000LLLL", "LLLLLLLH"};
    if (rng() % 4 == 0) return kSome[rng() % 10];
    std::string s(8, '0');
    for (char& c : s) c = (rng() % 2) ? '1' : '0';
    return s;
}

// The cursor the search should leave: the first match after it, the last before it, or none.
std::optional<uint64_t> plain_scan(const wave::Trace& t, uint64_t cursor, bool forward, const SearchJob& job) {
    std::optional<uint64_t> hit;
    for (uint64_t i = 0; i < wave::trace_len(t); ++i) {
        const uint64_t time = wave::trace_time_at(t, i);
        if (!search_matches_value(wave::trace_value_at(t, i), job.radix, job.query)) continue;
        if (forward && time > cursor) return time;
        if (!forward && time < cursor) hit = time;
    }
    return hit;
}

void check_random_searches(const wave::WaveModel& model, uint32_t var, const char* what) {
    std::mt19937 rng(11);
    const char* queries[] = {"a5", "x", "z", "ff", "-1", "1f", "1?", "0", "zz", "0101u101", "7?", "15", "-11", "lh?"};
    const R radixes[] = {R::Hex, R::Signed, R::Unsigned, R::Binary};
    const wave::Trace& t = model.traces[model.vars[var].trace];
    for (int k = 0; k < 30; ++k) {
        WaveView view = new_wave_view();
        add_signal_row(view, model, var);
        view.rows[0].radix = wave::Radix::of(radixes[rng() % 4]);
        view.search_text = queries[rng() % 14];
        const uint64_t cursor = rng() % (model.end_time + 2);
        view.cursor = cursor;
        const bool forward = rng() % 2;
        SearchJob job{read_search_query(view.search_text, view.rows[0].radix), 0, "", {}, view.rows[0].radix, forward, {}};
        const std::optional<uint64_t> want = plain_scan(t, cursor, forward, job);
        search_value(view, model, forward);
        while (search_step(view, model)) {
        }
        EXPECT_EQ(view.cursor, want.value_or(cursor)) << what << " " << view.search_text << (forward ? " fwd" : " back");
        EXPECT_EQ(view.search_message.has_value(), !want.has_value()) << what;
    }
}

TEST(WaveSearch, EqualsAPlainScanInMemoryAndPaged) {
    const fs::path path = fs::temp_directory_path() / ("vexaw-search-" + std::to_string(::getpid()) + ".zvw");
    Bus b;
    auto w = wave::create_wave_writer(path.string(), b.model);
    ASSERT_TRUE(w.has_value());
    std::mt19937 rng(5);
    for (uint64_t i = 0; i < 200000; ++i) {
        b.push(i * 3 + (rng() % 2), random_bits(rng, i));
        wave::flush_trace_pages(*w, b.model, 0, b.model.end_time);
        wave::flush_trace_pages(*w, b.model, 1, b.model.end_time);
    }
    check_random_searches(b.model, b.var, "in memory");
    check_random_searches(b.model, b.odd, "in memory, 5 wide");
    ASSERT_TRUE(wave::finish_wave_writer(*w, b.model, b.model.end_time).has_value());
    auto db = wave::open_wave_file(path.string(), true);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->model.traces[0].paged);
    EXPECT_GT(db->model.traces[0].paged->starts.size(), 3u);
    check_random_searches(db->model, 0, "paged");
    check_random_searches(db->model, 1, "paged, 5 wide");
}

TEST(WaveSearch, MessagesStepsAndRows) {
    Bus b;
    for (uint64_t i = 0; i < 5000000; ++i) b.push(i + 1, (i % 2) ? "00000001" : "00000010");
    b.push(6000000, "10100101");
    WaveView v = new_wave_view();
    // No row: the request to pick one.
    v.search_text = "a5";
    search_value(v, b.model, true);
    EXPECT_EQ(v.search_message, "Select a signal to search in.");
    add_signal_row(v, b.model, b.var);
    EXPECT_EQ(search_hint(v), "value of data");
    // A blank text opens the bar.
    v.search_text = "  ";
    v.search_message.reset();
    search_value(v, b.model, true);
    EXPECT_TRUE(v.search_open && v.search_focus);
    EXPECT_FALSE(v.search_job);
    // Backward from 0: at once, with the text, "before" and the text of time 0.
    v.search_text = " a5 ";
    b.model.time_unit = 1000;
    search_value(v, b.model, false);
    EXPECT_EQ(v.search_message, "No change to a5 before 0");
    EXPECT_FALSE(v.search_job);
    // Over 5,000,000 open-page changes the search takes more than one frame and says how far.
    v.cursor = 0;
    search_value(v, b.model, true);
    ASSERT_TRUE(v.search_job);
    EXPECT_EQ(v.search_message, "Searching… 84 %");
    EXPECT_TRUE(search_step(v, b.model) == false);
    EXPECT_EQ(v.cursor, 6000000u);
    EXPECT_FALSE(v.search_message);
    // A view far away centres on the find; one that shows it stays.
    EXPECT_DOUBLE_EQ(v.view_start, 6000000 - 0.5 * v.ticks_per_pixel * v.canvas_width);
    // Not found: the cursor stays, the message names the cursor time.
    v.cursor = 6000000;
    search_value(v, b.model, true);
    EXPECT_EQ(v.search_message, "No change to a5 after 6 \xc2\xb5s");

    // Moving the row keeps the search going; renaming it stops it without a message.
    v.cursor = 0;
    v.rows.insert(v.rows.begin(), WaveRow{});
    v.focus_row = 1;
    search_value(v, b.model, true);
    ASSERT_TRUE(v.search_job);
    std::swap(v.rows[0], v.rows[1]);
    search_step(v, b.model);
    EXPECT_EQ(v.cursor, 6000000u);
    v.cursor = 0;
    v.focus_row = 0;
    search_value(v, b.model, true);
    v.rows[0].label = "/tb/renamed";
    EXPECT_FALSE(search_step(v, b.model));
    EXPECT_FALSE(v.search_job);
    EXPECT_EQ(v.cursor, 0u);
    EXPECT_EQ(v.search_message, "Searching… 84 %");
}

// A bit row over 5,000,000 changes: the search follows its growing list, "not found" only at the end.
TEST(WaveSearch, DerivedRowsAdvanceBeforeTheyAreSearched) {
    Bus b;
    for (uint64_t i = 0; i < 5000000; ++i) b.push(i + 1, (i % 2) ? "00000001" : "00000010");
    b.push(6000000, "10000000");
    WaveView v = new_wave_view();
    add_signal_row(v, b.model, b.var);
    v.rows[0].bit = 0;
    v.search_text = "1";
    v.cursor = 0;
    search_value(v, b.model, true);
    // The list holds a third of the changes: the search goes on rather than "No change to …".
    ASSERT_TRUE(v.search_job);
    EXPECT_TRUE(v.search_message->starts_with("Searching… "));
    while (search_step(v, b.model)) {
    }
    EXPECT_EQ(v.cursor, 6000000u);
    // Backward from the end waits for the list to reach the cursor.
    v.derived_traces.clear();
    v.rows[0].bit = 6;
    v.search_text = "0";
    v.cursor = 6000000;
    search_value(v, b.model, false);
    while (search_step(v, b.model)) {
    }
    EXPECT_EQ(v.cursor, 5000000u);  // the last ...01 before the cursor; the final value keeps bit 6 at 0
}

}  // namespace
}  // namespace vexa::gui
