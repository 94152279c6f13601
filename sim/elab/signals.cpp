/*
 * Turns declared signals and ports into kernel signals of el.design, and later turns names of
 * signals into the kernel parts they cover. A declaration gets its initial value first, because
 * the bounds of that value fix the size of the signal; declare_signal then makes one kernel signal
 * or a tree of them, and the resulting reference is entered in the scope's values. On the way the
 * representation, initial value and word flag of each kernel signal are stored in maps of the
 * elaborator. The name functions read those maps and the scope, so a signal must be declared
 * before a name of it is resolved.
 */
#include "sim/elab/signals.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/lookups.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/resolution.h"
#include "sim/elab/scratch.h"
#include "sim/elab/type_predicates.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sim {

namespace {

using kernel::SignalRepr;

std::string_view decl_name(const sema::Db& db, sema::DeclId d) {
    return db.text(db.decls[d].name);
}

// The representation of one kernel signal of subtype `ty` holding `init`.
SignalRepr signal_repr(const sema::Db& db, sema::TypeId ty, const Value& init) {
    const sema::TypeId base = sema::base_type(db, ty);
    // std_ulogic is itself a scalar type, so this test has to precede the one for scalars, which
    // would give it an integer representation.
    const bool logic_base = db.standard_types.std_ulogic && base == *db.standard_types.std_ulogic;
    if (logic_base) return SignalRepr::logic(1, chain_resolution(db, ty).has_value());
    const sema::TypeDef& b = db.types[base];
    if (is_scalar_type(db, base)) return SignalRepr::integer();
    if (b.kind() == sema::TypeKind::Generic) {
        // A generic type of a class other than Private and None is held as an integer; those two
        // go on to the tests below.
        const sema::GenericTypeClass c = sema::generic_type_class(db, base);
        if (c != sema::GenericTypeClass::Private && c != sema::GenericTypeClass::None)
            return SignalRepr::integer();
    }
    if (const auto* a = b.get_if<sema::ArrayDef>();
        a && a->indexes.size() == 1 && db.standard_types.std_ulogic &&
        sema::base_type(db, a->element) == *db.standard_types.std_ulogic) {
        // The width comes from the initial value, not from the type, which may be unconstrained: a
        // value of 8 elements gives 8. A value that is no array counts as one element.
        const uint32_t width = init.is_array() ? static_cast<uint32_t>(init.array().length()) : 1;
        // The resolution may sit on the array subtype or on its element subtype; either one makes
        // the vector resolved.
        const bool resolved = chain_resolution(db, ty).has_value() ||
                              chain_resolution(db, a->element).has_value();
        return SignalRepr::logic(width, resolved);
    }
    const LogicClass c = logic_class(db, ty);
    if (c != LogicClass::Other)
        return SignalRepr::logic(static_cast<uint32_t>(scalar_count(init)),
                                 c == LogicClass::Resolved);
    // The rest is stored as encoded words. The initial value is encoded here just to learn the
    // size, so it must already have its final bounds.
    std::vector<uint8_t> words;
    encode_value_words(init, words);
    return SignalRepr::bytes(static_cast<uint32_t>(words.size()));
}

// The VHDL function that resolves a kernel signal of `ty` and its depth; none when nothing or
// the kernel's std_logic table resolves it.
std::optional<ChainResolution> user_resolution(const sema::Db& db, sema::TypeId ty,
                                               const SignalRepr& repr) {
    if (repr.kind == kernel::ReprKind::Logic) {
        // For logic signals just the function named by the subtype itself counts. Without one the
        // result is none, which leaves the signal to the kernel's table even when repr says it is
        // resolved.
        const std::optional<ResolutionFunction> f = resolution_function_of(db, ty);
        if (!f) return std::nullopt;
        return ChainResolution{f->function, f->each_element ? 1u : 0u};
    }
    if (std::optional<ChainResolution> r = chain_resolution(db, ty)) return r;
    const auto* a = db.types[sema::base_type(db, ty)].get_if<sema::ArrayDef>();
    if (!a) return std::nullopt;
    std::optional<ChainResolution> r = chain_resolution(db, a->element);
    // The depth found for the element counts from the element, so the array around it adds one
    // level: a function that resolves whole elements, depth 0, becomes depth 1 for the array.
    if (r) r->depth += 1;
    return r;
}

// Whether some 'LAST_VALUE or 'LAST_EVENT name reaches into the elements of the signal `decl`.
bool needs_element_history(const sema::Db& db, sema::DeclId decl, const SignalRepr& repr) {
    if (!db.signal_history_used) return false;
    // A logic signal of a single element has nothing below it to keep a history for.
    if (repr.kind == kernel::ReprKind::Logic && repr.count < 2) return false;
    // The first flag is not tied to a declaration: once it is set, the signals that got past the
    // tests above all keep element history.
    return db.interface_signal_subelement || db.subelement_signals.contains(decl);
}

// The whole text of a signal's name, for its errors.
std::string name_text(const Elaborator& el, const SignalName& name) {
    // A signal directly under the root is named by its leaf alone, with no separator in front.
    if (name.parent == kernel::PathTree::kRoot) return name.leaf;
    return fmt::format("{}/{}", el.design.names.text(name.parent), name.leaf);
}

// One kernel signal.
std::optional<Rc<SignalRef>> declare_one_signal(Elaborator& el, sema::DeclId decl,
                                                const SignalName& name, sema::TypeId ty,
                                                Value init, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    // These bounds stay at 0 and To for a value that is no array.
    int64_t left = 0;
    Dir dir = Dir::To;
    if (init.is_array()) {
        left = init.array().left;
        dir = init.array().dir;
    }
    const SignalRepr repr = signal_repr(db, ty, init);
    // Encoding and the size test both come before add_signal, so a signal refused by either leaves
    // nothing in the design.
    auto bytes = store_signal_bytes(repr, init);
    if (!bytes) {
        add_error(el, name_text(el, name), bytes.error());
        return std::nullopt;
    }
    if (!kernel::design_values_fit(el.design, bytes->size())) {
        add_error(el, name_text(el, name),
                  "the values of the design's signals take more than the 4096 MiB a run can hold");
        return std::nullopt;
    }
    const kernel::SignalId id = kernel::add_signal(el.design, name.parent, name.leaf, repr,
                                                   std::move(*bytes));
    kernel::DesignSignal& ds = el.design.signals[kernel::idx(id)];
    // A bus gets 1 and the other guarded kind 2; an unguarded signal keeps the default of the
    // field.
    if (const sema::SignalKind* k = db.guarded_signals.get(decl))
        ds.guard_kind = *k == sema::SignalKind::Bus ? 1 : 2;
    ds.element_history = needs_element_history(db, decl, repr);
    el.signal_reprs[id] = repr;
    // True for signals stored as words rather than one byte per logic element. elab_eval_name
    // passes this map on to find byte ranges, so it must agree with repr.
    el.signal_words[id] = repr.kind != kernel::ReprKind::Logic;

    SignalRow row;
    row.initial = init;
    row.repr = repr;
    row.signal = id;
    row.ty = ty;
    row.scope = el.current_scope;
    row.decl = decl;
    row.hidden = el.scopes[el.current_scope].hidden != 0 ||
                 is_marked_file(db, sema::decl_file(db, decl));
    // The index is taken before the row is appended: with 3 rows present it stores 3, which is
    // where the next line puts the new row.
    el.scopes[el.current_scope].signals.push_back(static_cast<uint32_t>(el.signal_rows.size()));
    el.signal_rows.push_back(std::move(row));

    if (std::optional<ChainResolution> r = user_resolution(db, ty, repr)) {
        // The resolver takes its own copy of init, which is needed twice more: as the stored
        // initial value and, moved at the end, as the shape of the reference.
        el.design.resolvers[id] = make_signal_resolver(el.interp, scope, r->function, r->depth, ty,
                                                       repr, init, left, dir);
        el.resolved_signals.insert(id);
    }
    el.signal_inits[id] = init;
    return whole_signal_ref(id, ty, std::move(init));
}

}  // namespace

// Splits a record or array into one signal per field or element, calling itself for each, until
// needs_element_signals says a part can be one kernel signal. A result of none means that a part
// failed and its error has already been added, so callers pass it on without a message of their
// own.
std::optional<Rc<SignalRef>> declare_signal(Elaborator& el, sema::DeclId decl,
                                            const SignalName& name, sema::TypeId ty, Value init,
                                            const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    if (!needs_element_signals(db, ty, el.layout_cache))
        return declare_one_signal(el, decl, name, ty, std::move(init), scope);
    const sema::TypeDef& base = db.types[sema::base_type(db, ty)];
    std::vector<SignalPart> parts;
    int64_t left = 0;
    Dir dir = Dir::To;
    if (const auto* rec = base.get_if<sema::RecordDef>(); rec && init.is_record()) {
        const std::vector<Value>& fields = init.fields();
        for (uint32_t i = 0; i < fields.size() && i < rec->elements.size(); ++i) {
            // The parent path stays the same and just the leaf grows, so field f of element 3 of
            // signal s is called s(3).f.
            const SignalName element{name.parent,
                                     fmt::format("{}.{}", name.leaf, db.text(rec->elements[i].name))};
            auto part = declare_signal(el, decl, element, rec->elements[i].type, fields[i], scope);
            if (!part) return std::nullopt;
            parts.push_back(SignalPart{Place::field_of(i), std::move(*part)});
        }
    } else if (const auto* arr = base.get_if<sema::ArrayDef>();
               arr && init.is_array() && init.array().length() > 0) {
        const Array& a = init.array();
        left = a.left;
        dir = a.dir;
        for (uint64_t i = 0; i < a.length(); ++i) {
            // The name and the place use the declared index, while array_get takes the position
            // from the left. For 7 downto 0, position 2 is index 5; for 3 to 6 it is also index 5.
            const int64_t index =
                a.dir == Dir::To ? a.left + int64_t(i) : a.left - int64_t(i);
            const SignalName element{name.parent, fmt::format("{}({})", name.leaf, index)};
            auto part = declare_signal(el, decl, element, arr->element, array_get(a, i), scope);
            if (!part) return std::nullopt;
            parts.push_back(SignalPart{Place::index(index), std::move(*part)});
        }
    } else {
        // Reached for an empty array, which has no elements to make signals of, and for a value
        // whose form does not match its type.
        return declare_one_signal(el, decl, name, ty, std::move(init), scope);
    }
    // This node gets no kernel signal of its own; the parts lead to them. The value is moved last
    // because the loops above read their fields and elements out of it.
    return new_signal_ref_node(ty, left, dir, std::move(init), std::move(parts));
}

std::optional<Rc<SignalRef>> declare_port_signal(Elaborator& el, sema::DeclId port,
                                                 const Rc<DeclScope>& scope, Value value) {
    const sema::Db& db = el.db();
    const auto* o = db.decls[port].get_if<sema::ObjectData>();
    const sema::TypeId ty = o ? o->type : sema::kFallbackType;
    const SignalName name{design_parent(el, *scope), std::string(decl_name(db, port))};
    // The caller supplies the initial value of a port, so nothing is evaluated or fitted to the
    // subtype here.
    std::optional<Rc<SignalRef>> ref = declare_signal(el, port, name, ty, std::move(value), scope);
    // Entered under the port's own declaration, which is how later names in this scope find the
    // signal.
    if (ref) scope->values[port] = Value::of_signal(*ref);
    return ref;
}

void warn_port_subtype(Elaborator& el, std::string message, std::string_view hint) {
    syntax::Diagnostic d;
    d.message = std::move(message);
    d.help = std::string(hint);
    d.lrm = "14.3.5";
    // The message starts out as an error in spite of the function's name. The rule overrides may
    // then change its level or drop it, and the level that is left picks the list it goes to.
    d.level = syntax::DiagLevel::Error;
    d.rule = syntax::Rule::PortSubtype;
    std::optional<syntax::Diagnostic> kept = syntax::apply_rule_overrides(el.rule_overrides, d);
    if (!kept) return;
    std::string line =
        fmt::format("{} (LRM {}{}) [{}]", kept->message, "14.3.5",
                    kept->help ? fmt::format("; {}", *kept->help) : std::string(), "port-subtype");
    if (kept->level == syntax::DiagLevel::Error)
        el.errors.push_back(std::move(line));
    else
        el.warnings.push_back(std::move(line));
}

std::optional<Rc<SignalRef>> elab_object_decl(Elaborator& el, sema::DeclId decl,
                                              const Rc<DeclScope>& scope,
                                              std::optional<sema::ExprId> init) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    const auto* o = db.decls[decl].get_if<sema::ObjectData>();
    const sema::TypeId ty = o ? o->type : sema::kFallbackType;
    const SignalName name{design_parent(el, *scope), std::string(decl_name(db, decl))};
    // An expression given by the caller wins over the default of the declaration. With neither,
    // the value comes from the subtype source or from the type.
    if (!init && o) init = o->default_value;
    EvalResult v = std::unexpected(std::string());
    if (init) {
        v = elab_eval_initial(interp, *init, ty, scope);
        // Fitting comes after evaluation because the kernel signal takes its size and index bounds
        // from this value.
        if (v) v = elab_fit_to_subtype(interp, std::move(*v), ty, scope);
    } else if (const sema::ExprId* source = db.object_subtype_sources.get(decl)) {
        // Declared with the 'SUBTYPE or 'ELEMENT of an object: it takes that object's constraints.
        const sema::ExprId prefix = *source;
        v = run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
            // A whole signal gives its shape without being read.
            EvalResult object = std::unexpected(std::string());
            const sema::AnalyzedExpr& x = db.exprs[prefix];
            std::optional<Value> named;
            if (x.kind == sema::AnalyzedExprKind::Name) named = decl_scope_lookup(*scope, x.decl());
            // The stored shape is enough for the bounds; a prefix that is no such signal has to be
            // lowered and evaluated for its value.
            if (named && named->is_signal() && named->signal().shape) {
                object = *named->signal().shape;
            } else {
                Lx lowered = lower_expr(lower, prefix);
                object = eval_expr(ctx, lowered, frame);
            }
            // For 'ELEMENT the shape wanted is that of one element, so one array level is taken
            // off before the value is conformed to ty.
            if (object && db.object_element_subtypes.contains(decl))
                object = element_shape(*object);
            if (!object) return object;
            return conform_to_type(ctx, ty, *object, frame);
        });
    } else {
        v = elab_default_of_type(interp, ty, scope);
    }
    if (!v) {
        // Failures from the three ways of getting a value are reported here, once, under the
        // signal's full name.
        add_error(el, name_text(el, name), v.error());
        return std::nullopt;
    }
    std::optional<Rc<SignalRef>> ref = declare_signal(el, decl, name, ty, std::move(*v), scope);
    if (ref) scope->values[decl] = Value::of_signal(*ref);
    return ref;
}

void elab_package_signals(Elaborator& el, const Rc<DeclScope>& root) {
    const sema::Db& db = el.db();
    std::vector<sema::DeclId> packages;
    PackageUnits units = package_units(db);
    while (std::optional<sema::DeclId> unit = next_package_unit(units)) packages.push_back(*unit);
    // Sorting makes the order in which packages get their signals independent of the order of the
    // walk, and it brings repeated packages together, which std::unique needs to drop them.
    std::sort(packages.begin(), packages.end());
    packages.erase(std::unique(packages.begin(), packages.end()), packages.end());
    for (sema::DeclId p : packages) {
        const sema::RegionId region = db.decls[p].as<sema::PackageData>().region;
        std::vector<sema::DeclId> signals;
        for (sema::DeclId d : db.regions[region].decls) {
            const auto* o = db.decls[d].get_if<sema::ObjectData>();
            if (o && o->cls == sema::ObjectClass::Signal) signals.push_back(d);
        }
        // A package without signals gets no scope and no row.
        if (signals.empty()) continue;
        // Used when no library lists the package among its units.
        std::string_view library = "work";
        for (const sema::DesignLibrary& lib : db.libraries) {
            const bool holds = std::any_of(lib.units.begin(), lib.units.end(),
                                           [&](const auto& u) { return u.second == p; });
            if (holds) {
                library = db.text(lib.name);
                break;
            }
        }
        // Signal s of package p in library lib ends up in the scope with path /lib.p.
        const std::string name = fmt::format("{}.{}", library, decl_name(db, p));
        Rc<DeclScope> scope = new_instance_scope(root, fmt::format("/{}", name));
        register_unit_name(*el.interp, scope);
        const sema::FileId saved_file = el.current_file;
        const std::optional<sema::DeclId> saved_unit = el.current_unit;
        // The current file and unit point at the package while its scope is entered and again
        // around each declaration, so that what is recorded then belongs to the package. The
        // caller's values are put back each time.
        el.current_file = sema::decl_file(db, p);
        el.current_unit = p;
        const uint32_t saved_row =
            enter_scope(el, name, scope, ScopeKind::package(p), std::nullopt);
        el.current_file = saved_file;
        el.current_unit = saved_unit;
        for (sema::DeclId d : signals) {
            const sema::FileId file = el.current_file;
            const std::optional<sema::DeclId> unit = el.current_unit;
            el.current_file = sema::decl_file(db, p);
            el.current_unit = p;
            std::optional<Rc<SignalRef>> ref = elab_object_decl(el, d, scope, std::nullopt);
            el.current_file = file;
            el.current_unit = unit;
            // elab_object_decl has entered the signal in the package's scope; this second entry
            // lets lookups that start outside that scope find it in the root.
            if (ref) root->values[d] = Value::of_signal(*ref);
        }
        // Signal rows are filed under el.current_scope, so it goes back to the caller's row once
        // the package is done.
        el.current_scope = saved_row;
    }
}

namespace {

kernel::ImplicitKind implicit_kind(sema::AttrKind k) {
    switch (k) {
        case sema::AttrKind::Stable:
            return kernel::ImplicitKind::Stable;
        case sema::AttrKind::Quiet:
            return kernel::ImplicitKind::Quiet;
        case sema::AttrKind::Delayed:
            return kernel::ImplicitKind::Delayed;
        // The caller has already checked is_implicit_signal_attr, so this covers what is left of
        // those attributes.
        default:
            return kernel::ImplicitKind::Transaction;
    }
}

// The whole parts of the implicit signal an attribute name denotes (made in the design the first
// time); false when it denotes none.
bool implicit_signal_parts(Elaborator& el, const sema::AnalyzedExpr& x,
                           const Rc<DeclScope>& scope, std::vector<kernel::SignalPart>& out) {
    Interp& interp = *el.interp;
    // An attribute without an argument has parameter 0.
    int64_t parameter = 0;
    if (std::optional<sema::ExprId> arg = x.attr_arg()) {
        EvalResult v = elab_eval_expr(interp, *arg, scope);
        if (!v) return false;
        if (v->is_real()) {
            const double r = v->real_value();
            // Converting a double outside the range of int64_t is undefined in C++, so NaN becomes
            // 0 and values from 2^63 up or from -2^63 down are clamped. Others lose their
            // fraction: 2.7 gives 2.
            parameter = std::isnan(r) ? 0
                        : r >= 9.2233720368547758e18 ? INT64_MAX
                        : r <= -9.2233720368547758e18 ? INT64_MIN
                                                       : static_cast<int64_t>(r);
        } else {
            VEXA_CHECK(v->is_int(), fmt::format("expected a discrete value, found {}",
                                                debug_text(*v)));
            parameter = v->int_value();
        }
        // A negative parameter denotes no signal. The test also lets creator cast to an unsigned
        // type without changing the value. A real of -0.5 has become 0 by now and passes.
        if (parameter < 0) return false;
    }
    const sema::ExprId prefix = x.attr_prefix().value();
    auto ref = run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx& lower,
                                                 Frame& frame) {
        Lx lowered = lower_expr(lower, prefix);
        // Gives a reference to the signal in the prefix, not its present value, since the implicit
        // signal is built on the signal itself.
        return eval_signal_attr_prefix(ctx, lowered, frame);
    });
    if (!ref) return false;
    auto bytes_per_element = [&](kernel::SignalId id) -> uint32_t {
        const SignalRepr* r = el.signal_reprs.get(id);
        // Logic takes one byte per element and the rest an 8-byte word, which is also the answer
        // for a signal without a recorded representation.
        return r && r->kind == kernel::ReprKind::Logic ? 1 : 8;
    };
    auto creator = [&](kernel::ImplicitKind kind, int64_t param,
                       std::vector<kernel::SignalPart> parts) {
        return kernel::design_implicit_signal(el.design, kind, static_cast<uint64_t>(param),
                                              std::move(parts));
    };
    std::optional<Rc<SignalRef>> implicit = build_signal_ref_parts(
        implicit_kind(x.attr()), parameter, **ref, x.ty, bytes_per_element, creator);
    if (!implicit) return false;
    std::vector<kernel::SignalId> ids;
    collect_signal_ids(**implicit, ids);
    // The implicit signal may be made of several kernel signals; each is added whole.
    for (kernel::SignalId id : ids) out.push_back(kernel::SignalPart::whole(id));
    return true;
}

// The error of selecting the static parts of a name from its signal's bounds; none when each
// lies inside (or the name is not one this check covers).
std::optional<std::string> selection_error(Elaborator& el, sema::ExprId name,
                                           const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    const sema::AnalyzedExpr& root = db.exprs[name_root(db, name)];
    if (root.kind != sema::AnalyzedExprKind::Name) return std::nullopt;
    const auto* o = db.decls[root.decl()].get_if<sema::ObjectData>();
    if (!o) return std::nullopt;
    auto target = run_in_scratch(*el.interp, scope,
                                 [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                                     return elab_signal_target(ctx, name, frame);
                                 });
    // No check is made when the target cannot be found now, as with an index that is not static,
    // when the signal is split into parts, or when nothing is selected.
    if (!target || target->ref->parts || target->places.empty()) return std::nullopt;
    const SignalRef& ref = *target->ref;
    std::optional<Value> shape;
    // The shape comes from the view if there is one, then from the reference's own shape, then
    // from the initial value stored at declaration. The last two are given the bounds of the
    // reference, since the indexes in the name are counted in those.
    if (ref.view) {
        shape = ref.view->shape;
    } else if (ref.shape) {
        shape = with_array_bounds(*ref.shape, ref.left, ref.dir);
    } else if (const Value* init = el.signal_inits.get(ref.id)) {
        shape = with_array_bounds(*init, ref.left, ref.dir);
    }
    if (!shape) return std::nullopt;
    // The selection is tried on the shape just for its error; the selected value is not used.
    ValuePartResult part = select_value_part(*shape, target->places);
    if (part) return std::nullopt;
    return std::move(part.error());
}

}  // namespace

bool selection_fits(Elaborator& el, sema::ExprId name, const Rc<DeclScope>& scope) {
    std::optional<std::string> error = selection_error(el, name, scope);
    if (!error) return true;
    // The message names the subtype of the innermost prefix whose own selection leaves it.
    const sema::Db& db = el.db();
    std::vector<sema::ExprId> chain;  // the name and its selected prefixes, outermost first
    // Follows prefixes while they are indexes, slices or fields. For m(9)(2) the chain is m(9)(2),
    // then m(9); m itself is left out.
    for (sema::ExprId e = name;; e = db.exprs[e].prefix()) {
        const sema::AnalyzedExprKind k = db.exprs[e].kind;
        if (k != sema::AnalyzedExprKind::Index && k != sema::AnalyzedExprKind::Slice &&
            k != sema::AnalyzedExprKind::Field)
            break;
        chain.push_back(e);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A field has no bounds to leave, so it cannot be the prefix to blame.
        if (db.exprs[*it].kind == sema::AnalyzedExprKind::Field) continue;
        // Goes from the innermost prefix outwards and stops at the first that fails by itself. If
        // 9 lies outside m, then m(9) fails first and the message names the subtype of m, not that
        // of its element. The last entry is the whole name, already known to fail, so it is not
        // tested again.
        if (it + 1 != chain.rend() && !selection_error(el, *it, scope)) continue;
        *error += " of ";
        *error += sema::type_display_name(db, db.exprs[db.exprs[*it].prefix()].ty);
        break;
    }
    // The position is the start of the whole name, even when an inner prefix is the one that
    // failed.
    const syntax::SourcePos pos{el.current_file.value, db.exprs[name].span.start};
    el.errors.push_back(fmt::format("{}: {}: {}", scope->path(),
                                    syntax::format_location(el.interp->sources, pos), *error));
    return false;
}

std::optional<std::vector<kernel::SignalPart>> resolve_static_signal_name(
    Elaborator& el, std::span<const sema::ExprId> names, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    // Parts are gathered in the order of the names. One name that cannot be resolved makes the
    // whole result none, so callers do not get a partial list.
    std::vector<kernel::SignalPart> out;
    std::vector<SignalRange> ranges;
    std::vector<kernel::SignalId> ids;
    for (sema::ExprId name : names) {
        const sema::AnalyzedExpr& x = db.exprs[name];
        if (x.kind == sema::AnalyzedExprKind::Attr &&
            x.attr_prefix().kind == sema::AttrPrefixKind::Value &&
            is_implicit_signal_attr(x.attr())) {
            // Handled before the other names because such a signal may first have to be created in
            // the design.
            if (!implicit_signal_parts(el, x, scope, out)) return std::nullopt;
            continue;
        }
        // A selection outside its bounds has put its own error in the list by the time this
        // returns none.
        if (x.kind != sema::AnalyzedExprKind::Name && !selection_fits(el, name, scope))
            return std::nullopt;
        // A selected part narrows to its bytes; a plain name stays the whole signal.
        ranges.clear();
        if (x.kind != sema::AnalyzedExprKind::Name) elab_eval_name(el, name, scope, ranges);
        // An empty list means that no byte range was found, and the name then falls through to the
        // whole signals below.
        if (!ranges.empty()) {
            for (const SignalRange& r : ranges)
                out.push_back(kernel::SignalPart::range(r.id, r.start, r.end));
            continue;
        }
        // Nothing narrowed: the signal the base denotes, whole.
        ids.clear();
        collect_root_signal_ids(db, name, *scope, ids);
        if (ids.empty()) {
            // When the root lookup finds no signal, the name is evaluated as a signal prefix
            // instead, and the signals come from the reference this gives.
            auto ref = run_in_scratch(*el.interp, scope,
                                      [&](ExecCtx& ctx, const LowerCtx& lower, Frame& frame) {
                                          Lx lowered = lower_expr(lower, name);
                                          return eval_signal_attr_prefix(ctx, lowered, frame);
                                      });
            if (!ref) return std::nullopt;
            collect_signal_ids(**ref, ids);
        }
        if (ids.empty()) return std::nullopt;
        for (kernel::SignalId id : ids) out.push_back(kernel::SignalPart::whole(id));
    }
    return out;
}

void elab_name_byte_ranges(Interp& interp, sema::ExprId name, const Rc<DeclScope>& scope,
                           const platform::HashMap<kernel::SignalId, Value>& shapes,
                           const platform::HashMap<kernel::SignalId, bool>& words,
                           std::vector<SignalRange>& out) {
    // The part is not known before the run when an index or a slice bound is not static: the
    // longest prefix whose part is known stands for it (`r.f(i)` drives all of `r.f`).
    const sema::Db& db = *interp.db;
    // Tries the full name, then drops one selection at a time. For a(2)(i) with i unknown, the
    // first try fails and a(2) gives the range, so the result may be wider than the part named,
    // but not narrower.
    for (sema::ExprId e = name;;) {
        auto target = run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
            return elab_signal_target(ctx, e, frame);
        });
        if (target) {
            signal_part_byte_ranges(target->ref, target->places, shapes, words, out);
            return;
        }
        const sema::AnalyzedExpr& x = db.exprs[e];
        if (x.kind != sema::AnalyzedExprKind::Index && x.kind != sema::AnalyzedExprKind::Slice &&
            x.kind != sema::AnalyzedExprKind::Field)
            break;
        e = x.prefix();
    }
    // No prefix could be located, so the whole signal found under the root's declaration stands
    // for the name. If the root is no name or denotes no signal, out is left as it was, which
    // resolve_static_signal_name sees as nothing narrowed.
    const sema::AnalyzedExpr& root = db.exprs[name_root(db, name)];
    if (root.kind != sema::AnalyzedExprKind::Name) return;
    std::optional<Value> v = decl_scope_lookup(*scope, root.decl());
    if (!v || !v->is_signal()) return;
    signal_byte_ranges(v->signal(), shapes, words, out);
}

void elab_eval_name(Elaborator& el, sema::ExprId name, const Rc<DeclScope>& scope,
                    std::vector<SignalRange>& out) {
    // Supplies the maps filled by declare_one_signal; the ranges are appended to out, so a caller
    // that reuses the vector has to clear it first.
    elab_name_byte_ranges(*el.interp, name, scope, el.signal_inits, el.signal_words, out);
}

}  // namespace vexa::sim
