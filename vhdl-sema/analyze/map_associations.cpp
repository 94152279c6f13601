/*
 * Checks the associations of generic and port maps: each element is paired with its formal, its
 * actual is analysed against the formal's type, and the rules on modes, conversions and missing
 * actuals are applied. `analyze_map_associations` turns the list into records and lets one
 * `MapAnalysis` walk them in source order, sending an element to `simple` when its name is a
 * formal and otherwise to `conversion`; both append to the shared `out` list. `check_port_actual`
 * runs that analysis first and then tests the finished associations, since it needs the analysed
 * actuals to judge modes and static names. `check_unassociated_formals` takes the same list and
 * looks at the formals it leaves out. Faults go out as diagnostics, while the return values only
 * say whether an association can be used.
 */
#include "vhdl-sema/analyze/map_associations.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/expr/aggregates.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/view_modes.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// Indexed by the numeric value of `Mode`, so the entries must keep the order of its enumerators,
// and a new mode needs an entry here before `mode_name` may be called with it.
constexpr std::string_view kModeNames[] = {"in", "out", "inout", "buffer", "linkage"};

std::string_view mode_name(Mode m) { return kModeNames[static_cast<int>(m)]; }

// Null for whatever is not a port of class signal, generics included. Callers read null as "the
// port rules do not apply", so it is a normal answer and not an error.
const ObjectData* signal_port(const Db& db, DeclId d) {
    const ObjectData* o = db.decls[d].get_if<ObjectData>();
    if (!o || o->interface != InterfaceKind::Port || o->cls != ObjectClass::Signal) return nullptr;
    return o;
}

// The type actuals of a formal are analysed against; none for an unnamed formal generic type.
std::optional<TypeId> formal_type(const Db& db, DeclId formal) {
    const ObjectData* o = db.decls[formal].get_if<ObjectData>();
    // A formal without object data has no type to read here, so universal_integer stands in for
    // it.
    TypeId t = o ? o->type : db.standard_types.universal_integer;
    TypeId base = base_type(db, t);
    // Without a type here, `simple` analyses the actual with no expected type and also skips the
    // check for an unbounded `others`.
    if (db.types[base].kind() == TypeKind::Generic && db.text(db.types[base].name).empty())
        return std::nullopt;
    return t;
}

// The same fallback as in `formal_type`, but an unnamed generic type is returned as it stands, for
// callers that need a type in every case.
TypeId formal_type_or_universal(const Db& db, DeclId formal) {
    const ObjectData* o = db.decls[formal].get_if<ObjectData>();
    return o ? o->type : db.standard_types.universal_integer;
}

// Compares the source text in lower case, so `OPEN` and `Open` match too. Callers ask this before
// they analyse an actual, because `open` is not an expression.
bool is_open_text(const NodeRef& node) { return ascii_lower(node_text(node)) == "open"; }

// An array subtype with every index constrained (no `open`).
bool fully_indexed(const Db& db, TypeId t) {
    // Climbs from the subtype through its parents, and the first index constraint met decides. For
    // a subtype that adds nothing to `bit_vector(7 downto 0)`, the first step finds no index
    // constraint and the second finds one, which gives true. The limit of 64 steps ends the walk
    // even if the parents form a loop; the answer is then false.
    for (uint32_t steps = 0; steps < 64; ++steps) {
        const TypeDef& def = db.types[t];
        const SubtypeDef* s = def.get_if<SubtypeDef>();
        // A definition that is not a subtype ends the chain: no index constraint was met on the
        // way, as with plain `bit_vector`.
        if (!s) return false;
        if (s->constraint.kind == ConstraintKind::Index) {
            // An empty entry is an index left `open`; a single one makes the whole subtype count
            // as not fully indexed.
            for (const auto& r : s->constraint.indexes)
                if (!r) return false;
            return true;
        }
        t = s->parent;
    }
    return false;
}

}  // namespace

// A generic constant or port that gets no actual (unassociated, or `open`): generic constants and
// ports of mode in need a default, other ports a fully constrained subtype (before VHDL-2008, a
// type that is not an unconstrained array type).
void report_without_actual(Analyzer& a, const NodeRef& at, DeclId formal) {
    const Db& db = a.db;
    const ObjectData* o = db.decls[formal].get_if<ObjectData>();
    // Formals that are not objects leave here without a report, so a missing actual for them has
    // to be noticed elsewhere.
    if (!o) return;
    Symbol name = db.decls[formal].name;
    if (o->interface == InterfaceKind::Generic) {
        if (o->cls == ObjectClass::Constant && !o->default_value) report_missing_actual(a, at, name);
        return;
    }
    if (o->interface != InterfaceKind::Port || o->cls != ObjectClass::Signal) return;
    // A port with a mode view is exempt from both tests below, the default value and the
    // constrained subtype.
    if (db.port_views.get(formal)) return;
    std::string_view text = db.text(name);
    if (o->mode == Mode::In) {
        if (o->default_value) return;
        diag_at_node(a, at, Rule::Association,
                     fmt::format("port `{}` of mode in has no actual and no default", text),
                     fmt::format("associate `{} => ...` in the port map, or give the port a default "
                                 "value",
                                 text),
                     "6.5.6.3");
        return;
    }
    // The older rule looks only at the array's own indexes: `bit_vector(7 downto 0)` passes
    // through `fully_indexed`, a record passes because its base is no array, and plain
    // `bit_vector` is reported. From VHDL-2008 on, `is_fully_constrained` decides for types of
    // every kind.
    bool constrained = a.version >= VhdlVersion::Vhdl2008
                           ? is_fully_constrained(db, o->type)
                           : base_kind(db, o->type) != TypeKind::Array || fully_indexed(db, o->type);
    if (constrained) return;
    diag_at_node(a, at, Rule::Association,
                 fmt::format("port `{}` has no actual, and its subtype {} is not fully constrained",
                             text, type_display_name(db, o->type)),
                 fmt::format("associate `{} => ...` with a signal, which gives the port its bounds",
                             text),
                 "6.5.6.3");
}

namespace {

// The state of one walk over one map. `records` runs parallel to the association elements given to
// `run`, index by index. `out` is both the result and the memory of which formals already have an
// association, so a formal must be pushed there as soon as it is settled. The spans do not own
// their formals, so the caller's arrays must outlive the walk.
struct MapAnalysis {
    Analyzer& a;
    std::span<const DeclId> formals;
    std::span<const DeclId> excluded;
    std::vector<AssociationRecord> records;
    std::vector<MapAssociation> out;
    std::vector<Symbol> split_formals;  // formals whose parts were reported apart
    std::vector<DeclId> failed_parts;   // formals whose parts failed once, reported then

    std::optional<DeclId> formal_named(Symbol name) const {
        for (DeclId f : formals)
            if (a.db.decls[f].name == name) return f;
        return std::nullopt;
    }
    bool has_record(DeclId f) const {
        return std::any_of(out.begin(), out.end(), [&](const auto& m) { return m.formal == f; });
    }
    // Excluded formals are skipped by `run` before their actual is analysed, so they never enter
    // `out`.
    bool is_excluded(DeclId f) const {
        return std::find(excluded.begin(), excluded.end(), f) != excluded.end();
    }

    void no_such_formal(const NodeRef& element, const AssociationRecord& r) {
        diag_at_node(a, element, Rule::Association,
                     fmt::format("there is no generic or port named `{}`", a.db.text(r.formal)),
                     std::nullopt, "6.5.7");
    }

    // The individual associations of one formal stand next to each other; reported at the
    // first one that another association separates from the rest.
    bool individual_parts_together(Symbol formal) {
        const Db& db = a.db;
        // A formal already reported fails again without a second message, so three scattered parts
        // give one diagnostic and not two.
        if (std::find(split_formals.begin(), split_formals.end(), formal) != split_formals.end())
            return false;
        // Position of the previous part of this formal. With `d(0)`, `en` and `d(1)` as records 0,
        // 1 and 2, `last` is 0 when i reaches 2; 0 + 1 is not 2, so record 1, `en`, is named as
        // the one in between.
        std::optional<size_t> last;
        for (size_t i = 0; i < records.size(); ++i) {
            const AssociationRecord& g = records[i];
            // Only named associations of a part count here. A whole association of the same formal
            // is treated like any other record and so can be the one that separates two parts.
            if (!g.named || g.formal != formal || !g.partial) continue;
            if (last && *last + 1 != i) {
                const AssociationRecord& between = records[*last + 1];
                std::string other = between.named ? fmt::format("`{}`", db.text(between.formal))
                                                   : std::string("a positional actual");
                diag_at_node(a, g.element ? *g.element : *g.partial, Rule::Association,
                             fmt::format("the associations of parts of `{}` must stand together, "
                                         "but {} comes between them",
                                         db.text(formal), other),
                             "move this association next to the others of its formal", "6.5.7.1");
                split_formals.push_back(formal);
                return false;
            }
            last = i;
        }
        return true;
    }

    // Handles an element whose name, or position, gives the formal directly. A whole association
    // adds its own entry to `out`; parts are gathered into one entry when the first of them
    // arrives. False means that the formal was left out of `out` because of a fault, reported now
    // or at an earlier part.
    bool simple(const NodeRef& element, const AssociationRecord& r, DeclId formal) {
        Db& db = a.db;
        if (!r.partial && has_record(formal)) {
            diag_at_node(a, element, Rule::Association,
                         fmt::format("`{}` is associated more than once",
                                     db.text(db.decls[formal].name)),
                         std::nullopt, "6.5.7.1");
            return false;
        }
        if (r.partial) {
            // The first part to get through the code below has collected the complete group, so
            // later parts have nothing left to add.
            if (has_record(formal)) return true;
            if (std::find(failed_parts.begin(), failed_parts.end(), formal) != failed_parts.end())
                return false;
            if (!individual_parts_together(r.formal)) return false;
            if (a.version < VhdlVersion::Vhdl2019) {
                // Before VHDL-2019 no part of a formal associated in parts may be left open.
                for (const AssociationRecord& g : records) {
                    // Skips everything except a part of this formal that is open; a part with no
                    // actual at all counts as open too.
                    if (!g.named || g.formal != r.formal || !g.partial ||
                        (g.actual && !is_open_text(*g.actual)))
                        continue;
                    diag_at_node(a, g.element ? *g.element : *g.partial, Rule::Association,
                                 fmt::format("`{}` is associated in parts, and a part of it is "
                                             "`open`: only VHDL-2019 allows that",
                                             db.text(r.formal)),
                                 "associate the part with an actual, or analyse with --std 19",
                                 "6.5.7.1");
                    failed_parts.push_back(formal);
                    return false;
                }
            }
            MapAssociation m;
            m.formal = formal;
            m.span = node_span(element.tree(), element.index());
            std::vector<AssociationRecord> group;
            // Searches the complete record list and not just the current element, because the one
            // entry must hold every part that has an actual. `element_inertial` grows together
            // with `group`, so the same index in both means the same part.
            for (const AssociationRecord& g : records)
                if (g.named && g.formal == r.formal && g.partial && g.actual) {
                    group.push_back(g);
                    m.element_inertial.push_back(g.inertial);
                }
            // No part has an actual, which only VHDL-2019 or later gets this far with. Nothing is
            // pushed, so `check_unassociated_formals` still sees the formal as one without an
            // association.
            if (group.empty()) return true;
            auto parts = collect_association_elements(a, *group.front().actual, formal,
                                                      formal_type_or_universal(db, formal), group);
            if (!parts) {
                // Remembered so that the next part of the same formal fails quietly instead of
                // collecting, and reporting, the same group again.
                failed_parts.push_back(formal);
                return false;
            }
            m.actual = parts->first;
            // `check_port_actual` relies on this: an empty `elements` marks a whole association,
            // and several of its tests are skipped for a formal associated in parts.
            m.elements = std::move(parts->second);
            out.push_back(std::move(m));
            return true;
        }
        MapAssociation m;
        m.formal = formal;
        m.inertial = r.inertial;
        m.span = node_span(element.tree(), element.index());
        // Even when this reports, the formal is still pushed below with no actual. That lets a
        // second association of it be found as a duplicate, and keeps `check_unassociated_formals`
        // from reporting the same gap again.
        if (!r.actual || is_open_text(*r.actual)) report_without_actual(a, element, formal);
        if (r.actual && !is_open_text(*r.actual)) {
            const ObjectData* port = signal_port(db, formal);
            // Tested on the syntax, before the expression is analysed, so that `q => (a, b)` on an
            // output gets this advice and not whatever analysing the aggregate would report.
            if (port && port->mode != Mode::In && port->mode != Mode::Linkage &&
                r.actual->kind() == NodeKind::Aggregate) {
                std::string_view name = db.text(db.decls[formal].name);
                diag_at_node(a, *r.actual, Rule::Association,
                             fmt::format("the actual of output port `{}` is a signal name, not an "
                                         "aggregate",
                                         name),
                             fmt::format("associate its elements one by one, such as `{}(1) => a, "
                                         "{}(0) => b`, or give it a signal of its type",
                                         name, name),
                             "6.5.7.1");
                return false;
            }
            std::optional<TypeId> ftype = formal_type(db, formal);
            std::optional<ExprId> actual = analyze_expr(a, *r.actual, Expectation{ftype});
            // Either failure drops the association: the actual could not be analysed, or its
            // `others` has no bounds to take from the formal's type.
            if (!actual || (ftype && report_unbounded_others(a, *r.actual, *actual, *ftype)))
                return false;
            m.actual = *actual;
        }
        out.push_back(std::move(m));
        return true;
    }

    // `f(x) => actual`: a conversion applied to the formal x.
    bool conversion(const NodeRef& element, const AssociationRecord& r) {
        // Reached when the name in front is no formal. In `to_bit(q) => s` the outer name is
        // `to_bit`, and `r.inner` gives `q`, which must be the formal. The tests below go from the
        // cheapest to those that need the analysed actual and conversion, and each one that fails
        // ends the work on this element.
        Db& db = a.db;
        std::optional<DeclId> formal;
        if (r.inner && r.partial && r.partial->kind() == NodeKind::CallOrIndexName)
            formal = formal_named(*r.inner);
        if (!formal) {
            // The message names the outer name, so a misspelt port written with an index is also
            // reported under the name the user wrote.
            no_such_formal(element, r);
            return false;
        }
        std::string_view name = db.text(db.decls[*formal].name);
        const ObjectData* port = signal_port(db, *formal);
        if (const ObjectData* o = db.decls[*formal].get_if<ObjectData>();
            o && o->interface == InterfaceKind::Generic) {
            diag_at_node(a, *r.partial, Rule::Association,
                         fmt::format("generic `{}` cannot be converted in the formal part: a "
                                     "generic map has no conversions",
                                     name),
                         fmt::format("associate `{} => ...` with a value of its type", name),
                         "6.5.7.2");
            return false;
        }
        // Past this test an actual is known to be present and not `open`.
        if (!r.actual || is_open_text(*r.actual)) {
            diag_at_node(a, element, Rule::Association,
                         fmt::format("`{}` is converted in the formal part, so its actual cannot "
                                     "be `open`",
                                     name),
                         fmt::format("write `{} => open` without the conversion", name),
                         "6.5.7.1");
            return false;
        }
        // A conversion in the formal part acts on the value that leaves the port, and a port of
        // mode in gives none.
        if (port && port->mode == Mode::In) {
            diag_at_node(a, *r.partial, Rule::Association,
                         fmt::format("`{}` is a port of mode in: a conversion in the formal part "
                                     "is only for a port of mode out, inout, buffer or linkage",
                                     name),
                         fmt::format("convert the actual instead: `{} => conversion(actual)`", name),
                         "6.5.7.1");
            return false;
        }
        TypeId ftype = formal_type_or_universal(db, *formal);
        MapAssociation m;
        m.formal = *formal;
        m.span = node_span(element.tree(), element.index());
        std::optional<TypeId> conversion_type;
        // An inout port may be converted on both sides, as in `to_a(p) => to_b(s)`. An indexed
        // name has the same syntax as a call, so the candidate types are asked first whether the
        // actual can yield the port's type; if they cannot, the actual is analysed further down
        // against the type of the formal's conversion.
        if (port && port->mode == Mode::Inout && r.actual &&
            r.actual->kind() == NodeKind::CallOrIndexName &&
            candidates_admit_type(db, expr_type_candidates(a, *r.actual), ftype)) {
            std::optional<ExprId> act = analyze_expr(a, *r.actual, Expectation{ftype});
            if (!act) return false;
            const AnalyzedExpr& e = db.exprs[*act];
            if (e.kind == AnalyzedExprKind::Call && db.exprs.args(*act).size() == 1 &&
                db.exprs.args(*act)[0].valid()) {
                // The conversion is taken off: the call is kept in `actual_conversion` and its
                // single argument becomes the actual. `check_port_actual` then judges modes on the
                // object itself.
                m.actual_conversion = *act;
                m.actual = db.exprs.args(*act)[0];
            } else if (e.kind == AnalyzedExprKind::Convert) {
                m.actual_conversion = *act;
                m.actual = e.operand();
            } else {
                // The expression has the port's type but converts nothing, as an indexed name
                // does, so it stays the actual as a whole.
                m.actual = *act;
            }
            // The formal's conversion must yield the type of the object behind the actual's
            // conversion, not the port's type.
            if (m.actual_conversion) conversion_type = db.exprs[*m.actual].ty;
        }
        if (!conversion_type && r.actual) {
            TypeCandidates c = expr_type_candidates(a, *r.actual);
            // Only a single candidate type is used. With several, no expected type is set and the
            // formal's conversion has to be resolved without one.
            if (c.kind == CandidateKind::Types && c.types.size() == 1) conversion_type = c.types[0];
            // A conversion function with a return identifier takes the actual's subtype.
            if (conversion_type && !db.return_subtypes.empty()) {
                // A trial run, made for its type alone. The marks let both the expressions and the
                // diagnostics be taken back, because the actual is analysed in earnest further
                // down and its faults would otherwise be reported twice.
                const size_t mark = diag_mark(a);
                const ExprStoreMark kept = db.exprs.mark();
                if (auto act = analyze_expr(a, *r.actual, Expectation{conversion_type}))
                    conversion_type = db.exprs[*act].ty;
                db.exprs.cut_back(kept);
                diag_cut_back(a, mark);
            }
        }
        // The formal's name belongs to the unit being instantiated and not to the place of the
        // map. A region of its own, inside the current one, declares that name as an alias of the
        // formal, so `q` in `to_bit(q)` means the port even if a local signal is also called `q`,
        // while `to_bit` is still found from outside.
        RegionId region = new_region(db, RegionKind::Block, a.region);
        Span fspan = node_span(r.partial->tree(), r.partial->index());
        std::optional<ExprId> conv = with_region(a, region, [&] {
            declare_checked(a, region, db.decls[*formal].name,
                            Decl{Symbol{}, AliasData{*formal}, {}, {}}, fspan.start, fspan.end);
            return analyze_expr(a, *r.partial, Expectation{conversion_type});
        });
        if (!conv) return false;
        m.formal_conversion = *conv;
        // An actual that had its own conversion was analysed above; any other is analysed now,
        // because the type it must have is known only from the result of the formal's conversion.
        if (!m.actual_conversion && r.actual && !is_open_text(*r.actual)) {
            std::optional<ExprId> act = analyze_expr(a, *r.actual, Expectation{db.exprs[*conv].ty});
            if (!act) return false;
            m.actual = *act;
            // An inout port also takes the actual's value, unconverted.
            TypeId at = db.exprs[*act].ty;
            // Base types are compared, so a port of type integer with an actual of subtype natural
            // passes, while an actual of type real is reported.
            if (port && port->mode == Mode::Inout && at.valid() &&
                base_type(db, at) != base_type(db, ftype)) {
                diag_at_node(
                    a, element, Rule::Association,
                    fmt::format("port `{}` of mode inout is converted in the formal part "
                                "only: the actual, of type {}, also flows into the port, "
                                "of type {}",
                                name, type_display_name(db, at), type_display_name(db, ftype)),
                    "convert the actual too, with a conversion to the port's type", "6.5.7.1");
                return false;
            }
        }
        const ObjectData* obj = db.decls[*formal].get_if<ObjectData>();
        // An unconstrained array port takes its bounds from the conversion's input side: from the
        // target subtype of a type conversion, or from the first parameter of a function. A
        // parameter of `bit_vector(7 downto 0)` passes; plain `bit_vector` has no bounds to give.
        if (obj && obj->mode != Mode::In && base_kind(db, obj->type) == TypeKind::Array &&
            !fully_indexed(db, obj->type)) {
            const AnalyzedExpr& c = db.exprs[*conv];
            bool ok = false;
            if (c.kind == AnalyzedExprKind::Convert) {
                ok = fully_indexed(db, c.ty);
            } else if (c.kind == AnalyzedExprKind::Call) {
                const SubprogramData* f = db.decls[c.callee()].get_if<SubprogramData>();
                if (f && !f->params.empty())
                    if (const ObjectData* p = db.decls[f->params[0]].get_if<ObjectData>())
                        ok = fully_indexed(db, p->type);
            }
            // With --compat the port takes the index range of an array actual.
            const bool array_actual =
                m.actual && base_kind(db, db.exprs[*m.actual].ty) == TypeKind::Array;
            if (!ok) {
                diag_at_node(a, *r.partial,
                             array_actual ? Rule::UnconstrainedPortConversion : Rule::Association,
                             "the conversion of an unconstrained port must take a constrained "
                             "array subtype",
                             "give the function's parameter (or the type conversion) a constrained "
                             "subtype; the port takes its index range from it",
                             "5.3.2.2");
                // With an array actual the association is kept after the report, since the port
                // can take its range from there. Otherwise nothing supplies bounds and the
                // association is dropped.
                if (!array_actual) return false;
            }
        }
        out.push_back(std::move(m));
        return true;
    }

    // Every element is analysed, so that each wrong one is reported.
    bool run(const std::vector<NodeRef>& elements) {
        // Counts positional associations only. For formals a, b, c and the map `x, y, c => z`, it
        // gives a and b to the first two and stays at 2, while c is found by name.
        size_t next = 0;
        bool ok = true;
        bool named_seen = false;
        for (size_t i = 0; i < records.size(); ++i) {
            const AssociationRecord& r = records[i];
            std::optional<DeclId> formal;
            if (!r.named && named_seen) {
                diag_at_node(a, elements[i], Rule::Association,
                             "a positional association cannot follow a named one",
                             "name the formal of this actual too", "6.5.7.1");
                // Ends the walk at once, unlike a fault inside a single element: after a named
                // association, a position no longer tells which formal is meant.
                return false;
            }
            named_seen = named_seen || r.named;
            if (!r.named) {
                if (next >= formals.size()) {
                    // Dropping the map silently would lose the statement without a word.
                    diag_at_node(a, elements[i], Rule::Association,
                                 fmt::format("this actual has no formal: the unit has {} {}",
                                             formals.size(),
                                             formals.size() == 1 ? "formal" : "formals"),
                                 "remove the extra actuals, or name the formals they belong to",
                                 "6.5.7");
                    return false;
                }
                formal = formals[next++];
            } else {
                formal = formal_named(r.formal);
                if (!formal) {
                    // The call stands to the left of `&&` so that it still runs when `ok` is
                    // already false; the other way round, faults after the first would go
                    // unreported.
                    ok = conversion(elements[i], r) && ok;
                    continue;
                }
            }
            // Comes after the formal is chosen, so an excluded formal still uses up its position
            // and the actuals behind it stay with the right formals.
            if (is_excluded(*formal)) continue;
            ok = simple(elements[i], r, *formal) && ok;
        }
        return ok;
    }
};

// A static signal name: its index expressions and explicit slice bounds globally static.
bool static_signal_name(const Analyzer& a, ExprId e) {
    // Works from the outermost suffix inwards. For `s(i)(3 downto 0)` the bounds 3 and 0 are
    // tested first, then `i`, and the walk ends at `s`. The class of the name at the end is not
    // tested, so callers must check for themselves that it is a signal.
    const Db& db = a.db;
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
            for (ExprId i : db.exprs.indexes(e))
                if (expr_not_static(a, i, false)) return false;
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Slice: {
            const AnalyzedRange& r = db.exprs[x.range()];
            // Only bounds written out are tested; a range given in another form does not make the
            // name fail here.
            if (r.kind == RangeKind::Explicit &&
                (expr_not_static(a, r.left(), false) || expr_not_static(a, r.right(), false)))
                return false;
            e = x.prefix();
            continue;
        }
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        default:
            return true;
        }
    }
    return true;
}

// Before VHDL-2008 a port's actual is a static signal name, a conversion of one, or a globally
// static expression; an aggregate's element values are tested one by one.
bool static_actual_form(const Analyzer& a, ExprId e) {
    const Db& db = a.db;
    const AnalyzedExpr& x = db.exprs[e];
    switch (x.kind) {
    case AnalyzedExprKind::Aggregate:
        for (const AggregateElement& el : db.exprs.elements(e))
            if (!static_actual_form(a, el.value)) return false;
        return true;
    // Accepted without a look at the operand, so this answer says nothing about what is being
    // converted.
    case AnalyzedExprKind::Call:
    case AnalyzedExprKind::Convert:
        return true;
    default:
        break;
    }
    if (auto root = name_prefix_decl(db, e)) {
        // An object alias of a static name is a static name: test the indexes on each alias
        // down to the object it names.
        ExprId name = e;
        // With `alias al is s(2)` and the actual `al(1)`, the index 1 is tested here, then `name`
        // becomes `s(2)` and `root` becomes `s`, whose index is tested after the loop. If an index
        // fails on the way, `root` stays an alias, which has no object data, and the general
        // expression test at the end decides.
        for (int guard = 0; guard < 64; ++guard) {
            const ObjectAliasData* alias = db.decls[*root].get_if<ObjectAliasData>();
            if (!alias) break;
            auto next = name_prefix_decl(db, alias->target);
            if (!next || !static_signal_name(a, name)) break;
            name = alias->target;
            root = next;
        }
        const ObjectData* o = db.decls[*root].get_if<ObjectData>();
        if (o && o->cls == ObjectClass::Signal) return static_signal_name(a, name);
    }
    // Reached for actuals that are not names, for names whose root is no signal, and for alias
    // chains that stopped early; the expression as a whole must then be static.
    return !expr_not_static(a, e, false);
}

// Whether `e` names a constant (through indexes, slices, fields and object aliases), an external
// constant name included.
bool names_constant(const Db& db, ExprId e) {
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::External:
            return x.external_class() == ObjectClass::Constant;
        case AnalyzedExprKind::Name: {
            const Decl& d = db.decls[x.decl()];
            if (const ObjectAliasData* al = d.get_if<ObjectAliasData>()) {
                // The target can itself be an indexed name, such as `K(3)`, so the walk goes on
                // from there instead of reading a declaration at once.
                e = al->target;
                continue;
            }
            const ObjectData* o = d.get_if<ObjectData>();
            return o && o->cls == ObjectClass::Constant;
        }
        default:
            return false;
        }
    }
    return false;
}

// Whether the actual of a port of mode out, inout or buffer is a name (through indexes, slices
// and fields), or a conversion of one; the conversions themselves are checked elsewhere.
bool names_an_object(const Db& db, ExprId e) {
    // Unlike `names_constant`, this also looks through conversions and one-argument calls, so
    // `to_bit(s)` counts as naming `s`. If the step limit is ever reached the answer is true,
    // which keeps `check_port_actual` from reporting on a chain it has not followed to its end.
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Convert:
            e = x.operand();
            continue;
        case AnalyzedExprKind::Call: {
            auto args = db.exprs.args(e);
            // A call with no argument, or with two or more, cannot be a conversion function, so
            // its result is a plain value.
            if (args.size() != 1 || !args[0].valid()) return false;
            e = args[0];
            continue;
        }
        case AnalyzedExprKind::Name:
            // An enumeration literal such as `true` is analysed as a name too, yet it is a value
            // and cannot receive what a port drives.
            return db.decls[x.decl()].kind() != DeclKind::EnumerationLiteral;
        case AnalyzedExprKind::External:
        case AnalyzedExprKind::Attr:
        case AnalyzedExprKind::Deref:
            return true;
        default:
            return false;
        }
    }
    return true;
}

// Whether an actual is a type conversion or a one-argument call of an object name.
bool converts_a_name(const Db& db, ExprId e) {
    // Only the outermost expression counts: `to_bit(s)` is a conversion here, while an index or
    // slice around one is not.
    const AnalyzedExpr& x = db.exprs[e];
    if (x.kind == AnalyzedExprKind::Convert) return names_an_object(db, x.operand());
    if (x.kind != AnalyzedExprKind::Call) return false;
    auto args = db.exprs.args(e);
    return args.size() == 1 && args[0].valid() && db.exprs[args[0]].kind != AnalyzedExprKind::Literal &&
           names_an_object(db, args[0]);
}

// Whether an actual port of mode `actual` may be associated with a formal of mode `formal`.
bool mode_allowed(VhdlVersion v, Mode formal, Mode actual) {
    using M = Mode;
    auto in = [&](std::initializer_list<M> modes) {
        return std::find(modes.begin(), modes.end(), actual) != modes.end();
    };
    bool v08 = v >= VhdlVersion::Vhdl2008;
    bool v02 = v >= VhdlVersion::Vhdl2002;
    // Each row lists the actual modes allowed for one formal mode, testing the newest standard
    // first because `v08` implies `v02`. A formal of mode in with an actual port of mode out is
    // refused under VHDL-2002 and allowed from VHDL-2008; an inout formal accepts a buffer port
    // from VHDL-2002 on.
    switch (formal) {
    case M::In:
        return v08 ? in({M::In, M::Out, M::Inout, M::Buffer}) : in({M::In, M::Inout, M::Buffer});
    case M::Out:
        return v02 ? in({M::Out, M::Inout, M::Buffer}) : in({M::Out, M::Inout});
    case M::Inout:
        return v08 ? in({M::Out, M::Inout, M::Buffer}) : v02 ? in({M::Inout, M::Buffer})
                                                             : in({M::Inout});
    case M::Buffer:
        return v02 ? in({M::Out, M::Inout, M::Buffer}) : in({M::Buffer});
    case M::Linkage:
        return true;
    }
    return true;
}

}  // namespace

// Gives the full list or nothing: one failed element discards the associations that succeeded.
// Nothing is also returned, without a diagnostic, when the node has no association list.
std::optional<std::vector<MapAssociation>> analyze_map_associations(
    Analyzer& a, const NodeRef& node, std::span<const DeclId> formals,
    std::span<const DeclId> excluded) {
    auto list = first_child_of_kind(node, NodeKind::AssociationList);
    if (!list) return std::nullopt;
    std::vector<NodeRef> elements = collect_children_of_kind(*list, NodeKind::AssociationElement);
    MapAnalysis m{a, formals, excluded, association_records(a, *list), {}, {}, {}};
    // `run` uses one index for both lists, so a difference in length would report faults at the
    // wrong element or read past the end.
    if (m.records.size() != elements.size()) return std::nullopt;
    // Done before the walk, so the references to formals are recorded even when the map turns out
    // to be faulty.
    record_formal_references(a, formals, m.records);
    if (!m.run(elements)) return std::nullopt;
    return std::move(m.out);
}

// A null `map` treats every formal that is not excluded as unassociated. A caller whose map failed
// its analysis should therefore not pass null for it, or formals that do stand in the map are
// reported as missing.
void check_unassociated_formals(Analyzer& a, const NodeRef& at, std::span<const DeclId> formals,
                                const std::vector<MapAssociation>* map,
                                std::span<const DeclId> excluded) {
    for (DeclId f : formals) {
        if (std::find(excluded.begin(), excluded.end(), f) != excluded.end()) continue;
        if (map && std::any_of(map->begin(), map->end(),
                               [&](const MapAssociation& m) { return m.formal == f; }))
            continue;
        report_without_actual(a, at, f);
    }
}

// The faults found here do not remove associations: once `analyze_map_associations` succeeds, its
// list is returned whole, and a caller learns of mode faults only through the diagnostics.
std::optional<std::vector<MapAssociation>> check_port_actual(Analyzer& a, const NodeRef& node,
                                                             std::span<const DeclId> ports) {
    auto list = analyze_map_associations(a, node, ports, {});
    if (!list) return std::nullopt;
    Db& db = a.db;
    // Each fault is reported at its association element.
    auto report = [&](const MapAssociation& m, Rule rule, std::string message,
                      std::optional<std::string> help, const char* lrm) {
        // An association with an empty span has no place of its own to point at, so the report
        // goes to the whole map.
        if (m.span.end > m.span.start)
            diag_at_span(a, m.span, rule, std::move(message), std::move(help), lrm);
        else
            diag_at_node(a, node, rule, std::move(message), std::move(help), lrm);
    };
    for (const MapAssociation& m : *list) {
        const ObjectData* formal = signal_port(db, m.formal);
        if (!formal || !m.actual) continue;
        auto root = name_prefix_decl(db, *m.actual);
        // Set only when the actual's root is itself a signal port, that is, a port passed on to
        // the inner unit. Locally declared signals give null and have no mode to compare.
        const ObjectData* actual = root ? signal_port(db, *root) : nullptr;
        // Catches values on ports that drive their actual: a literal is reported as "a value", a
        // constant `K` or `K(3)` as "a constant". An actual with its conversion taken off is
        // exempt, as is a formal associated in parts.
        if (formal->mode != Mode::In && formal->mode != Mode::Linkage && !m.actual_conversion &&
            m.elements.empty() &&
            (names_constant(db, *m.actual) || !names_an_object(db, *m.actual)))
            report(m, Rule::Association,
                   fmt::format("the actual of port `{}` of mode {} is a signal name or "
                               "`open`, not {}",
                               db.text(db.decls[m.formal].name), mode_name(formal->mode),
                               names_constant(db, *m.actual) ? "a constant" : "a value"),
                   std::nullopt, "6.5.6.3");
        // `names_an_object` looks through conversions, so `q => to_bit(s)` passes the test above
        // and is caught here; one association never gets both reports.
        if ((formal->mode == Mode::Out || formal->mode == Mode::Buffer) && !m.actual_conversion &&
            m.elements.empty() && converts_a_name(db, *m.actual))
            report(m, Rule::Association,
                   fmt::format("port `{}` of mode {} gives its value to the actual: the "
                               "actual cannot be a conversion",
                               db.text(db.decls[m.formal].name), mode_name(formal->mode)),
                   fmt::format("convert in the formal part instead: `conversion({}) => ...`",
                               db.text(db.decls[m.formal].name)),
                   "6.5.7.1");
        if (formal->mode == Mode::Inout && !m.actual_conversion && !m.formal_conversion &&
            m.elements.empty() && converts_a_name(db, *m.actual)) {
            // The port's value flows back into the actual's operand, unconverted.
            const AnalyzedExpr& c = db.exprs[*m.actual];
            // Taking argument 0 is sound because `converts_a_name` has just established that a
            // call here has exactly one valid argument.
            ExprId operand =
                c.kind == AnalyzedExprKind::Convert ? c.operand() : db.exprs.args(*m.actual)[0];
            TypeId ot = db.exprs[operand].ty;
            // For a port of type integer with the actual `integer(r)` and r of type real, the
            // value coming back would be an integer meant for a real. A conversion between
            // subtypes of one base type is no problem and passes.
            if (ot.valid() && base_type(db, ot) != base_type(db, formal->type))
                report(m, Rule::Association,
                       fmt::format("port `{}` of mode inout is converted in the actual part "
                                   "only: the port also gives its value to the actual, of type {}",
                                   db.text(db.decls[m.formal].name), type_display_name(db, ot)),
                       "convert in the formal part too, with a conversion to the actual's type",
                       "6.5.7.1");
        }
        if (actual && !mode_allowed(a.version, formal->mode, actual->mode))
            report(m, Rule::Association,
                   fmt::format("port `{}` of mode {} cannot be associated with a port of "
                               "mode {}",
                               db.text(db.decls[m.formal].name), mode_name(formal->mode),
                               mode_name(actual->mode)),
                   std::nullopt, "6.5.6.3");
        // A port of a record type with a mode view can have elements of differing modes, so each
        // mode the formal refuses is looked up among the elements. For a formal of mode out, an
        // element of mode in is such a case. The first one found ends the search, giving at most
        // one such report per association.
        if (actual && !db.port_views.get(m.formal))
            for (Mode mode : {Mode::In, Mode::Out, Mode::Inout, Mode::Buffer}) {
                if (mode_allowed(a.version, formal->mode, mode)) continue;
                auto element = view_element_of_mode(db, *m.actual, mode);
                if (!element) continue;
                report(m, Rule::Association,
                       fmt::format("port `{}` of mode {} cannot be associated with `{}` of "
                                   "mode {}",
                                   db.text(db.decls[m.formal].name), mode_name(formal->mode),
                                   element->name, mode_name(mode)),
                       std::nullopt, "6.5.6.3");
                break;
            }
    }
    // A loop of its own, so these reports follow all the mode reports. It has no test for
    // `elements`, so formals associated in parts are checked here too.
    if (a.version < VhdlVersion::Vhdl2008) {
        for (const MapAssociation& m : *list) {
            if (!signal_port(db, m.formal) || !m.actual) continue;
            std::string_view name = db.text(db.decls[m.formal].name);
            const AnalyzedExpr& e = db.exprs[*m.actual];
            if (e.kind == AnalyzedExprKind::Name)
                if (const ObjectData* o = db.decls[e.decl()].get_if<ObjectData>();
                    o && (o->cls == ObjectClass::Variable || o->cls == ObjectClass::SharedVariable))
                    report(m, Rule::Association,
                           fmt::format("the actual of signal port `{}` must be a signal, "
                                       "not a variable",
                                       name),
                           std::nullopt, "6.5.6.3");
            if (!static_actual_form(a, *m.actual))
                report(m, Rule::Association,
                       fmt::format("before VHDL-2008 the actual of port `{}` is a static "
                                   "signal name or a globally static expression",
                                   name),
                       std::nullopt, "6.5.6.3");
        }
    }
    return list;
}

std::optional<TypeId> analyze_generic_type_actual(Analyzer& a, const NodeRef& actual) {
    if (actual.kind() == NodeKind::SubtypeIndication) return analyze_subtype_indication(a, actual);
    // These forms can only be values, so they are refused by their syntax before any name is
    // looked up, with advice that fits the mistake.
    switch (actual.kind()) {
        case NodeKind::Literal:
        case NodeKind::PhysicalLiteral:
        case NodeKind::BinaryExpr:
        case NodeKind::UnaryExpr:
        case NodeKind::Aggregate:
        case NodeKind::QualifiedExpr:
            diag_at_node(a, actual, Rule::WrongKind,
                         "the actual of a generic type is a subtype, not a value",
                         "name a type or subtype, such as `integer` or `bit_vector(3 downto 0)`",
                         "6.5.7.2");
            return std::nullopt;
        default:
            break;
    }
    if (actual.kind() != NodeKind::CallOrIndexName) return resolve_type_mark(a, actual);
    // t(...)(...): the type mark with its index constraints, as a new anonymous subtype.
    std::vector<NodeRef> suffixes;
    NodeRef mark = actual;
    // The outermost suffix is met first, so each list goes in at the front to restore source
    // order. For `t(1 to 2)(7 downto 0)` the loop meets `(7 downto 0)`, then puts `(1 to 2)`
    // before it, and `mark` ends at `t`.
    while (mark.kind() == NodeKind::CallOrIndexName) {
        if (auto list = first_child_of_kind(mark, NodeKind::AssociationList))
            suffixes.insert(suffixes.begin(), *list);
        auto prefix = syntax::first_child(mark);
        if (!prefix) return std::nullopt;
        mark = *prefix;
    }
    std::optional<TypeId> type = resolve_type_mark(a, mark);
    if (!type) return std::nullopt;
    std::optional<Constraint> c = analyze_index_constraint(a, actual, *type, suffixes);
    if (!c) return std::nullopt;
    // The empty name makes the subtype anonymous. Its parent is the type mark, so base type
    // comparisons still lead back to the named type.
    return add_type(a.db, TypeDef{SubtypeDef{*type, std::move(*c), std::nullopt},
                                  empty_symbol(a.db)});
}

}  // namespace vexa::sema
