#include "sim/elab/port_maps.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/scope.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"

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
    p.name = std::string(name);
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

void elab_port_conversion(Elaborator& el, const PortSite& site, const sema::MapAssociation&) {
    el.errors.push_back(fmt::format("{}/{}: a conversion in the formal part is not supported yet",
                                    site.instance_path, el.db().text(el.db().decls[site.port].name)));
}

std::optional<Rc<SignalRef>> aggregate_port_ref(Elaborator&, const PortSite&, sema::ExprId) {
    return std::nullopt;
}

void drive_port_pieces(Elaborator& el, const PortSite& site, const sema::MapAssociation&) {
    el.errors.push_back(fmt::format("{}/{}: this association of a part of a port is not supported yet",
                                    site.instance_path, el.db().text(el.db().decls[site.port].name)));
}

void drive_output_actual(Elaborator& el, const PortSite& site, const sema::MapAssociation&) {
    el.errors.push_back(fmt::format("{}/{}: this association of an output port is not supported yet",
                                    site.instance_path, el.db().text(el.db().decls[site.port].name)));
}

}  // namespace vexa::sim
