// Compiled subprogram units: the slot table, and the collection of background results in
// submission order with the choice between a unit's direct and full forms.

#include <gtest/gtest.h>

#include <memory>

#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

std::shared_ptr<const jit::CompiledCode> code_at(uint64_t address) {
    return std::make_shared<jit::CompiledCode>(jit::CompiledCode{address, 0, 0, nullptr});
}

// A form whose compile finishes when the test says so; `polls` counts its polls.
struct FakeForm {
    bool done = false;
    uint64_t address = 0;  // 0: the compile failed
    int polls = 0;
};

PendingForm waiting(std::shared_ptr<FakeForm> fake, const char* name, bool prefer_full = false) {
    PendingForm f;
    f.state = PendingForm::State::Waiting;
    f.trace_name = name;
    f.blocks = 3;
    f.prefer_full = prefer_full;
    f.templ.info = std::make_shared<UnitInfo>(UnitInfo{name, 1, 7});
    f.pending = [fake]() -> std::optional<FormResult> {
        ++fake->polls;
        if (!fake->done) return std::nullopt;
        return FormResult{fake->address ? code_at(fake->address) : nullptr, fake->address};
    };
    return f;
}

void queue(JitUnits& units, uint32_t unit, PendingForm direct, PendingForm full) {
    units.in_flight.insert(unit);
    units.pending.push_back(PendingCompile{std::move(direct), std::move(full), unit});
}

TEST(CompiledUnits, AFinishedJobBehindAnUnfinishedOneWaits) {
    JitUnits units;
    collect_background_compiles(units);  // an empty queue changes nothing
    EXPECT_TRUE(units.code_records.empty());
    auto a = std::make_shared<FakeForm>(), b = std::make_shared<FakeForm>(), c = std::make_shared<FakeForm>();
    queue(units, 1, waiting(a, "a"), PendingForm{});
    queue(units, 2, waiting(b, "b"), PendingForm{});
    queue(units, 3, waiting(c, "c"), PendingForm{});
    b->done = true;
    b->address = 0x2000;
    collect_background_compiles(units);
    EXPECT_EQ(units.pending.size(), 3u);
    EXPECT_EQ(b->polls, 0);  // only the front is looked at
    EXPECT_TRUE(units.code_records.empty());
    a->done = true;
    a->address = 0x1000;
    collect_background_compiles(units);
    // Both finished ones in one call, up to the unfinished third.
    EXPECT_EQ(units.pending.size(), 1u);
    EXPECT_EQ(units.in_flight.count(1) + units.in_flight.count(2), 0u);
    EXPECT_EQ(units.in_flight.count(3), 1u);
    ASSERT_TRUE(units.code_records.at(1) && units.code_records.at(2));
    EXPECT_EQ(units.code_records.at(2)->direct_code->code->address, 0x2000u);
    EXPECT_EQ(units.code_records.at(2)->direct_code->kind, 7);
    EXPECT_EQ(*unit_jit_state(units, 1).slot, 0x1000u);
    EXPECT_EQ(units.compiled_units.size(), 2u);
    c->done = true;  // fails
    collect_background_compiles(units);
    EXPECT_TRUE(units.pending.empty());
    ASSERT_TRUE(units.code_records.count(3));
    EXPECT_FALSE(units.code_records.at(3));
    EXPECT_FALSE(units.cells.count(3));
}

TEST(CompiledUnits, TheOutcomeOfTheDirectAndFullForms) {
    enum Form { Absent, Failed, Compiled };
    struct Case {
        const char* name;
        Form direct;
        bool prefer_full;
        Form full;
        uint64_t want;  // the address of the record's code, 0 when no record
        bool full_polled;
    };
    const Case cases[] = {
        {"direct only", Compiled, false, Absent, 0xd, false},
        {"direct kept over full", Compiled, false, Compiled, 0xd, true},
        {"full preferred", Compiled, true, Compiled, 0xf, true},
        {"full preferred but failed", Compiled, true, Failed, 0xd, true},
        {"full only", Absent, false, Compiled, 0xf, true},
        {"full failed alone", Absent, false, Failed, 0, true},
        {"direct failed: the full form is discarded", Failed, false, Compiled, 0, true},
        {"neither", Absent, false, Absent, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JitUnits units;
        auto d = std::make_shared<FakeForm>(FakeForm{true, c.direct == Compiled ? 0xdu : 0u, 0});
        auto f = std::make_shared<FakeForm>(FakeForm{true, c.full == Compiled ? 0xfu : 0u, 0});
        queue(units, 5, c.direct == Absent ? PendingForm{} : waiting(d, "u", c.prefer_full),
              c.full == Absent ? PendingForm{} : waiting(f, "u"));
        // A full form only finished later keeps the entry waiting, whatever the direct form did.
        if (c.full != Absent) f->done = false;
        collect_background_compiles(units);
        if (c.full != Absent) {
            EXPECT_EQ(units.pending.size(), 1u);
            f->done = true;
            collect_background_compiles(units);
        }
        EXPECT_TRUE(units.pending.empty());
        EXPECT_EQ(f->polls > 0, c.full_polled);
        ASSERT_TRUE(units.code_records.count(5));
        const std::optional<CompiledUnit>& rec = units.code_records.at(5);
        if (c.want == 0) {
            EXPECT_FALSE(rec);
            continue;
        }
        ASSERT_TRUE(rec);
        const uint64_t got = c.want == 0xd ? rec->direct_code->code->address : rec->code->address;
        EXPECT_EQ(got, c.want);
        ASSERT_TRUE(units.cells.at(5));
        // The slot holds the direct entry whenever a direct form compiled.
        EXPECT_EQ(*unit_jit_state(units, 5).slot, c.direct == Compiled ? 0xdu : 0u);
    }
}

TEST(CompiledUnits, SlotsAndCells) {
    JitUnits units;
    // Numbered in order of first request; the 65,537th unit has none.
    for (uint32_t u = 0; u < kUnitSlots; ++u) ASSERT_TRUE(unit_jit_state(units, 1000 + u).has_slot);
    EXPECT_FALSE(unit_jit_state(units, 7).has_slot);
    update_unit_jit_state(units, 7, 0x99);  // ignored
    uint64_t* first = unit_jit_state(units, 1000).slot;
    update_unit_jit_state(units, 1000, 0x42);
    EXPECT_EQ(*first, 0x42u);
    EXPECT_EQ(unit_jit_state(units, 1000).slot, first);
    // The first record stays in the unit's cell; the records follow the last outcome.
    CompiledUnit one, two;
    one.code = code_at(1);
    two.code = code_at(2);
    install_background_result(units, 9, one);
    install_background_result(units, 9, two);
    EXPECT_EQ(units.cells.at(9)->code->address, 1u);
    EXPECT_EQ(units.code_records.at(9)->code->address, 2u);
}

}  // namespace
}  // namespace vexa::sim
