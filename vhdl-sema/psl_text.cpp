#include "vhdl-sema/psl_text.h"

#include <fmt/format.h>

#include <vector>

#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::string opt_expr(const Db& db, const std::optional<ExprId>& e) {
    return e ? psl_expr_text(db, *e) : std::string("-");
}

std::string opt_decl(const Db& db, OptionalId<DeclId> d) {
    return d ? fmt::format("\"{}\"", db.text(db.decls[*d].name)) : std::string("-");
}

const char* flag(bool b) { return b ? "true" : "false"; }

std::string count_text(std::optional<uint32_t> n) {
    return n ? fmt::format("{}", *n) : std::string("inf");
}

}  // namespace

std::string psl_expr_text(const Db& db, ExprId id) {
    const AnalyzedExpr& e = db.exprs[id];
    switch (e.kind) {
    case AnalyzedExprKind::Name:
        return std::string(db.text(db.decls[e.decl()].name));
    case AnalyzedExprKind::Literal: {
        LiteralValue v = db.exprs.literal(id);
        if (v.kind == LiteralKind::Integer) return fmt::format("{}", v.integer);
        if (v.kind == LiteralKind::Enum) {
            if (const EnumerationDef* en = db.types[base_type(db, e.ty)].get_if<EnumerationDef>();
                en && v.position < en->literals.size())
                return std::string(db.text(en->literals[v.position]));
            return fmt::format("pos {}", v.position);
        }
        break;
    }
    case AnalyzedExprKind::Call: {
        std::string out(db.text(db.decls[e.callee()].name));
        out += '(';
        bool first = true;
        for (ExprId arg : db.exprs.args(id)) {
            if (!first) out += ", ";
            first = false;
            out += arg.valid() ? psl_expr_text(db, arg) : std::string("open");
        }
        return out + ')';
    }
    case AnalyzedExprKind::Attr: {
        std::string prefix = e.attr_prefix().kind == AttrPrefixKind::Value
                                 ? psl_expr_text(db, e.attr_prefix().value())
                                 : std::string("?");
        if (e.attr() == AttrKind::PslEvent) return fmt::format("PslEvent({})", prefix);
        if (e.attr() == AttrKind::PslSignal)
            return fmt::format("PslSignal({}, {})", prefix, opt_expr(db, e.attr_arg()));
        return fmt::format("{}'{}", prefix, static_cast<int>(e.attr()));
    }
    case AnalyzedExprKind::Index: {
        std::string out = psl_expr_text(db, e.prefix()) + '(';
        bool first = true;
        for (ExprId i : db.exprs.indexes(id)) {
            if (!first) out += ", ";
            first = false;
            out += psl_expr_text(db, i);
        }
        return out + ')';
    }
    case AnalyzedExprKind::Aggregate: {
        std::string out = "(";
        bool first = true;
        for (const AggregateElement& el : db.exprs.elements(id)) {
            if (!first) out += ", ";
            first = false;
            out += psl_expr_text(db, el.value);
        }
        return out + ')';
    }
    default:
        break;
    }
    return fmt::format("e{}", id.value);
}

std::string psl_sequence_text(const Db& db, const AnalyzedSequence& s) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            auto pair = [&](const char* name, const auto& x) {
                return fmt::format("{}({}, {})", name, psl_sequence_text(db, *x.left),
                                   psl_sequence_text(db, *x.right));
            };
            if constexpr (std::is_same_v<T, SeqBoolean>) {
                return fmt::format("Boolean {}", psl_expr_text(db, v.expr));
            } else if constexpr (std::is_same_v<T, SeqConcat>) {
                return pair("Concat", v);
            } else if constexpr (std::is_same_v<T, SeqFusion>) {
                return pair("Fusion", v);
            } else if constexpr (std::is_same_v<T, SeqOr>) {
                return pair("Or", v);
            } else if constexpr (std::is_same_v<T, SeqAnd>) {
                return fmt::format("And({}, {}, {})", psl_sequence_text(db, *v.left),
                                   psl_sequence_text(db, *v.right), flag(v.length_matching));
            } else if constexpr (std::is_same_v<T, SeqWithin>) {
                return pair("Within", v);
            } else if constexpr (std::is_same_v<T, SeqRepeat>) {
                static constexpr const char* kKinds[] = {"Consecutive", "Goto", "NonConsecutive"};
                return fmt::format("Repeat{{{}, {}, {}, {}}}",
                                   v.child ? psl_sequence_text(db, *v.child) : std::string("-"),
                                   kKinds[static_cast<int>(v.kind)], v.low, count_text(v.high));
            } else {
                return fmt::format("Clocked{{{}, {}}}", psl_sequence_text(db, *v.seq),
                                   psl_expr_text(db, v.clock));
            }
        },
        s.data);
}

std::string psl_property_text(const Db& db, const AnalyzedProperty& root) {
    // A left-deep chain of `And` or `Or` (a replicated `forall`) is written without recursion.
    std::vector<const AnalyzedProperty*> spine;
    const AnalyzedProperty* p = &root;
    while (p->kind() == PropKind::And || p->kind() == PropKind::Or) {
        spine.push_back(p);
        p = p->kind() == PropKind::And ? p->get_if<PropAnd>()->left.get()
                                       : p->get_if<PropOr>()->left.get();
    }
    std::string out;
    for (const AnalyzedProperty* s : spine) out += s->kind() == PropKind::And ? "And(" : "Or(";
    out += std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            auto prop = [&](const PropBox& b) { return psl_property_text(db, *b); };
            auto expr = [&](ExprId e) { return psl_expr_text(db, e); };
            if constexpr (std::is_same_v<T, PropBoolean>) {
                return fmt::format("Boolean {}", expr(v.expr));
            } else if constexpr (std::is_same_v<T, PropSequence>) {
                return fmt::format("Sequence{{{}, strong {}}}", psl_sequence_text(db, v.seq),
                                   flag(v.strong));
            } else if constexpr (std::is_same_v<T, PropAlways>) {
                return fmt::format("Always{{{}}}", prop(v.prop));
            } else if constexpr (std::is_same_v<T, PropNever>) {
                return fmt::format("Never{{{}}}", psl_sequence_text(db, v.seq));
            } else if constexpr (std::is_same_v<T, PropEventually>) {
                return fmt::format("Eventually{{{}}}", prop(v.prop));
            } else if constexpr (std::is_same_v<T, PropNext>) {
                return fmt::format("Next{{{}, {}, all {}, strong {}, {}}}", v.low, v.high,
                                   flag(v.all), flag(v.strong), prop(v.prop));
            } else if constexpr (std::is_same_v<T, PropImplies>) {
                return fmt::format("Implies{{{}, {}}}", expr(v.cond), prop(v.prop));
            } else if constexpr (std::is_same_v<T, PropIff>) {
                return fmt::format("Iff{{{}, {}}}", expr(v.left), expr(v.right));
            } else if constexpr (std::is_same_v<T, PropUntil>) {
                return fmt::format("Until{{{}, {}, strong {}, inclusive {}}}", prop(v.prop),
                                   expr(v.cond), flag(v.strong), flag(v.inclusive));
            } else if constexpr (std::is_same_v<T, PropBefore>) {
                return fmt::format("Before{{{}, {}, strong {}, inclusive {}}}", expr(v.left),
                                   expr(v.right), flag(v.strong), flag(v.inclusive));
            } else if constexpr (std::is_same_v<T, PropSuffix>) {
                return fmt::format("Suffix{{{}, next_cycle {}, {}}}", psl_sequence_text(db, v.seq),
                                   flag(v.next_cycle), prop(v.prop));
            } else if constexpr (std::is_same_v<T, PropAbort>) {
                return fmt::format("Abort{{{}, {}, async {}}}", prop(v.prop), expr(v.cond),
                                   flag(v.async));
            } else if constexpr (std::is_same_v<T, PropClocked>) {
                return fmt::format("Clocked{{{}, {}}}", prop(v.prop), expr(v.clock));
            } else {
                return std::string();  // And, Or: the spine above
            }
        },
        p->data);
    for (size_t i = spine.size(); i-- > 0;) {
        const AnalyzedProperty* s = spine[i];
        const PropBox& right =
            s->kind() == PropKind::And ? s->get_if<PropAnd>()->right : s->get_if<PropOr>()->right;
        out += ", ";
        out += psl_property_text(db, *right);
        out += ')';
    }
    return out;
}

std::string psl_directive_text(const Db& db, const PslDirective& d) {
    static constexpr const char* kVerbs[] = {"Assert", "Assume", "Restrict", "Cover"};
    std::string calls = "[";
    for (size_t i = 0; i < d.functions.size(); ++i) {
        const PslCall& c = d.functions[i];
        if (i) calls += ", ";
        calls += fmt::format("{} {} {} depth {} nine {} choices {} clock {}",
                             db.text(db.decls[c.var].name), psl_builtin_name(c.function),
                             psl_expr_text(db, c.arg), c.depth, flag(c.nine_valued),
                             c.choices.size(), opt_expr(db, c.clock));
    }
    calls += ']';
    std::string read = "[";
    for (size_t i = 0; i < d.read_objects.size(); ++i) {
        if (i) read += ", ";
        read += fmt::format("\"{}\"", db.text(db.decls[d.read_objects[i]].name));
    }
    read += ']';
    return fmt::format(
        "{} label {} clock {} prop {} report {} severity {} calls {} status {} event {} now {} "
        "quiet {} reads {}",
        kVerbs[static_cast<int>(d.verb)], d.label ? *d.label : std::string("-"),
        opt_expr(db, d.clock), psl_property_text(db, d.prop), opt_expr(db, d.report),
        opt_expr(db, d.severity), calls, opt_decl(db, d.status), opt_decl(db, d.event),
        opt_decl(db, d.status_now), flag(d.quiet), read);
}

}  // namespace vexa::sema
