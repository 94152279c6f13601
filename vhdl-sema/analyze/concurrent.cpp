#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/decl_support.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/psl.h"
#include "vhdl-sema/analyze/psl_objects.h"
#include "vhdl-sema/analyze/sensitivity.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

bool is_statement_like(NodeKind kind) {
    switch (kind) {
    case NodeKind::ProcessStmt:
    case NodeKind::BlockStmt:
    case NodeKind::InstantiationStmt:
    case NodeKind::ForGenerateStmt:
    case NodeKind::IfGenerateStmt:
    case NodeKind::CaseGenerateStmt:
    case NodeKind::ProcedureCallStmt:
    case NodeKind::AssertionStmt:
    case NodeKind::SignalAssignmentStmt:
    case NodeKind::SelectedAssignmentStmt:
    case NodeKind::PslDirective:
    case NodeKind::PslDefaultClock:
    case NodeKind::PslDecl:
        return true;
    default:
        return false;
    }
}

std::optional<StatementLabel> statement_label_of(Analyzer& a, const NodeRef& stmt) {
    auto label = first_child_of_kind(stmt, NodeKind::Label);
    if (!label) return std::nullopt;
    auto token = own_identifier_token(*label);
    if (!token) return std::nullopt;
    Symbol s = intern_identifier(a.db, label->token_text(*token));
    return StatementLabel{s, std::string(a.db.text(s)), *label};
}

RegionId open_statement_region(Analyzer& a, RegionKind kind) {
    return new_region(a.db, kind, a.region);
}

void link_label_region(Analyzer& a, const std::optional<StatementLabel>& label, RegionId region) {
    if (!label) return;
    for (DeclId d : a.db.regions[a.region].lookup(label->symbol))
        if (a.db.decls[d].kind() == DeclKind::Label) {
            a.db.label_regions.insert_or_assign(d, region);
            return;
        }
}

namespace {

std::optional<ConcStmt> analyze_psl_directive_statement(Analyzer& a, const NodeRef& stmt) {
    note_psl_directive(a, stmt);
    auto label = statement_label_of(a, stmt);
    return analyze_psl_directive(a, stmt, label ? OptionalId<Symbol>(label->symbol) : OptionalId<Symbol>(),
                                 kPslVerbFromText, {}, std::nullopt);
}

// Declares the labels of the statements among the body's children; gives how many statements
// there are.
size_t declare_statement_labels(Analyzer& a, const NodeRef& body) {
    size_t count = 0;
    for (NodeRef child : body.children())
        if (child.kind() == NodeKind::PslDecl && psl_item_in_statement_part(body, child))
            analyze_psl_declaration(a, child);
    for (NodeRef child : body.children()) {
        if (!is_statement_like(child.kind())) continue;
        ++count;
        auto label = statement_label_of(a, child);
        if (!label) continue;
        Span span = label_name_span(label->node);
        size_t mark = diag_mark(a);
        DeclId d = declare_checked(a, a.region, label->symbol, Decl{Symbol{}, LabelData{}, {}, {}},
                                   span.start, span.end);
        // A label declared twice is reported once; its directive gets no second set of objects.
        if (diag_mark(a) == mark &&
            (child.kind() == NodeKind::PslDirective ||
             (child.kind() == NodeKind::AssertionStmt && has_psl_assert_part(a, child))))
            declare_psl_directive_objects(a, child, d);
    }
    return count;
}

// Out and buffer ports that the statements read.
void record_read_out_ports(Analyzer& a, const ConcurrentPart& part) {
    SignalSet read;
    for (const ConcStmt& s : part.statements) {
        if (const ConcProcess* p = s.get_if<ConcProcess>()) {
            if (p->body) collect_body_signals(a, *p->body, read);
        } else if (const ConcInstance* inst = s.get_if<ConcInstance>()) {
            for (const MapAssociation& m : inst->port_map) {
                if (!m.actual) continue;
                const ObjectData* o = a.db.decls[m.formal].get_if<ObjectData>();
                if (o && (o->mode == Mode::In || o->mode == Mode::Inout))
                    collect_expr_signals(a, *m.actual, read);
            }
        }
    }
    for (ExprId name : read.names) {
        auto d = name_prefix_decl(a.db, name);
        if (!d) continue;
        const ObjectData* o = a.db.decls[*d].get_if<ObjectData>();
        if (o && o->interface == InterfaceKind::Port &&
            (o->mode == Mode::Out || o->mode == Mode::Buffer))
            a.db.read_out_ports.insert(*d);
    }
}

}  // namespace

ConcurrentPart analyze_block_items(Analyzer& a, const NodeRef& body) {
    ConcurrentPart part;
    std::vector<DeclId> declarations = analyze_declarative_part(a, body);
    part.statements.reserve(static_cast<uint32_t>(declare_statement_labels(a, body)));
    for (NodeRef child : body.children()) {
        // A fairness directive constrains formal tools only: its Booleans are checked.
        if (child.kind() == NodeKind::PslValueSet) {
            analyze_psl_fairness(a, child);
            continue;
        }
        if (!is_statement_like(child.kind())) continue;
        // A default clock holds for the directives after it.
        if (child.kind() == NodeKind::PslDefaultClock) {
            if (psl_item_in_statement_part(body, child)) analyze_psl_default_clock(a, child);
            continue;
        }
        if (auto s = analyze_concurrent_statement(a, child)) part.statements.push_back(std::move(*s));
    }
    if (a.psl) {
        std::vector<ConcStmt> hidden = take_psl_hidden_directives(a, a.region);
        if (!hidden.empty()) {
            ThinVec<ConcStmt> all;
            all.reserve(static_cast<uint32_t>(hidden.size() + part.statements.size()));
            for (ConcStmt& s : hidden) all.push_back(std::move(s));
            for (ConcStmt& s : part.statements) all.push_back(std::move(s));
            part.statements = std::move(all);
        }
        a.psl->finished_parts.insert(a.region);
    }
    record_read_out_ports(a, part);
    std::vector<DeclId> queued = take_pending_declarations(a, a.region);
    part.declarations.reserve(static_cast<uint32_t>(declarations.size() + queued.size()));
    part.declarations.append(declarations.begin(), declarations.end());
    part.declarations.append(queued.begin(), queued.end());
    check_config_spec_placement(a, body, part);
    return part;
}

std::optional<ConcStmt> analyze_concurrent_statement(Analyzer& a, const NodeRef& stmt) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return std::nullopt;
    switch (stmt.kind()) {
    case NodeKind::ProcessStmt:
        return analyze_process_statement(a, stmt);
    case NodeKind::BlockStmt:
        return analyze_block_statement(a, stmt);
    case NodeKind::InstantiationStmt:
        if (instantiation_names_procedure(a, stmt)) return analyze_labelled_procedure_call(a, stmt);
        return analyze_instantiation(a, stmt);
    case NodeKind::AssertionStmt:
        // A PSL property asserted like a condition is a PSL directive.
        if (has_psl_assert_part(a, stmt)) return analyze_psl_directive_statement(a, stmt);
        return analyze_equivalent_process(a, stmt);
    case NodeKind::PslDirective:
        return analyze_psl_directive_statement(a, stmt);

    case NodeKind::ProcedureCallStmt:
    case NodeKind::SignalAssignmentStmt:
    case NodeKind::SelectedAssignmentStmt:
        return analyze_equivalent_process(a, stmt);
    case NodeKind::ForGenerateStmt:
        return analyze_for_generate(a, stmt);
    case NodeKind::IfGenerateStmt:
        return analyze_if_generate(a, stmt);
    case NodeKind::CaseGenerateStmt:
        return analyze_case_generate(a, stmt);
    default:
        return std::nullopt;
    }
}

}  // namespace vexa::sema
