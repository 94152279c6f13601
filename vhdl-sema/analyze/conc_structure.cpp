// Block statements, generate statements and component instantiations.

#include <fmt/format.h>

#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/generic_bindings.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/map_associations.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::TokenKind;

namespace {

// Block and generate statements store an empty string when they have no label, while
// analyze_instantiation gives up without one.
std::string label_or_empty(const std::optional<StatementLabel>& label) {
    return label ? label->text : std::string();
}

Span stmt_span(const NodeRef& stmt) { return node_span(stmt.tree(), stmt.index()); }

// The interface declarations of a generic or port clause, declared in the current region.
std::vector<DeclId> clause_interfaces(Analyzer& a, const NodeRef& clause, InterfaceKind kind) {
    auto list = first_child_of_kind(clause, NodeKind::InterfaceList);
    if (!list) return {};
    return analyze_interface_list(a, *list, kind);
}


// Alternative labels of an if or case generate must differ (case-folded).
void check_alternative_labels(Analyzer& a, const NodeRef& stmt) {
    // Labels are gathered from both places they can stand: directly under the statement, and
    // inside a GenerateBody or Choices node. A label that is the very first child belongs to the
    // statement itself and is left out, so an alternative that repeats it is not reported here.
    std::vector<NodeRef> labels;
    bool first = true;
    for (NodeRef c : stmt.children()) {
        if (c.kind() == NodeKind::Label) {
            if (!first) labels.push_back(c);
            first = false;
            continue;
        }
        first = false;
        if (c.kind() == NodeKind::GenerateBody || c.kind() == NodeKind::Choices)
            for (NodeRef l : c.children())
                if (l.kind() == NodeKind::Label) labels.push_back(l);
    }
    // Labels are compared in lower case and in source order, so the report falls on the later one:
    // for `A`, `b`, `a` the third is flagged, quoted as it was written. A repeated label is added
    // again, which does no harm to the test.
    std::vector<std::string> seen;
    for (const NodeRef& l : labels) {
        auto token = own_identifier_token(l);
        if (!token) continue;
        std::string text(l.token_text(*token));
        std::string lower = ascii_lower(text);
        bool repeated = false;
        for (const std::string& s : seen) repeated = repeated || s == lower;
        if (repeated)
            diag_at_node(a, l, Rule::Redeclaration,
                         fmt::format("alternative label `{}` is used twice in this generate "
                                     "statement",
                                     text),
                         std::nullopt, "11.8");
        seen.push_back(std::move(lower));
    }
}

// The text keeps the case it has in the source; null when the label node has no identifier.
std::optional<std::string> label_token_text(const NodeRef& label) {
    auto token = own_identifier_token(label);
    if (!token) return std::nullopt;
    return std::string(label.token_text(*token));
}

// A generate body analysed in a new Block region that the statement label names.
ConcurrentPart analyze_generate_body(Analyzer& a, const NodeRef& body,
                                     const std::optional<StatementLabel>& label) {
    // Runs once for each alternative of an if or case generate, so equal names declared in two
    // alternatives land in different regions. The one statement label is linked to each of these
    // regions.
    RegionId region = open_statement_region(a, RegionKind::Block);
    link_label_region(a, label, region);
    return with_region(a, region, [&] { return analyze_block_items(a, body); });
}

// The block's generic types denote their actuals inside the block, its ports included: each
// becomes a subtype of its actual in the block's region.
void map_block_generic_types(Analyzer& a, const NodeRef& map, std::span<const DeclId> generics,
                             RegionId inner) {
    const Db& db = a.db;
    std::vector<DeclId> types;
    for (DeclId g : generics)
        if (db.decls[g].kind() == DeclKind::Type) types.push_back(g);
    if (types.empty()) return;
    std::vector<AssociationRecord> records;
    // Counts positional associations against the full generic list, dropped ones included, so that
    // later ones still meet the right formal. With generics `(n : natural; type t)` and the map
    // `(8, bit)`, 8 takes slot 0 and is dropped, while bit takes slot 1 and is kept. Positional
    // associations past the end of the list are dropped, and named ones do not move the counter.
    size_t position = 0;
    for (AssociationRecord& r : generic_map_records(a, map)) {
        bool keep = false;
        if (!r.named)
            keep = position < generics.size() &&
                   db.decls[generics[position++]].kind() == DeclKind::Type;
        else
            for (DeclId g : types) keep = keep || db.decls[g].name == r.formal;
        if (keep) records.push_back(std::move(r));
    }
    // The lists hold types alone, since the other generics of the block have already been through
    // analyze_map_associations. The subtypes go into the inner region, where the ports and the
    // body look names up first.
    associate_generics(a, map, types, {}, a.file_tree, inner, records, false);
}

}  // namespace

// Children are handled in source order, and that order carries meaning: the generics must be
// declared before the generic map can be matched with them, and the map must be applied before the
// port clause uses a generic type. The guard and then the block's items come after the whole
// header.
std::optional<ConcStmt> analyze_block_statement(Analyzer& a, const NodeRef& stmt) {
    Db& db = a.db;
    auto label = statement_label_of(a, stmt);
    ConcBlock block;
    block.label = label_or_empty(label);
    block.span = stmt_span(stmt);
    RegionId enclosing = a.region;
    RegionId outer = enclosing;
    // A generic clause gets a region of its own around the inner one. This lets
    // map_block_generic_types declare a type under the generic's name in the inner region, where
    // it hides the generic instead of clashing with it. Without the clause the inner region sits
    // straight in the enclosing one.
    if (first_child_of_kind(stmt, NodeKind::GenericClause))
        outer = open_statement_region(a, RegionKind::Block);
    RegionId inner = new_region(db, RegionKind::Block, outer);
    link_label_region(a, label, inner);

    BlockHeader header;
    // Set by a generic or port clause, not by a map, so a map standing alone leaves the block
    // without a header.
    bool has_header = false;
    for (NodeRef c : stmt.children()) {
        switch (c.kind()) {
        case NodeKind::GenericClause:
            header.generics = with_region(a, outer, [&] {
                return clause_interfaces(a, c, InterfaceKind::Generic);
            });
            has_header = true;
            break;
        case NodeKind::PortClause:
            header.ports = with_region(a, inner, [&] {
                return clause_interfaces(a, c, InterfaceKind::Port);
            });
            has_header = true;
            break;
        case NodeKind::GenericMap: {
            // Generics that are not objects, such as types and subprograms, are handed over
            // separately from the ones matched as values. The types among them are bound right
            // after this.
            std::vector<DeclId> skipped;
            for (DeclId g : header.generics)
                if (db.decls[g].kind() != DeclKind::Object) skipped.push_back(g);
            if (auto m = analyze_map_associations(a, c, header.generics, skipped))
                header.generic_map = std::move(*m);
            map_block_generic_types(a, c, header.generics, inner);
            break;
        }
        case NodeKind::PortMap:
            if (auto m = check_port_actual(a, c, header.ports)) header.port_map = std::move(*m);
            break;
        default:
            break;
        }
    }
    // Formals left open are looked for only once all clauses and maps have been read. A missing
    // map is passed as null, meaning nothing is associated. A map that was written but came out
    // empty, as after a failed analysis, is not checked, so one mistake does not also bring a
    // report for each formal.
    if (has_header) {
        std::vector<DeclId> skipped;
        for (DeclId g : header.generics)
            if (db.decls[g].kind() != DeclKind::Object) skipped.push_back(g);
        if (!first_child_of_kind(stmt, NodeKind::GenericMap))
            check_unassociated_formals(a, stmt, header.generics, nullptr, skipped);
        else if (!header.generic_map.empty())
            check_unassociated_formals(a, stmt, header.generics, &header.generic_map, skipped);
        if (!first_child_of_kind(stmt, NodeKind::PortMap))
            check_unassociated_formals(a, stmt, header.ports, nullptr, {});
        else if (!header.port_map.empty())
            check_unassociated_formals(a, stmt, header.ports, &header.port_map, {});
        block.header = Box<BlockHeader>(std::move(header));
    }

    if (auto g = syntax::BlockStmtView(stmt).guard()) {
        // The condition is analysed inside the block, so it can use the ports, but before `guard`
        // is declared there. A `guard` named in the condition therefore cannot mean this block's
        // own signal.
        std::optional<ExprId> cond = with_region(a, inner, [&] { return analyze_condition(a, *g); });
        if (cond && db.standard_types.boolean) {
            Span span = node_span(g->tree(), g->index());
            DeclId guard =
                declare_checked(a, inner, intern(db, "guard"),
                                Decl{Symbol{},
                                     ObjectData{ObjectClass::Signal, *db.standard_types.boolean,
                                                std::nullopt, InterfaceKind::None, Mode::In},
                                     {},
                                     {}},
                                span.start, span.end);
            // The source has no declaration for this signal, so it takes the span of the guard
            // condition and is entered in this set to tell it from a written one.
            db.implicit_guard_signals.insert(guard);
            block.guard = BlockGuard{guard, *cond};
        }
    }
    // Comes last so that the items can refer to the generics, the ports, the mapped types and
    // `guard`.
    block.part = with_region(a, inner, [&] { return analyze_block_items(a, stmt); });
    return ConcStmt{std::move(block)};
}

std::optional<ConcStmt> analyze_for_generate(Analyzer& a, const NodeRef& stmt) {
    Db& db = a.db;
    auto label = statement_label_of(a, stmt);
    syntax::ForGenerateStmtView view(stmt);
    auto param_token = view.parameter_token();
    if (!param_token) return std::nullopt;
    Symbol param = intern_identifier(db, stmt.token_text(*param_token));
    // The range has no view accessor here, so it is taken as the first child that is neither a
    // label nor the body.
    std::optional<NodeRef> range_node;
    for (NodeRef c : stmt.children())
        if (c.kind() != NodeKind::Label && c.kind() != NodeKind::GenerateBody) {
            range_node = c;
            break;
        }
    if (!range_node) return std::nullopt;
    // Analysed before the parameter exists and outside the generate's region, so in `for i in 0 to
    // i` the second `i` is looked up in the surroundings and does not mean the parameter.
    std::optional<RangeId> range = analyze_range(a, *range_node, std::nullopt);
    if (!range) return std::nullopt;
    TypeId type = db.exprs[*range].ty;
    if (!is_discrete_type(db, type)) {
        diag_at_node(a, *range_node, Rule::TypeMismatch, "a generate parameter's range is discrete",
                     std::nullopt, "11.8");
        return std::nullopt;
    }
    const AnalyzedRange& r = db.exprs[*range];
    // Both bounds of an explicit range are tested; other kinds of range pass without a test at
    // this point. Unlike a range that is not discrete, which ends the analysis, a bound that is
    // not static is reported and the statement is still built, so that errors in the body show up
    // too.
    if (r.kind == RangeKind::Explicit &&
        (expr_not_static(a, r.left(), false) || expr_not_static(a, r.right(), false)))
        diag_at_node(a, *range_node, Rule::WrongKind,
                     "a generate range must be globally static: no signals, variables or impure "
                     "functions",
                     std::nullopt, "11.8");
    auto body = view.body();
    RegionId region = open_statement_region(a, RegionKind::Block);
    link_label_region(a, label, region);
    if (!body) return std::nullopt;
    ForGenerate g;
    g.label = label_or_empty(label);
    g.span = stmt_span(stmt);
    g.range = *range;
    with_region(a, region, [&] {
        // The parameter is declared in the generate's region ahead of the items, which can then
        // use it. Its type is that of the range, so `0 to 3` gives an integer parameter and a
        // range of an enumeration gives one of that enumeration.
        const syntax::Token& t = stmt.tree().tokens[*param_token];
        g.parameter = declare_checked(
            a, region, param, Decl{Symbol{}, LoopParameterData{type}, {}, {}}, t.start, t.end);
        g.part = analyze_block_items(a, *body);
    });
    return ConcStmt{std::move(g)};
}

std::optional<ConcStmt> analyze_if_generate(Analyzer& a, const NodeRef& stmt) {
    check_alternative_labels(a, stmt);
    auto label = statement_label_of(a, stmt);
    IfGenerate g;
    g.label = label_or_empty(label);
    g.span = stmt_span(stmt);
    // Holds a condition until the body after it takes it. For `if c1 generate B1 elsif c2 generate
    // B2 else generate B3`, B1 and B2 are stored with c1 and c2, and each clears this again. B3
    // then finds nothing waiting and becomes `otherwise`.
    std::optional<ExprId> pending;
    std::optional<std::string> pending_label;
    bool first_label = true;
    for (NodeRef c : stmt.children()) {
        if (c.kind() == NodeKind::Label) {
            // A label that comes first and directly follows the statement node is the statement's
            // own, already read by statement_label_of. Any other label names the alternative that
            // comes next, and is kept until its body is reached.
            if (!first_label || c.index() != stmt.index() + 1) pending_label = label_token_text(c);
            first_label = false;
            continue;
        }
        first_label = false;
        if (c.kind() == NodeKind::GenerateBody) {
            // A label in front of the alternative wins over one inside the body. One entry is
            // stored per body, null when there is no label, and the else branch counts as well:
            // with if, elsif and else there are three labels but two alternatives.
            std::optional<std::string> alt = pending_label;
            if (!alt)
                if (auto inner = first_child_of_kind(c, NodeKind::Label))
                    alt = label_token_text(*inner);
            g.alternative_labels.push_back(alt);
            ConcurrentPart part = analyze_generate_body(a, c, label);
            if (pending) {
                g.alternatives.push_back(IfGenerateAlternative{*pending, std::move(part)});
                pending.reset();
            } else {
                g.otherwise = std::move(part);
            }
            pending_label.reset();
            continue;
        }
        // What is neither a label nor a body is taken as a condition. It is analysed outside the
        // regions of the alternatives, so it cannot see what their bodies declare. A condition
        // that is not static is reported, yet its alternative is kept.
        pending = analyze_condition(a, c);
        if (pending && expr_not_static(a, *pending, false))
            diag_at_node(a, c, Rule::WrongKind,
                         "a generate condition must be globally static: no signals, variables or "
                         "impure functions",
                         std::nullopt, "11.8");
    }
    return ConcStmt{std::move(g)};
}

std::optional<ConcStmt> analyze_case_generate(Analyzer& a, const NodeRef& stmt) {
    check_alternative_labels(a, stmt);
    auto label = statement_label_of(a, stmt);
    // Found and analysed ahead of the main loop, because the choices of all alternatives are
    // checked against its type.
    std::optional<NodeRef> selector_node;
    for (NodeRef c : stmt.children()) {
        NodeKind k = c.kind();
        if (k != NodeKind::Label && k != NodeKind::GenerateBody && k != NodeKind::Choices) {
            selector_node = c;
            break;
        }
    }
    if (!selector_node) return std::nullopt;
    std::optional<ExprId> selector = analyze_expr(a, *selector_node, Expectation{});
    if (!selector) return std::nullopt;
    // Stricter than the if generate: a selector that is not static drops the whole statement, and
    // the choices and bodies are not analysed.
    if (expr_not_static(a, *selector, false)) {
        diag_at_node(a, *selector_node, Rule::WrongKind,
                     "the expression of a case generate statement must be globally static: no "
                     "signals, variables or impure function calls",
                     std::nullopt, "11.8");
        return std::nullopt;
    }
    CaseGenerate g;
    g.label = label_or_empty(label);
    g.span = stmt_span(stmt);
    g.selector = *selector;
    // Choices and label wait here for the body that follows them. The label may stand on its own
    // before the Choices node or inside it, and the one inside replaces the other. The selector
    // also clears first_label, so a label after it is counted as an alternative's even when the
    // statement has none.
    std::optional<std::vector<Choice>> choices;
    std::optional<std::string> pending_label;
    bool first_label = true;
    for (NodeRef c : stmt.children()) {
        switch (c.kind()) {
        case NodeKind::Label:
            if (!first_label) pending_label = label_token_text(c);
            first_label = false;
            break;
        case NodeKind::Choices:
            first_label = false;
            if (auto l = first_child_of_kind(c, NodeKind::Label)) pending_label = label_token_text(*l);
            choices = analyze_choices(a, c, a.db.exprs[*selector].ty);
            if (!choices) return std::nullopt;
            // A single value is tested itself, and an explicit range such as `0 to 3` by both of
            // its bounds. Choices of other kinds, and ranges that are not explicit, pass. The
            // first one that is not static ends the analysis of the statement, so at most one such
            // report is made.
            for (const Choice& ch : *choices) {
                bool not_static = false;
                if (ch.kind == ChoiceKind::Expr) {
                    not_static = expr_not_static(a, ch.expr(), false);
                } else if (ch.kind == ChoiceKind::Range) {
                    const AnalyzedRange& r = a.db.exprs[ch.range()];
                    not_static = r.kind == RangeKind::Explicit &&
                                 (expr_not_static(a, r.left(), false) ||
                                  expr_not_static(a, r.right(), false));
                }
                if (!not_static) continue;
                diag_at_node(a, c, Rule::WrongKind,
                             "the choices of a case generate statement must be globally static: "
                             "no signals, variables or impure function calls",
                             std::nullopt, "11.8");
                return std::nullopt;
            }
            break;
        case NodeKind::GenerateBody: {
            first_label = false;
            ConcurrentPart part = analyze_generate_body(a, c, label);
            // Alternatives and their labels are pushed together, so the same index in both lists
            // means the same body. Choices and label are cleared afterwards to keep them from
            // carrying over to the next body.
            g.alternatives.push_back(
                CaseGenerateAlternative{choices ? std::move(*choices) : std::vector<Choice>{},
                                        std::move(part)});
            g.alternative_labels.push_back(pending_label);
            pending_label.reset();
            choices.reset();
            break;
        }
        default:
            first_label = false;
            break;
        }
    }
    return ConcStmt{std::move(g)};
}

namespace {

// The unit name of an instantiation, with the architecture of `entity e(arch)`.
std::optional<EntityArchitectureName> instantiated_name(const NodeRef& stmt) {
    // The first name among the children is the unit. CallOrIndexName is accepted because `e(arch)`
    // has the same form as a call, and entity_architecture_name splits it into the entity and the
    // architecture.
    std::optional<NodeRef> name;
    for (NodeRef c : stmt.children())
        if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName ||
            c.kind() == NodeKind::CallOrIndexName) {
            name = c;
            break;
        }
    if (!name) return std::nullopt;
    return entity_architecture_name(*name);
}

}  // namespace

// A concurrent call `p;` and an instantiation `c;` look alike, so the decision rests on what the
// name denotes. A generic map, a port map or one of the keywords entity, configuration and
// component settles it as an instantiation without any lookup.
bool instantiation_names_procedure(Analyzer& a, const NodeRef& stmt) {
    syntax::InstantiationStmtView view(stmt);
    if (view.generic_map() || view.port_map()) return false;
    if (has_own_token(stmt, TokenKind::KwEntity) ||
        has_own_token(stmt, TokenKind::KwConfiguration) ||
        has_own_token(stmt, TokenKind::KwComponent))
        return false;
    auto name = view.unit_name();
    if (!name) return false;
    NodeRef called = *name;
    // For `p(x)` the arguments are stripped and only `p` is looked up.
    if (called.kind() == NodeKind::CallOrIndexName)
        if (auto p = syntax::CallOrIndexNameView(called).prefix()) called = *p;
    if (called.kind() != NodeKind::SimpleName && called.kind() != NodeKind::SelectedName)
        return false;
    // A prefix that names a protected object is enough: in `obj.m` the method itself is not
    // resolved here.
    if (called.kind() == NodeKind::SelectedName)
        if (auto prefix = syntax::SelectedNameView(called).prefix())
            if (names_protected_object(a, *prefix)) return true;
    // The lookup is only a trial, so it must leave no reports behind. Quiet mode is raised around
    // it, and the diagnostics are then cut back to the mark. The depth has to be lowered again
    // before any return, or later errors would stay silent.
    size_t mark = diag_mark(a);
    a.quiet_depth++;
    std::optional<DeclId> d = resolve_selected_name(a, called);
    a.quiet_depth--;
    diag_cut_back(a, mark);
    if (!d) return false;
    // An alias of a procedure counts as the procedure. A function gives false like any other
    // declaration, and analyze_instantiation then reports that it is not an entity or component.
    const SubprogramData* s = a.db.decls[resolve_aliases(a.db, *d)].get_if<SubprogramData>();
    return s && s->purity == Purity::Procedure;
}

std::optional<ConcStmt> analyze_instantiation(Analyzer& a, const NodeRef& stmt) {
    Db& db = a.db;
    auto label = statement_label_of(a, stmt);
    if (!label) return std::nullopt;
    auto unit_name = instantiated_name(stmt);
    if (!unit_name) return std::nullopt;
    std::optional<DeclId> found = resolve_selected_name(a, unit_name->name);
    if (!found) return std::nullopt;
    DeclId decl = resolve_aliases(db, *found);
    ConcInstance inst;
    inst.label = label->text;
    inst.span = stmt_span(stmt);
    // These start as the formals of the named unit and are replaced by those of a copy when the
    // unit has generic types, subprograms or packages. The maps and the checks for open formals
    // below work on these lists, with bound_generics marking the generics that are dealt with
    // elsewhere.
    std::vector<DeclId> generics, ports, bound_generics;
    std::optional<GenericComponentInstance> generic_component;
    const Decl& d = db.decls[decl];
    if (const EntityData* e = d.get_if<EntityData>()) {
        generics.assign(e->generics.begin(), e->generics.end());
        ports.assign(e->ports.begin(), e->ports.end());
        inst.unit = InstantiatedUnit{InstantiatedUnitKind::Entity, decl, unit_name->architecture};
        if (db.generic_entities.contains(decl)) {
            // Generic types, subprograms or packages: a copy of the entity and architecture.
            for (DeclId g : generics)
                if (db.decls[g].kind() != DeclKind::Object) bound_generics.push_back(g);
            // The count tells apart two ways of getting no copy. If it grew, the cause has been
            // reported and the analysis stops. If it did not, a named architecture is reported as
            // missing, while without one the instance goes on with the original entity.
            size_t before = a.diagnostics.size();
            auto copy = analyze_instance_generics(a, stmt, decl, unit_name->architecture);
            if (copy) {
                const EntityData& ce = db.decls[copy->first].as<EntityData>();
                ports.assign(ce.ports.begin(), ce.ports.end());
                // The copy's generic constants have the bound types (`c : t` with `t` bound).
                for (DeclId& g : generics) {
                    // Constants are swapped for their namesakes in the copy, keeping their places
                    // so that positional association still works. Types, subprograms and packages
                    // stay as the original declarations, which are the ones listed in
                    // bound_generics.
                    if (db.decls[g].kind() != DeclKind::Object) continue;
                    for (DeclId cg : ce.generics)
                        if (db.decls[cg].name == db.decls[g].name) g = cg;
                }
                inst.unit = InstantiatedUnit{
                    InstantiatedUnitKind::Entity, copy->first,
                    copy->second.empty() ? std::nullopt : std::optional<std::string>(copy->second)};
            } else if (a.diagnostics.size() != before) {
                return std::nullopt;
            } else if (unit_name->architecture) {
                diag_at_node(a, unit_name->name, Rule::Undeclared,
                             fmt::format("entity `{}` has no architecture `{}`",
                                         db.text(db.decls[decl].name), *unit_name->architecture),
                             "analyze the architecture before the units that instantiate it", "11.7");
                return std::nullopt;
            }
        }
    } else if (const ComponentData* c = d.get_if<ComponentData>()) {
        generics.assign(c->generics.begin(), c->generics.end());
        ports.assign(c->ports.begin(), c->ports.end());
        inst.unit = InstantiatedUnit{InstantiatedUnitKind::Component, decl, std::nullopt};
        if (db.generic_components.contains(decl)) {
            // Generic types, subprograms or packages: the component analysed again here.
            generic_component = instantiate_generic_component(a, stmt, decl);
            // No copy means no formals to check the maps against, so the instance is dropped.
            if (!generic_component) return std::nullopt;
            generics = generic_component->generics;
            ports = generic_component->ports;
            bound_generics = generic_component->excluded;
            inst.unit.decl = generic_component->component;
        }
    } else if (const ConfigurationData* cfg = d.get_if<ConfigurationData>()) {
        // The formals come from the entity that is configured, while the instance records the
        // configuration itself as its unit.
        const EntityData* e = db.decls[cfg->entity].get_if<EntityData>();
        if (!e) return std::nullopt;
        generics.assign(e->generics.begin(), e->generics.end());
        ports.assign(e->ports.begin(), e->ports.end());
        inst.unit = InstantiatedUnit{InstantiatedUnitKind::Configuration, decl, std::nullopt};
    } else {
        diag_at_node(a, unit_name->name, Rule::WrongKind,
                     fmt::format("`{}` is not an entity or component", node_text(unit_name->name)),
                     std::nullopt, "11.7");
        return std::nullopt;
    }
    syntax::InstantiationStmtView view(stmt);
    bool failed = false;
    if (auto gm = view.generic_map()) {
        // A failure is only noted here and acted on after the port map has been checked.
        auto m = analyze_map_associations(a, *gm, generics, bound_generics);
        failed = !m;
        if (m) inst.generic_map = std::move(*m);
    }
    // The port map is checked even when the generic map failed, for its own errors.
    if (auto pm = view.port_map()) {
        auto m = check_port_actual(a, *pm, ports);
        if (!m) return std::nullopt;
        inst.port_map = std::move(*m);
    }
    if (failed) return std::nullopt;
    // Generic constants of a generic entity were checked with its other generics.
    if (!db.generic_entities.contains(decl))
        check_unassociated_formals(a, stmt, generics, view.generic_map() ? &inst.generic_map : nullptr,
                                   bound_generics);
    // Without a port map a null is passed, so all ports count as unassociated and those that may
    // not stay open can be reported.
    check_unassociated_formals(a, stmt, ports, view.port_map() ? &inst.port_map : nullptr, {});
    // Only components need a binding. A copied component is bound through its instance data.
    // Others are looked up among the configuration specifications by component name and instance
    // label, starting from the current region. Entities and configurations name their unit
    // directly and keep the binding unset.
    if (generic_component)
        inst.binding = bind_generic_component_instance(a, stmt, inst.label, *generic_component);
    else if (inst.unit.kind == InstantiatedUnitKind::Component)
        inst.binding =
            applicable_config_spec(db, a.region, db.text(db.decls[decl].name), inst.label);
    return ConcStmt{std::move(inst)};
}

}  // namespace vexa::sema
