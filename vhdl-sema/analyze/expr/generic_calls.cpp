#include "vhdl-sema/analyze/expr/generic_calls.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The type a call gives a generic-typed parameter: its argument's, with universal types
// replaced by INTEGER and REAL.
std::optional<TypeId> argument_type(const Db& db, ExprId arg) {
    if (!arg.valid()) return std::nullopt;
    TypeId t = db.exprs[arg].ty;
    TypeKind k = db.types[base_type(db, t)].kind();
    if (k == TypeKind::UniversalInteger) return db.standard_types.integer;
    if (k == TypeKind::UniversalReal) return db.standard_types.real;
    if (type_mentions_generic(db, t)) return std::nullopt;
    return t;
}

// Binds the anonymous type of each parameter declaration of `decl` to the type derived for its
// first parameter, through the memo of anonymous types of the tree under analysis.
void bind_parameter_types(Analyzer& a, const NodeRef& decl, std::span<const TypeId> types) {
    auto spec = first_child_of_kind(decl, NodeKind::SubprogramSpec);
    if (!spec) return;
    auto list = first_child_of_kind(*spec, NodeKind::InterfaceList);
    if (!list) return;
    ExprMemos& memos = expr_memos(a);
    size_t k = 0;
    for (NodeRef c : list->children()) {
        if (c.kind() != NodeKind::InterfaceObjectDecl) continue;
        size_t count = identifier_tokens(c).size();
        if (auto anon = first_child_of_kind(c, NodeKind::AnonymousType); anon && k < types.size())
            if (auto key = expr_node_key(a, *anon)) memos.anonymous_types.insert_or_assign(*key, types[k]);
        k += count;
    }
}

}  // namespace

void record_generic_typed_subprogram(Analyzer& a, DeclId subprogram, const NodeRef& node,
                                     RegionId enclosing, bool is_body) {
    if (!a.file_tree) return;
    Db& db = a.db;
    const SubprogramData* s = db.decls[subprogram].get_if<SubprogramData>();
    if (!s) return;
    bool generic = false;
    for (DeclId p : s->params)
        if (const ObjectData* o = db.decls[p].get_if<ObjectData>())
            generic = generic || type_mentions_generic(db, o->type);
    if (!generic) return;
    if (const DeferredBody* known = db.deferred_bodies.get(subprogram); known && known->is_body && !is_body)
        return;
    db.deferred_bodies.insert_or_assign(
        subprogram, DeferredBody{a.file_tree, node.index(), enclosing, a.library, is_body});
}

std::optional<DeclId> instantiate_for_call(Analyzer& a, const NodeRef& call, DeclId callee,
                                           std::span<const ExprId> args) {
    Db& db = a.db;
    const DeferredBody* entry = db.deferred_bodies.get(callee);
    const SubprogramData* s = db.decls[callee].get_if<SubprogramData>();
    if (!entry || !entry->tree || !s) return std::nullopt;
    std::vector<uint32_t> key{callee.value};
    std::vector<TypeId> types;
    for (size_t i = 0; i < s->params.size(); ++i) {
        const ObjectData* o = db.decls[s->params[i]].get_if<ObjectData>();
        if (!o) return std::nullopt;
        TypeId t = o->type;
        if (type_mentions_generic(db, t)) {
            auto at = i < args.size() ? argument_type(db, args[i]) : std::nullopt;
            if (!at) return std::nullopt;
            t = *at;
        }
        types.push_back(t);
        key.push_back(t.value);
    }
    if (const std::optional<DeclId>* memo = a.call_copies.get(key)) return *memo;
    if (a.instantiation_depth >= kMaxInstantiationDepth) return std::nullopt;
    // A recursive call met while the copy is analysed keeps the generic-typed callee.
    a.call_copies.insert_or_assign(key, std::nullopt);
    VEXA_CHECK(entry->node < entry->tree->tree.nodes.size(), "generic-typed subprogram node out of range");
    std::shared_ptr<const SourceRecord> tree = entry->tree;
    uint32_t node_index = entry->node;
    bool is_body = entry->is_body;
    Symbol name = db.decls[callee].name;
    // A method's copy stays a method: its region is one of the protected type's.
    RegionKind kind = db.regions[entry->enclosing].kind == RegionKind::Protected ? RegionKind::Protected
                                                                                : RegionKind::Package;
    RegionId region = new_region(db, kind, entry->enclosing);
    InstanceContext saved = enter_instance(a, tree, entry->library, region);
    NodeRef node = tree->node(node_index);
    bind_parameter_types(a, node, types);
    a.instance_name = name;
    std::optional<DeclId> copy = analyze_subprogram(a, node, is_body);
    a.instance_name.reset();
    leave_instance(a, saved);
    if (auto error = take_instance_error(a, saved.diag_mark)) {
        diag_at_node(a, call, Rule::Instance,
                     fmt::format("calling `{}` with these types failed: {}", db.text(name), *error),
                     std::nullopt, "6.5.3");
        // The failed copy leaves its region, the one place that names it, so that nothing finds
        // it. It stays in the declaration table: that table only grows, and what its analysis
        // made (memoised copies and instances, side tables) may refer to the entries after it.
        if (copy) {
            Region& r = db.regions[region];
            r.decls.clear();
            r.names = {};
            ++db.change_counter;
        }
        copy.reset();
    }
    a.call_copies.insert_or_assign(key, copy);
    return copy;
}

std::optional<RegionId> ensure_instance_body(Analyzer& a, const NodeRef& call, Symbol name,
                                             std::optional<RegionId> region, bool procedure,
                                             bool keep_failure) {
    Db& db = a.db;
    std::array<uint64_t, 3> key{reinterpret_cast<uintptr_t>(&call.tree()), call.index(), a.region.value};
    if (auto* memo = a.call_instances.get(key)) return *memo;
    std::optional<RegionId> result;
    std::optional<DeclId> generic;
    for (DeclId d : named_decls(a, name, region)) {
        DeclId r = resolve_aliases(db, d);
        const SubprogramData* s = db.decls[r].get_if<SubprogramData>();
        if (s && (s->purity == Purity::Procedure) == procedure && db.generic_subprograms.count(r)) {
            generic = r;
            break;
        }
    }
    if (!generic) {
        diag_at_node(a, call, Rule::WrongKind,
                     fmt::format("`{}` is not a generic {}, so it takes no generic map", db.text(name),
                                 procedure ? "procedure" : "function"),
                     std::nullopt, "4.4");
    } else if (auto instance = instantiate_generic_subprogram(
                   a, call, *generic, first_child_of_kind(call, NodeKind::GenericMap), name)) {
        result = instance->second;
    }
    if (result || keep_failure) a.call_instances.insert_or_assign(key, result);
    return result;
}

}  // namespace vexa::sema
