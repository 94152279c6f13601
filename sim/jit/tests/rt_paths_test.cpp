// The path, LINE and report runtime functions on the objects of a process stopped at its wait:
// what each reads and writes, and that every case it cannot decide bails out before any change.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "sim/code.h"
#include "sim/interp/heap.h"
#include "sim/interp/native.h"
#include "sim/interp/textio.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/translate.h"
#include "vhdl-sema/db.h"

extern "C" uint64_t vexa_rt_op(vexa::jit::RtContext* ctx, uint64_t op, uint64_t a0, uint64_t a1, uint64_t a2,
                               uint64_t a3, uint64_t a4, uint64_t) noexcept;

namespace vexa::sim {
namespace {

using Step = PathStep::Kind;

class PathRuntime : public testing::JitFixture {
protected:
    void SetUp() override {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(R"(  p: process
    type pair is record a : integer; b : real; end record;
    type line_ptr is access string;
    variable r : pair := (5, 1.5);
    variable bv : bit_vector(7 downto 0) := x"0F";
    variable s : string(1 to 4) := "abcd";
    variable l : line_ptr;
    variable e : line_ptr;
    variable iv : integer_vector(0 to 2) := (1, 2, 3);
    file shut : std.textio.text;
  begin
    l := new string'("hi");
    wait;
  end process;
)",
                  {"p"});
        ASSERT_EQ(states_.size(), 1u);
        run();
        ctx_.emplace(ExecCtx{kernel_->state, *interp_, states_[0]->info});
        st_.exec = &*ctx_;
        st_.frame = &states_[0]->frames.front();
        st_.unit = &unit_;
        rc_.state = &st_;
        rc_.scope = st_.frame;
    }
    uint32_t slot_of(const char* name) {
        const Code& code = *st_.frame->code;
        const sema::Db& db = *interp_->db;
        for (uint32_t k = 0; k < code.slots->order.size(); ++k)
            if (db.text(db.decls[code.slots->order[k]].name) == name) return k;
        ADD_FAILURE() << "no variable " << name;
        return 0;
    }
    TypeId type_of(const char* name) {
        const sema::Db& db = *interp_->db;
        return db.decls[st_.frame->code->slots->order[slot_of(name)]].get_if<sema::ObjectData>()->type;
    }
    // A new entry rooted in local `name`; its number.
    uint64_t entry(const char* name, std::vector<PathStep> steps, TypeId type = {}) {
        PathEntry e;
        e.root_kind = PathRoot::Slot;
        e.slot = slot_of(name);
        e.object_type = type_of(name);
        e.type = type;
        e.steps = std::move(steps);
        unit_.paths.push_back(std::move(e));
        return unit_.paths.size() - 1;
    }
    Value& slot(const char* name) { return *st_.frame->scope->slots[slot_of(name)]; }
    uint64_t line_key(const char* name) { return slot(name).access_key().value_or(UINT64_MAX); }
    // Clears the flags of the last call.
    void fresh() {
        rc_.bail_out = 0;
        st_.effect = false;
        st_.calls = 0;
    }
    std::optional<ExecCtx> ctx_;
    ProcessUnit unit_;
    RtState st_;
    jit::RtContext rc_;
};

TEST_F(PathRuntime, ReadsGiveWordsAndFetchesOrBailOut) {
    const uint64_t a = entry("r", {{Step::Field, 0}});
    const uint64_t b = entry("r", {{Step::Field, 1}});
    const uint64_t line = entry("l", {});
    const uint64_t null = entry("e", {});
    const uint64_t ch = entry("l", {{Step::Deref, 0}, {Step::Index, 0}});
    const uint64_t whole = entry("s", {});
    struct Case {
        const char* name;
        uint64_t entry, index;
        bool bails;
        int64_t word;
    };
    const Case cases[] = {
        {"an integer field", a, 0, false, 5},
        {"a real field gives its bits", b, 0, false, std::bit_cast<int64_t>(1.5)},
        {"an access value gives its key", line, 0, false, static_cast<int64_t>(line_key("l"))},
        {"a null access value", null, 0, false, -1},
        {"a character through the access value", ch, 2, false, 'i'},
        {"an index outside the designated string", ch, 3, true, 0},
        {"a null access on the way", entry("e", {{Step::Deref, 0}, {Step::Index, 0}}), 1, true, 0},
        {"an entry past the table", 99, 0, true, 0},
        {"a whole array", whole, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const uint64_t w = vexa_rt_path_int(&rc_, c.entry, 0, c.index, 0, 0, 0);
        EXPECT_EQ(rc_.bail_out, c.bails ? 1 : 0);
        EXPECT_EQ(static_cast<int64_t>(w), c.word);
        EXPECT_FALSE(st_.effect);
    }
    fresh();
    EXPECT_EQ(vexa_rt_path_fetch(&rc_, whole, 0, 0, 0, 0, 0), 4u);
    EXPECT_EQ(std::string(st_.fetched.begin(), st_.fetched.end()), "abcd");
    EXPECT_EQ(vexa_rt_line_bounds(&rc_, 0, 0, 0, 0, 0, 0), 3u);  // left 1, ascending
    char out[4] = {};
    vexa_rt_image_copy(&rc_, reinterpret_cast<uint64_t>(out), 0, 0, 0, 0, 0);
    EXPECT_EQ(std::string(out, 4), "abcd");
    fresh();
    EXPECT_EQ(vexa_rt_path_fetch(&rc_, a, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(rc_.bail_out, 1);
}

// Element `k` of array `v`, in whichever form it holds its elements.
int64_t element(const Value& v, size_t k) {
    const ArrayElems& e = v.array().elems;
    return e.is_bytes() ? e.bytes[k] : e.is_words() ? e.words[k] : e.vals[k].int_value();
}

TEST_F(PathRuntime, StoresFitTheirValueFirstAndChangeNothingWhenTheyBailOut) {
    // A descending value of the right length takes the target's bounds.
    const uint64_t bv = entry("bv", {}, type_of("bv"));
    const uint8_t bits[8] = {1, 1, 0, 0, 1, 0, 1, 0};
    fresh();
    vexa_rt_path_set8(&rc_, 2 * bv, 0, reinterpret_cast<uint64_t>(bits), 10, 8, 0);
    EXPECT_EQ(rc_.bail_out, 0);
    EXPECT_TRUE(st_.effect);
    ASSERT_TRUE(slot("bv").is_array());
    EXPECT_EQ(slot("bv").array().left, 7);
    EXPECT_EQ(slot("bv").array().dir, Dir::Downto);
    EXPECT_EQ(slot("bv").array().elems.bytes, std::vector<uint8_t>(bits, bits + 8));
    // One of another length is the interpreter's to report.
    const uint64_t s = entry("s", {}, type_of("s"));
    fresh();
    vexa_rt_path_set8(&rc_, 2 * s + 1, 0, reinterpret_cast<uint64_t>("xyz"), 1, 3, 0);
    EXPECT_EQ(rc_.bail_out, 1);
    EXPECT_FALSE(st_.effect);
    EXPECT_EQ(std::string(slot("s").array().elems.bytes.begin(), slot("s").array().elems.bytes.end()), "abcd");

    // Through the access value the heap object changes in place; the access value stays.
    const uint64_t key = line_key("l");
    const uint64_t ch = entry("l", {{Step::Deref, 0}, {Step::Index, 0}});
    fresh();
    vexa_rt_path_set_int(&rc_, ch, 0, 'o', 1, 0, 0);
    EXPECT_EQ(rc_.bail_out, 0);
    EXPECT_EQ(line_key("l"), key);
    EXPECT_EQ(line_text(*interp_, slot("l")).codes, "oi");
    struct Bail {
        const char* name;
        uint64_t entry, value, index;
    };
    const Bail bails[] = {
        {"an index past the string", ch, 'x', 3},
        {"a null access on the way", entry("e", {{Step::Deref, 0}, {Step::Index, 0}}), 'x', 1},
        {"a real field", entry("r", {{Step::Field, 1}}), 1, 0},
        {"an entry past the table", 99, 1, 0},
    };
    for (const Bail& c : bails) {
        SCOPED_TRACE(c.name);
        fresh();
        vexa_rt_path_set_int(&rc_, c.entry, 0, c.value, c.index, 0, 0);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_FALSE(st_.effect);
    }
    EXPECT_EQ(line_text(*interp_, slot("l")).codes, "oi");
    EXPECT_EQ(slot("r").fields()[1].real_value(), 1.5);

    // Scalars stored in place; a copy of the object taken before keeps its values.
    const sema::Db& db = *interp_->db;
    const TypeId real = db.types[sema::base_type(db, type_of("r"))].get_if<sema::RecordDef>()->elements[1].type;
    struct Store {
        const char* name;
        uint64_t entry, value, index;
        const char* object;
        std::function<bool(const Value&)> stored;
    };
    const Store stores[] = {
        {"an integer field", entry("r", {{Step::Field, 0}}), 9, 0, "r",
         [](const Value& v) { return v.fields()[0].int_value() == 9; }},
        {"a real field as its bits", entry("r", {{Step::Field, 1}}, real), std::bit_cast<uint64_t>(2.25), 0, "r",
         [](const Value& v) { return v.fields()[1].real_value() == 2.25; }},
        {"an element of an integer array held as bytes", entry("iv", {{Step::Index, 0}}), 700, 1, "iv",
         [](const Value& v) { return element(v, 1) == 700 && element(v, 2) == 3; }},
        {"an element of an integer array held as words", entry("iv", {{Step::Index, 0}}), 8, 2, "iv",
         [](const Value& v) { return element(v, 1) == 700 && element(v, 2) == 8; }},
        {"a bit of a descending bit vector", entry("bv", {{Step::Index, 0}}), 1, 2, "bv",
         [](const Value& v) { return element(v, 5) == 1 && element(v, 6) == 1 && element(v, 7) == 0; }},
    };
    for (const Store& c : stores) {
        SCOPED_TRACE(c.name);
        const Value before = slot(c.object);
        fresh();
        vexa_rt_path_set_int(&rc_, c.entry, 0, c.value, c.index, 0, 0);
        EXPECT_EQ(rc_.bail_out, 0);
        EXPECT_TRUE(st_.effect);
        EXPECT_TRUE(c.stored(slot(c.object)));
        EXPECT_FALSE(c.stored(before));
    }
}

TEST_F(PathRuntime, LineFunctions) {
    // The null LINE is the interpreter's to report.
    for (auto* fn : {&vexa_rt_line_len, &vexa_rt_line_fetch}) {
        fresh();
        EXPECT_EQ(fn(&rc_, static_cast<uint64_t>(kNullLine), 0, 0, 0, 0, 0), 0u);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_FALSE(st_.effect);
    }
    const uint64_t key = line_key("l");
    fresh();
    EXPECT_EQ(vexa_rt_line_len(&rc_, key, 0, 0, 0, 0, 0), 2u);
    const std::string text = "xy";
    const uint64_t after = vexa_rt_line_write(&rc_, key, reinterpret_cast<uint64_t>(text.data()), 2, 0, 4, 0);
    EXPECT_TRUE(st_.effect);
    EXPECT_EQ(line_text(*interp_, Value::access_of_key(after)).codes, "hi  xy");
    EXPECT_EQ(vexa_rt_line_fetch(&rc_, after, 0, 0, 0, 0, 0), 6u);
    EXPECT_EQ(vexa_rt_line_bounds(&rc_, 0, 0, 0, 0, 0, 0), 3u);
    // A write to the null LINE makes one; a negative width counts as none.
    const uint64_t made = vexa_rt_line_write(&rc_, static_cast<uint64_t>(kNullLine),
                                             reinterpret_cast<uint64_t>(text.data()), 2, 1, static_cast<uint64_t>(-3), 0);
    EXPECT_EQ(line_text(*interp_, Value::access_of_key(made)).codes, "xy");
    // A new LINE from bytes, descending: bit 0 of the bounds word is the ascending flag.
    const uint64_t down = vexa_rt_line_new(&rc_, reinterpret_cast<uint64_t>("abc"), 3, 9, 0, 0, 0);
    EXPECT_EQ(vexa_rt_line_fetch(&rc_, down, 0, 0, 0, 0, 0), 3u);
    EXPECT_EQ(vexa_rt_line_bounds(&rc_, 0, 0, 0, 0, 0, 0), 18u);
    EXPECT_EQ(std::string(st_.fetched.begin(), st_.fetched.end()), "abc");
    EXPECT_EQ(vexa_rt_line_free(&rc_, down, 0, 0, 0, 0, 0), static_cast<uint64_t>(kNullLine));
    EXPECT_EQ(access_object_slot(*interp_, down), nullptr);
    // A freed LINE bails out; the null one is freed without an effect.
    fresh();
    vexa_rt_line_free(&rc_, down, 0, 0, 0, 0, 0);
    EXPECT_EQ(rc_.bail_out, 1);
    fresh();
    EXPECT_EQ(vexa_rt_line_free(&rc_, static_cast<uint64_t>(kNullLine), 0, 0, 0, 0, 0), static_cast<uint64_t>(kNullLine));
    EXPECT_EQ(rc_.bail_out, 0);
    EXPECT_FALSE(st_.effect);
}

TEST_F(PathRuntime, WriteLineLeavesFilesNotOpenForWritingToTheInterpreter) {
    const uint64_t file = entry("shut", {});
    const uint64_t key = line_key("l");
    // A closed file with a LINE and with the null LINE, and an entry that reads no file object.
    const struct {
        uint64_t file, line;
    } cases[] = {{file, key}, {file, static_cast<uint64_t>(kNullLine)}, {entry("r", {}), key}};
    for (const auto& c : cases) {
        for (uint64_t tee : {0, 1}) {
            fresh();
            EXPECT_EQ(vexa_rt_write_line(&rc_, c.file, c.line, tee, 0, 0, 0), 0u);
            EXPECT_EQ(rc_.bail_out, 1);
            EXPECT_FALSE(st_.effect);
        }
    }
    EXPECT_EQ(line_text(*interp_, slot("l")).codes, "hi");
}

TEST_F(PathRuntime, ReportSeveritiesAreClamped) {
    struct Case {
        int64_t severity;
        kernel::Severity expected;
    };
    const Case cases[] = {{7, kernel::Severity::Failure}, {-1, kernel::Severity::Note}, {1, kernel::Severity::Warning}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severity);
        const size_t before = kernel_->state.reports.size();
        const std::string m = "said";
        vexa_rt_report_bytes(&rc_, reinterpret_cast<uint64_t>(m.data()), m.size(), static_cast<uint64_t>(c.severity), 0, 0, 0);
        ASSERT_EQ(kernel_->state.reports.size(), before + 1);
        EXPECT_EQ(kernel_->state.reports.back().severity, c.expected);
        EXPECT_EQ(kernel_->state.reports.back().message, "said");
    }
}

// `Fill` keeps the array's bounds: values up to 255 as bytes, others as integer elements.
TEST_F(PathRuntime, FillChoosesTheElementForm) {
    struct Case {
        int64_t value;
        bool bytes;
    };
    const Case cases[] = {{255, true}, {0, true}, {256, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fresh();
        vexa_rt_op(&rc_, static_cast<uint64_t>(OpKind::Fill), slot_of("iv"), static_cast<uint64_t>(c.value), 0, 0, 0, 0);
        ASSERT_EQ(rc_.bail_out, 0);
        const Array& a = slot("iv").array();
        EXPECT_EQ(a.elems.is_bytes(), c.bytes);
        EXPECT_EQ(a.length(), 3u);
        EXPECT_EQ(array_get(a, 2).int_value(), c.value);
    }
}

// `CatEnd` joins the parts pushed before it with the bounds it is given: null arrays alone give
// the last of them with its own bounds; a stray marker or another count of parts leaves, and the
// parts are gone afterwards.
TEST_F(PathRuntime, CatEndJoinsThePartsLikeTheInterpreter) {
    auto ints = [](std::vector<int64_t> xs, int64_t left, Dir dir) {
        std::vector<Value> vs;
        for (int64_t x : xs) vs.push_back(Value::of_int(x));
        return array_from_values(std::move(vs), left, dir);
    };
    using Part = std::optional<Value>;
    struct Case {
        const char* name;
        std::vector<Part> parts;
        int64_t count_extra;  // added to the parts' count given to CatEnd
        bool done;
        Value want;
    };
    const Value x3 = Value::of_int(3);
    const Case cases[] = {
        {"two null arrays", {ints({}, 1, Dir::To), ints({}, 5, Dir::Downto)}, 0, true, ints({}, 5, Dir::Downto)},
        {"a null array and an element", {ints({}, 1, Dir::To), x3, std::nullopt}, 0, true, ints({3}, 7, Dir::Downto)},
        {"an element and a null array", {x3, std::nullopt, ints({}, 1, Dir::To)}, 0, true, ints({3}, 7, Dir::Downto)},
        {"arrays and elements", {ints({1, 2}, 0, Dir::To), Value::of_int(300), std::nullopt, ints({4}, 9, Dir::Downto)},
         0, true, ints({1, 2, 300, 4}, 7, Dir::Downto)},
        {"a stray marker", {std::nullopt, ints({1}, 0, Dir::To)}, 0, false, Value::of_int(0)},
        {"an element without its marker", {x3}, 0, false, Value::of_int(0)},
        {"parts left from an entry that bailed out", {ints({1}, 0, Dir::To)}, 1, false, Value::of_int(0)},
    };
    const uint32_t dst = slot_of("iv");
    const TypeId unconstrained = sema::base_type(*interp_->db, type_of("iv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        st_.frame->scope->slots[dst].reset();
        st_.parts = c.parts;
        vexa_rt_op(&rc_, static_cast<uint64_t>(OpKind::CatEnd), dst, 7, 0, unconstrained.value,
                   c.parts.size() + static_cast<uint64_t>(c.count_extra), 0);
        EXPECT_TRUE(st_.parts.empty());
        EXPECT_EQ(rc_.bail_out == 0, c.done);
        EXPECT_EQ(st_.effect, c.done);
        if (!c.done) {
            EXPECT_FALSE(st_.frame->scope->slots[dst].has_value());
            continue;
        }
        const Array& got = slot("iv").array();
        const Array& want = c.want.array();
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.dir, want.dir);
        ASSERT_EQ(got.length(), want.length());
        for (uint64_t k = 0; k < got.length(); ++k) EXPECT_EQ(array_get(got, k).int_value(), array_get(want, k).int_value());
    }
    // The pushing operations: an array local, then an element.
    fresh();
    st_.frame->scope->slots[dst] = ints({1, 2, 3}, 0, Dir::To);
    vexa_rt_op(&rc_, static_cast<uint64_t>(OpKind::CatArray), dst, 0, 0, 0, 0, 0);
    vexa_rt_op(&rc_, static_cast<uint64_t>(OpKind::CatElem), static_cast<uint64_t>(-5), 0, 0, 0, 0, 0);
    ASSERT_EQ(st_.parts.size(), 3u);
    EXPECT_FALSE(st_.parts[2].has_value());
    st_.frame->scope->slots[dst].reset();
    vexa_rt_op(&rc_, static_cast<uint64_t>(OpKind::CatEnd), dst, 7, 0, unconstrained.value, 3, 0);
    ASSERT_EQ(rc_.bail_out, 0);
    EXPECT_EQ(slot("iv").array().length(), 4u);
    EXPECT_EQ(array_get(slot("iv").array(), 3).int_value(), -5);
}

// `VEXA_JIT_FAULT`: the chosen call bails out before it does anything. Without it, each
// function makes an effect only where it changes what the interpreter sees (a variable, a LINE, a
// report); the byte functions write only the memory compiled code gives them and make none, so a
// later give-up of the same entry may still be repeated. A function's own bail-out comes before
// its effect too.
TEST_F(PathRuntime, InjectedFaultsComeBeforeAnyChange) {
    const uint64_t a = entry("r", {{Step::Field, 0}});
    const std::string m = "x";
    const auto text = reinterpret_cast<uint64_t>(m.data());
    const uint64_t key = line_key("l");
    const uint64_t iv = slot_of("iv");
    NativeKind to_unsigned;
    to_unsigned.tag = NativeKind::ToUnsigned;
    ByteSite site;
    site.native = to_unsigned.word();
    site.left_kind = kByteOperandInt;
    site.dest_len = 4;
    unit_.byte_sites.push_back(site);
    const std::vector<uint8_t> ones = {3, 3, 3, 3}, zeros = {2, 2, 2, 2}, bad = {2, 9, 2, 2};
    std::array<uint8_t, 64> buf{}, untouched{};
    untouched.fill(0xEE);
    const auto out = reinterpret_cast<uint64_t>(buf.data());
    const auto at = [](const std::vector<uint8_t>& v) { return reinterpret_cast<uint64_t>(v.data()); };
    const auto op = [&](OpKind k, uint64_t a0, uint64_t a1, uint64_t a2) {
        return vexa_rt_op(&rc_, static_cast<uint64_t>(k), a0, a1, a2, 0, 0, 0);
    };
    struct Row {
        const char* name;
        std::function<uint64_t()> call;
        bool bails;   // without a fault
        bool effect;  // without a fault
    };
    const Row rows[] = {
        {"path store", [&] { return vexa_rt_path_set_int(&rc_, a, 0, 9, 0, 0, 0); }, false, true},
        {"line write", [&] { return vexa_rt_line_write(&rc_, key, text, 1, 0, 0, 0); }, false, true},
        {"writeline to what is no file", [&] { return vexa_rt_write_line(&rc_, a, key, 0, 0, 0, 0); }, true, false},
        {"new line", [&] { return vexa_rt_line_new(&rc_, text, 1, 1, 1, 0, 0); }, false, true},
        {"report", [&] { return vexa_rt_report_bytes(&rc_, text, 1, 0, 0, 0, 0); }, false, true},
        {"logic map", [&] { return vexa_rt_map8(&rc_, 0, out, at(ones), at(zeros), 4, 0); }, false, false},
        {"logic map of a byte 9", [&] { return vexa_rt_map8(&rc_, 1, out, at(bad), at(zeros), 4, 0); }, true, false},
        {"not", [&] { return vexa_rt_not8(&rc_, out, at(ones), 4, 0, 0, 0); }, false, false},
        {"to_unsigned", [&] { return vexa_rt_arith8(&rc_, 0, out, 5, 0, 0, 0); }, false, false},
        {"widening copy", [&] { return vexa_rt_copy8(&rc_, out, at(ones), 4, kCopyWiden, 0, 0); }, false, false},
        {"reversed slice", [&] { return vexa_rt_slice_copy(&rc_, out, at(bad), 4, 1, 0, 0); }, false, false},
        {"word fill", [&] { return vexa_rt_fill64(&rc_, out, 3, 7, 0, 0, 0); }, false, false},
        {"integer image", [&] { return vexa_rt_image_int(&rc_, out, static_cast<uint64_t>(-42), 0, 0, 0, 0); }, false,
         false},
        {"real image", [&] { return vexa_rt_real_image(&rc_, out, 0x3FF8000000000000u, 0, 0, 0, 0); }, false, false},
        {"time image", [&] { return vexa_rt_time_image(&rc_, out, 1500, 1000, 0, 0, 0); }, false, false},
        {"element store", [&] { return op(OpKind::Set, iv, 1, 7); }, false, true},
        {"element store outside the range", [&] { return op(OpKind::Set, iv, 9, 7); }, true, false},
        {"array fill", [&] { return op(OpKind::Fill, iv, 4, 0); }, false, true},
        {"line free", [&] { return vexa_rt_line_free(&rc_, key, 0, 0, 0, 0, 0); }, false, true},
    };
    const size_t reports = kernel_->state.reports.size();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh();
        st_.fault_at = 1;
        buf.fill(0xEE);
        EXPECT_EQ(r.call(), 0u);
        EXPECT_EQ(rc_.bail_out, 1);
        EXPECT_FALSE(st_.effect);
        EXPECT_EQ(buf, untouched);
    }
    st_.fault_at = 0;
    EXPECT_EQ(slot("r").fields()[0].int_value(), 5);
    EXPECT_EQ(line_text(*interp_, slot("l")).codes, "hi");
    EXPECT_EQ(array_get(slot("iv").array(), 1).int_value(), 2);
    EXPECT_EQ(kernel_->state.reports.size(), reports);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh();
        r.call();
        EXPECT_EQ(rc_.bail_out, r.bails ? 1 : 0);
        EXPECT_EQ(st_.effect, r.effect);
    }
    EXPECT_EQ(slot("r").fields()[0].int_value(), 9);
    EXPECT_EQ(array_get(slot("iv").array(), 1).int_value(), 4);
    EXPECT_EQ(kernel_->state.reports.size(), reports + 1);
}

}  // namespace
}  // namespace vexa::sim
