/*
 * Instantiates generic packages, subprograms and entities by analysing their recorded syntax again
 * for an instance. First `associate_generics` declares the actuals in a fresh instance region
 * under the formals' names, while the Analyzer still stands at the instance. Then `enter_instance`
 * switches the Analyzer to the generic unit's tree, the unit is analysed inside that region, and
 * `leave_instance` switches back. Diagnostics of the copy are cut away afterwards and at most one
 * of them is reported again, at the instance. The records that make this possible (tree, node
 * index, enclosing region, defaults) live in the database and are written when the generic unit
 * itself is analysed.
 */
#include "vhdl-sema/analyze/generics.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/aggregates.h"
#include "vhdl-sema/analyze/expr/attributes.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/implicit_ops.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/map_associations.h"
#include "vhdl-sema/analyze/nested_units.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::TokenKind;
using Subst = HashMap<TypeId, TypeId>;

// ---------------------------------------------------------------------------------------------
// Switching the Analyzer to the syntax of a generic unit and back

InstanceContext enter_instance(Analyzer& a, std::shared_ptr<const SourceRecord> tree,
                               LibraryId library, RegionId region) {
    // The memos, the visibility cache, the tree and the subprogram defaults are moved into the
    // returned context, the rest is copied. Nothing restores them automatically, so each path
    // after this call has to reach `leave_instance` with the same context. Contexts nest, because
    // an instantiation met inside the copy keeps its own on its caller's stack.
    InstanceContext s;
    s.file = a.file;
    s.library = a.library;
    s.tree = std::move(a.file_tree);
    s.region = a.region;
    s.memos = std::move(a.expr_memos);
    s.visible = std::move(a.visible_cache);
    s.defaults = std::move(a.formal_subprogram_defaults);
    s.version = a.version;
    // Marks where the copy's diagnostics begin. Callers still read this field after
    // `leave_instance`, to take or drop exactly what the copy produced and leave earlier
    // diagnostics alone.
    s.diag_mark = a.diagnostics.size();
    // A moved-from container has no guaranteed content, and names cached at the instance must not
    // answer lookups made from the generic unit's region, so the cache is emptied explicitly.
    a.visible_cache.clear();
    a.formal_subprogram_defaults = {};
    // Without a tree the file and version of the caller stay in force; the tree, library and
    // region are switched in either case.
    if (tree) {
        a.file = tree->file;
        a.version = tree->version;
    }
    a.file_tree = std::move(tree);
    a.library = library;
    a.region = region;
    ++a.quiet_depth;
    // Counts nested copies. The instantiating functions compare it with `kMaxInstantiationDepth`
    // before they enter, which is what ends a generic that instantiates itself.
    ++a.instantiation_depth;
    return s;
}

// Undoes `enter_instance` and moves the saved parts out of `s`, so a context can be left only
// once. The diagnostics are not touched: the caller cuts them back itself, and does so after this
// call so that a new report is made in the instance's own file and at the outer quiet depth.
void leave_instance(Analyzer& a, InstanceContext& s) {
    --a.instantiation_depth;
    --a.quiet_depth;
    a.file = s.file;
    a.library = s.library;
    a.file_tree = std::move(s.tree);
    a.region = s.region;
    a.expr_memos = std::move(s.memos);
    a.visible_cache = std::move(s.visible);
    a.formal_subprogram_defaults = std::move(s.defaults);
    a.version = s.version;
}

// Condenses the errors recorded since `mark` into one. The first error that cannot be lowered wins
// even when lowerable ones precede it; otherwise the first lowerable one is kept. With the errors
// lowerable A, lowerable B, hard C the result is C; with only A and B it is A. Null means that
// there was no error, whatever warnings there were.
std::optional<InstanceFault> take_instance_fault(Analyzer& a, size_t mark) {
    std::optional<InstanceFault> out;
    for (size_t i = mark; i < a.diagnostics.size(); ++i) {
        const syntax::Diagnostic& d = a.diagnostics[i].second;
        if (d.level != syntax::DiagLevel::Error) continue;
        const bool lowerable = syntax::rule_info(d.rule).lowerable;
        if (!lowerable) {
            // The diagnostic is copied into the result, because the cut below removes the entry
            // that `d` refers to.
            out = InstanceFault{d, false};
            break;
        }
        if (!out) out = InstanceFault{d, true};
    }
    // Everything since the mark goes, warnings included; whatever should survive has to be
    // reported again by the caller.
    diag_cut_back(a, mark);
    return out;
}

// The stricter counterpart of `take_instance_fault`: it makes no difference between lowerable and
// other errors, so any error counts as a failure of the copy. Only the message is kept, and the
// diagnostics since `mark` are dropped here too.
std::optional<std::string> take_instance_error(Analyzer& a, size_t mark) {
    std::optional<std::string> first;
    for (size_t i = mark; i < a.diagnostics.size(); ++i)
        if (a.diagnostics[i].second.level == syntax::DiagLevel::Error) {
            first = a.diagnostics[i].second.message;
            break;
        }
    diag_cut_back(a, mark);
    return first;
}

namespace {

// An error of a rule `--compat` lowers, met in an instance's copy of its generic unit: reported
// at the instance with its own rule (so that `--compat` lowers it there as where it is written),
// and the instance stands.
void report_lowerable_in_instance(Analyzer& a, const NodeRef& at, std::string_view unit,
                                  const syntax::Diagnostic& copied) {
    diag_at_node(a, at, copied.rule, fmt::format("in this instance of `{}`: {}", unit, copied.message),
                 copied.help, copied.lrm);
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool is_open_text(std::string_view text) {
    // VHDL keywords ignore case, hence the lowering. An extended identifier `\open\` has six
    // characters and is not taken for the keyword.
    return text.size() == 4 && ascii_lower(text) == "open";
}

// An association with `open` counts as having no actual, so the formal goes on to its default or
// to the missing-actual report just as if it were not in the map.
std::optional<NodeRef> actual_of(const AssociationRecord& r) {
    if (!r.actual) return std::nullopt;
    if (is_open_text(source_text(*r.actual))) return std::nullopt;
    return r.actual;
}

// The record that gives formal `index` (named `name`) its actual: a named one first, else the
// positional one at its position.
const AssociationRecord* record_for(std::span<const AssociationRecord> records, size_t index,
                                    Symbol name) {
    // The whole list is searched by name before the position is tried, and a position counts only
    // if the record there is itself unnamed. For formals A, B, C and the map `(1, C => 3)`, A
    // takes record 0, B finds record 1 named and gets nothing, and C is found by name although its
    // own index 2 is past the end.
    for (const AssociationRecord& r : records)
        if (r.named && r.formal == name) return &r;
    if (index < records.size() && !records[index].named) return &records[index];
    return nullptr;
}

// Looks up one step only: a type that is not itself a key comes back unchanged, even if it is
// built from a formal type. This is why `associate_generics` enters array formals and their
// element and index types separately.
TypeId substituted(const Subst& subst, TypeId t) {
    if (auto* s = subst.get(t)) return *s;
    return t;
}

const TypeDef& base_def(const Db& db, TypeId t) { return db.types[base_type(db, t)]; }

// The first candidate (aliases followed one step) whose profile equals the given one.
std::optional<DeclId> find_profile_match(const Db& db, std::span<const DeclId> candidates,
                                         std::span<const TypeId> params, bool is_function,
                                         std::optional<TypeId> result) {
    // Types are compared by identity, so `params` and `result` have to be given as base types, as
    // `associate_generics` does. The order of `candidates` decides between several matches, and
    // for an alias the subprogram behind it is returned, not the alias.
    for (DeclId c : candidates) {
        DeclId d = c;
        if (const AliasData* al = db.decls[d].get_if<AliasData>()) d = al->target;
        const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
        if (!s || s->is_function() != is_function || s->params.size() != params.size()) continue;
        SubprogramProfile p = subprogram_profile(db, *s);
        bool same = true;
        for (size_t i = 0; i < params.size() && same; ++i) same = p.params[i] == params[i];
        if (!same) continue;
        // Presence is compared first, so that a procedure never matches a function and neither
        // optional is read while empty.
        if (p.return_type.has_value() != result.has_value()) continue;
        if (result && *p.return_type != *result) continue;
        return d;
    }
    return std::nullopt;
}

bool is_integer_like(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind k = db.types[b].kind();
    if (k == TypeKind::Integer || k == TypeKind::UniversalInteger) return true;
    // A formal type of the integer class counts as well, so that `'pos` and `'val` can also be
    // matched when the instance is itself written inside a generic unit and its types are still
    // formal.
    return k == TypeKind::Generic && generic_type_class(db, b) == GenericTypeClass::Integer;
}

Span node_span_of(const NodeRef& n) { return node_span(n.tree(), n.index()); }

// A function applying a scalar attribute to its one parameter `x`.
std::optional<DeclId> attribute_wrapper(Analyzer& a, const NodeRef& actual,
                                        std::span<const TypeId> params, bool is_function,
                                        std::optional<TypeId> result) {
    // An attribute such as `integer'image` is no declared subprogram that an alias could name, so
    // a pure function `x` to `prefix'attr(x)` is built directly from expression and statement
    // records, without any syntax. Null means that the name is not a predefined attribute, that
    // the prefix is no type, or that the profile does not fit; the caller reports it.
    Db& db = a.db;
    auto tokens = node_own_tokens(actual);
    // The last identifier among the node's own tokens is the attribute designator; the prefix is
    // read separately, as the first child.
    std::optional<uint32_t> last_ident;
    for (uint32_t t : tokens)
        if (actual.tree().tokens[t].kind == TokenKind::Identifier) last_ident = t;
    if (!last_ident) return std::nullopt;
    std::string designator = ascii_lower(actual.token_text(*last_ident));
    auto kind = predefined_attribute(designator);
    if (!kind) return std::nullopt;
    auto prefix = nth_child(actual, 0);
    if (!prefix) return std::nullopt;
    // Resolving the prefix is only a trial here. Its diagnostics are cut back so that a failure
    // shows up once, as the caller's message about the unmatched formal.
    size_t mark = diag_mark(a);
    std::optional<TypeId> prefix_type = resolve_name_quietly(a, *prefix);
    diag_cut_back(a, mark);
    if (!prefix_type || !is_function || params.size() != 1 || !result) return std::nullopt;
    // The formal's profile arrives in base types, so the prefix is reduced to its base type for
    // the comparisons below. For `integer'image` against a formal function from integer to string,
    // `w` equals `y` and `r` equals the base of string, and the profile fits. The unreduced prefix
    // type is still the one put into the attribute expression.
    TypeId y = base_type(db, *prefix_type);
    TypeId w = params[0];
    TypeId r = *result;
    std::optional<TypeId> string =
        db.standard_types.string ? std::optional(base_type(db, *db.standard_types.string)) : std::nullopt;
    bool fits = false;
    switch (*kind) {
    case AttrKind::Image:
        fits = w == y && string && r == *string;
        break;
    case AttrKind::Value:
        fits = string && w == *string && r == y;
        break;
    case AttrKind::Pos:
        // `'pos` and `'val` accept any integer-like type on their number side, while the other
        // attributes need exact types on both sides.
        fits = w == y && is_integer_like(db, r);
        break;
    case AttrKind::Val:
        fits = is_integer_like(db, w) && r == y;
        break;
    case AttrKind::Succ:
    case AttrKind::Pred:
    case AttrKind::LeftOf:
    case AttrKind::RightOf:
        fits = w == y && r == y;
        break;
    // Attributes without a case here leave `fits` false, so they are refused as subprogram
    // actuals.
    default:
        break;
    }
    if (!fits) return std::nullopt;
    Span span = node_span_of(actual);
    RegionId region = new_region(db, RegionKind::Subprogram, a.region);
    Symbol x = intern(db, "x");
    ObjectData param;
    param.cls = ObjectClass::Constant;
    param.type = w;
    param.interface = InterfaceKind::Parameter;
    param.mode = Mode::In;
    // The parameter has to exist before the body, whose expression names it by id. It belongs to
    // the function's own region, so `x` cannot meet another `x` around the instance.
    DeclId p = with_region(a, region, [&] {
        return declare_checked(a, region, x, Decl{x, param, region, span}, span.start, span.end);
    });
    ExprId arg = db.exprs.add_name(p, w, span);
    ExprId value = db.exprs.add_attr(AttrPrefix::of_type(*prefix_type), *kind, arg, r, span);
    auto body = std::make_shared<StmtBody>();
    body->region = region;
    body->file = a.file;
    body->statements.push_back(SeqStmt{ReturnStmt{value}, span});
    SubprogramData data;
    data.purity = Purity::Pure;
    data.params = ParamList(std::span<const DeclId>(&p, 1));
    data.return_type = r;
    data.body = SubprogramImpl::with_body(std::move(body));
    data.scope = region;
    Symbol name = intern(db, designator);
    return declare_checked(a, a.region, name, Decl{name, std::move(data), a.region, span},
                           span.start, span.end);
}

// A subprogram with the formal's parameter names and defaults that calls `target`.
DeclId subprogram_wrapper(Analyzer& a, const Decl& formal, const SubprogramData& fs, DeclId target,
                          const Subst& subst, RegionId instance) {
    // Calls inside the generic unit may use the formal's parameter names or leave out parameters
    // that have defaults there, which the actual need not share. The wrapper offers the formal's
    // interface and passes every parameter on to `target` by position. Types in the formal's
    // profile are replaced through `subst`, so the formal types bound so far appear as their
    // actuals.
    Db& db = a.db;
    Span span = formal.span;
    RegionId region = new_region(db, RegionKind::Subprogram, instance);
    std::vector<DeclId> params;
    std::vector<ExprId> args;
    for (DeclId fp : fs.params) {
        const Decl& pd = db.decls[fp];
        // Copying the whole object data carries over class, mode and default value of the formal's
        // parameter; only its type and its interface kind are set anew.
        ObjectData o = pd.as<ObjectData>();
        o.type = substituted(subst, o.type);
        o.interface = InterfaceKind::Parameter;
        Symbol pname = pd.name;
        DeclId p = with_region(a, region, [&] {
            return declare_checked(a, region, pname, Decl{pname, o, region, span}, span.start,
                                   span.end);
        });
        params.push_back(p);
        args.push_back(db.exprs.add_name(p, o.type, span));
    }
    auto body = std::make_shared<StmtBody>();
    body->region = region;
    body->file = a.file;
    std::optional<TypeId> result;
    // A function wrapper returns the value of the call, a procedure wrapper consists of the call
    // alone. The procedure statement takes optional arguments, all of which are filled here,
    // because defaults have already been applied to the wrapper's own parameters.
    if (fs.return_type) {
        result = substituted(subst, *fs.return_type);
        ExprId call = db.exprs.add_call(target, args, std::nullopt, *result, span);
        body->statements.push_back(SeqStmt{ReturnStmt{call}, span});
    } else {
        std::vector<std::optional<ExprId>> opt(args.begin(), args.end());
        body->statements.push_back(SeqStmt{ProcedureCallStmt{target, std::move(opt), std::nullopt}, span});
    }
    SubprogramData data;
    // Purity comes from the formal and not from `target`, since the copied unit was written
    // against the formal.
    data.purity = fs.purity;
    data.params = ParamList(std::span<const DeclId>(params));
    data.return_type = result;
    data.body = SubprogramImpl::with_body(std::move(body));
    data.scope = region;
    // Reached only through the formal's alias: declared in a region of its own, so that it is
    // no homograph of the actual (or of anything else) where the instance is declared.
    RegionId holder = new_region(db, RegionKind::Subprogram, instance);
    return declare_checked(a, holder, formal.name, Decl{formal.name, std::move(data), holder, span},
                           span.start, span.end);
}

// Decides whether the formal's name can be a plain alias of the actual. A wrapper is wanted when
// some parameter name differs or the formal gives a parameter a default. For a formal `f(a : t)`
// and an actual `g(x : integer)` the names `a` and `x` differ, and a call `f(a => v)` works only
// through the wrapper. Subprograms without parameters or without a body of kind `Body`, such as
// predefined operators, are aliased directly.
bool needs_wrapper(const Db& db, const SubprogramData& fs, DeclId target) {
    const SubprogramData* s = db.decls[target].get_if<SubprogramData>();
    if (!s || s->params.size() != fs.params.size() || fs.params.empty()) return false;
    if (s->body.kind != SubprogramImplKind::Body) return false;
    bool differs = false;
    for (size_t i = 0; i < fs.params.size(); ++i) {
        const ObjectData* fo = db.decls[fs.params[i]].get_if<ObjectData>();
        if (!fo) return false;
        // The parameter counts were compared above, so the same index is valid in both lists.
        if (db.decls[fs.params[i]].name != db.decls[s->params[i]].name || fo->default_value)
            differs = true;
    }
    return differs;
}

// The user-declared `=` and `/=` visible for type `t` (aliases followed).
std::vector<DeclId> user_equality_operators(Analyzer& a, TypeId t) {
    // Searches from the current region, so it has to run before the instance declares its own `=`
    // and `/=` for the type. At most one operator is returned for each of the two names.
    Db& db = a.db;
    std::vector<DeclId> out;
    TypeId base = base_type(db, t);
    for (std::string_view op : {"\"=\"", "\"/=\""}) {
        for (DeclId c : visible_decls(a, intern(db, op))) {
            DeclId d = resolve_aliases(db, c);
            const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
            // Predefined operators are left out because the instance gets predefined ones of its
            // own; only those that a user wrote need to be carried over.
            if (!s || !s->is_function() || s->is_predefined() || s->params.size() != 2) continue;
            bool ok = true;
            for (DeclId p : s->params) {
                const ObjectData* o = db.decls[p].get_if<ObjectData>();
                ok = ok && o && base_type(db, o->type) == base;
            }
            // The result type can be read without a check of its own, because procedures were
            // sorted out above.
            if (!ok || !db.standard_types.boolean ||
                base_type(db, *s->return_type) != base_type(db, *db.standard_types.boolean))
                continue;
            out.push_back(d);
            break;
        }
    }
    return out;
}

// Why actual `actual` cannot be bound to a formal type defined as an array, access or file
// type; none when it can.
std::optional<std::string> formal_type_mismatch(const Db& db, const Subst& subst, TypeId formal,
                                                TypeId actual) {
    // The formal is looked at as it is defined and the actual through its base type, so a subtype
    // of an array type still counts as an array. Component types are compared through `subst`,
    // which lets a formal element type match the actual already bound to it. The returned text
    // completes the sentence that the caller reports.
    const TypeDef& f = db.types[formal];
    const TypeDef& ab = base_def(db, actual);
    if (const ArrayDef* fa = f.get_if<ArrayDef>()) {
        const ArrayDef* aa = ab.get_if<ArrayDef>();
        if (!aa) return "it is not an array type";
        if (aa->indexes.size() != fa->indexes.size())
            return fmt::format("it has {} dimensions, the formal {}", aa->indexes.size(),
                               fa->indexes.size());
        // Both types have the same number of dimensions at this point, so `i` is in range for the
        // actual too.
        for (size_t i = 0; i < fa->indexes.size(); ++i)
            if (!subst_type_matches(subst, db, fa->indexes[i], aa->indexes[i]))
                return "its index types differ from the formal";
        if (!subst_type_matches(subst, db, fa->element, aa->element))
            return "its element type differs from the formal";
        // The constraint sits on the subtype and not on the base type, so the actual itself is
        // examined. A subtype `word` of `bit_vector(7 downto 0)` has an index constraint here,
        // while `bit_vector` has none.
        const SubtypeDef* sd = db.types[actual].get_if<SubtypeDef>();
        bool constrained = sd && sd->constraint.kind == ConstraintKind::Index;
        bool unconstrained_formal = db.unconstrained_generic_arrays.contains(formal);
        if (unconstrained_formal && constrained) return "the formal is unconstrained, the actual constrained";
        // The demand for a constrained actual is dropped as soon as one index of the formal is
        // still a generic type. An unconstrained formal, in contrast, refuses a constrained actual
        // in any case.
        bool generic_index = false;
        for (TypeId i : fa->indexes) generic_index = generic_index || db.types[i].kind() == TypeKind::Generic;
        if (!unconstrained_formal && !generic_index && !constrained)
            return "the formal is constrained, the actual unconstrained";
        return std::nullopt;
    }
    if (const AccessDef* fa = f.get_if<AccessDef>()) {
        const AccessDef* aa = ab.get_if<AccessDef>();
        if (!aa) return "it is not an access type";
        if (!subst_type_matches(subst, db, fa->designated, aa->designated)) return "it designates another type";
        return std::nullopt;
    }
    if (const FileDef* fa = f.get_if<FileDef>()) {
        const FileDef* aa = ab.get_if<FileDef>();
        if (!aa) return "it is not a file type";
        if (!subst_type_matches(subst, db, fa->designated, aa->designated)) return "it is a file of another type";
        return std::nullopt;
    }
    // Formals of other kinds raise no objection here; generic types proper are checked by their
    // class in `associate_generics` and do not reach this function.
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Generic association

std::vector<AssociationRecord> generic_map_records(Analyzer& a, std::optional<NodeRef> generic_map) {
    // A missing map and a map without an association list both give no records, which makes every
    // formal fall back on its default.
    if (!generic_map) return {};
    auto list = first_child_of_kind(*generic_map, NodeKind::AssociationList);
    if (!list) return {};
    return association_records(a, *list);
}

void report_missing_actual(Analyzer& a, const NodeRef& at, Symbol formal) {
    std::string_view name = a.db.text(formal);
    diag_at_node(a, at, Rule::Association, fmt::format("generic `{}` has no actual and no default", name),
                 fmt::format("add `{} => ...` to the generic map", name), "6.5.6.2");
}

// Binds the formals in declaration order, which matters because the type of a later formal may
// name an earlier one. Each result is declared in `instance` under the formal's name, and the
// actuals are analysed in the region current at the call. With `constants` false, object generics
// are passed over and the map is not checked for unknown or surplus entries; the entity path uses
// this, as its copy keeps objects as generics. An error in one formal is mostly reported and
// skipped, so a true result does not mean that every formal was bound.
bool associate_generics(Analyzer& a, const NodeRef& at, std::span<const DeclId> formals,
                        const FormalSubprogramDefaults& defaults,
                        const std::shared_ptr<const SourceRecord>& default_tree, RegionId instance,
                        std::span<const AssociationRecord> records, bool constants) {
    Db& db = a.db;
    // Maps formal types to their actuals and grows as type formals are bound; constants and
    // subprogram profiles further down the list read it.
    Subst subst;
    if (constants) {
        // Named formals that the unit does not have, and surplus positional actuals.
        for (size_t i = 0; i < records.size(); ++i) {
            const AssociationRecord& r = records[i];
            if (r.named) {
                bool known = false;
                for (DeclId f : formals) known = known || db.decls[f].name == r.formal;
                if (!known && r.formal_part)
                    diag_at_node(a, *r.formal_part, Rule::Association,
                                 fmt::format("`{}` is not a generic of this unit", source_text(*r.formal_part)),
                                 std::nullopt, "6.5.7.2");
            } else if (i >= formals.size() && r.actual) {
                // Reported at the surplus actual itself; the formals before it are still bound
                // below.
                diag_at_node(a, *r.actual, Rule::Association, "more actuals than the unit has generics",
                             std::nullopt, "6.5.7.2");
            }
        }
    }
    for (size_t i = 0; i < formals.size(); ++i) {
        DeclId fd = formals[i];
        // A copy, not a reference: the loop body adds declarations to `db.decls` while `formal`
        // and pointers into it are still in use.
        const Decl formal = db.decls[fd];
        Symbol name = formal.name;
        Span span = formal.span;
        const AssociationRecord* rec = record_for(records, i, name);
        std::optional<NodeRef> actual = rec ? actual_of(*rec) : std::nullopt;

        if (const ObjectData* o = formal.get_if<ObjectData>()) {
            if (!constants) continue;
            ObjectData data = *o;
            // With generics `type t; init : t` and the map `t => integer, init => 5`, `t` has been
            // bound in the previous round, so `init` becomes an integer constant and its actual is
            // analysed with integer as the expected type.
            data.type = substituted(subst, o->type);
            data.cls = ObjectClass::Constant;
            // Inside the instance the generic is an ordinary constant and no longer an interface
            // object.
            data.interface = InterfaceKind::None;
            if (actual) {
                auto v = analyze_expr(a, *actual, Expectation{data.type});
                if (!v || report_unbounded_others(a, *actual, *v, data.type)) continue;
                // The actual takes the place of the default in the same field; without an actual
                // the copied default simply stays. The check of formal packages further down reads
                // a generic's value from this field.
                data.default_value = v;
            } else if (!o->default_value) {
                report_missing_actual(a, at, name);
                continue;
            }
            declare_checked(a, instance, name, Decl{name, data, instance, span}, span.start,
                            span.end);
            continue;
        }

        if (formal.kind() == DeclKind::Type) {
            TypeId ft = formal.as<TypeDeclData>().type;
            std::optional<TypeId> actual_type;
            bool inferred = false;
            if (actual) {
                actual_type = analyze_generic_type_actual(a, *actual);
                if (!actual_type) continue;
            } else {
                // Inferred from the named actual of a later array formal that names this type.
                for (size_t j = i + 1; j < formals.size() && !actual_type; ++j) {
                    const TypeDeclData* td = db.decls[formals[j]].get_if<TypeDeclData>();
                    if (!td) continue;
                    const ArrayDef* ad = db.types[td->type].get_if<ArrayDef>();
                    if (!ad) continue;
                    // Tells where the later array formal uses this type. With `type idx; type
                    // elem; type arr is array (idx range <>) of elem` and the map `arr => string`,
                    // `idx` is found at index position 0 and becomes positive, and `elem` is found
                    // as the element and becomes character. An index position takes precedence
                    // when the type serves as both.
                    std::optional<size_t> position;
                    bool element = ad->element == ft;
                    for (size_t p = 0; p < ad->indexes.size(); ++p)
                        if (ad->indexes[p] == ft) position = p;
                    if (!element && !position) continue;
                    std::optional<NodeRef> later;
                    for (const AssociationRecord& r : records)
                        if (r.named && r.formal == db.decls[formals[j]].name) {
                            later = actual_of(r);
                            break;
                        }
                    // The first later array formal that mentions the type settles the matter: if
                    // it has no usable named actual, no further formal is tried and the type
                    // counts as missing.
                    if (!later) break;
                    auto t = analyze_generic_type_actual(a, *later);
                    if (!t) break;
                    const ArrayDef* la = base_def(db, *t).get_if<ArrayDef>();
                    if (!la) break;
                    if (position && *position < la->indexes.size())
                        actual_type = la->indexes[*position];
                    else if (element)
                        actual_type = la->element;
                }
                inferred = true;
                if (!actual_type) {
                    report_missing_actual(a, at, name);
                    continue;
                }
            }
            NodeRef where = actual && !inferred ? *actual : at;
            TypeId act = *actual_type;
            const TypeDef& fdef = db.types[ft];
            // A formal that is a generic type is checked by its class alone. A formal written as
            // an array, access or file definition is compared by structure, which needs the
            // bindings collected so far.
            if (fdef.kind() == TypeKind::Generic) {
                if (!generic_type_accepts(db, ft, act)) {
                    diag_at_node(a, where, Rule::TypeMismatch,
                                 fmt::format("`{}` is not of the class of generic type `{}`",
                                             type_display_name(db, act), db.text(name)),
                                 fmt::format("the actual of `{}` must be a type of the class its "
                                             "declaration gives",
                                             db.text(name)),
                                 "6.5.7.2");
                    // A refused type does not enter `subst`, so later formals that mention it keep
                    // the formal type in their profile.
                    continue;
                }
            } else if (auto reason = formal_type_mismatch(db, subst, ft, act)) {
                diag_at_node(a, where, Rule::TypeMismatch,
                             fmt::format("`{}` cannot be the actual of generic type `{}`: {}",
                                         type_display_name(db, act), db.text(name), *reason),
                             std::nullopt, "6.5.3");
                continue;
            }
            subst.insert_or_assign(ft, act);
            const ArrayDef* fa = fdef.get_if<ArrayDef>();
            const ArrayDef* aa = base_def(db, act).get_if<ArrayDef>();
            if (fa && aa) {
                // The component types of an array formal may not have been bound by formals of
                // their own, so they are taken from the actual array. Types already bound are
                // kept; `formal_type_mismatch` has compared them with the actual's before.
                if (!subst.contains(fa->element)) subst.insert_or_assign(fa->element, aa->element);
                for (size_t p = 0; p < fa->indexes.size() && p < aa->indexes.size(); ++p)
                    if (!subst.contains(fa->indexes[p])) subst.insert_or_assign(fa->indexes[p], aa->indexes[p]);
            }
            // The formal's name becomes a name for the actual type itself. No new type arises, so
            // values can pass between the instance and its surroundings without conversion.
            declare_checked(a, instance, name, Decl{name, SubtypeData{act}, instance, span},
                            span.start, span.end);
            if (fa && aa) {
                with_region(a, instance, [&] { register_new_type(a, act, span); });
                continue;
            }
            // Collected while the current region is still that of the instantiation. Once the
            // instance region is entered below, other operators would be in view.
            std::vector<DeclId> user_ops = user_equality_operators(a, act);
            with_region(a, instance, [&] {
                // Without a known boolean type no equality can be declared, and the whole block is
                // left, including the operations of access and file types.
                if (!db.standard_types.boolean) return;
                TypeId boolean = *db.standard_types.boolean;
                TypeId pair[2] = {act, act};
                declare_implicit_subprogram(a, "\"=\"", pair, boolean, PredefOp::Eq, span);
                declare_implicit_subprogram(a, "\"/=\"", pair, boolean, PredefOp::Ne, span);
                const TypeDef& ab = base_def(db, act);
                // The operations that go with a type declaration are supplied for the actual's
                // base kind: `deallocate` for an access type, the file operations for a file type.
                // For other kinds equality is all that is declared.
                if (ab.kind() == TypeKind::Access) {
                    ImplicitParam p{"p", std::nullopt, act, ObjectClass::Variable, Mode::Inout};
                    declare_implicit_subprogram_named(a, "deallocate", std::span(&p, 1), std::nullopt,
                                                      PredefOp::Native, span);
                } else if (const FileDef* f = ab.get_if<FileDef>()) {
                    declare_file_operations(a, act, f->designated, span);
                }
                // Aliases make the user's operators reachable inside the instance by their own
                // names. They come after the predefined pair and sit in the same region with the
                // same base types.
                for (DeclId op : user_ops) {
                    Symbol opname = db.decls[op].name;
                    declare_checked(a, instance, opname,
                                    Decl{opname, AliasData{op}, instance, span}, span.start,
                                    span.end);
                }
            });
            continue;
        }

        if (const SubprogramData* fs = formal.get_if<SubprogramData>()) {
            // Builds the profile that the actual must have. For `function "<" (l, r : t) return
            // boolean` with `t` bound to integer it is integer, integer and boolean. Base types
            // are used because constraints play no part in matching a profile.
            std::vector<TypeId> params;
            for (DeclId p : fs->params) {
                const ObjectData* o = db.decls[p].get_if<ObjectData>();
                // A parameter that is no object keeps its slot with an empty type, so that the
                // count and the positions still agree with the formal.
                params.push_back(o ? base_type(db, substituted(subst, o->type)) : TypeId::none());
            }
            std::optional<TypeId> result;
            if (fs->return_type) result = base_type(db, substituted(subst, *fs->return_type));
            bool is_function = fs->is_function();
            std::optional<DeclId> target;
            if (actual) {
                target = match_subprogram_actual(a, *actual, params, is_function, result);
            } else {
                const FormalSubprogramDefault* def = defaults.get(fd);
                FormalDefaultKind kind = def ? def->kind : FormalDefaultKind::None;
                // A `<>` default looks for a subprogram of the formal's name that is visible where
                // the instance is written. A named default was written in the generic unit, so its
                // node comes from `default_tree` and its name is resolved from the instance
                // region.
                if (kind == FormalDefaultKind::Box) {
                    std::vector<DeclId> visible = visible_decls(a, name);
                    target = find_profile_match(db, visible, params, is_function, result);
                } else if (kind == FormalDefaultKind::Named && default_tree &&
                           def->node < default_tree->tree.nodes.size()) {
                    NodeRef node = default_tree->node(def->node);
                    target = with_region(a, instance, [&] {
                        return match_subprogram_actual(a, node, params, is_function, result);
                    });
                } else {
                    report_missing_actual(a, at, name);
                    continue;
                }
            }
            // Reached with an explicit actual as well as with a default that finds no match; both
            // give the same message at the instance.
            if (!target) {
                diag_at_node(a, at, Rule::NoMatch,
                             fmt::format("no visible subprogram matches the profile of generic "
                                         "subprogram `{}`",
                                         db.text(name)),
                             "the actual needs the same parameter and result types as the formal",
                             "6.5.7.2");
                continue;
            }
            DeclId denoted = *target;
            // The alias declared next points either at the actual directly or at a wrapper around
            // it; code inside the instance calls the formal's name in both cases.
            if (needs_wrapper(db, *fs, *target))
                denoted = subprogram_wrapper(a, formal, *fs, *target, subst, instance);
            declare_checked(a, instance, name, Decl{name, AliasData{denoted}, instance, span},
                            span.start, span.end);
            continue;
        }

        if (formal.kind() == DeclKind::Package) {
            if (!actual) {
                report_missing_actual(a, at, name);
                continue;
            }
            std::optional<DeclId> pkg = resolve_selected_name(a, *actual);
            if (!pkg) continue;
            const PackageData* pd = db.decls[*pkg].get_if<PackageData>();
            if (!pd) {
                diag_at_node(a, *actual, Rule::WrongKind,
                             fmt::format("`{}` is not a package", source_text(*actual)), std::nullopt,
                             "6.5.7.2");
                continue;
            }
            // The formal package shares the region of the actual package, so a name selected from
            // it denotes the actual's own declarations.
            RegionId region = pd->region;
            if (const FormalPackage* fp = db.formal_packages.get(fd)) {
                // `package_instances` leads from an instance's region to the generic package it
                // was made from, and is filled by `analyze_package_instantiation`. A package that
                // is not an instance has no entry and is refused.
                const DeclId* of = db.package_instances.get(region);
                if (!of || *of != fp->package) {
                    diag_at_node(a, *actual, Rule::Association,
                                 fmt::format("`{}` is not an instance of package `{}`, which the "
                                             "formal generic package names",
                                             source_text(*actual), db.text(db.decls[fp->package].name)),
                                 std::nullopt, "6.5.7.2");
                    continue;
                }
                // Present only when the formal package fixes values of its generics. The actual's
                // values are the defaults that `associate_generics` stored on the constants in
                // that package's region.
                if (fp->actuals)
                    for (const auto& [g, required] : *fp->actuals) {
                        std::optional<ExprId> value;
                        for (DeclId d : db.regions[region].lookup(g))
                            if (const ObjectData* o = db.decls[d].get_if<ObjectData>(); o && o->default_value) {
                                value = o->default_value;
                                break;
                            }
                        if (!value) continue;
                        StaticValue x = eval_static(db, *value);
                        StaticValue y = eval_static(db, required);
                        // Values can be compared only when both are static; otherwise the actual
                        // is accepted without a report.
                        if (!x.is_static() || !y.is_static()) continue;
                        bool differ = x.tag != y.tag || (x.is_int() && x.as_int() != y.as_int()) ||
                                      (x.is_real() && !(x.as_real() == y.as_real()));
                        if (differ) {
                            diag_at_node(a, *actual, Rule::Association,
                                         fmt::format("`{}` was instantiated with another value of `{}` "
                                                     "than the formal generic package requires",
                                                     source_text(*actual), db.text(g)),
                                         std::nullopt, "6.5.7.2");
                            // The one error that gives up the whole association: the remaining
                            // formals are not bound, and the callers make no instance.
                            return false;
                        }
                    }
            }
            declare_checked(a, instance, name, Decl{name, PackageData{region, {}}, instance, span},
                            span.start, span.end);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Generic subprogram actuals

std::optional<DeclId> match_subprogram_actual(Analyzer& a, const NodeRef& actual,
                                              std::span<const TypeId> params, bool is_function,
                                              std::optional<TypeId> result) {
    // Collects candidates according to how the actual is written, then lets the profile choose. An
    // attribute name takes another way, because its function has to be built first. Nothing is
    // reported when no candidate fits; an empty list and a list without a match both come back as
    // null, and the caller words the error.
    Db& db = a.db;
    std::vector<DeclId> candidates;
    switch (actual.kind()) {
    case NodeKind::AttributeName:
        return attribute_wrapper(a, actual, params, is_function, result);
    case NodeKind::SimpleName: {
        auto tok = own_identifier_token(actual);
        if (!tok) return std::nullopt;
        candidates = visible_decls(a, intern_identifier(db, actual.token_text(*tok)));
        break;
    }
    case NodeKind::SelectedName: {
        auto prefix = nth_child(actual, 0);
        // The suffix: an identifier or an operator symbol (`std.standard."="`).
        std::optional<Symbol> suffix;
        for (uint32_t t : node_own_tokens(actual)) {
            TokenKind k = actual.tree().tokens[t].kind;
            if (k == TokenKind::Identifier)
                suffix = intern_identifier(db, actual.token_text(t));
            else if (k == TokenKind::StringLiteral)
                suffix = intern(db, ascii_lower(actual.token_text(t)));
        }
        if (!prefix || !suffix) return std::nullopt;
        Symbol s = *suffix;
        // The prefix is resolved on trial, and its diagnostics are dropped in favour of the
        // caller's single message.
        size_t mark = diag_mark(a);
        std::optional<DeclId> p = resolve_selected_name(a, *prefix);
        diag_cut_back(a, mark);
        if (!p) break;
        std::optional<RegionId> region;
        // Only a package can be the prefix. The lookup then goes straight to that package's
        // region, independent of what is visible at the instance.
        if (const PackageData* pd = db.decls[*p].get_if<PackageData>()) region = pd->region;
        if (!region) break;
        auto l = db.regions[*region].lookup(s);
        candidates.assign(l.begin(), l.end());
        break;
    }
    default: {
        // An operator symbol: a string literal.
        auto tokens = node_own_tokens(actual);
        if (tokens.empty() || actual.tree().tokens[tokens.front()].kind != TokenKind::StringLiteral)
            break;
        // Taken in lower case and with its quotes, the form in which operator names are interned.
        candidates = visible_decls(a, intern(db, ascii_lower(actual.token_text(tokens.front()))));
        break;
    }
    }
    return find_profile_match(db, candidates, params, is_function, result);
}

// ---------------------------------------------------------------------------------------------
// Generic packages

void register_generic_package_template(Analyzer& a, DeclId package, uint32_t decl_node,
                                       RegionId enclosing, std::vector<DeclId> formals) {
    // Call this after the package's generic clause was analysed and before another one is: the
    // subprogram defaults gathered in the Analyzer are taken over here and reset for the next
    // unit. Without a syntax tree nothing is recorded, and the package cannot be instantiated.
    if (!a.file_tree) return;
    auto t = std::make_shared<GenericPackageTemplate>();
    t->defaults = std::move(a.formal_subprogram_defaults);
    a.formal_subprogram_defaults = {};
    t->formals = std::move(formals);
    // Shared ownership keeps the tree alive as long as the template, since `decl_node` is only an
    // index into it.
    t->tree = a.file_tree;
    t->decl_node = decl_node;
    t->enclosing = enclosing;
    t->library = a.library;
    // Analysing the package again replaces the whole template, so the new one starts without a
    // body and without waiting instances.
    a.db.generic_packages.insert_or_assign(package, std::move(t));
}

// Has to run between `enter_instance` and `leave_instance`: it puts the file back itself but
// leaves the current region at the new body region, which `leave_instance` then restores. The
// template must exist, while a body that has not been analysed yet is no error and ends the call.
void analyze_instance_body(Analyzer& a, DeclId package, RegionId instance) {
    Db& db = a.db;
    auto* slot = db.generic_packages.get(package);
    VEXA_CHECK(slot && *slot, "instance of a package without a template");
    // Holding a share of the template keeps it valid even if its entry in the database is replaced
    // while the body is analysed.
    std::shared_ptr<GenericPackageTemplate> t = *slot;
    if (!t->body_tree) return;
    VEXA_CHECK(t->body_node < t->body_tree->tree.nodes.size(), "template body node out of range");
    FileId saved_file = a.file;
    a.file = t->body_tree->file;
    // The body region lies where the body was written, not inside the instance; the link to
    // `instance` is what makes it the body of this copy and no other.
    RegionId region = new_region(db, RegionKind::PackageBody, t->body_enclosing);
    set_completes(db, region, instance);
    ++db.change_counter;
    a.region = region;
    analyze_declarative_part(a, t->body_tree->node(t->body_node));
    a.file = saved_file;
}

// Called when the body of a package has been reached, which may be after instances of it were
// made. Packages without a template are not generic and are ignored.
void instantiate_package_body(Analyzer& a, DeclId package, uint32_t body_node, RegionId enclosing) {
    Db& db = a.db;
    if (!a.file_tree) return;
    auto* slot = db.generic_packages.get(package);
    if (!slot || !*slot) return;
    std::shared_ptr<GenericPackageTemplate> t = *slot;
    // The body is stored before the waiting instances are served, so an instantiation met
    // meanwhile analyses it at once instead of joining the list.
    t->body_tree = a.file_tree;
    t->body_node = body_node;
    t->body_enclosing = enclosing;
    // The list is moved out before the loop, so each waiting instance is completed once and the
    // loop does not run over a list that could change.
    std::vector<RegionId> waiting = std::move(t->waiting);
    t->waiting.clear();
    for (RegionId instance : waiting) {
        InstanceContext s = enter_instance(a, t->body_tree, t->library, instance);
        analyze_instance_body(a, package, instance);
        leave_instance(a, s);
        // The instance was declared earlier and its node is not at hand here, so diagnostics of a
        // late body are dropped and not reported at the instance.
        diag_cut_back(a, s.diag_mark);
    }
}

// Binds the generics, declares the instance, and only then analyses the copy. Null means that no
// instance was declared; an error inside the copy is reported, yet the instance is still returned,
// so that later uses of its name resolve.
std::optional<DeclId> analyze_package_instantiation(Analyzer& a, const NodeRef& node, bool library_unit) {
    Db& db = a.db;
    auto tok = own_identifier_token(node);
    if (!tok) return std::nullopt;
    Symbol name = intern_identifier(db, node.token_text(*tok));
    Span span = token_span_of(node, *tok);
    std::optional<NodeRef> generic_name;
    for (NodeRef c : node.children())
        if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName) {
            generic_name = c;
            break;
        }
    if (!generic_name) return std::nullopt;
    std::optional<DeclId> generic = resolve_selected_name(a, *generic_name);
    if (!generic) return std::nullopt;
    // Templates are keyed by the package itself, so an alias of a generic package has to be
    // followed before the lookup.
    generic = resolve_aliases(db, *generic);
    auto* slot = db.generic_packages.get(*generic);
    if (!slot || !*slot) {
        diag_at_node(a, *generic_name, Rule::WrongKind,
                     fmt::format("`{}` is not a generic package", source_text(*generic_name)),
                     "only a package with a generic clause can be instantiated", "4.9");
        return std::nullopt;
    }
    std::shared_ptr<GenericPackageTemplate> t = *slot;
    std::vector<AssociationRecord> records =
        generic_map_records(a, first_child_of_kind(node, NodeKind::GenericMap));
    // The instance region hangs below the region that encloses the generic package, so names in
    // the copy resolve where the package was written and not where it is instantiated.
    RegionId region = new_region(db, RegionKind::Package, t->enclosing);
    db.package_instances.insert_or_assign(region, *generic);
    // Runs before `enter_instance`, because the actuals belong to the source of the instantiation
    // and must be resolved there.
    if (!associate_generics(a, node, t->formals, t->defaults, t->tree, region, records, true))
        return std::nullopt;
    DeclId instance;
    // An instance that is a library unit is entered in the library under its name; any other is
    // declared in the current region like a local package.
    if (library_unit) {
        instance =
            declare_checked(a, kLibraryRegion, name,
                            Decl{Symbol{}, PackageData{region, {}}, {}, {}}, span.start, span.end);
        replace_library_unit(db, a.library, name, instance);
    } else {
        instance =
            declare_checked(a, a.region, name, Decl{name, PackageData{region, {}}, a.region, span},
                            span.start, span.end);
    }
    std::vector<DeclId> declared;
    std::optional<std::string> error;
    // Tested before entering, so a package that instantiates itself stops at the limit with an
    // error instead of recursing without end.
    if (a.instantiation_depth >= kMaxInstantiationDepth) {
        error = "instances nest too deeply";
    } else {
        VEXA_CHECK(t->decl_node < t->tree->tree.nodes.size(), "template node out of range");
        InstanceContext s = enter_instance(a, t->tree, t->library, region);
        declared = analyze_declarative_part(a, t->tree->node(t->decl_node));
        // If the body is not known yet, the region is queued and `instantiate_package_body`
        // completes it later.
        if (t->body_tree)
            analyze_instance_body(a, *generic, region);
        else
            t->waiting.push_back(region);
        leave_instance(a, s);
        // The Analyzer is back at the instance here, so both reports below are placed at the
        // instantiation. A lowerable error keeps its own rule, any other becomes a failure of the
        // instance.
        if (std::optional<InstanceFault> fault = take_instance_fault(a, s.diag_mark)) {
            if (fault->lowerable)
                report_lowerable_in_instance(a, node, source_text(*generic_name), fault->copied);
            else
                error = std::move(fault->copied.message);
        }
    }
    if (error)
        diag_at_node(a, node, Rule::Instance,
                     fmt::format("instantiating `{}` failed: {}", source_text(*generic_name), *error),
                     std::nullopt, "4.9");
    ConcurrentPart part;
    part.declarations.append(declared.begin(), declared.end());
    store_statement_part(db, instance, std::move(part));
    return instance;
}

}  // namespace vexa::sema

namespace vexa::sema {

// ---------------------------------------------------------------------------------------------
// Generic subprograms

std::optional<std::pair<DeclId, RegionId>> instantiate_generic_subprogram(
    Analyzer& a, const NodeRef& at, DeclId generic, std::optional<NodeRef> generic_map,
    Symbol instance_name) {
    // Returns the copy together with the region its generics were bound in. Null covers several
    // cases: the subprogram is not generic, the association or the copy failed, or the nesting
    // limit was reached. Not each of them is reported here.
    Db& db = a.db;
    auto* slot = db.generic_subprograms.get(generic);
    if (!slot || !*slot) return std::nullopt;
    std::shared_ptr<GenericSubprogramTemplate> t = *slot;
    RegionId region = new_region(db, RegionKind::Package, t->enclosing);
    if (!associate_generics(a, at, t->generics, t->defaults, t->decl_tree, region,
                            generic_map_records(a, generic_map), true))
        return std::nullopt;
    if (a.instantiation_depth >= kMaxInstantiationDepth) return std::nullopt;
    // The body's tree is preferred; until a body has been recorded the copy is made from the
    // declaration alone.
    std::shared_ptr<const SourceRecord> tree = t->body_tree ? t->body_tree : t->decl_tree;
    // The copy is analysed in the library of the generic subprogram, which may differ from that of
    // the instance; the current library serves only if none is known.
    LibraryId library = library_of_decl(db, generic).value_or(a.library);
    InstanceContext s = enter_instance(a, tree, library, region);
    std::optional<DeclId> d = analyze_subprogram_instance(a, generic, region, instance_name);
    leave_instance(a, s);
    if (std::optional<InstanceFault> fault = take_instance_fault(a, s.diag_mark)) {
        // The body's own errors were reported where it is written.
        if (t->body_in_error && !fault->lowerable) return std::nullopt;
        if (fault->lowerable) {
            // A lowerable error does not stop the instance. It is repeated at the instance only
            // when the generic body itself had no errors, since otherwise it would be reported
            // twice.
            if (!t->body_in_error)
                report_lowerable_in_instance(a, at, db.text(db.decls[generic].name), fault->copied);
        } else {
            diag_at_node(a, at, Rule::Instance,
                         fmt::format("instantiating `{}` failed: {}", db.text(db.decls[generic].name),
                                     fault->copied.message),
                         std::nullopt, "4.4");
            return std::nullopt;
        }
    }
    if (!d) return std::nullopt;
    return std::pair{*d, region};
}

// A question, not a demand: the name may well denote something else, so diagnostics of the lookup
// are dropped and null just says that it is no generic subprogram. Aliases are followed, as the
// templates are keyed by the subprogram itself.
std::optional<DeclId> find_generic_subprogram(Analyzer& a, const NodeRef& name) {
    Db& db = a.db;
    size_t mark = diag_mark(a);
    std::optional<DeclId> d = resolve_selected_name(a, name);
    diag_cut_back(a, mark);
    if (!d) return std::nullopt;
    DeclId r = resolve_aliases(db, *d);
    if (db.generic_subprograms.contains(r)) return r;
    return std::nullopt;
}

}  // namespace vexa::sema

namespace vexa::sema {

// ---------------------------------------------------------------------------------------------
// Entities with generic types, subprograms or packages

bool architecture_name_matches(const Db& db, Symbol arch, std::string_view name) {
    // Extended identifiers are compared exactly, basic ones without regard to case. `RTL` matches
    // `rtl`, but `\RTL\` matches neither `rtl` nor `\rtl\`.
    std::string_view text = db.text(arch);
    if (!name.empty() && name.front() == '\\') return text == name;
    // A basic name never matches an extended identifier, even if the letters agree.
    if (!text.empty() && text.front() == '\\') return false;
    return ascii_lower(text) == ascii_lower(name);
}

// Expects `instance_region` to hold the bound types, subprograms and packages already. It copies
// the entity into that region and then, when one is chosen, the architecture for that copy. Null
// is returned without a report when the nesting limit is reached or a named architecture is not
// found; errors inside the copy are reported at `at`.
std::optional<EntityInstance> instantiate_generic_entity(Analyzer& a, const NodeRef& at, DeclId /*entity*/,
                                                         const GenericEntityRecord& record,
                                                         std::optional<std::string_view> architecture,
                                                         RegionId instance_region) {
    Db& db = a.db;
    const GenericEntityArchitecture* chosen = nullptr;
    if (architecture) {
        for (const GenericEntityArchitecture& arch : record.architectures)
            if (architecture_name_matches(db, arch.name, *architecture)) {
                chosen = &arch;
                break;
            }
    } else if (!record.architectures.empty()) {
        // Without a name the last entry is taken, which `record_generic_architecture` keeps as the
        // most recently analysed architecture.
        chosen = &record.architectures.back();
    }
    if (a.instantiation_depth >= kMaxInstantiationDepth) return std::nullopt;
    VEXA_CHECK(record.tree && record.node < record.tree->tree.nodes.size(), "entity node out of range");
    NodeRef node = record.tree->node(record.node);
    auto tok = own_identifier_token(node);
    if (!tok) return std::nullopt;
    Symbol name = intern_identifier(db, node.token_text(*tok));
    Span span = token_span_of(node, *tok);

    InstanceContext s = enter_instance(a, record.tree, record.library, instance_region);
    RegionId region = new_region(db, RegionKind::Entity, instance_region);
    DeclId copy = declare_checked(a, instance_region, name,
                                  Decl{name, EntityData{region, {}, {}, {}}, instance_region, span},
                                  span.start, span.end);
    // The bound formals, visible to the architecture copy through the entity copy's region.
    std::vector<DeclId> bound(db.regions[instance_region].decls.begin(), db.regions[instance_region].decls.end());
    for (DeclId d : bound) {
        // The entity copy was itself declared in `instance_region` just above, so it turns up
        // among the bound formals and has to be left out.
        if (d == copy) continue;
        // Each binding is duplicated with the entity's region as its owner; the original stays in
        // the instance region.
        Decl c = db.decls[d];
        c.region = region;
        Symbol n = c.name;
        Span sp = c.span;
        declare_checked(a, region, n, std::move(c), sp.start, sp.end);
    }
    a.region = region;
    // Inside the entity its own name must denote this copy and not the generic original, so an
    // alias to the copy is put into its region.
    declare_checked(a, region, name, Decl{name, AliasData{copy}, region, span}, span.start,
                    span.end);
    bool saved_objects = a.objects_only;
    // Types, subprograms and packages were bound beforehand, and only the object generics are
    // still to be declared from the clause. The flag is put back before the ports are analysed.
    a.objects_only = true;
    std::vector<DeclId> generics, ports;
    if (auto clause = first_child_of_kind(node, NodeKind::GenericClause))
        if (auto list = first_child_of_kind(*clause, NodeKind::InterfaceList))
            generics = analyze_interface_list(a, *list, InterfaceKind::Generic);
    a.objects_only = saved_objects;
    if (auto clause = first_child_of_kind(node, NodeKind::PortClause))
        if (auto list = first_child_of_kind(*clause, NodeKind::InterfaceList))
            ports = analyze_interface_list(a, *list, InterfaceKind::Port);
    // The reference is taken only after both interface lists were analysed, since that adds
    // declarations to the table it points into.
    EntityData& data = db.decls[copy].as<EntityData>();
    data.generics = IdVec<DeclId>(generics.begin(), generics.end());
    data.ports = IdVec<DeclId>(ports.begin(), ports.end());
    store_statement_part(db, copy, analyze_block_items(a, node));

    std::optional<DeclId> arch_copy;
    if (chosen) {
        VEXA_CHECK(chosen->node < chosen->tree->tree.nodes.size(), "architecture node out of range");
        // The architecture may stand in another file than the entity, so tree and file are
        // switched once more by hand. No second context is needed, because `leave_instance`
        // restores what `enter_instance` saved.
        a.file_tree = chosen->tree;
        a.file = chosen->tree->file;
        // The memos gathered so far belong to the entity's tree and must not answer for nodes of
        // the architecture's tree.
        a.expr_memos.reset();
        NodeRef arch_node = chosen->tree->node(chosen->node);
        RegionId arch_region = new_region(db, RegionKind::Architecture, chosen->enclosing);
        ++db.change_counter;
        // Ties the architecture's region to the entity copy, through which the declarations of the
        // entity and the bound formals become visible to it.
        set_completes(db, arch_region, region);
        // The architecture copy is declared in a region of its own, so copies made for several
        // instances do not meet under the same name in the enclosing region.
        RegionId holder = new_region(db, RegionKind::Architecture, chosen->enclosing);
        arch_copy =
            declare_checked(a, holder, chosen->name,
                            Decl{chosen->name, ArchitectureData{arch_region, copy, {}}, holder,
                                 chosen->tree->file == record.tree->file ? span : Span{}},
                            span.start, span.end);
        a.region = arch_region;
        store_statement_part(db, *arch_copy, analyze_block_items(a, arch_node));
    }
    leave_instance(a, s);
    // Any error in the copy makes the instance fail here, lowerable ones included, unlike for
    // packages and subprograms.
    if (auto error = take_instance_error(a, s.diag_mark)) {
        diag_at_node(a, at, Rule::Instance,
                     fmt::format("instantiating `{}` failed: {}", db.text(name), *error), std::nullopt,
                     "11.7");
        return std::nullopt;
    }
    // An instance that names no architecture may precede the analysis of every architecture:
    // the entity copy alone then serves its maps.
    if (!chosen && !architecture) return EntityInstance{copy, std::string()};
    if (!chosen || !arch_copy) return std::nullopt;
    // Keyed by the entity copy, which belongs to one instance, so the architecture made for that
    // instance can be found from it.
    db.instance_architectures.insert_or_assign(copy, *arch_copy);
    return EntityInstance{copy, std::string(db.text(chosen->name))};
}

std::optional<EntityInstance> analyze_instance_generics(Analyzer& a, const NodeRef& instance,
                                                        DeclId entity,
                                                        std::optional<std::string_view> architecture) {
    // Joins the two steps for an instance of an entity: the formals that are not objects are bound
    // in a fresh region, then the entity is copied into it. Null also stands for an entity that
    // has no record and therefore needs no copy.
    Db& db = a.db;
    auto* slot = db.generic_entities.get(entity);
    if (!slot || !*slot || db.decls[entity].kind() != DeclKind::Entity) return std::nullopt;
    std::shared_ptr<GenericEntityRecord> record = *slot;
    std::optional<NodeRef> map;
    for (NodeRef c : instance.children())
        if (c.kind() == NodeKind::GenericMap) map = c;
    RegionId region = new_region(db, RegionKind::Entity, record->enclosing);
    const EntityData& e = db.decls[entity].as<EntityData>();
    // The ids are copied out of the entity because association adds declarations while it walks
    // the list.
    std::vector<DeclId> formals(e.generics.begin(), e.generics.end());
    // The last argument is false: object generics remain formals of the entity copy, declared when
    // its generic clause is analysed again.
    if (!associate_generics(a, instance, formals, record->defaults, record->tree, region,
                            generic_map_records(a, map), false))
        return std::nullopt;
    return instantiate_generic_entity(a, instance, entity, *record, architecture, region);
}

std::shared_ptr<GenericEntityRecord> generic_unit_record(Analyzer& a, const NodeRef& node,
                                                         RegionId enclosing,
                                                         std::span<const DeclId> generics,
                                                         FormalSubprogramDefaults defaults) {
    if (!a.file_tree) return nullptr;
    // A unit whose generics are all objects, or that has none, gets no record, since one analysis
    // serves all of its instances.
    if (std::none_of(generics.begin(), generics.end(),
                     [&](DeclId g) { return a.db.decls[g].kind() != DeclKind::Object; }))
        return nullptr;
    auto r = std::make_shared<GenericEntityRecord>();
    r->tree = a.file_tree;
    r->defaults = std::move(defaults);
    r->node = node.index();
    r->enclosing = enclosing;
    r->library = a.library;
    return r;
}

void record_generic_entity(Analyzer& a, DeclId entity, const NodeRef& node, RegionId enclosing,
                           std::span<const DeclId> generics, FormalSubprogramDefaults defaults) {
    // Without a tree an existing record stays as it is. Otherwise the entity's record is brought
    // up to date.
    if (!a.file_tree) return;
    auto r = generic_unit_record(a, node, enclosing, generics, std::move(defaults));
    if (!r) {
        // After a new analysis the entity may have lost its last generic type, subprogram or
        // package; the old record would then still cause copies, so it is removed.
        a.db.generic_entities.erase(entity);
        return;
    }
    // The new record starts with no architectures, so they have to be recorded after their entity.
    a.db.generic_entities.insert_or_assign(entity, std::move(r));
}

void record_generic_architecture(Analyzer& a, DeclId entity, Symbol name, const NodeRef& node,
                                 RegionId enclosing) {
    // Does nothing for entities without a record, that is, those whose generics are all objects.
    auto* slot = a.db.generic_entities.get(entity);
    if (!slot || !*slot || !a.file_tree) return;
    auto& archs = (*slot)->architectures;
    // Removing the old entry and appending the new one keeps the list in order of analysis. After
    // `rtl`, `sim` and again `rtl` it holds `sim`, `rtl`, and an instance that names no
    // architecture gets `rtl`.
    std::erase_if(archs, [&](const GenericEntityArchitecture& x) { return x.name == name; });
    archs.push_back(GenericEntityArchitecture{a.file_tree, name, node.index(), enclosing});
}

}  // namespace vexa::sema
