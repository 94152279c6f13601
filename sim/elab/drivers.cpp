#include "sim/elab/drivers.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "kernel/drive.h"
#include "sim/code.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/port_values.h"
#include "sim/elab/signals.h"
#include "sim/elab/triggers.h"
#include "sim/elab/walkers.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/lower.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::AnalyzedExprKind;

// The map from a port signal to the signal its processes drive in its place.
const platform::HashMap<SignalId, SignalId>& substitutes(const Interp& interp) {
    return interp.driving_substitutes;
}

// The innermost name under index, slice and field prefixes.
sema::ExprId innermost(const sema::Db& db, sema::ExprId e) {
    for (;;) {
        const sema::AnalyzedExpr& n = db.exprs[e];
        if (n.kind != AnalyzedExprKind::Index && n.kind != AnalyzedExprKind::Slice &&
            n.kind != AnalyzedExprKind::Field)
            return e;
        e = n.prefix();
    }
}

std::optional<sema::DeclId> simple_name(const sema::Db& db, sema::ExprId e) {
    const sema::AnalyzedExpr& n = db.exprs[e];
    if (n.kind != AnalyzedExprKind::Name) return std::nullopt;
    return n.decl();
}

// A counted handle of a reference a value holds.
Rc<SignalRef> share_ref(const SignalRef& r) {
    auto* p = const_cast<SignalRef*>(&r);
    ++p->refs;
    return Rc<SignalRef>::adopt(p);
}

// The byte ranges a target covers: the name's, narrowed by the record elements a mode view
// selected when the name is a whole signal of the scope.
void target_ranges(Elaborator& el, const AssignTarget& t, const Rc<DeclScope>& scope,
                   std::vector<SignalRange>& out) {
    if (!t.fields.empty()) {
        if (std::optional<sema::DeclId> d = simple_name(el.db(), t.expr)) {
            std::optional<Value> v = decl_scope_lookup(*scope, *d);
            if (v && v->is_signal()) {
                std::vector<Place> places;
                for (uint32_t f : t.fields) places.push_back(Place::field_of(f));
                Rc<SignalRef> ref = share_ref(v->signal());
                signal_part_byte_ranges(ref, places, el.signal_inits, el.signal_words, out);
                return;
            }
        }
    }
    elab_eval_name(el, t.expr, scope, out);
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The initial bytes of a signal, as its driver starts without an init of its own.
const std::vector<uint8_t>& initial_bytes(Elaborator& el, SignalId s) {
    if (const std::vector<uint8_t>* made = el.initial_images.get(s)) return *made;
    const Value* init = el.signal_inits.get(s);
    const kernel::SignalRepr* repr = el.signal_reprs.get(s);
    VEXA_CHECK(init && repr, "no entry found for key");
    std::vector<uint8_t>& out = el.initial_images[s];
    if (auto bytes = store_signal_bytes(*repr, *init))
        out.assign(bytes->data(), bytes->data() + bytes->size());
    return out;
}

// The range joins the group of its signal, made when it is the signal's first.
void add_driven_range(DriverGroups& drivers, const SignalRange& r) {
    auto g = std::find_if(drivers.groups.begin(), drivers.groups.end(),
                          [&](const DriverGroup& x) { return x.signal == r.id; });
    if (g == drivers.groups.end()) {
        drivers.groups.push_back(DriverGroup{r.id, {}});
        g = drivers.groups.end() - 1;
    }
    g->ranges.push_back(kernel::ByteRange{r.start, r.end});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Driver groups and sites

DriverGroups driver_groups(Elaborator& el, const PendingProcess& p,
                           std::span<const AssignTarget> targets) {
    DriverGroups out;
    std::vector<SignalRange> ranges;
    for (const AssignTarget& t : targets) {
        ranges.clear();
        target_ranges(el, t, p.scope, ranges);
        for (const SignalRange& r : ranges) {
            add_driven_range(out, r);
            if (t.span.start != 0 || t.span.end != 0)
                out.sites.push_back(DriverSite{r.id, t.span.start, t.span.end, p.scope_file});
        }
    }
    if (!p.immediate) substitute_driving_signals(*el.interp, out);
    return out;
}

void substitute_driving_signals(const Interp& interp, DriverGroups& drivers) {
    const auto& subst = substitutes(interp);
    if (subst.empty()) return;
    for (DriverGroup& g : drivers.groups)
        if (const SignalId* d = subst.get(g.signal)) g.signal = *d;
    for (DriverSite& s : drivers.sites)
        if (const SignalId* d = subst.get(s.signal)) s.signal = *d;
}

DriverGroups signal_driver_groups(Elaborator& el, const SignalRef& r) {
    DriverGroups out;
    std::vector<SignalRange> ranges;
    signal_byte_ranges(r, el.signal_inits, el.signal_words, ranges);
    for (const SignalRange& range : ranges) add_driven_range(out, range);
    return out;
}

std::vector<DriverInit> signal_driver_inits(Elaborator& el, const SignalRef& r, const Value& init) {
    std::vector<DriverInit> inits;
    if (r.parts) return inits;
    const kernel::SignalRepr* repr = el.signal_reprs.get(r.id);
    VEXA_CHECK(repr != nullptr, "no entry found for key");
    std::vector<uint8_t> encoded;
    encode_value(*repr, init, encoded);
    // A value of the whole signal, or of the part the view selects.
    if (!r.view || encoded.size() == repr->byte_size()) {
        if (auto bytes = store_signal_bytes(*repr, init))
            inits.push_back(DriverInit{
                r.id, std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->size())});
        return inits;
    }
    std::vector<SignalRange> ranges;
    signal_byte_ranges(r, el.signal_inits, el.signal_words, ranges);
    if (ranges.size() != 1 || ranges[0].end - ranges[0].start != encoded.size()) return inits;
    if (ranges[0].end > repr->byte_size()) return inits;
    inits.push_back(DriverInit{r.id, std::move(encoded), ranges[0].start});
    return inits;
}

// ---------------------------------------------------------------------------------------------
// Mode views

void check_mode_view_targets(Elaborator& el, const PendingProcess& process,
                             std::span<const AssignTarget> targets) {
    const sema::Db& db = el.db();
    if (db.port_views.empty()) return;
    std::vector<sema::ExprId> chain;  // the target's prefixes, outermost first
    for (const AssignTarget& t : targets) {
        chain.clear();
        sema::ExprId e = t.expr;
        for (;;) {
            chain.push_back(e);
            const sema::AnalyzedExpr& n = db.exprs[e];
            if (n.kind != AnalyzedExprKind::Index && n.kind != AnalyzedExprKind::Slice &&
                n.kind != AnalyzedExprKind::Field)
                break;
            e = n.prefix();
        }
        const std::optional<sema::DeclId> port = simple_name(db, chain.back());
        if (!port) continue;
        const auto* view_of = db.port_views.get(*port);
        if (!view_of) continue;
        const auto* view = db.decls[view_of->first].get_if<sema::ViewData>();
        if (!view) continue;
        const bool converse = view_of->second;

        // Walk from the port outward to the element the target selects.
        std::optional<sema::Symbol> element;
        bool dynamic_index = false;
        bool ended = false;
        for (size_t i = chain.size() - 1; i-- > 0 && !ended;) {
            const sema::AnalyzedExpr& n = db.exprs[chain[i]];
            if (n.kind == AnalyzedExprKind::Index) {
                const auto idx = db.exprs.indexes(chain[i]);
                if (std::all_of(idx.begin(), idx.end(),
                                [&](sema::ExprId x) { return expr_is_elab_static(db, x); }))
                    continue;
                dynamic_index = true;
                ended = true;
            } else if (n.kind == AnalyzedExprKind::Field) {
                const sema::TypeDef& rec =
                    db.types[sema::base_type(db, db.exprs[n.prefix()].ty)];
                const auto* def = std::get_if<sema::RecordDef>(&rec.data);
                if (def && n.field() < def->elements.size())
                    element = def->elements[n.field()].name;
                ended = true;
            } else {
                ended = true;
            }
        }
        if (!ended && !t.fields.empty()) {
            // A view on a procedure's formal selected an element of the actual.
            const sema::TypeDef& rec = db.types[sema::base_type(db, db.exprs[t.expr].ty)];
            const auto* def = std::get_if<sema::RecordDef>(&rec.data);
            if (def && t.fields.front() < def->elements.size())
                element = def->elements[t.fields.front()].name;
        }

        for (const sema::ViewElement& entry : view->elements) {
            if (element && entry.name != *element) continue;
            if (entry.kind == sema::ViewElementKind::View) continue;
            const sema::Mode m = entry.mode;
            const bool in = converse ? (m == sema::Mode::Out || m == sema::Mode::Buffer)
                                     : m == sema::Mode::In;
            if (!in) continue;
            const std::string el_name = upper(db.text(entry.name));
            const std::string port_name = upper(db.text(db.decls[*port].name));
            std::string message =
                dynamic_index
                    ? fmt::format("drives element {} of port {}, which its mode view makes `in`: "
                                  "the longest static prefix of the target stops at an index "
                                  "that is not static, so the driver covers every element "
                                  "(LRM 14.7.2, 6.5.2)",
                                  el_name, port_name)
                    : fmt::format("drives element {} of port {}, which its mode view makes `in` "
                                  "(LRM 6.5.2)",
                                  el_name, port_name);
            add_error(el, process.name(), std::string(message));
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Driver initial values

std::vector<DriverInit> driver_inits(Elaborator& el, const PendingProcess& p,
                                     std::span<const AssignTarget> targets) {
    std::vector<DriverInit> inits;
    const sema::Db& db = el.db();
    // The drivers of an output port start from the port's default value, also where the port
    // shares its actual's signal.
    std::vector<sema::DeclId> ports;
    std::vector<PortPart> port_parts;
    for (const AssignTarget& t : targets) {
        const std::optional<sema::DeclId> d = simple_name(db, innermost(db, t.expr));
        if (!d || std::find(ports.begin(), ports.end(), *d) != ports.end()) continue;
        const auto* obj = db.decls[*d].get_if<sema::ObjectData>();
        if (!obj || obj->interface != sema::InterfaceKind::Port || obj->mode == sema::Mode::In)
            continue;
        ports.push_back(*d);
        for (PortPart& item : port_default_parts(el, *d, p.scope, obj->type, obj->default_value))
            port_parts.push_back(std::move(item));
    }
    // One value per signal: the span of its parts, over the signal's initial value.
    for (size_t i = 0; i < port_parts.size(); ++i) {
        const SignalId signal = port_parts[i].signal;
        if (std::any_of(inits.begin(), inits.end(),
                        [&](const DriverInit& x) { return x.signal == signal; }))
            continue;
        const std::vector<uint8_t>& full = initial_bytes(el, signal);
        uint64_t lo = full.size(), hi = 0;
        for (size_t k = i; k < port_parts.size(); ++k) {
            const PortPart& item = port_parts[k];
            if (item.signal != signal || full.size() < item.offset + item.bytes.size()) continue;
            lo = std::min<uint64_t>(lo, item.offset);
            hi = std::max<uint64_t>(hi, item.offset + item.bytes.size());
        }
        DriverInit init{signal, {}, 0};
        if (lo < hi) {
            init.lo = static_cast<uint32_t>(lo);
            init.bytes.assign(full.begin() + static_cast<std::ptrdiff_t>(lo),
                              full.begin() + static_cast<std::ptrdiff_t>(hi));
            for (size_t k = i; k < port_parts.size(); ++k) {
                const PortPart& item = port_parts[k];
                if (item.signal != signal || full.size() < item.offset + item.bytes.size())
                    continue;
                std::copy(item.bytes.begin(), item.bytes.end(),
                          init.bytes.begin() + static_cast<std::ptrdiff_t>(item.offset - lo));
            }
        }
        inits.push_back(std::move(init));
    }
    if (targets.size() != 1 || !p.actual_value) return inits;
    const AssignTarget& t = targets.front();
    if (std::optional<sema::DeclId> d = simple_name(db, t.expr); d && t.fields.empty()) {
        std::optional<Value> v = decl_scope_lookup(*p.scope, *d);
        if (v && v->is_signal() && !v->signal().parts) {
            const SignalId s = v->signal().id;
            const kernel::SignalRepr* repr = el.signal_reprs.get(s);
            VEXA_CHECK(repr != nullptr, "no entry found for key");
            if (auto bytes = store_signal_bytes(*repr, *p.actual_value)) {
                inits.push_back(
                    DriverInit{s, std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->size())});
                return inits;
            }
        }
        return inits;  // a simple name: no per-part form
    }
    std::vector<uint8_t> encoded;
    std::vector<SignalRange> ranges;
    target_ranges(el, t, p.scope, ranges);
    for (const SignalRange& r : ranges) {
        // In the signal's own form: one byte per element of a logic signal.
        const kernel::SignalRepr* repr = el.signal_reprs.get(r.id);
        VEXA_CHECK(repr != nullptr, "no entry found for key");
        encoded.clear();
        encode_value(*repr, *p.actual_value, encoded);
        if (r.end - r.start != encoded.size() || r.end > repr->byte_size()) continue;
        inits.push_back(DriverInit{r.id, encoded, r.start});
    }
    return inits;
}

// ---------------------------------------------------------------------------------------------
// Copy processes

namespace {

// Whether every value of subtype `source` belongs to subtype `target` (of the same base type):
// `source` is `target` or one of its subtypes, or no subtype between `target` and its base type
// narrows the range.
bool holds_every_value(const sema::Db& db, TypeId target, TypeId source) {
    for (TypeId t = source;;) {
        if (t == target) return true;
        const auto* sub = db.types[t].get_if<sema::SubtypeDef>();
        if (!sub) break;
        t = sub->parent;
    }
    for (TypeId t = target;;) {
        const auto* sub = db.types[t].get_if<sema::SubtypeDef>();
        if (!sub) return true;
        if (sub->constraint.kind == sema::ConstraintKind::Range) return false;
        t = sub->parent;
    }
}

// The whole signal that an expression reads or a target names.
std::optional<SignalId> whole_signal(const Lx& x, std::span<const Value> rows) {
    const auto* s = x.get_if<lx::Signal>();
    if (!s) return std::nullopt;
    if (s->row != lx::kNoRow && s->row >= rows.size()) return std::nullopt;
    const Value& v = s->row == lx::kNoRow ? s->r : rows[s->row];
    if (!v.is_signal()) return std::nullopt;
    const SignalRef& r = v.signal();
    if (r.parts || r.view) return std::nullopt;
    return r.id;
}

// The femtoseconds of a constant delay that is not negative.
std::optional<uint64_t> constant_delay(const std::optional<Lx>& after) {
    if (!after) return 0;
    const auto* c = after->get_if<lx::Const>();
    if (!c || !c->value.is_int() || c->value.int_value() < 0) return std::nullopt;
    return static_cast<uint64_t>(c->value.int_value());
}

}  // namespace

std::optional<CopySetup> recognise_signal_copy(const Code& code, const CopyFacts& f) {
    const std::vector<CodeOp>& ops = code.ops;
    const op::SigAssign* assign = nullptr;
    bool skip_once = false;
    std::optional<kernel::Trigger> trigger;
    std::span<const kernel::SignalPart> set;  // holds the source's part, except on a clock
    auto one_wait_on_one_name = [&](const CodeOp& o) {
        const auto* w = o.get_if<op::Wait>();
        return w && w->on.size() == 1 && !w->until && !w->timeout && !w->forever &&
               !f.has_sensitivity_list && f.wait_parts.size() == 1;
    };
    if (ops.size() == 2 && f.has_sensitivity_list) {
        // process (a) begin y <= a; end process;
        assign = ops[0].get_if<op::SigAssign>();
        set = f.sensitivity;
    } else if (ops.size() == 3 && one_wait_on_one_name(ops[0])) {
        // process begin wait on a; y <= a; end process;
        assign = ops[1].get_if<op::SigAssign>();
        set = f.wait_parts.front();
        skip_once = true;
    } else if (ops.size() == 3 && one_wait_on_one_name(ops[1])) {
        // process begin y <= a; wait on a; end process;
        assign = ops[0].get_if<op::SigAssign>();
        set = f.wait_parts.front();
    } else if (ops.size() == 4 && f.has_sensitivity_list && f.trigger &&
               f.trigger->kind == kernel::TriggerKind::Edge) {
        // process (clk) begin if rising_edge(clk) then y <= a; end if; end process; the trigger
        // is the condition, which never holds in the first run.
        const auto* test = ops[0].get_if<op::JumpIfNot>();
        const auto* skip = ops[2].get_if<op::Jump>();
        if (!test || test->to != 3 || !skip || skip->to != 3) return std::nullopt;
        assign = ops[1].get_if<op::SigAssign>();
        set = f.sensitivity;
        skip_once = true;
        trigger = *f.trigger;
    } else if (ops.size() == 3 && !f.has_sensitivity_list && f.wait_parts.size() == 1 &&
               f.wait_trigger && f.wait_trigger->kind == kernel::TriggerKind::Edge) {
        // process begin wait until rising_edge(clk); y <= a; end process;
        const auto* w = ops[0].get_if<op::Wait>();
        if (!w || !w->until || w->timeout || w->forever) return std::nullopt;
        assign = ops[1].get_if<op::SigAssign>();
        set = f.wait_parts.front();
        skip_once = true;
        trigger = *f.wait_trigger;
    }
    if (!assign || !ops.back().get_if<op::End>() || set.empty()) return std::nullopt;
    if (assign->reject || f.postponed || f.has_psl || f.groups.size() != 1) return std::nullopt;
    if (assign->waveform.size() != 1 || !assign->waveform[0].first) return std::nullopt;
    const std::optional<uint64_t> delay = constant_delay(assign->waveform[0].second);
    const Lx& read = *assign->waveform[0].first;
    const std::optional<SignalId> value = whole_signal(read, f.signal_rows);
    const std::optional<SignalId> target = whole_signal(assign->target, f.signal_rows);
    if (!delay || !value || !target) return std::nullopt;
    if (!trigger && (set.size() != 1 || set[0].signal != *value)) return std::nullopt;
    const DriverGroup& g = f.groups.front();
    const kernel::SignalRepr* trepr = f.reprs->get(g.signal);
    const kernel::SignalRepr* srepr = f.reprs->get(*value);
    VEXA_CHECK(trepr && srepr, "no entry found for key");
    if (trepr->kind != srepr->kind || trepr->kind == kernel::ReprKind::Bytes ||
        trepr->byte_size() != srepr->byte_size())
        return std::nullopt;
    // An assignment checks the value against the target's subtype; a copy checks nothing.
    if (!f.db || !holds_every_value(*f.db, assign->target.ty, read.ty)) return std::nullopt;
    const uint32_t size = trepr->byte_size();
    if (g.ranges.size() != 1 || g.ranges[0].lo != 0 || g.ranges[0].hi != size) return std::nullopt;
    if (!trigger && set[0].is_range() && (set[0].lo != 0 || set[0].hi != size))
        return std::nullopt;
    CopySetup out;
    out.inits.assign(f.inits.begin(), f.inits.end());
    out.set_parts.assign(set.begin(), set.end());
    out.target = g.signal;
    out.size = size;
    out.source = *value;
    out.skip_once = skip_once;
    out.delay = *delay;
    out.transport = assign->delay == DelayKind::Transport;
    out.trigger = std::move(trigger);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Declaration

ProcessName process_name(Elaborator& el, const PendingProcess& p) {
    return ProcessName{p.names, p.name_id, design_path(el, p.names, p.name_id)};
}

kernel::ProcessId add_process(kernel::KernelDesign& design, const ProcessName& name,
                              bool postponed, ProcessSetup setup) {
    kernel::ProcessDrivers drivers = kernel::next_process_drivers(design);
    ProcessInfo info;
    info.set_name(name.names, name.id);
    info.scope = setup.scope;
    info.label = std::move(setup.label);
    info.region = setup.region;
    for (const DriverGroup& g : setup.drivers) {
        VEXA_CHECK(!g.ranges.empty(), "a driven signal has a range");
        kernel::DriverId last{};
        for (const kernel::ByteRange& r : g.ranges) last = drivers.add_driver_part(g.signal, r.lo, r.hi);
        info.process_drivers.insert_or_assign(g.signal, kernel::idx(last));
    }
    for (const DriverInit& init : setup.inits)
        drivers.set_driver_init_part(init.signal, init.lo, init.bytes);
    info.wait_sensitivities.resize(setup.wait_parts.size());
    for (size_t i = 0; i < setup.wait_parts.size(); ++i)
        if (!setup.wait_parts[i].empty())
            info.wait_sensitivities[i] = {1, drivers.add_sensitivity_set(setup.wait_parts[i])};
    std::optional<uint32_t> own_set;
    if (setup.has_static_set) own_set = drivers.add_sensitivity_set(setup.sensitivity);
    info.wait_triggers.assign(setup.wait_triggers.size(), 0);
    for (size_t i = 0; i < setup.wait_triggers.size(); ++i)
        if (setup.wait_triggers[i] && trigger_can_hold(*setup.wait_triggers[i]))
            info.wait_triggers[i] =
                uint64_t{drivers.intern_trigger(*setup.wait_triggers[i])} << 32 | 1;
    if (setup.trigger && !setup.has_psl && trigger_can_hold(*setup.trigger))
        drivers.set_process_trigger(drivers.intern_trigger(std::move(*setup.trigger)));
    if (own_set) {
        if (!setup.waits_in_calls) drivers.set_static_sensitivity(*own_set);
    } else if (setup.single_static_wait && info.wait_sensitivities.size() == 1 &&
               info.wait_sensitivities[0].kind == 1) {
        drivers.set_static_sensitivity(info.wait_sensitivities[0].set);
    }
    info.sensitivity = own_set;
    // A sensitivity list that names no signal (`process (all)` reading none, a concurrent
    // statement of constants) never wakes the process again: it runs once.
    info.has_sensitivity = setup.has_sensitivity_list && own_set.has_value();
    info.run_once = setup.has_sensitivity_list && !own_set;
    info.sensitivity_written = setup.explicit_sensitivity;
    info.signal_layouts = std::move(setup.shared_reprs);
    info.signal_rows = std::move(setup.signal_rows);
    info.row_drivers.resize(info.signal_rows.size());
    for (size_t i = 0; i < info.signal_rows.size(); ++i) {
        const Value& row = info.signal_rows[i];
        if (!row.is_signal() || row.signal().parts) continue;
        if (const uint32_t* d = info.process_drivers.get(row.signal().id))
            info.row_drivers[i] = {row.signal().id, *d};
    }

    kernel::DesignProcess dp;
    dp.path = name.design_id;
    dp.body = std::make_unique<ProcessState>(std::move(setup.interp), std::move(setup.code),
                                             std::move(setup.scope), std::move(info));
    dp.postponed = postponed;
    return kernel::append_process(design, std::move(dp));
}

kernel::ProcessId add_signal_copy_process(kernel::KernelDesign& design, const ProcessName& name,
                                          const CopySetup& setup) {
    kernel::ProcessDrivers drivers = kernel::next_process_drivers(design);
    const kernel::DriverId driver = drivers.add_driver_part(setup.target, 0, setup.size);
    for (const DriverInit& init : setup.inits)
        drivers.set_driver_init_part(init.signal, init.lo, init.bytes);
    const uint32_t set = drivers.add_sensitivity_set(setup.set_parts);
    if (setup.trigger) drivers.set_process_trigger(drivers.intern_trigger(*setup.trigger));
    drivers.set_static_sensitivity(set);
    kernel::DesignProcess dp;
    dp.path = name.design_id;
    const kernel::DelayMechanism mechanism = setup.transport
                                                 ? kernel::DelayMechanism::transport()
                                                 : kernel::DelayMechanism::inertial();
    dp.body = std::make_unique<kernel::CopyProcess>(setup.source, driver, set, setup.skip_once,
                                                    setup.delay, mechanism);
    return kernel::append_process(design, std::move(dp));
}

}  // namespace vexa::sim
