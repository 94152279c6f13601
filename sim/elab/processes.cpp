/*
 * Turns the processes queued during elaboration into kernel processes. `elaborate_processes` takes
 * the queue, and each entry goes down one of three paths: a guard, an implicit assignment or a
 * statement body. Each path works out drivers, sensitivity and code, fills a `ProcessModel` that
 * describes the process, and declares the process in the design, as a plain signal copy where the
 * statement or implicit path recognises one. When the queue is done, unit keys and PSL levels are
 * written onto the declared processes by id. The paths share the `Elaborator`, which holds the
 * design, the scopes, the collected errors and the table of reusable code.
 */
#include "sim/elab/processes.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/hash_map.h"
#include "sim/code.h"
#include "sim/elab/declarations.h"
#include "sim/elab/default_drivers.h"
#include "sim/elab/drivers.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/port_maps.h"
#include "sim/elab/signals.h"
#include "sim/elab/triggers.h"
#include "sim/elab/walkers.h"
#include "sim/interp/interp.h"
#include "sim/lower.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {

namespace {

// Declared ahead because the two predicates call each other: a list is checked statement by
// statement, and an if or case statement is checked through its nested lists.
bool assigns_only(const sema::SeqStmt& s);

// True for an empty list, so an if without an else part passes on its arms alone. A caller that
// must tell an empty body apart has to test for it first, as `classify` does.
bool all_assign_only(std::span<const sema::SeqStmt> stmts) {
    return std::all_of(stmts.begin(), stmts.end(), assigns_only);
}

// A signal assignment or null, or an if or case whose branches hold only such statements.
bool assigns_only(const sema::SeqStmt& s) {
    switch (s.kind()) {
        case sema::SeqStmtKind::SignalAssign:
        case sema::SeqStmtKind::Null:
            return true;
        case sema::SeqStmtKind::If: {
            const auto& i = *s.get_if<sema::IfStmt>();
            return std::all_of(
                       i.arms.begin(), i.arms.end(),
                       [](const sema::IfArm& a) { return all_assign_only(a.statements); }) &&
                   all_assign_only(i.otherwise);
        }
        case sema::SeqStmtKind::Case: {
            const auto& c = *s.get_if<sema::CaseStmt>();
            return std::all_of(
                c.alternatives.begin(), c.alternatives.end(),
                [](const sema::CaseAlternative& a) { return all_assign_only(a.statements); });
        }
        // Any other statement kind, such as a wait, a loop or a procedure call, disqualifies the
        // whole body, however deeply it is nested.
        default:
            return false;
    }
}

// Looks at the top level of the list only; a directive nested in an if or case statement does not
// count.
bool has_psl(std::span<const sema::SeqStmt> stmts) {
    return std::any_of(stmts.begin(), stmts.end(),
                       [](const sema::SeqStmt& s) { return s.kind() == sema::SeqStmtKind::Psl; });
}

// The tests run from the strongest evidence to the weakest, and their order matters. A process
// without a statement, which includes the guard process, counts as a port connection. Next come
// PSL bodies, then what port maps or immediate processes brought in, then written processes, and
// only what is left is sorted by the shape of its body.
ProcessKind classify(const PendingProcess& p) {
    if (!p.process) return ProcessKind::PortConnection;
    const sema::ConcProcess& proc = *p.process;
    const auto& stmts = proc.body->statements;
    const bool connection = p.from_port_map || p.immediate;
    if (has_psl(stmts)) return connection ? ProcessKind::PortConnection : ProcessKind::PslDirective;
    if (connection) return ProcessKind::PortConnection;
    // A process whose sensitivity list was not written but exists anyway comes from a concurrent
    // statement and goes on to the tests below. With a written list, or with none at all, it is an
    // ordinary process.
    if (proc.sensitivity_written || !proc.has_sensitivity) return ProcessKind::Process;
    // Must come before the `all_assign_only` test, which holds for an empty list and would report
    // an empty body as a concurrent assignment.
    if (stmts.empty()) return ProcessKind::ConcurrentStatement;
    if (stmts.size() == 1) {
        if (stmts[0].kind() == sema::SeqStmtKind::Assert) return ProcessKind::ConcurrentAssertion;
        if (stmts[0].kind() == sema::SeqStmtKind::ProcedureCall)
            return ProcessKind::ConcurrentProcedureCall;
    }
    if (all_assign_only(stmts)) return ProcessKind::ConcurrentAssignment;
    return ProcessKind::ConcurrentStatement;
}

// The source span of a process: its statement's, or the assigned value's for a process that
// elaboration made.
sema::Span process_span(const sema::Db& db, const PendingProcess& p) {
    // Exactly this order of tests is needed: the last case dereferences `assignment`, so an entry
    // with neither a statement nor a guard must have one.
    if (p.process) return p.process->span;
    if (p.guard) return p.guard->span;
    const ImplicitOperand& v = p.assignment->value;
    return v.expr ? db.exprs[*v.expr].span : v.span;
}

// Names the place in the source that a process comes from, without the instance path. Two
// instances of architecture `rtl` of entity `fifo` with a process at offset 120 both give {"fifo",
// "rtl", 120} and so get the same rank later. A unit that is not an architecture leaves the second
// name empty, and a process without a unit leaves both empty.
UnitKey unit_key(const sema::Db& db, const PendingProcess& p) {
    const uint32_t start = process_span(db, p).start;
    if (!p.unit) return {"", "", start};
    const sema::Decl& unit = db.decls[*p.unit];
    if (const auto* arch = unit.get_if<sema::ArchitectureData>())
        return {std::string(db.text(db.decls[arch->entity].name)), std::string(db.text(unit.name)),
                start};
    return {std::string(db.text(unit.name)), "", start};
}

// An empty list of names and a name that cannot be resolved both give an empty set, so callers see
// no difference between them and carry on with a process that has no static set.
std::vector<kernel::SignalPart> resolve_or_none(Elaborator& el, std::span<const sema::ExprId> names,
                                                const Rc<DeclScope>& scope) {
    if (names.empty()) return {};
    auto parts = resolve_static_signal_name(el, names, scope);
    return parts ? std::move(*parts) : std::vector<kernel::SignalPart>{};
}

// The process's own trigger: a sensitivity list over one if statement without an else part
// whose every condition gives a trigger.
std::optional<kernel::Trigger> process_trigger(Elaborator& el, const sema::StmtBody& body,
                                               const Rc<DeclScope>& scope) {
    // An else part would act when no condition holds, so the conditions alone could not tell when
    // the body has work to do. A second statement beside the if would likewise run whatever the
    // conditions say.
    if (body.statements.size() != 1) return std::nullopt;
    const auto* i = body.statements[0].get_if<sema::IfStmt>();
    if (!i || !i->otherwise.empty() || i->arms.empty()) return std::nullopt;
    std::vector<kernel::Trigger> arms;
    for (const sema::IfArm& arm : i->arms) {
        std::optional<kernel::Trigger> t = derive_trigger(el, arm.condition, scope);
        // One arm without a trigger spoils the whole result: a trigger built from the other arms
        // would miss the events that this arm reacts to.
        if (!t) return std::nullopt;
        arms.push_back(std::move(*t));
    }
    if (arms.size() == 1) return std::move(arms[0]);
    return kernel::Trigger::any(std::move(arms));
}

// The signals of a sensitivity set for the model, each run of equal ids kept once.
std::vector<SignalId> sensitivity_ids(std::span<const kernel::SignalPart> parts) {
    std::vector<SignalId> ids;
    for (const kernel::SignalPart& part : parts)
        if (ids.empty() || ids.back() != part.signal) ids.push_back(part.signal);
    return ids;
}

// The signals a process's statements mention, each once, in first-seen order.
std::vector<SignalId> read_signals(const sema::Db& db, std::span<const sema::SeqStmt> stmts,
                                   const DeclScope& scope) {
    // Works in two steps: the expressions the statements refer to are gathered first, then the
    // signal names read inside them. Each name is finally reduced to the ids of its root signals.
    std::vector<sema::ExprId> refs;
    collect_statement_refs(db, stmts, refs);
    std::vector<sema::ExprId> names;
    for (sema::ExprId r : refs) collect_read_signals(db, r, scope, names);
    std::vector<SignalId> ids;
    std::vector<SignalId> out;
    platform::HashSet<SignalId> seen;
    for (sema::ExprId n : names) {
        const sema::AnalyzedExpr& e = db.exprs[n];
        // For an attribute of a value, the prefix is looked up in place of the attribute, so the
        // model lists the signal the attribute is taken of.
        if (e.kind == sema::AnalyzedExprKind::Attr &&
            e.attr_prefix().kind == sema::AttrPrefixKind::Value)
            n = e.attr_prefix().value();
        ids.clear();
        collect_root_signal_ids(db, n, scope, ids);
        for (SignalId s : ids)
            if (seen.insert(s).second) out.push_back(s);
    }
    return out;
}

// The order key levels of the PSL processes, by their position among the PSL records.
void set_psl_levels(Elaborator& el,
                    const std::vector<std::pair<kernel::ProcessId, PslObjects>>& records) {
    // `psl_levels` answers with one level per record in the same order, which is what lets the
    // loop below pair `levels[i]` with `records[i]`. Processes without PSL are not in the list and
    // keep the order key they have.
    if (records.empty()) return;
    std::vector<PslObjects> objects;
    for (const auto& r : records) objects.push_back(r.second);
    const std::vector<uint16_t> levels = psl_levels(objects);
    for (size_t i = 0; i < records.size(); ++i)
        el.design.processes[kernel::idx(records[i].first)].order_key = levels[i];
}

}  // namespace

// Ranks are dense and start at 0, with one result per input key: the keys A, B, A give 0, 1, 0.
// The map's size is read before the insertion, so a new key receives the number of distinct keys
// seen before it.
std::vector<uint32_t> unit_key_ranks(std::span<const UnitKey> keys) {
    // A key's rank is the place of its first process in elaboration order.
    std::map<UnitKey, uint32_t> first;
    std::vector<uint32_t> ranks;
    ranks.reserve(keys.size());
    for (const UnitKey& key : keys) {
        auto [at, fresh] = first.try_emplace(key, static_cast<uint32_t>(first.size()));
        ranks.push_back(at->second);
    }
    return ranks;
}

// Gives each record a level that is higher than the levels of the records it depends on. If A sets
// object 1, B reads 1 and sets 2, and C reads 2, the levels are 1, 2 and 3 whatever the order of
// the records. Levels start at 1, which is also the result for a record that reads nothing another
// one sets.
std::vector<uint16_t> psl_levels(std::span<const PslObjects> records) {
    // Equal pairs of lists are one group.
    std::vector<const PslObjects*> groups;
    // Index into `groups` for each record, used at the end to spread the group levels back over
    // the records. The groups themselves are pointers into `records`, so no list is copied.
    std::vector<uint32_t> group_of;
    for (const PslObjects& r : records) {
        auto at = std::find_if(groups.begin(), groups.end(), [&](const PslObjects* g) {
            return g->status == r.status && g->reads == r.reads;
        });
        if (at == groups.end()) {
            groups.push_back(&r);
            at = groups.end() - 1;
        }
        group_of.push_back(static_cast<uint32_t>(at - groups.begin()));
    }
    // A directive is evaluated after the directives whose status objects it reads, so that it
    // sees what they set in the same cycle.
    platform::HashMap<uint32_t, std::vector<uint32_t>> writers;  // object -> groups setting it
    for (uint32_t g = 0; g < groups.size(); ++g)
        for (uint32_t obj : groups[g]->status) {
            std::vector<uint32_t>& list = writers[obj];
            // A status list may name an object twice; the group is still entered once as its
            // writer.
            if (std::find(list.begin(), list.end(), g) == list.end()) list.push_back(g);
        }
    std::vector<uint16_t> level(groups.size(), 1);
    // Levels only rise, and a pass without a change ends the work. In the order C, B, A of a
    // three-step chain, the first pass gives 2, 2, 1, the second 3, 2, 1, and the third changes
    // nothing. The bound matters for cycles, which have no stable answer: two groups that read
    // each other's objects reach 2 and 3, then 4 and 5, and stop there.
    for (size_t pass = 0; pass < groups.size(); ++pass) {
        bool changed = false;
        for (uint32_t g = 0; g < groups.size(); ++g) {
            uint16_t candidate = 1;
            for (uint32_t obj : groups[g]->reads) {
                const std::vector<uint32_t>* list = writers.get(obj);
                if (!list) continue;
                for (uint32_t h : *list) {
                    // Saturates at 65535; a plain increment stored in 16 bits would wrap to 0 and
                    // put the reader before its writer.
                    const uint16_t next = level[h] == 65535 ? 65535 : level[h] + 1;
                    candidate = std::max(candidate, next);
                }
            }
            if (level[g] < candidate) {
                level[g] = candidate;
                changed = true;
            }
        }
        if (!changed) break;
    }
    std::vector<uint16_t> out;
    for (uint32_t g : group_of) out.push_back(level[g]);
    return out;
}

namespace {

// The rows of `shared` as `scope` has them; none when a row's declaration holds no signal or
// generate parameter there or a folded constant holds another value.
std::optional<std::vector<Value>> instance_rows(const sema::Db& db, const SharedProcessCode& shared,
                                                const DeclScope& scope) {
    // Folded constants are built into the shared code as values, so an instance where one differs,
    // or is a signal, cannot use that code and has to get its own.
    for (const auto& [decl, value] : shared.folded) {
        std::optional<Value> v = scope_static_value(db, &scope, decl);
        if (!v || v->is_signal() || !same_folded_value(*v, value)) return std::nullopt;
    }
    std::vector<Value> rows;
    rows.reserve(shared.signals.size());
    // The rows follow the order of `shared.signals`, and a single missing row rejects the code as
    // a whole, so a caller receives either a full set or nothing.
    for (sema::DeclId decl : shared.signals) {
        std::optional<Value> v = scope_row_value(db, &scope, decl);
        if (!v) return std::nullopt;
        rows.push_back(std::move(*v));
    }
    return rows;
}

// The code of a process statement in `scope`: one lowered before for the same statement in an
// instance whose folded constants hold the same values, else a new one. The signals it names are
// rows, which `rows` receives for this process. A body with PSL directives keeps its signals in
// the code and is not shared.
Rc<Code> statement_code(Elaborator& el, const sema::StmtBody& body, const DeclScope& scope,
                        std::optional<sema::FileId> file, bool psl, std::vector<Value>& rows) {
    const sema::Db& db = el.db();
    // Run once for each code that is built, so `process_codes` counts distinct codes and not
    // processes; a reused code does not raise it.
    auto finish = [&](Rc<Code> code) {
        code->file = file;
        code->process = true;
        ++el.process_codes;
        return code;
    };
    // `rows` stays as the caller passed it on this path, since the lowered code does not take its
    // signals from rows here.
    if (psl) return finish(build_code(db, {}, body.declarations, body.statements, &scope));
    std::vector<SharedProcessCode>& known = el.shared_codes[body.region];
    for (const SharedProcessCode& shared : known) {
        // The region only selects a list of candidates; the body must be the same object as well.
        // The file is compared because it is stored in the code, which the processes using it
        // share.
        if (shared.body != &body || shared.code->file != file) continue;
        if (std::optional<std::vector<Value>> found = instance_rows(db, shared, scope)) {
            rows = std::move(*found);
            return shared.code;
        }
    }
    InstanceRows taken;
    Rc<Code> code =
        finish(build_code(db, {}, body.declarations, body.statements, &scope, &taken));
    // `code` is copied into the record, not moved, because it is still returned below. The rows
    // and folded values that lowering noted in `taken` become the conditions for later reuse.
    SharedProcessCode shared{&body, code, std::move(taken.signals), std::move(taken.folded)};
    // The first instance obtains its rows through the same function as later ones, so the layout
    // is the same for each user of the code. A failure here would mean that lowering and the row
    // lookup disagree, hence the check.
    std::optional<std::vector<Value>> own = instance_rows(db, shared, scope);
    VEXA_CHECK(own.has_value(), "a code's rows hold in the instance it was lowered for");
    rows = std::move(*own);
    known.push_back(std::move(shared));
    return code;
}

// What the pass keeps of one declared process beside its model.
struct Declared {
    kernel::ProcessId id{};
    bool psl = false;
};

// The code, drivers, sensitivity, waits and triggers of a process statement (or of the
// equivalent process of a concurrent statement), declared in the kernel design.
Declared declare_statement_process(Elaborator& el, const PendingProcess& p,
                                   const SharedReprs& shared_reprs, ProcessModel& model) {
    const sema::Db& db = el.db();
    const sema::ConcProcess& proc = *p.process;
    const sema::StmtBody& body = *proc.body;
    const std::span<const sema::SeqStmt> stmts = body.statements;
    const std::string label = p.label.value_or("");
    // Names in the sensitivity list and the model's reads are looked up in the scope of the actual
    // when there is one; drivers, waits and the code itself use the process's own scope.
    const Rc<DeclScope>& read_scope = p.actual_scope ? p.actual_scope : p.scope;

    // The process's own types elaborate once, with the process; ranges that name its
    // variables or constants stay with each use.
    for (sema::DeclId d : body.declarations) {
        if (const auto* t = db.decls[d].get_if<sema::TypeDeclData>())
            elab_declaration_item(el, t->type, p.scope, false, body.region);
        else if (const auto* t = db.decls[d].get_if<sema::SubtypeData>())
            elab_declaration_item(el, t->type, p.scope, false, body.region);
    }

    // Drivers.
    std::vector<AssignTarget> targets;
    std::vector<sema::DeclId> walked;
    collect_assignment_targets(db, body.region, stmts, targets, walked);
    DriverGroups drivers = driver_groups(el, p, targets);
    check_mode_view_targets(el, p, targets);
    std::vector<DriverInit> inits = driver_inits(el, p, targets);

    // Sensitivity, waits and triggers.
    std::vector<WaitSpec> waits;
    collect_waits(stmts, waits);
    std::vector<kernel::SignalPart> sensitivity = resolve_or_none(el, proc.sensitivity, read_scope);
    std::vector<std::vector<kernel::SignalPart>> wait_parts;
    std::vector<std::optional<kernel::Trigger>> wait_triggers;
    for (const WaitSpec& w : waits) wait_parts.push_back(resolve_or_none(el, w.sensitivity, p.scope));
    // One entry per wait, in the same order as `wait_parts`, with an empty optional where no
    // trigger applies. Skipping entries would shift the triggers onto other waits.
    for (const WaitSpec& w : waits)
        wait_triggers.push_back(w.condition && !proc.postponed && !el.no_triggers
                                    ? derive_trigger(el, *w.condition, p.scope)
                                    : std::nullopt);
    // Implicit signals exist before the process runs.
    std::vector<sema::ExprId> attrs;
    collect_implicit_signal_attrs(db, stmts, attrs);
    for (sema::ExprId a : attrs) (void)resolve_static_signal_name(el, std::span(&a, 1), p.scope);
    std::optional<kernel::Trigger> trigger;
    if (proc.has_sensitivity && !proc.postponed && !el.no_triggers)
        trigger = process_trigger(el, body, p.scope);

    uint32_t wait_count = 0;
    uint8_t unsure = 0;
    count_waits(stmts, wait_count, unsure);
    // `waits.size() == 1` is tested along with the count so that `wait_parts.front()` below
    // exists. With `unsure` set, the count is not relied on.
    const bool single_static_wait = wait_count == 1 && !unsure && waits.size() == 1;
    // A reference to one of the local lists, not a copy. It has to be used before those lists are
    // moved into the set-up further down. The last branch yields the empty `sensitivity`, so a
    // process with several waits has no static signals in its model.
    const std::vector<kernel::SignalPart>& static_parts =
        !sensitivity.empty() ? sensitivity
        : single_static_wait ? wait_parts.front()
                             : sensitivity;
    model.sensitivity = sensitivity_ids(static_parts);
    model.reads = read_signals(db, stmts, *read_scope);
    for (const DriverGroup& g : drivers.groups) model.driven.push_back(g.signal);
    // Only the sites are moved out; `drivers.groups` is still needed for the copy test and the
    // set-up.
    model.driver_sites = std::move(drivers.sites);
    const bool psl = has_psl(stmts);

    // The most specific source wins: the body's own file, then the file of its first declaration,
    // then that of the scope, and last the file recorded with the pending process.
    std::optional<sema::FileId> file;
    if (body.file)
        file = body.file;
    else if (!body.declarations.empty())
        file = sema::decl_file(db, body.declarations[0]);
    else if (std::optional<sema::FileId> f = scope_source_file(*p.scope, db))
        file = f;
    else
        file = p.scope_file;
    std::vector<Value> signal_rows;
    Rc<Code> code = statement_code(el, body, *p.scope, file, psl, signal_rows);

    // Points into `wait_triggers`, so it is valid only until that list is moved. It stays null
    // unless there is exactly one wait and that wait has a trigger.
    const kernel::Trigger* wait_trigger =
        wait_triggers.size() == 1 && wait_triggers[0] ? &*wait_triggers[0] : nullptr;
    // Must be built and tested before the moves below, as it describes the process through the
    // same local lists. If the code turns out to be a plain signal copy, the process is declared
    // as such and no set-up is made, while the model is already filled in either case.
    CopyFacts facts{drivers.groups,  inits,          sensitivity,          wait_parts,
                    &el.signal_reprs, &db,           trigger ? &*trigger : nullptr,
                    wait_trigger,    proc.has_sensitivity, proc.postponed, psl, signal_rows};
    if (std::optional<CopySetup> copy = recognise_signal_copy(*code, facts))
        return {add_signal_copy_process(el.design, process_name(el, p), *copy), psl};
    ProcessSetup setup;
    setup.drivers = std::move(drivers.groups);
    setup.inits = std::move(inits);
    setup.wait_parts = std::move(wait_parts);
    // Read before `sensitivity` is moved on the next line; in the other order the flag would be
    // taken from a moved-from list.
    setup.has_static_set = !sensitivity.empty();
    setup.sensitivity = std::move(sensitivity);
    setup.wait_triggers = std::move(wait_triggers);
    setup.label = std::string(label);
    setup.trigger = std::move(trigger);
    setup.shared_reprs = shared_reprs;
    setup.interp = el.interp;
    setup.code = std::move(code);
    setup.signal_rows = std::move(signal_rows);
    setup.scope = p.scope;
    setup.region = body.region;
    setup.has_psl = psl;
    setup.single_static_wait = single_static_wait;
    setup.has_sensitivity_list = proc.has_sensitivity;
    setup.explicit_sensitivity = proc.sensitivity_written;
    // Concerns only processes with a sensitivity that was not written in the source, when counting
    // the waits left a doubt.
    setup.waits_in_calls = proc.has_sensitivity && !proc.sensitivity_written && unsure;
    return {add_process(el.design, process_name(el, p), proc.postponed, std::move(setup)), psl};
}

// The set-up of a process without a label that elaboration made, in its scope, with its code and
// its sensitivity list.
ProcessSetup unlabelled_setup(Elaborator& el, const PendingProcess& p,
                              const SharedReprs& shared_reprs, Rc<Code> code,
                              std::vector<kernel::SignalPart> sensitivity) {
    ProcessSetup setup;
    // The flag has to be set before the move. Drivers, initial values, waits and the sensitivity
    // flags are left for the caller to fill in.
    setup.has_static_set = !sensitivity.empty();
    setup.sensitivity = std::move(sensitivity);

    setup.shared_reprs = shared_reprs;
    setup.interp = el.interp;
    setup.code = std::move(code);
    setup.scope = p.scope;
    return setup;
}

// The process of a guarded block: GUARD <= guard expression, woken by the signals it reads.
Declared declare_guard_process(Elaborator& el, const PendingProcess& p,
                               const SharedReprs& shared_reprs, ProcessModel& model) {
    const sema::Db& db = el.db();
    const GuardProcess& g = *p.guard;
    std::optional<Value> guard = decl_scope_lookup(*p.scope, g.signal);
    // The value must be a whole signal: one made of parts has no single id to drive.
    VEXA_CHECK(guard && guard->is_signal() && !guard->signal().parts,
               "the GUARD signal is declared before its process");
    const SignalId signal = guard->signal().id;
    const kernel::SignalRepr* repr = el.signal_reprs.get(signal);
    VEXA_CHECK(repr != nullptr, "no entry found for key");

    std::vector<sema::ExprId> names;
    collect_read_signals(db, g.condition, *p.scope, names);
    std::vector<kernel::SignalPart> sensitivity = resolve_or_none(el, names, p.scope);

    // The code is built by hand and consists of two operations, the assignment and the end. The
    // slot map has to exist before the condition is lowered, because lowering receives a pointer
    // to it.
    Rc<Code> code = Rc<Code>::make();
    code->slots = Rc<SlotMap>::make();
    code->process = true;
    code->file = p.scope_file;
    const sema::AnalyzedExpr& cond = db.exprs[g.condition];
    Lx target{cond.ty, cond.span, lx::Signal{*guard, g.signal}};
    Lx value = lower_expr(LowerCtx{db, code->slots.get(), p.scope.get()}, g.condition);
    op::SigAssign assign{std::move(target), DelayKind::Inertial, std::nullopt, {}};
    assign.waveform.emplace_back(std::move(value), std::nullopt);
    code->ops.push_back(CodeOp{std::move(assign)});
    code->ops.push_back(CodeOp{op::End{}});

    model.driven.push_back(signal);
    model.sensitivity = sensitivity_ids(sensitivity);
    // The guard process reads just what wakes it, so both lists are equal.
    model.reads = model.sensitivity;

    ProcessSetup setup =
        unlabelled_setup(el, p, shared_reprs, std::move(code), std::move(sensitivity));
    // One driver over the full byte size of the signal, since the guard value is assigned as a
    // whole.
    setup.drivers.push_back(DriverGroup{signal, {{0, repr->byte_size()}}});
    setup.has_sensitivity_list = true;
    return {add_process(el.design, process_name(el, p), false, std::move(setup)), false};
}

// One side of an implicit assignment lowered against the body's slots.
Lx lower_operand(const LowerCtx& ctx, const ImplicitOperand& o) {
    // An operand without an expression is a signal known by value, so it is used directly and the
    // scope in `ctx` plays no part.
    if (o.expr) return lower_expr(ctx, *o.expr);
    return Lx{o.ty, o.span, lx::Signal{o.signal, o.decl}};
}

// A process that elaboration made: `target <= value`, after a wait on what the value reads
// when it starts with one, else sensitive to it.
Declared declare_implicit_process(Elaborator& el, const PendingProcess& p,
                                  const SharedReprs& shared_reprs, ProcessModel& model) {
    const sema::Db& db = el.db();
    const ImplicitAssignment& a = *p.assignment;
    // The two sides may belong to different scopes: the value is read in the scope of the actual
    // when there is one, the target in the process's own scope.
    const Rc<DeclScope>& read_scope = p.actual_scope ? p.actual_scope : p.scope;

    // Drivers: a signal target is the port's own signal, fed from outside the instance, and is
    // never replaced by a driving signal; a named target is, immediate or not (the actual may be
    // a port of the enclosing instance that has a driving signal).
    DriverGroups drivers;
    std::vector<DriverInit> inits;
    if (a.target.expr) {
        std::vector<AssignTarget> targets;
        push_assignment_target(db, *a.target.expr, targets);
        drivers = driver_groups(el, p, targets);
        if (p.immediate) substitute_driving_signals(*el.interp, drivers);
        check_mode_view_targets(el, p, targets);
        inits = driver_inits(el, p, targets);
        // The initial values were worked out from the target's written name and still carry the
        // original signal ids. Here they are moved to the driving signals; an id without a
        // substitute stays as it is.
        for (DriverInit& init : inits)
            if (const SignalId* d = el.interp->driving_substitutes.get(init.signal))
                init.signal = *d;
    } else {
        const SignalRef& ref = a.target.signal.signal();
        drivers = signal_driver_groups(el, ref);
        if (p.actual_value) inits = signal_driver_inits(el, ref, *p.actual_value);
    }

    // What the value reads.
    std::vector<kernel::SignalPart> reads;
    if (a.value.expr) {
        reads = resolve_or_none(el, a.reads, read_scope);
    } else {
        // The callback gives the element unit of a signal: 8 for one marked as holding words, 1
        // for one marked otherwise or not listed.
        collect_signal_parts(
            a.value.signal.signal(),
            [&](SignalId s) -> uint32_t {
                const bool* words = el.signal_words.get(s);
                return words && *words ? 8 : 1;
            },
            reads);
    }
    // Taken while `reads` is still filled; it is moved into the wait or the sensitivity list near
    // the end.
    model.sensitivity = sensitivity_ids(reads);
    model.reads = model.sensitivity;
    for (const DriverGroup& g : drivers.groups) model.driven.push_back(g.signal);
    model.driver_sites = std::move(drivers.sites);

    Rc<Code> code = Rc<Code>::make();
    Rc<SlotMap> slots = Rc<SlotMap>::make();
    // Both contexts write to the same slot map although their scopes differ, because the target
    // and the value end up in one piece of code.
    const LowerCtx target_ctx{db, slots.get(), p.scope.get()};
    const LowerCtx value_ctx{db, slots.get(), read_scope.get()};
    Lx target = lower_operand(target_ctx, a.target);
    // The target is lowered first since its type decides the conversion: a universal value, such
    // as an integer literal as an actual, has to take on the type of the target.
    Lx value = convert_universal(db, lower_operand(value_ctx, a.value), target.ty);
    compile_int_subtrees(db, value);
    // With `wait_first` the wait is the first operation, so the assignment is reached only after a
    // change. Otherwise the code holds just the assignment and is woken through the sensitivity
    // list.
    if (a.wait_first) {
        op::Wait wait{0, {}, std::nullopt, std::nullopt, false};
        if (a.value.expr)
            for (sema::ExprId n : a.reads) wait.on.push_back(lower_expr(value_ctx, n));
        else
            wait.on.push_back(lower_operand(value_ctx, a.value));
        code->ops.push_back(CodeOp{std::move(wait)});
    }
    op::SigAssign assign{std::move(target), DelayKind::Inertial, std::nullopt, {}};
    assign.waveform.emplace_back(std::move(value), std::nullopt);
    code->ops.push_back(CodeOp{std::move(assign)});
    code->ops.push_back(CodeOp{op::End{}});
    code->slots = std::move(slots);
    code->process = true;
    code->file = p.scope_file;

    std::vector<kernel::SignalPart> sensitivity;
    std::vector<std::vector<kernel::SignalPart>> wait_parts;
    // `reads` goes to exactly one of the two lists, so a process has either a single wait or a
    // sensitivity list, matching the operations generated above.
    if (a.wait_first)
        wait_parts.push_back(std::move(reads));
    else
        sensitivity = std::move(reads);
    const bool has_sensitivity_list = !a.wait_first;
    CopyFacts facts{drivers.groups, inits,   sensitivity, wait_parts,           &el.signal_reprs,
                    &db,            nullptr, nullptr,     has_sensitivity_list, false,
                    false,          {}};
    if (std::optional<CopySetup> copy = recognise_signal_copy(*code, facts))
        return {add_signal_copy_process(el.design, process_name(el, p), *copy), false};
    ProcessSetup setup =
        unlabelled_setup(el, p, shared_reprs, std::move(code), std::move(sensitivity));
    setup.drivers = std::move(drivers.groups);
    setup.inits = std::move(inits);
    // Gives the single wait an empty trigger so that both lists have the same length. The size
    // must be read before `wait_parts` is moved on the next line.
    setup.wait_triggers.resize(wait_parts.size());
    setup.wait_parts = std::move(wait_parts);
    setup.single_static_wait = a.wait_first;
    setup.has_sensitivity_list = has_sensitivity_list;
    return {add_process(el.design, process_name(el, p), false, std::move(setup)), false};
}

}  // namespace

std::expected<ElaboratedProcesses, std::vector<std::string>> elaborate_processes(Elaborator& el) {
    const sema::Db& db = el.db();
    // One copy of the signal table is made and shared by pointer among the set-ups, so the cost
    // does not grow with the number of processes.
    auto shared_reprs =
        std::make_shared<const platform::HashMap<SignalId, kernel::SignalRepr>>(el.signal_reprs);
    // Empties the queue in the elaborator and keeps the entries in a local list, so the loop is
    // not disturbed by anything that touches `el.pending_processes`.
    std::vector<PendingProcess> pending = std::exchange(el.pending_processes, {});
    std::vector<UnitKey> keys;
    std::vector<kernel::ProcessId> keyed;
    std::vector<std::pair<kernel::ProcessId, PslObjects>> psl_records;

    for (const PendingProcess& p : pending) {
        el.current_file = p.scope_file;
        ProcessModel model;
        // The last branch dereferences `p.process`, so an entry with neither a guard nor an
        // assignment must carry a statement.
        const Declared d = p.guard        ? declare_guard_process(el, p, shared_reprs, model)
                           : p.assignment ? declare_implicit_process(el, p, shared_reprs, model)
                                          : declare_statement_process(el, p, shared_reprs, model);
        if (p.immediate) el.design.processes[kernel::idx(d.id)].immediate = true;
        if (d.psl)
            psl_records.emplace_back(
                d.id, p.process ? psl_process_objects(db, p.process->body->statements) : PslObjects{});
        // `keys` and `keyed` grow together, one entry each per process, because the ranks are
        // matched to process ids by index after the loop.
        keys.push_back(unit_key(db, p));
        keyed.push_back(d.id);

        // The index is the place the model will take when it is pushed at the end of this
        // iteration. Leaving the iteration early, or pushing another model in between, would make
        // the scope point at the wrong one.
        el.scopes[p.scope_row].processes.push_back(static_cast<uint32_t>(el.process_models.size()));
        const sema::Span span = process_span(db, p);
        const bool postponed = p.process && p.process->postponed;
        model.label = p.label.value_or("");
        // A span of 0 to 0 means that no source place is known, and the model then has no position
        // at all.
        if (span.start != 0 || span.end != 0)
            model.position = ProcessModel::Position{span.start, span.end, p.scope_file};
        model.process = d.id;
        model.scope_row = p.scope_row;
        model.postponed = postponed;
        model.hidden = el.scopes[p.scope_row].hidden != 0 || is_marked_file(db, p.scope_file);
        model.kind = classify(p);
        el.process_models.push_back(std::move(model));
    }

    // Processes of one statement in two instances share a key; a lone key is rank 0 for all.
    const std::vector<uint32_t> ranks = unit_key_ranks(keys);
    for (size_t i = 0; i < keyed.size(); ++i)
        el.design.processes[kernel::idx(keyed[i])].unit_key = ranks[i];
    set_psl_levels(el, psl_records);
    declare_port_default_drivers(el);

    // Errors are looked at only after the whole queue has been handled, so one run reports the
    // problems of many processes together. The list is moved out, which leaves the elaborator
    // without it.
    if (!el.errors.empty()) return std::unexpected(std::move(el.errors));
    // The table serves only to find reusable code during lowering. The design, scopes and models
    // are moved out next, so `el` must not be used for further elaboration after a successful
    // return.
    el.shared_codes = {};
    return ElaboratedProcesses{std::move(el.design), std::move(el.scopes),
                               std::move(el.process_models), el.process_codes};
}

}  // namespace vexa::sim
