/*
 * Keeps the table through which compiled callers reach a unit's direct entry and turns finished
 * background compiles into installed records. Compiles wait in a queue, and collection settles the
 * front entry's direct form, then its full form, before it installs an outcome and moves on.
 * Installing a direct form writes its entry word to the unit's slot, while the chosen outcome goes
 * to the record maps. Trace output goes to stderr, and the sets of users gathered on the way are
 * printed at the end.
 */
#include "sim/jit/units.h"

#include <cstdio>

#include <fmt/format.h>

#include "jit/switches.h"
#include "platform/check.h"
#include "sim/code.h"

namespace vexa::sim {

namespace {

// Standard output is flushed first so that a trace line appears after whatever the run had already
// printed.
void trace_line(const std::string& text) {
    if (!jit::jit_settings().trace) return;
    std::fflush(stdout);
    fmt::print(stderr, "{}\n", text);
    std::fflush(stderr);
}

// Polls a waiting form once; true when it is finished or absent.
bool settle(PendingForm& f) {
    if (f.state == PendingForm::State::Waiting) {
        // A waiting form without a poll function finishes at once with null code, which the
        // collection treats as a failed compile.
        std::optional<FormResult> got = f.pending ? f.pending() : std::optional<FormResult>(FormResult{});
        if (!got) return false;
        f.result = std::move(*got);
        f.state = PendingForm::State::Finished;
        // Dropping the poll releases what it captured; the Finished state keeps later passes from
        // polling again.
        f.pending = nullptr;
    }
    return true;
}

struct TracedUnit {
    std::string name;
    const char* noun = "";
    UnitUsers users;
};
thread_local std::vector<TracedUnit> t_traced_units;

}  // namespace

const void* unit_scope(const void* code, const void* scope) {
    return static_cast<const Code*>(code)->scope_free ? nullptr : scope;
}

void note_unit_caller(JitUnits& units, uint32_t unit, const void* scope) {
    if (!jit::jit_settings().trace || !scope) return;
    UnitUsers& users = units.unit_callers[unit];
    if (!users) users = std::make_shared<std::unordered_set<const void*>>();
    users->insert(scope);
}

void trace_unit_users(std::string name, const char* noun, UnitUsers users) {
    if (!jit::jit_settings().trace || !users) return;
    // The set is shared, not copied, so callers noted after the unit compiled still count when the
    // lines are printed.
    t_traced_units.push_back({std::move(name), noun, std::move(users)});
}

void print_unit_users() {
    std::vector<TracedUnit> units = std::move(t_traced_units);
    t_traced_units.clear();
    for (const TracedUnit& u : units)
        if (u.users->size() > 1) trace_line(fmt::format("[jit] {}: serves {} {}", u.name, u.users->size(), u.noun));
}

CompiledUnit make_compiled_handle(const CompiledUnit& u) { return u; }

FormPoll poll_pending_code(jit::PendingCode pending) {
    // std::function needs a copyable callable, so the handle sits behind a shared pointer and
    // every copy of the poll asks about the same compile.
    auto shared = std::make_shared<jit::PendingCode>(std::move(pending));
    return [shared]() -> std::optional<FormResult> {
        std::optional<std::shared_ptr<const jit::CompiledCode>> got = shared->poll();
        if (!got) return std::nullopt;
        FormResult r;
        r.code = std::move(*got);
        r.entry = r.code ? r.code->address : 0;
        return r;
    };
}

UnitSlot unit_jit_state(JitUnits& units, uint32_t unit) {
    UnitSlotTable& t = units.slots;
    // The array is zeroed and never reallocated, so slot addresses handed out stay valid and a
    // fresh slot reads 0, meaning no code.
    if (!t.table) t.table = std::make_unique<uint64_t[]>(kUnitSlots);
    auto [it, fresh] = t.numbers.try_emplace(unit, t.next);
    if (fresh) ++t.next;
    // Numbers follow first requests, not unit ids: the first 65536 distinct units get slots 0 to
    // 65535, and the next gets number 65536 and no slot. It keeps that number, so asking again
    // gives the same answer.
    if (it->second >= kUnitSlots) return {};
    return {true, &t.table[it->second]};
}

void update_unit_jit_state(JitUnits& units, uint32_t unit, uint64_t word) {
    const UnitSlot s = unit_jit_state(units, unit);
    if (s.has_slot) *s.slot = word;
}

std::pair<CompiledUnit, bool> install_compiled_unit(JitUnits& units, uint32_t unit, const std::string& trace_name,
                                                    uint64_t blocks, bool prefer_full, CompiledUnit templ,
                                                    std::shared_ptr<const jit::CompiledCode> code, uint64_t entry) {
    const bool resumable = templ.info && templ.info->resumable;
    const char* form = !resumable ? "direct" : templ.info->framed ? "framed" : "resumable";
    trace_line(fmt::format("[jit] {}: {} blocks, {}", trace_name, blocks, form));
    if (jit::jit_settings().trace) {
        UnitUsers& users = units.unit_callers[unit];
        if (!users) users = std::make_shared<std::unordered_set<const void*>>();
        trace_unit_users(trace_name, "callers", users);
    }
    update_unit_jit_state(units, unit, entry);
    if (templ.info) units.compiled_units.push_back(templ.info);
    // Read before the template is moved into the returned pair.
    const uint8_t kind = templ.info ? templ.info->direct_kind : 0;
    templ.direct_code = CompiledUnit::Direct{std::move(code), kind, prefer_full};
    return {std::move(templ), prefer_full};
}

void install_background_result(JitUnits& units, uint32_t unit, std::optional<CompiledUnit> record) {
    if (record) {
        std::optional<CompiledUnit>& cell = units.cells[unit];
        if (!cell) cell = make_compiled_handle(*record);
    }
    // An empty record is stored too, marking the unit as failed; the cell above is left alone in
    // that case.
    units.code_records[unit] = std::move(record);
}

void collect_background_compiles(JitUnits& units) {
    VEXA_CHECK(!units.busy, "the compiled units are never used re-entrantly");
    for (;;) {
        units.busy = true;
        if (units.pending.empty()) {
            units.busy = false;
            return;
        }
        PendingCompile& front = units.pending.front();
        // The full form is not polled until the direct one has settled. A direct result already
        // taken stays in the entry, so a later pass resumes at the full form.
        if (!settle(front.direct) || !settle(front.full)) {
            units.busy = false;
            return;
        }
        // The entry is moved out before the pop, which destroys the element that `front` refers
        // to.
        PendingCompile e = std::move(front);
        units.pending.pop_front();
        units.busy = false;
        units.in_flight.erase(e.unit);
        using State = PendingForm::State;
        if (e.direct.state == State::Finished && !e.direct.result.code) {
            // The direct form failed: the full form is not looked at.
            install_background_result(units, e.unit, std::nullopt);
            continue;
        }
        std::optional<CompiledUnit> d;
        bool prefer_full = false;
        if (e.direct.state == State::Finished) {
            auto [rec, prefer] = install_compiled_unit(units, e.unit, e.direct.trace_name, e.direct.blocks,
                                                       e.direct.prefer_full, std::move(e.direct.templ),
                                                       std::move(e.direct.result.code), e.direct.result.entry);
            d = std::move(rec);
            prefer_full = prefer;
        }
        std::optional<CompiledUnit> f;
        if (e.full.state == State::Finished && e.full.result.code) {
            trace_line(fmt::format("[jit] {}: {} blocks, {} operations interpreted", e.full.trace_name,
                                   e.full.blocks, e.full.templ.info ? e.full.templ.info->interpreted_ops : 0));
            f = std::move(e.full.templ);
            f->code = std::move(e.full.result.code);
        }
        std::optional<CompiledUnit> outcome;
        // The full form wins only when it compiled and the direct form is missing or prefers it.
        // With both compiled and `prefer_full` false, the direct record is kept; with neither, the
        // outcome stays empty and is recorded as a failure.
        if (!d) outcome = std::move(f);
        else if (!prefer_full || !f) outcome = std::move(d);
        else outcome = std::move(f);
        install_background_result(units, e.unit, std::move(outcome));
    }
}

uint32_t register_direct_site(JitUnits& units, DirectSiteEntry e) {
    units.direct_sites.push_back(std::move(e));
    return static_cast<uint32_t>(units.direct_sites.size() - 1);
}

}  // namespace vexa::sim
