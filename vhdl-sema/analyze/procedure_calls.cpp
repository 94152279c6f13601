// Procedure call statements and the check of the form of READ calls on file types.

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

void expected_procedure_name(Analyzer& a, const NodeRef& at) {
    diag_at_node(a, at, Rule::WrongKind, "expected a procedure name", std::nullopt, "10.7");
}

// `read(f, v, n)` on a file whose element type is not an array: its file type declares no READ
// with LENGTH, so the call is refused with the form message rather than as no match.
bool refuse_read_with_length(Analyzer& a, const NodeRef& at, Symbol name,
                             std::span<const AssociationRecord> actuals) {
    Db& db = a.db;
    if (actuals.size() != 3 || actuals[0].named || !actuals[0].actual) return false;
    if (ascii_lower(db.text(name)) != "read") return false;
    TypeCandidates c = expr_type_candidates(a, *actuals[0].actual);
    if (c.kind != CandidateKind::Types || c.types.size() != 1) return false;
    const FileDef* file = db.types[base_type(db, c.types[0])].get_if<FileDef>();
    if (!file || base_kind(db, file->designated) == TypeKind::Array) return false;
    diag_at_node(a, at, Rule::NoMatch,
                 fmt::format("READ with LENGTH is declared only for a file of an array type that "
                             "is not fully constrained, not for a file of {}",
                             type_display_name(db, file->designated)),
                 "call READ(F, VALUE), which the file type declares", "5.5.2");
    return true;
}

// The implicit READ of a file type called in the form its element type does not have.
void check_read_form(Analyzer& a, const NodeRef& at, DeclId procedure) {
    const Db& db = a.db;
    const Decl& d = db.decls[procedure];
    const SubprogramData* s = d.get_if<SubprogramData>();
    if (!s || !s->is_predefined() || s->params.size() < 2) return;
    if (ascii_lower(db.text(d.name)) != "read") return;
    const ObjectData* file = db.decls[s->params[0]].get_if<ObjectData>();
    const ObjectData* value = db.decls[s->params[1]].get_if<ObjectData>();
    if (!file || !value || file->cls != ObjectClass::File) return;
    TypeId v = value->type;
    bool open_array = base_kind(db, v) == TypeKind::Array && !is_fully_constrained(db, v);
    size_t n = s->params.size();
    if (open_array && n != 3)
        diag_at_node(a, at, Rule::FileReadForm,
                     fmt::format("READ of a file of {}, an array type that is not fully "
                                 "constrained, has a LENGTH parameter: READ(F, VALUE) is not "
                                 "declared for it",
                                 type_display_name(db, v)),
                     "call READ(F, VALUE, LENGTH), with a NATURAL variable for the length of the "
                     "value read",
                     "5.5.2");
    else if (n == 3 && !open_array)
        diag_at_node(a, at, Rule::FileReadForm,
                     fmt::format("READ with LENGTH is declared only for a file of an array type "
                                 "that is not fully constrained, not for a file of {}",
                                 type_display_name(db, v)),
                     "call READ(F, VALUE), which the file type declares", "5.5.2");
}

}  // namespace

std::optional<SeqStmt> analyze_procedure_call(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    Span span = node_span(node.tree(), node.index());
    auto call = syntax::first_unlabelled_child(node);
    if (!call) return std::nullopt;
    NodeRef name = *call;
    std::vector<AssociationRecord> actuals;
    bool generic_map = false;
    if (call->kind() == NodeKind::CallOrIndexName) {
        syntax::CallOrIndexNameView view(*call);
        auto prefix = view.prefix();
        auto list = view.association_list();
        generic_map = first_child_of_kind(*call, NodeKind::GenericMap).has_value();
        if (!prefix || (!list && !generic_map)) return std::nullopt;
        name = *prefix;
        if (list) actuals = association_records(a, *list);
        if (report_positional_after_named(a, actuals)) return std::nullopt;
    }
    Symbol symbol;
    std::optional<RegionId> region;
    std::optional<ExprId> object;
    if (name.kind() == NodeKind::SimpleName) {
        auto tok = syntax::SimpleNameView(name).token();
        if (!tok) return std::nullopt;
        symbol = intern_identifier(db, name.token_text(*tok));
    } else if (name.kind() == NodeKind::SelectedName) {
        syntax::SelectedNameView view(name);
        auto prefix = view.prefix();
        auto tok = view.suffix_token();
        if (!prefix || !tok) return std::nullopt;
        symbol = intern_identifier(db, name.token_text(*tok));
        if (auto protected_region = names_protected_object(a, *prefix)) {
            object = analyze_prefix_deref(a, *prefix);
            if (!object) return std::nullopt;
            region = *protected_region;
        } else {
            auto d = resolve_selected_name(a, *prefix);
            if (!d) return std::nullopt;
            const PackageData* p = db.decls[resolve_aliases(db, *d)].get_if<PackageData>();
            if (!p) {
                expected_procedure_name(a, name);
                return std::nullopt;
            }
            region = p->region;
        }
    } else {
        expected_procedure_name(a, name);
        return std::nullopt;
    }
    if (generic_map) {
        region = ensure_instance_body(a, *call, symbol, region, true);
        if (!region) return std::nullopt;
    }
    std::vector<DeclId> candidates;
    for (DeclId d : subprogram_candidates(a, symbol, actuals, region)) {
        const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
        if (s && s->purity == Purity::Procedure) candidates.push_back(d);
    }
    if (candidates.empty() && refuse_read_with_length(a, node, symbol, actuals))
        return std::nullopt;
    if (candidates.empty() && !region && visible_decls(a, symbol).empty()) {
        if (declaration_failed(a, symbol)) return std::nullopt;
        diag_at_node(a, name, Rule::Undeclared,
                     fmt::format("procedure `{}` is not declared", db.text(symbol)),
                     "check the spelling, or add the use clause that makes it visible", "12.3");
        return std::nullopt;
    }
    auto procedure = resolve_overload(a, node, symbol, std::move(candidates), actuals, "procedure");
    if (!procedure) return std::nullopt;
    if (!a.quiet()) {
        Span ns = node_span(name.tree(), name.index());
        uint32_t start = ns.start;
        if (name.kind() == NodeKind::SelectedName)
            if (auto tok = syntax::SelectedNameView(name).suffix_token())
                start = name.tree().tokens[*tok].start;
        a.references.push_back(NameReference{start, ns.end, *procedure});
    }
    check_read_form(a, node, *procedure);
    auto args = associate_with_copy(a, node, *procedure, actuals);
    if (!args) return std::nullopt;
    reject_generic_subprogram_call(a, node, *procedure);
    if (object && region) {
        // `p.m(...)` where `m` aliases a method of one of p's private variables: that variable.
        if (auto member = method_alias_member(a, symbol, *region, *procedure, *object, span))
            object = member;
    } else if (!object) {
        // A method called through an alias of it: the object is the one the alias names.
        for (DeclId d : visible_decls(a, symbol)) {
            auto it = db.method_alias_objects.find(d);
            if (it == db.method_alias_objects.end()) continue;
            if (resolve_aliases(db, d) != *procedure) continue;
            const Decl& o = db.decls[it->second];
            const ObjectData* od = o.get_if<ObjectData>();
            object = db.exprs.add_name(it->second, od ? od->type : TypeId{},
                                       node_span(name.tree(), name.index()));
            break;
        }
    }
    if (!object && !in_protected_body(db, db.decls[*procedure].region))
        a.body_facts.calls.emplace_back(*procedure, span);
    ProcedureCallStmt result;
    result.procedure = *procedure;
    result.arguments.reserve(args->size());
    for (ExprId e : *args) {
        if (e.valid())
            result.arguments.push_back(e);
        else
            result.arguments.push_back(std::nullopt);
    }
    result.object = object;
    return SeqStmt{std::move(result), span};
}

}  // namespace vexa::sema
