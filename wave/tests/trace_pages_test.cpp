#include "wave/trace_pages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/check.h"

namespace vexa::wave {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Times = std::vector<std::uint64_t>;

void push_byte(Trace& t, std::uint64_t time, std::uint8_t v) {
    Bytes b{v};
    push_change(t, time, b);
}

std::vector<std::string> texts_of(const StringTable& table) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.size(); ++i) out.emplace_back(table[i]);
    return out;
}

Bytes indexes(std::initializer_list<std::uint32_t> list) {
    Bytes out;
    for (std::uint32_t v : list) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

TEST(TakePage, MovesTheFrontAndChecksTheCount) {
    Trace t(TraceKind::Logic, 2);
    for (std::uint8_t i = 0; i < 5; ++i) push_byte(t, i * 10, i);
    std::optional<TracePage> page = take_page(t, 3);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{0, 10, 20}));
    EXPECT_EQ(page->values, (Bytes{0, 1, 2}));
    EXPECT_EQ(t.times, (Times{30, 40}));
    EXPECT_EQ(t.values, (Bytes{3, 4}));
    EXPECT_FALSE(take_page(t, 0));
    EXPECT_THROW(take_page(t, 3), InternalError);
}

TEST(CutPageBefore, KeepsWhatCanStillChange) {
    Trace t(TraceKind::Logic, 2);
    push_byte(t, 0, 1);
    push_byte(t, 10, 2);
    push_byte(t, 20, 3);

    // The last change is at t: it stays open, everything before it is cut.
    std::optional<TracePage> page = cut_page_before(t, 20);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{0, 10}));
    EXPECT_EQ(t.times, (Times{20}));
    EXPECT_FALSE(t.carried_first);
    EXPECT_FALSE(cut_page_before(t, 20));  // one open change at t: nothing

    // The last change is before t: everything goes and the last change stays as a copy.
    page = cut_page_before(t, 30);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{20}));
    EXPECT_EQ(page->values, (Bytes{3}));
    EXPECT_EQ(t.times, (Times{20}));
    EXPECT_TRUE(t.carried_first);

    // The copy is what the next value is compared with.
    EXPECT_FALSE(push_change(t, 40, Bytes{3}));
    // A cut with only the copy open sends nothing.
    EXPECT_FALSE(cut_page_before(t, 50));
    EXPECT_TRUE(t.carried_first);

    // One new change, then a second cut: the page holds only the new change.
    push_byte(t, 60, 4);
    page = cut_page_before(t, 70);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{60}));
    EXPECT_EQ(page->values, (Bytes{4}));
    EXPECT_EQ(t.times, (Times{60}));
    EXPECT_TRUE(t.carried_first);

    // take_page of 1 right after such a cut: nothing, and the carried flag goes.
    EXPECT_FALSE(take_page(t, 1));
    EXPECT_FALSE(t.carried_first);
    EXPECT_TRUE(t.times.empty());
    EXPECT_FALSE(cut_page_before(t, 100));
    // With nothing open, even the value of the last change is a change.
    EXPECT_TRUE(push_change(t, 100, Bytes{4}));
    EXPECT_FALSE(push_change(t, 110, Bytes{4}));
}

TEST(CutPageBefore, SizeCutLeavesTheLastOpenChange) {
    // The writer's size cut: 5000 changes, pages of all but the last open change at 4096.
    Trace t(TraceKind::Logic, 2);
    std::vector<std::size_t> pages;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        push_byte(t, i, static_cast<std::uint8_t>(i % 2));
        if (trace_len(t) > 4095 && t.times.size() >= 2) {
            if (auto page = take_page(t, t.times.size() - 1)) pages.push_back(page->size());
        }
    }
    EXPECT_EQ(pages, (std::vector<std::size_t>{4095}));
    EXPECT_EQ(t.times.size(), 905u);
    EXPECT_EQ(t.times.front(), 4095u);
}

TEST(CutPageBefore, EventTrace) {
    Trace t(TraceKind::Event, 0);
    push_change(t, 1, {});
    push_change(t, 2, {});
    auto page = cut_page_before(t, 5);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{1, 2}));
    EXPECT_TRUE(page->values.empty());
    EXPECT_TRUE(push_change(t, 6, {}));  // a later event is kept after the carried copy
    page = cut_page_before(t, 10);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{6}));
}

TEST(TextPages, TablesByStoredIndex) {
    // a at one time, then b and c at a later time (c replaces b): the page holds only a and c.
    Trace t(TraceKind::Text, 0);
    push_text_change(t, 0, "a");
    push_text_change(t, 5, "b");
    push_text_change(t, 5, "c");
    auto page = take_page(t, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(texts_of(page->strings), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(page->values, indexes({0, 1}));
    EXPECT_TRUE(t.strings.empty());

    // a, b and a again: three stored strings, three table entries.
    Trace u(TraceKind::Text, 0);
    push_text_change(u, 0, "a");
    push_text_change(u, 1, "b");
    push_text_change(u, 2, "a");
    page = take_page(u, 3);
    ASSERT_TRUE(page);
    EXPECT_EQ(texts_of(page->strings), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(page_value(TraceKind::Text, 0, 4, *page, 2), TraceValue::of_text("a"));
}

TEST(TextPages, OpenChangeKeepsItsString) {
    Trace t(TraceKind::Text, 0);
    push_text_change(t, 0, "x");
    push_text_change(t, 1, "y");
    push_text_change(t, 2, "z");
    auto page = take_page(t, 2);  // all but the last
    ASSERT_TRUE(page);
    EXPECT_EQ(texts_of(page->strings), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(texts_of(t.strings), (std::vector<std::string>{"z"}));
    EXPECT_EQ(t.values, indexes({0}));
    EXPECT_FALSE(push_text_change(t, 3, "z"));

    page = cut_page_before(t, 10);
    ASSERT_TRUE(page);
    EXPECT_EQ(texts_of(page->strings), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(t.carried_first);
    EXPECT_EQ(texts_of(t.strings), (std::vector<std::string>{"z"}));
    EXPECT_EQ(trace_value_at(t, 0), TraceValue::of_text("z"));
    EXPECT_FALSE(push_text_change(t, 11, "z"));  // still compared with the carried copy
    EXPECT_TRUE(push_text_change(t, 12, "w"));
    page = take_page(t, 2);  // the carried copy is dropped
    ASSERT_TRUE(page);
    EXPECT_EQ(page->times, (Times{12}));
    EXPECT_EQ(texts_of(page->strings), (std::vector<std::string>{"w"}));
    EXPECT_EQ(page->values, indexes({0}));
}

// A text replaced within its time step, then cut: the carried copy is renumbered, and the next
// text (which takes the number the replaced one had) is still a change.
TEST(TextPages, RenumberedCarriedCopyStillComparesByText) {
    Trace t(TraceKind::Text, 0);
    push_text_change(t, 0, "0");
    EXPECT_TRUE(push_text_change(t, 0, "1"));
    ASSERT_TRUE(cut_page_before(t, 10));
    EXPECT_FALSE(push_text_change(t, 10, "1"));
    EXPECT_TRUE(push_text_change(t, 10, "2"));
    EXPECT_EQ(trace_value_at(t, 1), TraceValue::of_text("2"));

    // The same after a page of all but the last change.
    Trace u(TraceKind::Text, 0);
    push_text_change(u, 0, "a");
    push_text_change(u, 1, "b");
    ASSERT_TRUE(take_page(u, 1));
    EXPECT_TRUE(push_text_change(u, 2, "c"));
    EXPECT_EQ(trace_value_at(u, 1), TraceValue::of_text("c"));
}

TEST(AppendPage, TextIndexesAreShifted) {
    Trace t(TraceKind::Text, 0);
    TracePage p1;
    p1.times = {0, 1};
    p1.values = indexes({0, 1});
    p1.strings.push_back("a");
    p1.strings.push_back("b");
    TracePage p2;
    p2.times = {2};
    p2.values = indexes({0});
    p2.strings.push_back("c");
    append_page(t, std::move(p1));
    append_page(t, std::move(p2));
    ASSERT_EQ(trace_len(t), 3u);
    EXPECT_EQ(trace_value_at(t, 0), TraceValue::of_text("a"));
    EXPECT_EQ(trace_value_at(t, 1), TraceValue::of_text("b"));
    EXPECT_EQ(trace_value_at(t, 2), TraceValue::of_text("c"));
    EXPECT_EQ(trace_time_at(t, 2), 2u);

    TracePage bad;
    bad.times = {3};
    bad.values = {1, 2, 3};
    EXPECT_THROW(append_page(t, std::move(bad)), InternalError);

    Trace logic(TraceKind::Logic, 3);
    TracePage lp;
    lp.times = {4, 9};
    lp.values = {0x23, 0x30, 0x32, 0x20};
    append_page(logic, std::move(lp));
    EXPECT_EQ(trace_len(logic), 2u);
    EXPECT_EQ(trace_time_at(logic, 1), 9u);
}

TEST(PageValues, PageValueAndPutValue) {
    TracePage page;
    page.times = {0, 1};
    page.values = indexes({0, 7});
    page.strings.push_back("only");
    EXPECT_EQ(page_value(TraceKind::Text, 0, 4, page, 0), TraceValue::of_text("only"));
    EXPECT_EQ(page_value(TraceKind::Text, 0, 4, page, 1), TraceValue::of_text(""));
    EXPECT_THROW(page_value(TraceKind::Text, 0, 4, page, 2), InternalError);
    EXPECT_THROW(page_value(TraceKind::Real, 0, 4, page, 0), InternalError);

    Bytes out;
    Bytes logic{0x23, 0x10};
    put_value(TraceValue::of_bytes(logic, 3), out);
    put_value(TraceValue::of_real(1.0), out);
    put_value(TraceValue::of_text("hi"), out);
    put_value(TraceValue::none(), out);
    EXPECT_EQ(out, (Bytes{0x23, 0x10, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2, 'h', 'i'}));
}

// A loader that builds page p from a table and counts its calls.
struct FakeDatabase {
    std::vector<TracePage> pages;
    std::atomic<int> loads{0};
};

FakeDatabase* g_database = nullptr;

TracePage fake_load(PageSource&, TraceKind, std::uint32_t, const PageLocation& location,
                    std::uint64_t, std::uint64_t, std::uint32_t) {
    g_database->loads.fetch_add(1);
    TracePage copy;
    const TracePage& p = g_database->pages.at(location.offset);
    copy.times = p.times;
    copy.values = p.values;
    copy.strings = p.strings;
    return copy;
}

class PagedTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_database = &db;
        source = std::make_shared<PageSource>();
        source->label = "test.zvw";
        source->load = &fake_load;
    }
    void TearDown() override { g_database = nullptr; }

    // Adds page data from a decoded page, keeping the gaps listed.
    void add(PagedTrace& paged, TracePage page, std::vector<std::uint32_t> gaps) {
        PageLocation location;
        location.offset = db.pages.size();
        std::uint32_t s = paged.value_size;
        std::size_t n = page.times.size();
        add_paged_page(paged, location, page.times.front(), page.times.back(),
                       static_cast<std::uint32_t>(n),
                       page_value(paged.kind, paged.width, s, page, n - 1));
        for (std::uint32_t k : gaps) {
            add_paged_gap(paged, GapEntry{page.times[k], page.times[k + 1], k},
                          page_value(paged.kind, paged.width, s, page, k));
        }
        db.pages.push_back(std::move(page));
    }

    FakeDatabase db;
    std::shared_ptr<PageSource> source;
};

TEST_F(PagedTraceTest, LookupsUsePageDataBeforeDecoding) {
    Trace t(TraceKind::Logic, 2);
    t.paged = make_paged_trace(TraceKind::Logic, 2, source);
    TracePage p0;
    p0.times = {0, 10, 20, 100, 110};
    p0.values = {0x20, 0x30, 0x20, 0x30, 0x11};
    add(*t.paged, std::move(p0), {2});  // the gap from change 2 (20) to change 3 (100)
    TracePage p1;
    p1.times = {200, 210};
    p1.values = {0x22, 0x33};
    add(*t.paged, std::move(p1), {});
    push_byte(t, 300, 0x44);  // the open part follows the paged part

    ASSERT_EQ(trace_len(t), 8u);
    EXPECT_EQ(trace_time_at(t, 0), 0u);    // first of page 0
    EXPECT_EQ(trace_time_at(t, 4), 110u);  // last of page 0
    EXPECT_EQ(trace_time_at(t, 2), 20u);   // a gap entry
    EXPECT_EQ(trace_time_at(t, 3), 100u);  // the change after a kept gap
    EXPECT_EQ(trace_time_at(t, 5), 200u);
    EXPECT_EQ(trace_time_at(t, 6), 210u);
    EXPECT_EQ(trace_value_at(t, 4), TraceValue::of_bytes(Bytes{0x11}, 2));
    EXPECT_EQ(trace_value_at(t, 2), TraceValue::of_bytes(Bytes{0x20}, 2));
    EXPECT_EQ(trace_value_at(t, 6), TraceValue::of_bytes(Bytes{0x33}, 2));
    EXPECT_EQ(trace_time_at(t, 7), 300u);
    EXPECT_EQ(db.loads.load(), 0);
    EXPECT_EQ(t.paged->loaded_pages.load(), 0u);

    // The first change's value and an inner time need the page, decoded once.
    source->use_clock = 7;
    EXPECT_EQ(trace_value_at(t, 0), TraceValue::of_bytes(Bytes{0x20}, 2));
    EXPECT_EQ(trace_time_at(t, 1), 10u);
    EXPECT_EQ(trace_value_at(t, 1), TraceValue::of_bytes(Bytes{0x30}, 2));
    EXPECT_EQ(db.loads.load(), 1);
    EXPECT_EQ(t.paged->loaded_pages.load(), 1u);
    EXPECT_EQ(t.paged->slots[0]->stamp.load(), 7u);
    EXPECT_EQ(source->decoded_size.load(), 5u * 8 + 5 + 64);

    EXPECT_THROW(trace_time_at(t, 8), InternalError);
    EXPECT_THROW(touch_page(*t.paged, 2), InternalError);
    EXPECT_THROW(find_gap_entry(*t.paged, 2, 0), InternalError);
}

TEST_F(PagedTraceTest, FindGapEntry) {
    auto paged = make_paged_trace(TraceKind::Event, 0, source);
    TracePage p;
    p.times = {0, 5, 6, 50, 51, 90, 91};
    add(*paged, std::move(p), {2, 4});
    EXPECT_EQ(find_gap_entry(*paged, 0, 2), (std::pair<bool, std::size_t>{true, 0}));
    EXPECT_EQ(find_gap_entry(*paged, 0, 4), (std::pair<bool, std::size_t>{true, 1}));
    EXPECT_FALSE(find_gap_entry(*paged, 0, 3).first);
    EXPECT_FALSE(find_gap_entry(*paged, 0, 1).first);
    EXPECT_FALSE(find_gap_entry(*paged, 0, 6).first);
    EXPECT_THROW(add_paged_gap(*paged, GapEntry{0, 1, 4}, TraceValue::none()), InternalError);
}

TEST_F(PagedTraceTest, TextAndRealPages) {
    Trace t(TraceKind::Text, 0);
    t.paged = make_paged_trace(TraceKind::Text, 0, source);
    TracePage p;
    p.times = {0, 1, 2};
    p.values = indexes({0, 1, 0});
    p.strings.push_back("idle");
    p.strings.push_back("busy");
    add(*t.paged, std::move(p), {});
    EXPECT_EQ(trace_value_at(t, 2), TraceValue::of_text("idle"));
    EXPECT_EQ(db.loads.load(), 0);
    EXPECT_EQ(trace_value_at(t, 1), TraceValue::of_text("busy"));
    EXPECT_EQ(db.loads.load(), 1);

    Trace r(TraceKind::Real, 0);
    r.paged = make_paged_trace(TraceKind::Real, 0, source);
    TracePage rp;
    rp.times = {0, 4};
    for (double d : {1.5, -3.0}) {
        std::uint8_t b[8];
        std::memcpy(b, &d, 8);
        rp.values.insert(rp.values.end(), b, b + 8);
    }
    add(*r.paged, std::move(rp), {0});
    EXPECT_EQ(trace_value_at(r, 0), TraceValue::of_real(1.5));  // a gap entry's value
    EXPECT_EQ(trace_value_at(r, 1), TraceValue::of_real(-3.0));
    EXPECT_EQ(db.loads.load(), 1);
}

TEST_F(PagedTraceTest, ConcurrentFirstUseDecodesOnce) {
    auto paged = make_paged_trace(TraceKind::Logic, 1, source);
    TracePage p;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        p.times.push_back(i);
        p.values.push_back(static_cast<std::uint8_t>((i % 2 + 2) << 4));
    }
    add(*paged, std::move(p), {});
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int n = 0; n < 8; ++n) {
        threads.emplace_back([&] {
            for (std::uint64_t i = 1; i < 999; ++i)
                if (paged_time_at(*paged, i) != i) wrong.fetch_add(1);
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(db.loads.load(), 1);
    EXPECT_EQ(paged->loaded_pages.load(), 1u);
}

TEST_F(PagedTraceTest, MissingLoaderIsInternalError) {
    auto paged = make_paged_trace(TraceKind::Logic, 1, nullptr);
    add_paged_page(*paged, PageLocation{}, 0, 9, 3, TraceValue::of_bytes(Bytes{0x20}, 1));
    EXPECT_EQ(paged_time_at(*paged, 2), 9u);
    EXPECT_THROW(paged_time_at(*paged, 1), InternalError);
    EXPECT_THROW(add_paged_page(*paged, PageLocation{}, 0, 0, 0, TraceValue::none()),
                 InternalError);
}

}  // namespace
}  // namespace vexa::wave
