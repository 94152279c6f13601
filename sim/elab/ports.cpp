#include "sim/elab/ports.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/generic_value.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/overrides.h"
#include "sim/elab/port_maps.h"
#include "sim/elab/port_values.h"
#include "sim/elab/subtypes.h"
#include "sim/elab/scratch.h"
#include "sim/elab/signals.h"
#include "sim/elab/type_predicates.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/interp/types.h"
#include "sim/layouts.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

std::string_view decl_name(const sema::Db& db, sema::DeclId d) {
    return db.text(db.decls[d].name);
}

// A scratch scope under `scope` (same path) holding the values that `of` (the instance) has for
// `decls` where `scope` sees none, so that an actual written outside the instance but analysed
// with the instance's generics or ports in it finds them; `scope` itself when there are none.
Rc<DeclScope> scope_with_instance_values(const Rc<DeclScope>& scope, const DeclScope& of,
                                         std::span<const sema::DeclId> first,
                                         std::span<const sema::DeclId> second = {}) {
    Rc<DeclScope> out;
    auto copy = [&](std::span<const sema::DeclId> decls) {
        for (sema::DeclId d : decls) {
            const Value* v = of.values.find(d);
            if (!v || decl_scope_lookup(*scope, d)) continue;
            if (!out) out = new_inner_scope(scope);
            out->values[d] = *v;
        }
    };
    copy(first);
    copy(second);
    return out ? out : scope;
}

// ---------------------------------------------------------------------------------------------
// Generics

// An instance's path text, made from its scope when a message or a name first needs it.
class InstancePath {
public:
    explicit InstancePath(const DeclScope& scope) : scope_(scope) {}
    std::string_view text() const {
        if (!text_) text_ = scope_.path();
        return *text_;
    }

private:
    const DeclScope& scope_;
    mutable std::optional<std::string> text_;
};

void elab_generics(Elaborator& el, std::span<const sema::DeclId> generics,
                   std::span<const GenericEntry> entries, const Rc<DeclScope>& instance,
                   const InstancePath& instance_path) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    // Dotted `-g` settings name instances by their path: made only when there are some.
    const std::string opath =
        el.path_overrides.empty() ? std::string() : override_path(instance_path.text());
    for (size_t i = 0; i < generics.size() && i < entries.size(); ++i) {
        const sema::DeclId g = generics[i];
        const GenericEntry& entry = entries[i];
        if (entry.skip) continue;
        const std::string_view name = decl_name(db, g);
        const auto* obj = db.decls[g].get_if<sema::ObjectData>();
        const sema::TypeId ty = obj ? obj->type : sema::kFallbackType;
        HierGenericOverride* given = take_hier_override(el.path_overrides, opath, name);
        EvalResult v = std::unexpected(std::string());
        if (given) {
            v = parse_generic_value(db, ty, given->value, elab_index_start(interp, instance));
            if (!v) v = std::unexpected(fmt::format("generic {}: {}", name, v.error()));
        } else if (entry.actual) {
            const Rc<DeclScope>& from = entry.scope ? entry.scope : instance->parent;
            v = elab_eval_for(interp, *entry.actual, ty,
                              scope_with_instance_values(from, *instance, generics));
        } else if (obj && obj->default_value) {
            v = elab_eval_expr(interp, *obj->default_value, instance);
        } else {
            v = std::unexpected(fmt::format("generic {} has no value", name));
        }
        if (v) {
            v = elab_fit_to_subtype(interp, std::move(*v), ty, instance);
            if (!v) v = std::unexpected(fmt::format("generic {}: {}", name, v.error()));
        }
        if (!v) {
            add_error(el, std::string(instance_path.text()), v.error());
            continue;
        }
        instance->values[g] = std::move(*v);
    }
}


// ---------------------------------------------------------------------------------------------
// Ports

struct PortContext {
    Elaborator& el;
    const sema::Db& db;
    Interp& interp;
    std::span<const sema::DeclId> generics;
    std::span<const sema::DeclId> ports;
    const Rc<DeclScope>& actual_scope;
    const Rc<DeclScope>& instance;
    const InstancePath& path;
};

void port_error(const PortContext& pc, sema::DeclId port, std::string_view message) {
    add_port_error(pc.el, fmt::format("{}/{}", pc.path.text(), decl_name(pc.db, port)), std::string(message));
}

// The aliased name of an actual that names an object alias with no signal value of its own.
sema::ExprId dealias(const sema::Db& db, sema::ExprId e, const DeclScope& scope) {
    for (;;) {
        const sema::AnalyzedExpr& x = db.exprs[e];
        if (x.kind != sema::AnalyzedExprKind::Name) return e;
        const auto* alias = db.decls[x.decl()].get_if<sema::ObjectAliasData>();
        if (!alias) return e;
        std::optional<Value> v = decl_scope_lookup(scope, x.decl());
        if (v && v->is_signal()) return e;
        e = alias->target;
    }
}

// Whether an out or buffer port needs a signal of its own rather than its actual's: a resolution
// other than std_logic's, or any resolution on a port the architecture reads.
bool needs_own_signal(const sema::Db& db, sema::DeclId port, sema::TypeId ty, sema::Mode mode) {
    if (mode != sema::Mode::Out && mode != sema::Mode::Buffer) return false;
    std::optional<ChainResolution> r = chain_resolution(db, ty);
    if (!r) {
        if (const auto* a = db.types[sema::base_type(db, ty)].get_if<sema::ArrayDef>())
            r = chain_resolution(db, a->element);
    }
    if (r && !is_std_logic_resolution(db, r->function)) return true;
    return db.read_out_ports.contains(port) && type_resolution(db, ty);
}

// The size of a value's word encoding: two values of one type with different sizes differ in
// their lengths somewhere.
size_t encoded_size(const Value& v) {
    std::vector<uint8_t> words;
    encode_value_words(v, words);
    return words.size();
}

std::optional<Value> default_of(const PortContext& pc, sema::TypeId ty) {
    EvalResult v = elab_default_of_type(pc.interp, ty, pc.instance);
    if (!v) return std::nullopt;
    return std::move(*v);
}

// The range of an array type's first index in the instance scope: none when it has none, the
// message when its bounds do not evaluate.
std::expected<std::optional<RangeValue>, std::string> try_index_range(const PortContext& pc,
                                                                      sema::TypeId ty) {
    return run_in_scratch(pc.interp, pc.instance, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        return type_range(ctx, ty, frame);
    });
}

std::optional<RangeValue> index_range(const PortContext& pc, sema::TypeId ty) {
    auto r = try_index_range(pc, ty);
    if (!r || !*r) return std::nullopt;
    return **r;
}

int64_t range_position(int64_t left, Dir dir, int64_t index) {
    return dir == Dir::To ? index - left : left - index;
}
int64_t range_index(int64_t left, Dir dir, int64_t position) {
    return dir == Dir::To ? left + position : left - position;
}

// `ref` seen with the index range starting at `left` in direction `dir`: the same elements,
// indexed as the port indexes them.
Rc<SignalRef> reindexed(const SignalRef& ref, int64_t left, Dir dir) {
    Rc<SignalRef> out = Rc<SignalRef>::make(ref);
    out->left = left;
    out->dir = dir;
    if (ref.view) {
        Rc<View> view = Rc<View>::make(*ref.view);
        if (view->shape.is_array()) view->shape = with_array_bounds(view->shape, left, dir);
        out->view = std::move(view);
    } else if (ref.shape && ref.shape->is_array()) {
        out->shape = with_array_bounds(*ref.shape, left, dir);
    }
    if (ref.parts) {
        auto move_index = [&](int64_t i) {
            return range_index(left, dir, range_position(ref.left, ref.dir, i));
        };
        Rc<SignalPartList> parts = Rc<SignalPartList>::make(*ref.parts);
        for (SignalPart& p : parts->parts) {
            if (p.key.kind == Place::Kind::Index)
                p.key = Place::index(move_index(p.key.left));
            else if (p.key.kind == Place::Kind::Slice)
                p.key = Place::slice(move_index(p.key.left), dir, move_index(p.key.right));
        }
        out->parts = std::move(parts);
    }
    return out;
}

// The array bounds a reference shows: its view's, its shape's, or its own.
std::pair<int64_t, Dir> ref_bounds(const SignalRef& ref) {
    if (ref.view && ref.view->shape.is_array())
        return {ref.view->shape.array().left, ref.view->shape.array().dir};
    return {ref.left, ref.dir};
}

uint64_t range_length(const RangeValue& r) {
    const __int128 d = r.dir == Dir::To ? __int128(r.right) - r.left : __int128(r.left) - r.right;
    return d < 0 ? 0 : static_cast<uint64_t>(d + 1);
}

// The length check of an array port collapsed onto a whole signal: error lines for lengths that
// differ; the port's own index range when the reference must take it.
std::optional<RangeValue> check_port_length(const PortContext& pc, sema::DeclId port,
                                            sema::TypeId ty, const SignalRef& ref) {
    const std::optional<RangeValue> mine = index_range(pc, ty);
    const std::optional<RangeValue> theirs = index_range(pc, ref.ty);
    if (!mine || !theirs) return std::nullopt;
    const uint64_t port_length = range_length(*mine);
    const uint64_t actual_length = range_length(*theirs);
    if (port_length != actual_length) {
        port_error(pc, port,
                   fmt::format("the length of the actual ({}) is not the port's ({}) of {} (LRM "
                               "14.3.5)",
                               actual_length, port_length, sema::type_display_name(pc.db, ty)));
        return std::nullopt;
    }
    if (type_fully_constrained(pc.db, ty)) {
        const std::optional<Value> mine_default = default_of(pc, ty);
        const Value* actual = pc.el.signal_inits.get(ref.id);
        if (mine_default && actual && encoded_size(*mine_default) != encoded_size(*actual)) {
            port_error(pc, port, "the elements of the actual are not of the port's lengths (LRM 14.3.5)");
            return std::nullopt;
        }
    }
    if (mine->left != theirs->left || mine->dir != theirs->dir) return mine;
    return std::nullopt;
}

// The length rule for an actual that is not a whole signal of the port's kind of type (a slice,
// an element, a record element, or any signal actual of a port with a signal of its own): its
// value at time zero has the port's length, and its elements the port's element lengths. False,
// with the error line, when it has not.
bool check_actual_length(const PortContext& pc, sema::DeclId port, sema::TypeId ty,
                         sema::ExprId actual) {
    const bool array = pc.db.types[sema::base_type(pc.db, ty)].kind() == sema::TypeKind::Array;
    const bool constrained = type_fully_constrained(pc.db, ty);
    if (!array && !constrained) return true;
    std::optional<Value> value = elab_port_actual(pc.el, actual, pc.actual_scope);
    // A name whose signal value is a part (an outer port collapsed onto a slice) shows its shape.
    if (!value && pc.db.exprs[actual].kind == sema::AnalyzedExprKind::Name)
        if (std::optional<Value> v = decl_scope_lookup(*pc.actual_scope, pc.db.exprs[actual].decl());
            v && v->is_signal() && v->signal().view)
            value = v->signal().view->shape;
    if (!value) return true;
    if (array && value->is_array())
        if (std::optional<RangeValue> mine = index_range(pc, ty)) {
            const uint64_t port_length = range_length(*mine);
            const uint64_t actual_length = value->array().length();
            if (port_length != actual_length) {
                port_error(pc, port,
                           fmt::format("the length of the actual ({}) is not the port's ({}) of "
                                       "{} (LRM 14.3.5)",
                                       actual_length, port_length,
                                       sema::type_display_name(pc.db, ty)));
                return false;
            }
        }
    if (!constrained) return true;
    const std::optional<Value> mine_default = default_of(pc, ty);
    if (mine_default && encoded_size(*mine_default) != encoded_size(*value)) {
        port_error(pc, port, "the elements of the actual are not of the port's lengths (LRM 14.3.5)");
        return false;
    }
    return true;
}

// Whether `actual` names an object whose value is one whole signal (the case the length check
// of a collapsed port covers), not a part such as an outer port collapsed onto a slice.
bool names_whole_signal(const PortContext& pc, sema::ExprId actual) {
    const sema::AnalyzedExpr& x = pc.db.exprs[actual];
    if (x.kind != sema::AnalyzedExprKind::Name) return false;
    const std::optional<Value> v = decl_scope_lookup(*pc.actual_scope, x.decl());
    return v && v->is_signal() && !v->signal().view && !v->signal().parts;
}

// A port whose index range does not evaluate (an overflow in a bound) is an error, not a port
// without a length check. False, with the error line, then.
bool check_port_range_evaluates(const PortContext& pc, sema::DeclId port, sema::TypeId ty) {
    if (pc.db.types[sema::base_type(pc.db, ty)].kind() != sema::TypeKind::Array) return true;
    auto r = try_index_range(pc, ty);
    if (r) return true;
    port_error(pc, port, r.error());
    return false;
}

// Whether values of `t` are compared by range: enumeration, integer, floating, physical and
// universal types, and formal generic types of a given class other than private.
bool scalar_like(const sema::Db& db, sema::TypeId t) {
    if (is_scalar_type(db, t)) return true;
    const sema::TypeId base = sema::base_type(db, t);
    if (db.types[base].kind() != sema::TypeKind::Generic) return false;
    const sema::GenericTypeClass c = sema::generic_type_class(db, base);
    return c != sema::GenericTypeClass::None && c != sema::GenericTypeClass::Private;
}

// Whether the range [xl, xh] holds [yl, yh]: a null held range always, a null holder never
// holds a non-null one. A NaN bound holds nothing.
template <class T>
bool range_holds(T xl, T xh, T yl, T yh) {
    if (yl > yh) return true;
    return !(xl > xh) && xl <= yl && yh <= xh;
}

bool subtype_holds(const SubtypeRange& x, const SubtypeRange& y) {
    auto low_high = [](const auto& l, const auto& r, Dir d) {
        return d == Dir::To ? std::pair{l, r} : std::pair{r, l};
    };
    if (x.kind == SubtypeRange::Kind::Real) {
        const auto [xl, xh] = low_high(x.real_left, x.real_right, x.dir);
        const auto [yl, yh] = low_high(y.real_left, y.real_right, y.dir);
        return range_holds(xl, xh, yl, yh);
    }
    const auto [xl, xh] = low_high(x.left, x.right, x.dir);
    const auto [yl, yh] = low_high(y.left, y.right, y.dir);
    return range_holds(xl, xh, yl, yh);
}

// The range check of a port connected to a signal, in the directions its mode lets values flow.
void check_port_range(const PortContext& pc, sema::DeclId port, sema::TypeId ty, sema::Mode mode,
                      sema::ExprId actual) {
    const sema::Db& db = pc.db;
    if (mode == sema::Mode::Linkage) return;
    const sema::TypeId actual_ty = db.exprs[actual].ty;
    if (!scalar_like(db, ty) || !scalar_like(db, actual_ty)) return;
    const SubtypeRange p = elab_subtype_range(pc.interp, ty, pc.instance);
    const SubtypeRange a = elab_subtype_range(pc.interp, actual_ty, pc.actual_scope);
    if (p.is_none() || a.is_none() || p.kind != a.kind)
        return;
    const std::string_view name = decl_name(db, port);
    if ((mode == sema::Mode::In || mode == sema::Mode::Inout) && !subtype_holds(p, a))
        warn_port_subtype(
            pc.el,
            fmt::format("{}/{}: the actual's subtype ({}) is not compatible with the subtype of "
                        "the {} port ({}): the port does not hold every value of its actual",
                        pc.path.text(), name, fmt_range(db, ty, a),
                        mode == sema::Mode::In ? "in" : "inout", fmt_range(db, ty, p)),
            "give the port a subtype that holds the actual's range, or the actual one within "
            "the port's");
    if (mode != sema::Mode::In && !subtype_holds(a, p))
        warn_port_subtype(
            pc.el,
            fmt::format("{}/{}: the subtype of the {} port ({}) is not compatible with the "
                        "actual's subtype ({}): the actual does not hold every value of the port",
                        pc.path.text(), name,
                        mode == sema::Mode::Out     ? "out"
                        : mode == sema::Mode::Inout ? "inout"
                                                    : "buffer",
                        fmt_range(db, ty, p), fmt_range(db, ty, a)),
            "give the actual a subtype that holds the port's range, or the port one within the "
            "actual's");
}

// The port's value becomes `ref`; output ports and partial views are recorded.
void collapse_port(const PortContext& pc, sema::DeclId port, Rc<SignalRef> ref) {
    pc.instance->values[port] = Value::of_signal(std::move(ref));
    register_port_path(pc.el, port, pc.instance);
    bind_port_value(pc.el, port, pc.instance);
}

// Step 8: a port whose actual names a signal shares that signal.
bool collapse_onto_signal(const PortContext& pc, sema::DeclId port, sema::TypeId ty,
                          sema::ExprId actual) {
    const sema::AnalyzedExpr& x = pc.db.exprs[actual];
    if (x.kind != sema::AnalyzedExprKind::Name) return false;
    std::optional<Value> v = decl_scope_lookup(*pc.actual_scope, x.decl());
    if (!v || !v->is_signal()) return false;
    const SignalRef& ref = v->signal();
    const bool whole = !ref.view && !ref.parts;
    Rc<SignalRef> out;
    const sema::TypeKind kind = pc.db.types[sema::base_type(pc.db, ty)].kind();
    if (whole && kind == sema::TypeKind::Array) {
        if (std::optional<RangeValue> r = check_port_length(pc, port, ty, ref))
            out = reindexed(ref, r->left, r->dir);
    } else if (whole && kind == sema::TypeKind::Record && type_fully_constrained(pc.db, ty)) {
        const std::optional<Value> mine_default = default_of(pc, ty);
        const Value* current = pc.el.signal_inits.get(ref.id);
        if (mine_default && current && encoded_size(*mine_default) != encoded_size(*current)) {
            port_error(pc, port, "the elements of the actual are not of the port's lengths (LRM 14.3.5)");
            elab_object_decl(pc.el, port, pc.instance, std::nullopt);
            return true;
        }
    }
    if (!out) out = Rc<SignalRef>::make(ref);
    if (whole) {
        kernel::add_port_alias(pc.el.design, design_parent(pc.el, *pc.instance),
                               decl_name(pc.db, port), ref.id);
    }
    collapse_port(pc, port, std::move(out));
    return true;
}

// Step 10: a port whose actual is an element, slice or field of a signal shares that part.
bool collapse_onto_part(const PortContext& pc, sema::DeclId port, sema::TypeId ty,
                        sema::ExprId actual) {
    const sema::AnalyzedExprKind kind = pc.db.exprs[actual].kind;
    if (kind != sema::AnalyzedExprKind::Index && kind != sema::AnalyzedExprKind::Slice &&
        kind != sema::AnalyzedExprKind::Field)
        return false;
    auto part = run_in_scratch(
        pc.interp, pc.actual_scope,
        [&](ExecCtx& ctx, const LowerCtx& lower,
            Frame& frame) -> std::expected<Rc<SignalRef>, std::string> {
            Lx lowered = lower_expr(lower, actual);
            auto target = eval_assignment_target(ctx, lowered, frame);
            if (!target) return std::unexpected(std::move(target.error()));
            return select_signal(target->ref, target->places);
        });
    if (!part) return false;
    Rc<SignalRef> ref = std::move(*part);
    if (pc.db.types[sema::base_type(pc.db, ty)].kind() == sema::TypeKind::Array) {
        const auto [left, dir] = ref_bounds(*ref);
        if (std::optional<RangeValue> r = index_range(pc, ty);
            r && (r->left != left || r->dir != dir))
            ref = reindexed(*ref, r->left, r->dir);
    }
    collapse_port(pc, port, std::move(ref));
    return true;
}

// Step 11: an actual that reads no signal is evaluated once; the port holds the value.
bool port_from_constant(const PortContext& pc, sema::DeclId port, sema::TypeId ty,
                        sema::ExprId actual) {
    std::vector<sema::ExprId> reads;
    collect_read_signals(pc.db, actual, *pc.actual_scope, reads);
    if (!reads.empty() || calls_impure_function(pc.db, actual)) return false;
    Rc<DeclScope> scope =
        scope_with_instance_values(pc.actual_scope, *pc.instance, pc.generics, pc.ports);
    EvalResult v = elab_eval_for(pc.interp, actual, ty, scope);
    if (v) v = elab_fit_to_subtype(pc.interp, std::move(*v), ty, pc.instance);
    if (!v) {
        port_error(pc, port, v.error());
        return true;
    }
    declare_port_signal(pc.el, port, pc.instance, std::move(*v));
    return true;
}

// Step 7: an out or buffer port that resolves on its own drives its actual through a process.
void drive_actual_from_port(const PortContext& pc, sema::DeclId port, sema::TypeId ty,
                            sema::ExprId actual) {
    std::optional<Value> init = elab_object_subtype(pc.interp, port, pc.instance);
    std::optional<Value> current = elab_port_actual(pc.el, actual, pc.actual_scope);
    if (init && current && encoded_size(*init) != encoded_size(*current)) {
        auto conformed = run_in_scratch(pc.interp, pc.instance,
                                        [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                                            return conform_to_type(ctx, ty, *current, frame);
                                        });
        init = conformed ? std::optional<Value>(std::move(*conformed)) : std::nullopt;
    }
    std::optional<Rc<SignalRef>> ref =
        init ? declare_port_signal(pc.el, port, pc.instance, *init)
             : elab_object_decl(pc.el, port, pc.instance, std::nullopt);
    if (!ref) return;
    make_assignment_process(
        pc.el, fmt::format("{}/_map_{}", pc.path.text(), decl_name(pc.db, port)),
        ImplicitOperand::of_expr(actual),
        ImplicitOperand::of_signal(Value::of_signal(*ref), port, ty, pc.db.exprs[actual].span),
        pc.instance, {}, std::move(init), false, true);
}

// Step 12: a port with a signal of its own that processes feed from the actual.
void drive_port(const PortContext& pc, sema::DeclId port, sema::TypeId ty, sema::Mode mode,
                const sema::MapAssociation& m, sema::ExprId actual) {
    const bool constrained = type_fully_constrained(pc.db, ty);
    std::optional<Value> current;
    std::optional<Value> init;
    if (mode == sema::Mode::In && !constrained) {
        current = elab_port_actual(pc.el, actual, pc.actual_scope);
        const std::optional<Value> empty = default_of(pc, ty);
        if (current && (!empty || encoded_size(*current) != encoded_size(*empty))) init = current;
    }
    // The anonymous signal of `p => inertial x` starts at the port's default.
    std::optional<Value> port_default;
    if (m.inertial && mode == sema::Mode::In)
        if (const auto* o = pc.db.decls[port].get_if<sema::ObjectData>(); o && o->default_value)
            if (EvalResult v = elab_eval_expr(pc.interp, *o->default_value, pc.instance))
                port_default = std::move(*v);
    if (port_default && !init) init = port_default;
    std::optional<Rc<SignalRef>> ref =
        init ? declare_port_signal(pc.el, port, pc.instance, *init)
             : elab_object_decl(pc.el, port, pc.instance, std::nullopt);
    if (!ref) return;
    const PortSite site{pc.path.text(), port, pc.actual_scope, pc.instance};
    if (mode != sema::Mode::In) {
        drive_output_actual(pc.el, site, m);
        return;
    }
    if (!m.elements.empty()) {
        drive_port_pieces(pc.el, site, m);
        return;
    }
    const bool converts = actual_converts_signal(pc.db, actual, *pc.actual_scope);
    std::optional<Value> start;
    if (converts && !constrained) {
        if (!current) current = elab_port_actual(pc.el, actual, pc.actual_scope);
        start = current;
    } else {
        start = port_default ? port_default : default_of(pc, ty);
    }
    make_assignment_process(
        pc.el, fmt::format("{}/_map_{}", pc.path.text(), decl_name(pc.db, port)),
        ImplicitOperand::of_signal(Value::of_signal(*ref), port, ty, pc.db.exprs[actual].span),
        ImplicitOperand::of_expr(actual), pc.instance, pc.actual_scope, std::move(start), false,
        converts);
}

void elab_port(const PortContext& pc, sema::DeclId port, const sema::MapAssociation* m) {
    const sema::Db& db = pc.db;
    const auto* obj = db.decls[port].get_if<sema::ObjectData>();
    const sema::TypeId ty = obj ? obj->type : sema::kFallbackType;
    const sema::Mode mode = obj ? obj->mode : sema::Mode::In;
    if (m && m->formal_conversion && m->actual) {
        elab_port_conversion(pc.el, PortSite{pc.path.text(), port, pc.actual_scope, pc.instance}, *m);
        return;
    }
    std::optional<sema::ExprId> actual;
    if (m && m->actual) actual = dealias(db, *m->actual, *pc.actual_scope);
    const bool own = needs_own_signal(db, port, ty, mode);
    const bool forced = m && m->inertial;
    const bool signal_name = actual && !forced && is_signal_name(db, *actual, *pc.actual_scope);
    if (signal_name && db.exprs[*actual].kind != sema::AnalyzedExprKind::Name &&
        !selection_fits(pc.el, *actual, pc.actual_scope)) {
        // A part outside its signal: the port is connected to nothing, the error ends elaboration.
        elab_object_decl(pc.el, port, pc.instance, std::nullopt);
        return;
    }
    if (signal_name && obj) check_port_range(pc, port, ty, mode, *actual);
    if (actual && obj && !check_port_range_evaluates(pc, port, ty)) return;
    if (signal_name && obj && (own || !names_whole_signal(pc, *actual)) &&
        !check_actual_length(pc, port, ty, *actual)) {
        // The port keeps a signal of its own, connected to nothing: the error ends elaboration.
        elab_object_decl(pc.el, port, pc.instance, std::nullopt);
        return;
    }
    if (!actual) {
        elab_object_decl(pc.el, port, pc.instance, std::nullopt);
        return;
    }
    if (own && signal_name) {
        drive_actual_from_port(pc, port, ty, *actual);
        return;
    }
    if (!m->elements.empty() &&
        !record_pieces_fit(pc.el, PortSite{pc.path.text(), port, pc.actual_scope, pc.instance}, *m)) {
        // The port keeps a signal of its own, connected to nothing: the error ends elaboration.
        elab_object_decl(pc.el, port, pc.instance, std::nullopt);
        return;
    }
    // Formal parts only: an aggregate written as the actual of the whole port has no slice.
    if (!m->elements.empty() && !type_fully_constrained(db, ty)) {
        const PortSite site{pc.path.text(), port, pc.actual_scope, pc.instance};
        if (!formal_slices_in_port_direction(pc.el, site, *actual)) {
            // The port keeps a signal of its own, connected to nothing: the error ends elaboration.
            elab_object_decl(pc.el, port, pc.instance, std::nullopt);
            return;
        }
    }
    if (!forced) {
        if (collapse_onto_signal(pc, port, ty, *actual)) return;
        const bool may_collapse = !(own && type_fully_constrained(db, ty));
        if (may_collapse && db.exprs[*actual].kind == sema::AnalyzedExprKind::Aggregate) {
            const PortSite site{pc.path.text(), port, pc.actual_scope, pc.instance};
            if (std::optional<Rc<SignalRef>> ref = aggregate_port_ref(pc.el, site, *actual)) {
                collapse_port(pc, port, std::move(*ref));
                return;
            }
        }
        if (may_collapse && collapse_onto_part(pc, port, ty, *actual)) return;
        if (port_from_constant(pc, port, ty, *actual)) return;
    }
    drive_port(pc, port, ty, mode, *m, *actual);
}
}  // namespace

void elab_instance_ports(Elaborator& el, std::span<const sema::DeclId> generics,
                         std::span<const GenericEntry> entries, std::span<const sema::DeclId> ports,
                         std::span<const sema::MapAssociation> port_map,
                         const Rc<DeclScope>& actual_scope, const Rc<DeclScope>& instance_scope) {
    const InstancePath instance_path(*instance_scope);
    elab_generics(el, generics, entries, instance_scope, instance_path);
    PortContext pc{el, el.db(), *el.interp, generics, ports, actual_scope, instance_scope,
                   instance_path};
    for (sema::DeclId port : ports) {
        const sema::MapAssociation* assoc = nullptr;
        for (const sema::MapAssociation& m : port_map) {
            if (m.formal == port) {
                assoc = &m;
                break;
            }
        }
        el.association_span = assoc ? std::optional<sema::Span>(assoc->span) : std::nullopt;
        elab_port(pc, port, assoc);
        el.association_span.reset();
    }
}

void register_port_path(Elaborator& el, sema::DeclId port, const Rc<DeclScope>& scope) {
    const auto* o = el.db().decls[port].get_if<sema::ObjectData>();
    if (!o || o->interface != sema::InterfaceKind::Port || o->mode == sema::Mode::In) return;
    el.port_paths.push_back(PortPath{scope, port, el.current_scope});
}

namespace {

// The names of the whole signals that make up the port value `ref` ("p.field", "p(3)"), in
// element order; none when some element is a part of a signal.
bool element_signal_names(const sema::Db& db, const SignalRef& ref, const std::string& name,
                          std::vector<std::pair<std::string, kernel::SignalId>>& out) {
    if (ref.view) return false;
    if (!ref.parts) {
        out.emplace_back(name, ref.id);
        return true;
    }
    const auto* rec = db.types[sema::base_type(db, ref.ty)].get_if<sema::RecordDef>();
    for (const SignalPart& p : ref.parts->parts) {
        if (!p.ref) return false;
        std::string element;
        if (p.key.kind == Place::Kind::Field && rec && p.key.field < rec->elements.size())
            element = fmt::format("{}.{}", name, db.text(rec->elements[p.key.field].name));
        else if (p.key.kind == Place::Kind::Index)
            element = fmt::format("{}({})", name, p.key.left);
        else
            return false;
        if (!element_signal_names(db, *p.ref, element, out)) return false;
    }
    return true;
}

// A port made of whole element signals (a record with resolved elements of several kinds) is
// recorded element by element, each element under the name of the port's element.
void alias_port_elements(Elaborator& el, const SignalRef& ref, const std::string& name) {
    std::vector<std::pair<std::string, kernel::SignalId>> elements;
    if (!ref.parts || !element_signal_names(el.db(), ref, name, elements)) return;
    for (const auto& [path, id] : elements) kernel::add_port_alias(el.design, path, id);
}

}  // namespace

void bind_port_value(Elaborator& el, sema::DeclId port, const Rc<DeclScope>& scope) {
    const Value* v = scope->values.find(port);
    if (!v || !v->is_signal()) return;
    const SignalRef& ref = v->signal();
    if (!ref.view && !ref.parts) return;
    const sema::Db& db = el.db();
    // The port's name: a node below its instance's for the binding, the text for its elements.
    auto name = [&] { return fmt::format("{}/{}", scope->path(), decl_name(db, port)); };
    const std::optional<Value>& shape = ref.view ? std::optional<Value>(ref.view->shape) : ref.shape;
    if (!shape) return alias_port_elements(el, ref, name());
    std::vector<SignalRange> ranges;
    const std::optional<uint32_t> unit = collect_signal_ranges(el, ref, ranges);
    if (!unit) return alias_port_elements(el, ref, name());
    uint64_t covered = 0;
    for (const SignalRange& r : ranges) covered += r.end > r.start ? r.end - r.start : 0;
    // The port's own type: a part of a signal keeps the whole signal's type in its reference.
    const auto* o = db.decls[port].get_if<sema::ObjectData>();
    std::optional<kernel::RecordingLayout> layout =
        layout_covering(db, o ? o->type : ref.ty, *shape, *unit, covered);
    if (!layout) return alias_port_elements(el, ref, name());
    kernel::PortBinding binding{
        std::move(*layout), el.design.names.below(design_parent(el, *scope), decl_name(db, port)),
        {}};
    for (const SignalRange& r : ranges)
        binding.parts.push_back(kernel::PortBindingPart{r.id, r.start, r.end});
    el.design.port_bindings.push_back(std::move(binding));
}

std::optional<uint32_t> collect_signal_ranges(const Elaborator& el, const SignalRef& ref,
                                              std::vector<SignalRange>& out) {
    if (!ref.parts) {
        const bool* words = el.signal_words.get(ref.id);
        if (!words) return std::nullopt;
        const uint32_t unit = *words ? 8 : 1;
        uint64_t start = 0;
        uint64_t count = 0;
        if (ref.view) {
            start = ref.view->offset;
            count = scalar_count(ref.view->shape);
        } else {
            const Value* init = el.signal_inits.get(ref.id);
            if (!init) return std::nullopt;
            count = scalar_count(*init);
        }
        out.push_back(SignalRange{ref.id, static_cast<uint32_t>(start * unit),
                                  static_cast<uint32_t>((start + count) * unit)});
        return unit;
    }
    // A composite: its parts, in the order of their elements, must cover it without gaps.
    const std::optional<Value>& shape =
        ref.view ? std::optional<Value>(ref.view->shape) : ref.shape;
    if (!shape) return std::nullopt;
    struct Piece {
        uint64_t offset;
        uint64_t length;
        const SignalRef* ref;
    };
    std::vector<Piece> pieces;
    for (const SignalPart& p : ref.parts->parts) {
        ValuePartResult sel = select_value_part(*shape, std::span<const Place>(&p.key, 1));
        if (!sel || !p.ref) return std::nullopt;
        pieces.push_back(Piece{sel->offset, scalar_count(sel->part), p.ref.get()});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    uint64_t next = 0;
    std::optional<uint32_t> unit;
    for (const Piece& p : pieces) {
        if (p.offset != next) return std::nullopt;
        const size_t before = out.size();
        unit = collect_signal_ranges(el, *p.ref, out);
        if (!unit) return std::nullopt;
        uint64_t added = 0;
        for (size_t i = before; i < out.size(); ++i)
            added += out[i].end > out[i].start ? out[i].end - out[i].start : 0;
        if (added != p.length * *unit) return std::nullopt;
        next += p.length;
    }
    if (next != scalar_count(*shape)) return std::nullopt;
    return unit;
}

}  // namespace vexa::sim
