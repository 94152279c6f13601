#include "sim/elab/port_maps.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/port_values.h"
#include "sim/elab/ports.h"
#include "sim/elab/scratch.h"
#include "sim/elab/signals.h"
#include "sim/elab/subtypes.h"
#include "sim/elab/type_predicates.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/scope.h"
#include "sim/signal_ref.h"
#include "sim/value_parts.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::AnalyzedExpr;
using sema::AnalyzedExprKind;

ImplicitOperand ImplicitOperand::of_expr(sema::ExprId e) {
    ImplicitOperand o;
    o.expr = e;
    return o;
}

ImplicitOperand ImplicitOperand::of_signal(Value signal, sema::DeclId decl, sema::TypeId ty,
                                           sema::Span span) {
    ImplicitOperand o;
    o.signal = std::move(signal);
    o.decl = decl;
    o.ty = ty;
    o.span = span;
    return o;
}

void make_assignment_process(Elaborator& el, std::string_view name, ImplicitOperand target,
                             ImplicitOperand value, const Rc<DeclScope>& scope,
                             const Rc<DeclScope>& read_scope, std::optional<Value> initial,
                             bool start_with_wait, bool immediate) {
    auto body = std::make_shared<ImplicitAssignment>();
    if (value.expr)
        collect_read_signals(el.db(), *value.expr, read_scope ? *read_scope : *scope, body->reads);
    body->wait_first = start_with_wait && initial.has_value();
    body->target = std::move(target);
    body->value = std::move(value);

    PendingProcess p;
    p.name_by_text(*scope, name);
    p.unit = el.current_unit;
    p.scope = scope;
    p.scope_row = el.current_scope;
    p.scope_file = el.current_file;
    p.actual_value = std::move(initial);
    p.actual_scope = read_scope;
    p.immediate = immediate;
    p.from_port_map = true;
    p.assignment = std::move(body);
    el.pending_processes.push_back(std::move(p));
}

bool actual_converts_signal(const sema::Db& db, sema::ExprId actual, const DeclScope& scope) {
    const AnalyzedExpr& x = db.exprs[actual];
    switch (x.kind) {
        case AnalyzedExprKind::Attr:
            return x.attr_prefix().kind == sema::AttrPrefixKind::Value &&
                   is_implicit_signal_attr(x.attr());
        case AnalyzedExprKind::Convert:
            return is_signal_name(db, x.operand(), scope);
        case AnalyzedExprKind::Call: {
            const auto args = db.exprs.args(actual);
            if (args.size() != 1 || !args[0].valid()) return false;
            const auto* f = db.decls[x.callee()].get_if<sema::SubprogramData>();
            return f && !f->is_predefined() && is_signal_name(db, args[0], scope);
        }
        default:
            return false;
    }
}

namespace {

std::string_view port_name(const Elaborator& el, sema::DeclId port) {
    return el.db().text(el.db().decls[port].name);
}

sema::TypeId port_type(const Elaborator& el, sema::DeclId port) {
    const auto* o = el.db().decls[port].get_if<sema::ObjectData>();
    return o ? o->type : sema::kFallbackType;
}

sema::Mode port_mode(const Elaborator& el, sema::DeclId port) {
    const auto* o = el.db().decls[port].get_if<sema::ObjectData>();
    return o ? o->mode : sema::Mode::In;
}

std::string_view mode_word(sema::Mode m) {
    static constexpr std::string_view kWords[] = {"In", "Out", "Inout", "Buffer", "Linkage"};
    return kWords[static_cast<int>(m)];
}

void port_error(Elaborator& el, const PortSite& site, std::string_view message) {
    add_port_error(el, fmt::format("{}/{}", site.instance_path, port_name(el, site.port)), std::string(message));
}

// A scope under the instance's where the port stands for `value`.
Rc<DeclScope> port_value_scope(const PortSite& site, Value value) {
    Rc<DeclScope> child = new_same_path_scope(site.instance_scope);
    child->values[site.port] = std::move(value);
    return child;
}

// The formal conversion applied to the port's initial value; none when either fails.
std::optional<Value> converted_initial(Elaborator& el, const PortSite& site,
                                       sema::ExprId conversion) {
    std::optional<Value> init = elab_object_subtype(*el.interp, site.port, site.instance_scope);
    if (!init) return std::nullopt;
    EvalResult v = elab_eval_expr(*el.interp, conversion, port_value_scope(site, std::move(*init)));
    if (!v) return std::nullopt;
    return std::move(*v);
}

// Whether two names denote the same object through the same record elements.
bool same_object(const sema::Db& db, sema::ExprId a, sema::ExprId b) {
    for (;;) {
        const AnalyzedExpr& x = db.exprs[a];
        const AnalyzedExpr& y = db.exprs[b];
        if (x.kind != y.kind) return false;
        if (x.kind == AnalyzedExprKind::Name) return x.decl() == y.decl();
        if (x.kind != AnalyzedExprKind::Field || x.field() != y.field()) return false;
        a = x.prefix();
        b = y.prefix();
    }
}

// The initial value that flows into an inout port: its in-direction conversion applied to what
// the out direction gives the actual at first, else the in-direction value at time zero.
std::optional<Value> in_direction_initial(Elaborator& el, const PortSite& site, sema::ExprId actual,
                                          sema::ExprId in_value,
                                          const std::optional<Value>& out_initial) {
    const sema::Db& db = el.db();
    const AnalyzedExpr& x = db.exprs[in_value];
    if (out_initial && x.kind == AnalyzedExprKind::Call) {
        const auto args = db.exprs.args(in_value);
        if (args.size() == 1 && args[0].valid() && same_object(db, args[0], actual)) {
            EvalResult v = run_in_scratch(
                *el.interp, site.instance_scope,
                [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) -> EvalResult {
                    Lx call = lower_expr(lower, in_value);
                    auto* c = call.get_if<lx::Call>();
                    auto* arg = c && c->args.size() == 1
                                    ? std::get_if<lx::ValueArg>(&c->args[0].kind)
                                    : nullptr;
                    if (!arg) return std::unexpected(std::string("not a call by value"));
                    arg->value = Lx{arg->value.ty, arg->value.span, lx::Const{*out_initial}};
                    return eval_expr(ctx, call, frame);
                });
            if (v) return std::move(*v);
            return std::nullopt;
        }
    }
    return elab_port_actual(el, in_value, site.actual_scope);
}

// The signal of a port converted in the formal part. A port that is not constrained, whose
// conversion does not constrain it either (accepted with --compat), takes the actual's index
// range, each element starting at its subtype's default.
std::optional<Rc<SignalRef>> converted_port_signal(Elaborator& el, const PortSite& site,
                                                   sema::ExprId actual, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    const sema::TypeId ty = port_type(el, site.port);
    const auto* arr = db.types[sema::base_type(db, ty)].get_if<sema::ArrayDef>();
    if (arr && arr->indexes.size() == 1 && !type_fully_constrained(db, ty)) {
        std::optional<Value> shape = elab_port_actual(el, actual, site.actual_scope);
        EvalResult element = elab_default_of_type(*el.interp, arr->element, site.instance_scope);
        if (shape && shape->is_array() && element) {
            const Array& like = shape->array();
            return declare_port_signal(el, site.port, scope,
                                       array_filled(like.left, like.dir, std::move(*element),
                                                    like.length()));
        }
    }
    return elab_object_decl(el, site.port, scope, std::nullopt);
}

}  // namespace

void elab_port_conversion(Elaborator& el, const PortSite& site, const sema::MapAssociation& m) {
    const sema::Mode mode = port_mode(el, site.port);
    const std::string name(port_name(el, site.port));
    const sema::ExprId conversion = *m.formal_conversion;
    const sema::ExprId actual = *m.actual;
    switch (mode) {
        case sema::Mode::In:
            port_error(el, site,
                       fmt::format("a conversion of a port of mode {} is not supported yet",
                                   mode_word(mode)));
            return;
        case sema::Mode::Out:
        case sema::Mode::Buffer: {
            if (!converted_port_signal(el, site, actual, site.instance_scope)) return;
            std::optional<Value> init = converted_initial(el, site, conversion);
            make_assignment_process(el, fmt::format("{}/_map_{}", site.instance_path, name),
                                    ImplicitOperand::of_expr(actual),
                                    ImplicitOperand::of_expr(conversion), site.instance_scope, {},
                                    std::move(init), true, true);
            return;
        }
        case sema::Mode::Inout:
        case sema::Mode::Linkage:
            break;
    }
    // Inside the instance the port's processes drive a signal of their own, converted on its
    // way to the actual; the port reads what comes back from the actual.
    Rc<DeclScope> driving = new_child_scope(site.instance_scope, "_driving");
    std::optional<Rc<SignalRef>> driver = converted_port_signal(el, site, actual, driving);
    if (!driver) return;
    std::optional<Rc<SignalRef>> port = converted_port_signal(el, site, actual, site.instance_scope);
    if (!port) return;
    std::vector<SignalId> port_ids;
    std::vector<SignalId> driver_ids;
    collect_signal_ids(**port, port_ids);
    collect_signal_ids(**driver, driver_ids);
    VEXA_CHECK(port_ids.size() == driver_ids.size(), "a port and its driving signal alike");
    for (size_t i = 0; i < port_ids.size(); ++i)
        el.interp->driving_substitutes.insert_or_assign(port_ids[i], driver_ids[i]);

    std::optional<Value> out_init = converted_initial(el, site, conversion);
    const sema::ExprId in_value = m.actual_conversion ? *m.actual_conversion : actual;
    std::optional<Value> in_init = in_direction_initial(el, site, actual, in_value, out_init);
    make_assignment_process(el, fmt::format("{}/_map_{}_out", site.instance_path, name),
                            ImplicitOperand::of_expr(actual), ImplicitOperand::of_expr(conversion),
                            driving, {}, std::move(out_init), true, true);
    make_assignment_process(
        el, fmt::format("{}/_map_{}_in", site.instance_path, name),
        ImplicitOperand::of_signal(Value::of_signal(*port), site.port, port_type(el, site.port),
                                   el.db().exprs[in_value].span),
        ImplicitOperand::of_expr(in_value), site.instance_scope, {}, std::move(in_init), true,
        true);
}

namespace {

Place place_of(const FormalChoice& c) {
    switch (c.kind) {
        case FormalChoice::Kind::Index:
            return Place::index(c.a);
        case FormalChoice::Kind::Range:
            return Place::slice(c.a, c.dir, c.b);
        case FormalChoice::Kind::Element:
            break;
    }
    return Place::field_of(c.element);
}

std::string_view dir_word(Dir d) {
    return d == Dir::To ? "to" : "downto";
}

// An integer index from an evaluated choice: a real one saturates, NaN gives 0.
int64_t index_of(const Value& v) {
    if (v.is_int()) return v.int_value();
    VEXA_CHECK(v.is_real(), "expected a discrete value");
    const double d = v.real_value();
    if (d != d) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The port's own signal in the instance scope.
std::optional<Value> port_signal(const PortSite& site) {
    const Value* v = site.instance_scope->values.find(site.port);
    if (!v || !v->is_signal()) return std::nullopt;
    return *v;
}

// The type of the part of a `ty` at `places`: an element's, a record element's, or for a
// slice the array's base type (its bounds are the slice's).
sema::TypeId part_type(const sema::Db& db, sema::TypeId ty, std::span<const Place> places) {
    for (const Place& p : places) {
        const sema::TypeDef& def = db.types[sema::base_type(db, ty)];
        if (p.kind == Place::Kind::Field) {
            const auto* rec = def.get_if<sema::RecordDef>();
            if (!rec || p.field >= rec->elements.size()) return ty;
            ty = rec->elements[p.field].type;
        } else if (const auto* arr = def.get_if<sema::ArrayDef>()) {
            ty = p.kind == Place::Kind::Index ? arr->element : sema::base_type(db, ty);
        }
    }
    return ty;
}

// The formal of a part of a port as written: `u.b`, `u.v(2)`, `u.v(3 downto 1)`.
std::string formal_part_text(const Elaborator& el, const PortSite& site, std::span<const Place> places) {
    const sema::Db& db = el.db();
    std::string out(port_name(el, site.port));
    sema::TypeId ty = port_type(el, site.port);
    for (const Place& p : places) {
        const sema::TypeDef& def = db.types[sema::base_type(db, ty)];
        if (p.kind == Place::Kind::Field) {
            const auto* rec = def.get_if<sema::RecordDef>();
            if (!rec || p.field >= rec->elements.size()) break;
            out += fmt::format(".{}", db.text(rec->elements[p.field].name));
        } else if (p.kind == Place::Kind::Index) {
            out += fmt::format("({})", p.left);
        } else {
            out += fmt::format("({} {} {})", p.left, dir_word(p.dir), p.right);
        }
        ty = part_type(db, ty, std::span(&p, 1));
    }
    return out;
}

// The part of the port's signal at `places`, as an operand.
std::optional<ImplicitOperand> port_part(const Elaborator& el, const PortSite& site,
                                         const Value& port, std::span<const Place> places,
                                         sema::Span span) {
    const sema::TypeId ty = part_type(el.db(), port_type(el, site.port), places);
    Rc<SignalRef> whole = Rc<SignalRef>::adopt(const_cast<SignalRef*>(&port.signal()));
    ++whole->refs;
    auto part = places.empty() ? std::expected<Rc<SignalRef>, std::string>(std::move(whole))
                               : select_signal(whole, places);
    if (!part) return std::nullopt;
    return ImplicitOperand::of_signal(Value::of_signal(std::move(*part)), site.port, ty, span);
}

}  // namespace

bool formal_slices_in_port_direction(Elaborator& el, const PortSite& site, sema::ExprId aggregate) {
    std::optional<Value> shape = elab_object_subtype(*el.interp, site.port, site.instance_scope);
    if (!shape || !shape->is_array() || shape->array().length() > 0) return true;
    const Dir dir = shape->array().dir;
    const sema::Db& db = el.db();
    for (const sema::AggregateElement& piece : db.exprs.elements(aggregate)) {
        for (const sema::Choice& c : db.exprs.choices(piece.choices)) {
            if (c.kind != sema::ChoiceKind::Range) continue;
            auto r = elab_range_in_scope(*el.interp, c.range(), site.actual_scope);
            if (!r) continue;  // reported where the piece is connected
            const bool null = r->dir == Dir::To ? r->left > r->right : r->left < r->right;
            if (r->dir == dir || null) continue;
            port_error(el, site,
                       fmt::format("the slice {} {} {} of the port is in the other direction than "
                                   "the port's index range ({}) (LRM 8.5)",
                                   r->left, dir_word(r->dir), r->right, dir_word(dir)));
            return false;
        }
    }
    return true;
}

bool record_pieces_fit(Elaborator& el, const PortSite& site, const sema::MapAssociation& m) {
    const sema::Db& db = el.db();
    const sema::TypeId ty = port_type(el, site.port);
    if (m.elements.empty() || !db.types[sema::base_type(db, ty)].get_if<sema::RecordDef>())
        return true;
    EvalResult shape = elab_default_of_type(*el.interp, ty, site.instance_scope);
    if (!shape) return true;
    for (const sema::AggregateElement& piece : m.elements) {
        std::vector<Place> places;
        std::optional<Value> level = *shape;
        for (const sema::Choice& c : db.exprs.choices(piece.choices)) {
            if (!level) break;
            if (c.kind == sema::ChoiceKind::Element) {
                places.push_back(Place::field_of(c.element()));
            } else if (c.kind == sema::ChoiceKind::Expr) {
                EvalResult v = elab_eval_expr(*el.interp, c.expr(), site.instance_scope);
                if (!v) return true;  // reported where the piece is connected
                places.push_back(Place::index(index_of(*v)));
            } else if (c.kind == sema::ChoiceKind::Range) {
                auto r = elab_range_in_scope(*el.interp, c.range(), site.instance_scope);
                if (!r) return true;
                places.push_back(Place::slice(r->left, r->dir, r->right));
            } else {
                return true;
            }
            EvalResult next = select_value_place(*level, places.back());
            level = next ? std::optional<Value>(std::move(*next)) : std::nullopt;
        }
        if (!level || !level->is_array()) continue;
        const std::optional<Value> actual = elab_port_actual(el, piece.value, site.actual_scope);
        if (!actual || !actual->is_array()) continue;
        const uint64_t mine = level->array().length();
        const uint64_t theirs = actual->array().length();
        if (mine == theirs) continue;
        port_error(el, site,
                   fmt::format("the length of the actual ({}) is not that of the formal {} ({}) "
                               "(LRM 14.3.5)",
                               theirs, formal_part_text(el, site, places), mine));
        return false;
    }
    return true;
}

std::optional<Rc<SignalRef>> aggregate_port_ref(Elaborator& el, const PortSite& site,
                                                sema::ExprId aggregate) {
    const sema::Db& db = el.db();
    const auto elements = db.exprs.elements(aggregate);
    for (const sema::AggregateElement& e : elements)
        if (db.exprs.choices(e.choices).size() != 1) return std::nullopt;
    std::optional<std::vector<FormalChoice>> choices =
        elab_eval_range(*el.interp, elements, site.actual_scope);
    if (!choices || choices->size() != elements.size()) return std::nullopt;
    std::vector<SignalPart> parts;
    for (size_t i = 0; i < elements.size(); ++i) {
        EvalResult v = run_in_scratch(*el.interp, site.actual_scope,
                                      [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
                                          Lx x = lower_expr(lower, elements[i].value);
                                          return eval_signal_expr(ctx, x, frame);
                                      });
        if (!v || !v->is_signal()) return std::nullopt;
        Rc<SignalRef> ref = Rc<SignalRef>::adopt(const_cast<SignalRef*>(&v->signal()));
        ++ref->refs;
        parts.push_back(SignalPart{place_of((*choices)[i]), std::move(ref)});
    }
    std::optional<Value> shape =
        elab_actual_subtype(*el.interp, site.port, *choices, site.instance_scope);
    int64_t left = 0;
    Dir dir = Dir::To;
    if (shape && shape->is_array()) {
        left = shape->array().left;
        dir = shape->array().dir;
    }
    return new_signal_ref_node(port_type(el, site.port), left, dir, std::move(shape),
                               std::move(parts));
}

void drive_port_pieces(Elaborator& el, const PortSite& site, const sema::MapAssociation& m) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    const std::optional<Value> port = port_signal(site);
    if (!port) return;
    std::optional<Value> init;
    if (const Value* v = el.signal_inits.get(port->signal().id);
        v && !port->signal().parts && !port->signal().view)
        init = *v;
    else if (EvalResult d =
                 elab_default_of_type(interp, port_type(el, site.port), site.instance_scope))
        init = std::move(*d);

    // The places of each piece in the port, checked against the port's index ranges.
    std::vector<std::vector<Place>> targets;
    for (const sema::AggregateElement& piece : m.elements) {
        std::vector<Place> places;
        std::optional<Value> level = init;
        for (const sema::Choice& c : db.exprs.choices(piece.choices)) {
            Place place;
            switch (c.kind) {
                case sema::ChoiceKind::Expr: {
                    EvalResult v = elab_eval_expr(interp, c.expr(), site.instance_scope);
                    if (!v) return port_error(el, site, v.error());
                    place = Place::index(index_of(*v));
                    break;
                }
                case sema::ChoiceKind::Range: {
                    auto r = elab_range_in_scope(interp, c.range(), site.instance_scope);
                    if (!r) return port_error(el, site, r.error());
                    const bool null = r->dir == Dir::To ? r->left > r->right : r->left < r->right;
                    if (level && level->is_array() && level->array().dir != r->dir && !null)
                        return port_error(
                            el, site,
                            fmt::format("the slice {} {} {} of the port is in the other direction "
                                        "than the port's index range ({}) (LRM 8.5)",
                                        r->left, dir_word(r->dir), r->right,
                                        dir_word(level->array().dir)));
                    place = Place::slice(r->left, r->dir, r->right);
                    break;
                }
                case sema::ChoiceKind::Element:
                    place = Place::field_of(c.element());
                    break;
                case sema::ChoiceKind::Others:
                    return port_error(el, site,
                                      "this association of a part of a port is not supported yet");
            }
            if (level) {
                EvalResult next = select_value_place(*level, place);
                level = next ? std::optional<Value>(std::move(*next)) : std::nullopt;
            }
            places.push_back(place);
        }
        // The port starts with every piece's value in its place.
        if (init)
            if (std::optional<Value> v = elab_port_actual(el, piece.value, site.actual_scope))
                if (EvalResult whole = insert_value_part(*init, places, std::move(*v)))
                    init = std::move(*whole);
        targets.push_back(std::move(places));
    }

    // A piece whose actual names a signal is that signal, without a process between them that
    // would make the port lag it by a delta; the port then reads through its pieces. An
    // inertial piece keeps its process: it is an implicit signal, a delta behind.
    const SignalRef& own = port->signal();
    std::vector<std::optional<Value>> named(m.elements.size());
    bool by_parts = !own.view && !own.parts;
    for (size_t n = 0; by_parts && n < m.elements.size(); ++n) {
        const sema::AggregateElement& piece = m.elements[n];
        if (targets[n].size() != 1) by_parts = false;
        const bool inertial = n < m.element_inertial.size() && m.element_inertial[n];
        if (!by_parts || inertial || !is_signal_name(db, piece.value, *site.actual_scope) ||
            actual_converts_signal(db, piece.value, *site.actual_scope))
            continue;
        EvalResult v = run_in_scratch(interp, site.actual_scope,
                                      [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
                                          Lx x = lower_expr(lower, piece.value);
                                          return eval_signal_expr(ctx, x, frame);
                                      });
        if (v && v->is_signal()) named[n] = std::move(*v);
    }
    std::vector<SignalPart> parts;
    for (size_t n = 0; by_parts && n < m.elements.size(); ++n) {
        Rc<SignalRef> ref;
        if (named[n]) {
            ref = Rc<SignalRef>::adopt(const_cast<SignalRef*>(&named[n]->signal()));
            ++ref->refs;
        } else {
            Rc<SignalRef> whole = Rc<SignalRef>::adopt(const_cast<SignalRef*>(&own));
            ++whole->refs;
            auto part = select_signal(whole, targets[n]);
            if (!part) {
                by_parts = false;
                break;
            }
            ref = std::move(*part);
        }
        parts.push_back(SignalPart{targets[n][0], std::move(ref)});
    }
    bool any_named = false;
    for (const auto& v : named) any_named = any_named || v.has_value();
    std::optional<Rc<SignalRef>> composite;
    if (by_parts && any_named)
        composite = new_signal_ref_node(own.ty, own.left, own.dir,
                                        init ? init : own.shape, std::move(parts));

    const std::string name(port_name(el, site.port));
    for (size_t n = 0; n < m.elements.size(); ++n) {
        if (composite && named[n]) continue;
        const sema::AggregateElement& piece = m.elements[n];
        const AnalyzedExpr& actual = db.exprs[piece.value];
        std::optional<ImplicitOperand> target = port_part(el, site, *port, targets[n], actual.span);
        if (!target)
            return port_error(el, site,
                              "this association of a part of a port is not supported yet");
        make_assignment_process(el, fmt::format("{}/_map_{}_{}", site.instance_path, name, n),
                                std::move(*target), ImplicitOperand::of_expr(piece.value),
                                site.instance_scope, {}, init, false,
                                actual_converts_signal(db, piece.value, *site.actual_scope));
    }
    if (composite) {
        site.instance_scope->values[site.port] = Value::of_signal(std::move(*composite));
        bind_port_value(el, site.port, site.instance_scope);
    }
}

void drive_output_actual(Elaborator& el, const PortSite& site, const sema::MapAssociation& m) {
    const sema::Db& db = el.db();
    if (!m.actual || db.exprs[*m.actual].kind != AnalyzedExprKind::Aggregate)
        return port_error(el, site,
                          "an output port can be associated only with a signal name or parts of "
                          "one (LRM 6.5.6.3)");
    const std::optional<Value> port = port_signal(site);
    if (!port) return;
    const std::optional<Value> init =
        elab_object_subtype(*el.interp, site.port, site.instance_scope);
    const std::string name(port_name(el, site.port));
    const auto elements = db.exprs.elements(*m.actual);
    for (size_t n = 0; n < elements.size(); ++n) {
        const sema::AggregateElement& e = elements[n];
        std::optional<std::vector<FormalChoice>> choice =
            elab_eval_range(*el.interp, elements.subspan(n, 1), site.actual_scope);
        if (!choice || choice->size() != 1)
            return port_error(el, site, "this association of an output port is not supported yet");
        const Place place = place_of(choice->front());
        const AnalyzedExpr& actual = db.exprs[e.value];
        std::optional<ImplicitOperand> part =
            port_part(el, site, *port, std::span(&place, 1), actual.span);
        if (!part)
            return port_error(el, site, "this association of an output port is not supported yet");
        std::optional<Value> part_init;
        if (init)
            if (EvalResult v = select_value_place(*init, place)) part_init = std::move(*v);

        make_assignment_process(el, fmt::format("{}/_map_{}_{}", site.instance_path, name, n),
                                ImplicitOperand::of_expr(e.value), std::move(*part),
                                site.instance_scope, {}, std::move(part_init), false, false);
    }
}

}  // namespace vexa::sim
