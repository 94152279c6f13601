/*
 * Turns expression syntax nodes into typed ExprIds in the database's expression store. Control
 * enters at `analyze_expr`, which settles the expected type, lets `dispatch` pick a function by
 * node kind, and tests the type of what comes back; operands and nested parts go through the same
 * entry again. Expected types thus flow down the tree and built expressions flow up. The functions
 * share the Analyzer, to whose diagnostics and references they append, so the order in which
 * operands are analysed shows in both lists. An empty result tells the caller to give up as well;
 * it does not by itself mean that a diagnostic was added.
 */
#include "vhdl-sema/analyze/expr/expressions.h"

#include <cmath>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/expr/aggregates.h"
#include "vhdl-sema/analyze/expr/allocators.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/external_names.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/literal_values.h"
#include "vhdl-sema/analyze/expr/static_faults.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/analyze/psl.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

// The source range from the start of the node's first token to the end of its last. A node without
// tokens gets an empty range at the token that follows it, or at the end of the last token when it
// lies past the list; an empty token list gives 0 to 0.
Span expr_span(const NodeRef& node) {
    const auto& tokens = node.tree().tokens;
    uint32_t first = node.first_token(), end = node.token_end();
    uint32_t start = 0;
    if (first < tokens.size()) start = tokens[first].start;
    else if (!tokens.empty()) start = tokens.back().end;
    uint32_t stop = start;
    // `token_end` is one past the last token: a node of tokens 4 to 6 has `end` 7 and stops where
    // token 6 does. Without a token of its own the node keeps `stop` equal to `start`.
    if (end > first && end - 1 < tokens.size()) stop = tokens[end - 1].end;
    return Span{start, stop};
}

// Notes that the designator token of `node` denotes `decl`. Entries are appended in the order of
// analysis, which lets `operator_copy` drop the latest ones by cutting the list back to an earlier
// size. A quiet analyzer records nothing, and a node without a designator token is skipped.
void record_reference(Analyzer& a, const NodeRef& node, DeclId decl) {
    if (a.quiet()) return;
    if (auto tok = designator_token(node)) {
        const syntax::Token& t = node.tree().tokens[*tok];
        a.references.push_back(NameReference{t.start, t.end, decl});
    }
}

// Whether a value of type `actual` can stand where `expected` is wanted. Base types are compared,
// so two subtypes of one type fit each other, while two separately declared integer types do not.
// A universal type fits the types of its class: universal_integer against a subtype of INTEGER
// succeeds through `integer_side`.
bool type_compatible(const Db& db, TypeId actual, TypeId expected) {
    TypeId a = base_type(db, actual), b = base_type(db, expected);
    if (a == b) return true;
    // The expected type goes first here, the reverse of this function's own parameter order.
    if (types_match_generic(db, b, a)) return true;
    // A generic type of integer class counts as an integer type, so a plain literal such as `5`
    // can be given to it.
    auto integer_side = [&](TypeId t) {
        TypeKind k = db.types[t].kind();
        return k == TypeKind::Integer || k == TypeKind::UniversalInteger ||
               generic_type_class(db, t) == GenericTypeClass::Integer;
    };
    auto floating_side = [&](TypeId t) {
        TypeKind k = db.types[t].kind();
        return k == TypeKind::Floating || k == TypeKind::UniversalReal ||
               generic_type_class(db, t) == GenericTypeClass::Floating;
    };
    const StandardTypes& st = db.standard_types;
    if (a == st.universal_integer && integer_side(b)) return true;
    if (a == st.universal_real && floating_side(b)) return true;
    // The mirrored case, a universal type as the expected one. Integer and floating classes are
    // tested apart in both directions, so a universal_integer value does not fit a floating type.
    if (b == st.universal_integer && integer_side(a)) return true;
    if (b == st.universal_real && floating_side(a)) return true;
    return false;
}

namespace {

// The node's text as written, spacing between its tokens included, for quoting in messages.
std::string source_text(const NodeRef& n) {
    Span s = expr_span(n);
    return std::string(n.text().substr(s.start, s.end - s.start));
}

// Bit 0 of a token's flags decides whether it counts. The scan ends at the node's end or at the
// end of the token list, whichever comes first, and a node without such a token gives none.
std::optional<uint32_t> first_significant_token(const NodeRef& node) {
    const syntax::SyntaxTree& tree = node.tree();
    for (uint32_t t = node.first_token(); t < node.token_end() && t < tree.tokens.size(); ++t)
        if (tree.token_flags[t] & 1) return t;
    return std::nullopt;
}

// An absent type becomes an empty string, so a message can be formatted without testing for it
// first.
std::string display(const Db& db, std::optional<TypeId> t) {
    return t ? type_display_name(db, *t) : std::string();
}

// The matching operators count as relational too, so `a = b ?= c` is refused by `chaining_error`
// just as `a = b = c` is.
bool is_relational(TokenKind k) {
    switch (k) {
    case TokenKind::Eq:
    case TokenKind::Ne:
    case TokenKind::Lt:
    case TokenKind::Le:
    case TokenKind::Gt:
    case TokenKind::Ge:
    case TokenKind::MatchEq:
    case TokenKind::MatchNe:
    case TokenKind::MatchLt:
    case TokenKind::MatchLe:
    case TokenKind::MatchGt:
    case TokenKind::MatchGe:
        return true;
    default:
        return false;
    }
}
bool is_logical(TokenKind k) {
    return k == TokenKind::KwAnd || k == TokenKind::KwOr || k == TokenKind::KwNand ||
           k == TokenKind::KwNor || k == TokenKind::KwXor || k == TokenKind::KwXnor;
}
bool is_shift(TokenKind k) {
    return k == TokenKind::KwSll || k == TokenKind::KwSrl || k == TokenKind::KwSla ||
           k == TokenKind::KwSra || k == TokenKind::KwRol || k == TokenKind::KwRor;
}

// The message for an operator `inner` that is a direct operand of `outer`, or none when the pair
// is allowed. `a and b and c` passes; `a and b or c` and `a nand b nand c` do not. Parentheses put
// a ParenExpr node between the two operators, so a parenthesised operand does not reach this test.
std::optional<const char*> chaining_error(TokenKind outer, TokenKind inner) {
    if (is_relational(outer) && is_relational(inner))
        return "relational operators are not chained without parentheses";
    if (is_logical(outer) && is_logical(inner)) {
        // The mixing test has to come first: past it both operators are the same, which is why the
        // next test can look at `outer` alone.
        if (outer != inner) return "different logical operators are not mixed without parentheses";
        if (outer == TokenKind::KwNand || outer == TokenKind::KwNor)
            return "`nand` and `nor` are not chained without parentheses";
    }
    if (is_shift(outer) && is_shift(inner))
        return "shift operators are not chained without parentheses";
    return std::nullopt;
}

// One operator of a chain: its node, operands, designator and chosen function.
struct OperatorLevel {
    NodeRef node;
    TokenKind kind;
    // One or two nodes. Where a further level was chosen below this one, operand 0 is that level's
    // node and is not analysed on its own.
    std::vector<NodeRef> operands;
    // The function chosen on the way down; `operator_copy` may replace it on the way up.
    DeclId callee;
    // The type wanted of this operator's result: the caller's for the top level, otherwise the
    // left parameter type of the level above, or the node's own unique type when that parameter
    // mentions a generic type.
    Expectation expected;
};

// The operation of a predefined operator that static evaluation folds; none for others.
std::optional<PredefOp> folded_operation(const Db& db, DeclId callee) {
    // Both a declaration that is no subprogram and a subprogram that is not predefined give none,
    // so a user-declared `"+"` is not folded.
    const SubprogramData* s = db.decls[callee].get_if<SubprogramData>();
    if (!s || !s->is_predefined()) return std::nullopt;
    switch (s->body.op) {
    case PredefOp::Add:
    case PredefOp::Sub:
    case PredefOp::Mul:
    case PredefOp::Div:
    case PredefOp::Mod:
    case PredefOp::Rem:
    case PredefOp::Pow:
    case PredefOp::Neg:
    case PredefOp::Pos:
    case PredefOp::Abs:
        return s->body.op;
    // Predefined operations outside the list end up here, and the static value carried up the
    // chain becomes none at their level.
    default:
        return std::nullopt;
    }
}

// Looks at the token, not at the function chosen for it: a user-declared `"/"` passes as well, so
// the caller also asks `is_predefined_operation`.
bool is_division(TokenKind k) {
    return k == TokenKind::Slash || k == TokenKind::KwMod || k == TokenKind::KwRem;
}

// An operator whose parameters have anonymous types calls its copy for the operands' types, as a
// named call does: the operands other than the one built below are analysed again for the
// copy's parameter types. False after a diagnostic.
bool operator_copy(Analyzer& a, OperatorLevel& level, std::optional<ExprId> below,
                   SmallVec<ExprId, 2>& args, size_t references) {
    Db& db = a.db;
    // Being listed in `deferred_bodies` is what marks a function that needs a copy; other callees
    // leave the level as it is.
    if (!db.deferred_bodies.contains(level.callee)) return true;
    auto copy = instantiate_for_call(a, level.node, level.callee, {args.data(), args.size()});
    // Without a copy the level keeps its callee and arguments, and the true result lets the caller
    // finish the call with them.
    if (!copy) return true;
    const SubprogramData& s = db.decls[*copy].as<SubprogramData>();
    if (s.params.size() != args.size()) return true;
    // The operands are about to be analysed a second time and would record their references twice.
    // `references` was taken before this level's operands, so the cut removes theirs and keeps
    // those of the levels below.
    a.references.resize(references);
    for (size_t k = 0; k < args.size(); ++k) {
        // Operand 0 is the call already built for the level below. Analysing its node again would
        // walk the whole left spine once more.
        if (k == 0 && below) continue;
        auto arg = analyze_expr(a, level.operands[k], Expectation{db.decls[s.params[k]].as<ObjectData>().type});
        if (!arg) return false;
        args[k] = *arg;
    }
    // Set after the loop, so a level whose operands fail keeps its old callee. From here on
    // `finish_call` and the second folding test see the copy.
    level.callee = *copy;
    return true;
}

// Operator expressions. A chain `a & b & c ...` nests to the left; its operators are chosen
// top-down along that left spine (each choice gives the expected type of the one below) and
// the calls are built bottom-up, so a chain of any length takes no stack per operand.
std::optional<ExprId> analyze_operator(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    // Outermost operator first: `a & b & c` parses as `(a & b) & c`, so the spine is the node with
    // `c` on its right, then `a & b`. Unary expressions have a spine of one.
    std::vector<NodeRef> spine{node};
    if (node.kind() == NodeKind::BinaryExpr)
        for (;;) {
            auto left = nth_child(spine.back(), 0);
            // A parenthesised left operand is a ParenExpr and ends the spine; it is analysed later
            // as an ordinary operand.
            if (!left || left->kind() != NodeKind::BinaryExpr) break;
            spine.push_back(*left);
        }
    std::vector<OperatorLevel> levels;
    levels.reserve(spine.size());
    Expectation e = expected;
    // Downward pass: chooses the function of each level without building anything. A level needs
    // the left parameter type of the one above it, so this cannot be merged with the upward pass
    // below.
    for (size_t i = 0; i < spine.size(); ++i) {
        const NodeRef& n = spine[i];
        auto op = operator_token(n);
        if (!op) return std::nullopt;
        TokenKind kind = n.tree().tokens[*op].kind;
        std::vector<NodeRef> operands = collect_children(n);
        // One operand for a unary operator, two for a binary one. The limit also matches the size
        // of `records`.
        if (operands.empty() || operands.size() > 2) return std::nullopt;
        if (n.kind() == NodeKind::BinaryExpr) {
            // Both operands are looked at, since the right one can be an operator too. Direct
            // operands are enough: deeper ones are tested when their own level or operand is
            // analysed.
            for (const NodeRef& operand : operands) {
                if (operand.kind() != NodeKind::BinaryExpr) continue;
                auto inner = operator_token(operand);
                if (!inner) continue;
                if (auto msg = chaining_error(kind, operand.tree().tokens[*inner].kind)) {
                    diag_at_node(a, n, Rule::Syntax, *msg, "add parentheses", "9.1");
                    return std::nullopt;
                }
            }
        }
        auto symbol = operator_symbol(a, kind);
        if (!symbol) return std::nullopt;
        Symbol name = *symbol;
        AssociationRecord records[2];
        for (size_t k = 0; k < operands.size() && k < 2; ++k) records[k].actual = operands[k];
        // A view of the local array above, one record per operand; it is good for this pass of the
        // loop.
        std::span<const AssociationRecord> elements(records, std::min<size_t>(operands.size(), 2));
        std::vector<DeclId> candidates = operator_candidates(a, n, name, operands);
        // A level whose expected type was dropped because of a generic parameter above falls back
        // to the one type its node can have, if there is one. The top level needs no such step:
        // `analyze_expr` has already tried it.
        if (i > 0 && !e.type) e.type = unique_expr_type(a, n);
        auto callee = choose_function(a, n, name, std::move(candidates), elements, e);
        if (!callee) return std::nullopt;
        levels.push_back(OperatorLevel{n, kind, std::move(operands), *callee, e});
        const SubprogramData& s = db.decls[*callee].as<SubprogramData>();
        // No left parameter, so no type to pass down. The levels below stay unchosen, and the
        // count test at the start of the upward pass ends the analysis.
        if (s.params.empty()) break;
        // A generic-typed left operand is chosen without an expected type.
        TypeId left = db.decls[s.params[0]].as<ObjectData>().type;
        e = type_mentions_generic(db, left) ? Expectation{} : Expectation{left};
    }
    // After operand `k` of level `i` failed: the operands not yet analysed, the right ones of
    // the levels above included, are analysed for their undeclared names only (what else they
    // report depends on the operator chosen without the failed one).
    auto undeclared_in_rest = [&](size_t i, size_t k) {
        // Goes from the failed level up to the top one, index 0. For `a + b + c` with `a` failing,
        // `i` is 1 and `k` is 0: first `b` is analysed (level 1, operand 1), then `c` (level 0,
        // operand 1).
        for (size_t j = i + 1; j-- > 0;) {
            const std::vector<NodeRef>& ops = levels[j].operands;
            // In the failed level the operands after `k` remain. In the levels above, operand 0 is
            // the failed chain itself, so they start at 1.
            for (size_t n = j == i ? k + 1 : 1; n < ops.size(); ++n) {
                // Both marks are taken anew for each operand, so diagnostics and expressions from
                // before it are left alone.
                size_t mark = diag_mark(a);
                ExprStoreMark m = db.exprs.mark();
                (void)analyze_expr(a, ops[n], Expectation{});
                // The operand's expression is not wanted, just its messages; cutting the store
                // back drops what was built for it.
                db.exprs.cut_back(m);
                // The mark is a position in the list and becomes an iterator once the analysis has
                // finished appending.
                auto first = a.diagnostics.begin() + static_cast<std::ptrdiff_t>(mark);
                a.diagnostics.erase(std::remove_if(first, a.diagnostics.end(),
                                                   [](const auto& d) {
                                                       return d.second.rule != Rule::Undeclared;
                                                   }),
                                    a.diagnostics.end());
            }
        }
    };
    std::optional<ExprId> below;
    // The static value of `below`, carried up the chain so that each level folds only its own
    // operation.
    StaticValue below_value;
    // Upward pass, from the deepest level to the top. Each turn uses the previous turn's call as
    // operand 0, so `below` is empty in the first turn alone.
    for (size_t i = levels.size(); i-- > 0;) {
        OperatorLevel& level = levels[i];
        const SubprogramData& s = db.decls[level.callee].as<SubprogramData>();
        // Guards the `s.params[k]` accesses below. A function with another number of formals than
        // the operator has operands, even if the extra ones have defaults, gives no expression
        // here.
        if (s.params.size() != level.operands.size()) return std::nullopt;
        SmallVec<ExprId, 2> args;
        // Must be read before any operand is analysed: `operator_copy` cuts the list back to this
        // size.
        size_t references = a.references.size();
        // Decided before the operands are analysed, so that they are evaluated statically just
        // where the operation can be folded.
        std::optional<PredefOp> folded = folded_operation(db, level.callee);
        StaticValue values[2];
        for (size_t k = 0; k < level.operands.size(); ++k) {
            TypeId t = db.decls[s.params[k]].as<ObjectData>().type;
            if (k == 0 && below) {
                values[0] = below_value;
                // The other operands have their type tested inside `analyze_expr`; the chain below
                // does not pass through it, so the same test is made here.
                if (!type_compatible(db, db.exprs[*below].ty, t)) {
                    diag_at_node(a, level.operands[0], Rule::TypeMismatch,
                                 fmt::format("expected a value of type {}, found {}",
                                             type_display_name(db, t),
                                             type_display_name(db, db.exprs[*below].ty)),
                                 std::nullopt, "9.1");
                    return std::nullopt;
                }
                args.push_back(*below);
                continue;
            }
            // A parameter type that mentions a generic type says too little about the operand,
            // which is then analysed without an expected type.
            Expectation ex;
            if (!type_mentions_generic(db, t)) ex.type = t;
            auto arg = analyze_expr(a, level.operands[k], ex);
            if (!arg) {
                undeclared_in_rest(i, k);
                return std::nullopt;
            }
            if (ex.type && report_unbounded_others(a, level.operands[k], *arg, t))
                return std::nullopt;
            args.push_back(*arg);
            if (folded) values[k] = eval_static(db, *arg);
        }
        // Has to run between the operands and `finish_call`, as it can change both the callee and
        // the arguments.
        if (!operator_copy(a, level, below, args, references)) return std::nullopt;
        auto call = finish_call(a, level.node, level.callee, {args.data(), args.size()},
                                level.expected);
        if (!call) return std::nullopt;
        // Cleared first, so that an operator which is not folded does not pass on the value of the
        // level below it as its own.
        below_value = StaticValue::none();
        // Asked again because the callee may by now be a copy; the operation itself still comes
        // from the first answer.
        if (folded && folded_operation(db, level.callee)) {
            std::span<const StaticValue> operands(values, args.size());
            TypeId t = db.exprs[*call].ty;
            // Physical types count as integral beside the integer ones, their values being whole
            // numbers of primary units.
            bool integral = is_integer_class_type(db, t) || base_kind(db, t) == TypeKind::Physical;
            // In an interface default the fault report is skipped, yet the value is still folded
            // and handed up.
            if (!a.interface_default &&
                !report_static_fault(a, level.node, *call, static_fault(*folded, operands, integral)))
                return std::nullopt;
            // With predefined operators, `2 * 3 + 4` folds 2 and 3 to 6 at the lower level; the
            // upper one takes 6 as its first value, adds 4 and gets 10 without evaluating `2 * 3`
            // again.
            below_value = fold_predefined(*folded, operands);
        }
        if (is_division(level.kind) && !a.interface_default &&
            is_predefined_operation(db, level.callee) && args.size() >= 2) {
            // Evaluated from the argument itself, which `operator_copy` may have replaced after
            // `values` was filled. A divisor without a static value passes neither zero test.
            StaticValue v = eval_static(db, args[1]);
            if ((v.is_int() && v.as_int() == 0) || (v.is_real() && v.as_real() == 0.0)) {
                // Only a static expression fails here; another may sit in a branch that
                // never runs.
                if (!expr_not_static(a, args[0], true)) {
                    diag_at_node(a, level.node, Rule::Range, "a static division by zero",
                                 std::nullopt, "9.2.7");
                    return std::nullopt;
                }
                diag_at_node(a, level.node, Rule::Range,
                             "a division by zero: an error if it is evaluated",
                             "correct the divisor, unless this is never evaluated", "9.2.7");
                // The call above passes no level, so the entry it has just added is turned into a
                // warning here; no other diagnostic may be added between the two. The analysis
                // then goes on with the call as built.
                a.diagnostics.back().second.level = syntax::DiagLevel::Warning;
            }
        }
        below = call;
    }
    return below;
}

// The value of a physical literal in primary units, or none when it does not fit.
std::optional<int64_t> physical_value(const AbstractValue& v, int64_t unit) {
    // Integers are multiplied exactly, with overflow giving none: `5 ns` with a unit of 1000000 fs
    // is 5000000.
    if (v.is_integer()) {
        int64_t r;
        if (__builtin_mul_overflow(v.integer, unit, &r)) return std::nullopt;
        return r;
    }
    double x = v.real * static_cast<double>(unit);
    // Must come before the range test. Comparisons with NaN are false, so it would pass that test
    // and reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    double r = std::round(x);
    // Floating products can miss a whole number by a hair, so a product within a relative 1e-9 of
    // one takes it; others are rounded down. With a unit of 1, 2.9999999999 gives 3 and 2.7 gives
    // 2.
    double chosen = std::fabs(x - r) <= 1e-9 * std::max(std::fabs(x), 1.0) ? r : std::floor(x);
    // As a double the upper constant is 2^63, one more than int64_t holds, hence `>=`. The lower
    // one, -2^63, is exact and allowed, hence `<`.
    if (chosen >= 9223372036854775807.0 || chosen < -9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(chosen);
}

namespace {

// A physical literal whose count of primary units passes 64 bits: the count, the type's largest
// value and that value in its largest unit.
void physical_literal_overflow(Analyzer& a, const NodeRef& node, AbstractValue v,
                               const UnitData& u) {
    const Db& db = a.db;
    const std::string type = type_display_name(db, u.type);
    const auto* phys = db.types[base_type(db, u.type)].get_if<PhysicalDef>();
    // Without a usable number or a list of units there is nothing to compute the detailed message
    // from, so a plainer one is given. Literals whose number could not be read arrive here too.
    if (v.is_invalid() || !phys || phys->units.empty()) {
        diag_at_node(a, node, Rule::Range,
                     fmt::format("`{}` is out of range for a 64-bit count of {} base units",
                                 source_text(node), type),
                     std::nullopt, "15.5");
        return;
    }
    // The unit with the greatest value, wherever it stands in the list; of equal ones the first is
    // kept.
    const PhysicalUnit* largest = &phys->units.front();
    for (const PhysicalUnit& p : phys->units)
        if (p.value > largest->value) largest = &p;
    // The first unit of the list serves as the primary one, in which `high` is counted.
    const std::string_view primary = db.text(phys->units.front().name);
    // Computed in floating point because the exact product is what did not fit. It is approximate
    // and goes into the message alone.
    const double count = (v.is_integer() ? static_cast<double>(v.integer) : v.real) *
                         static_cast<double>(u.value);
    // With `high` at 2^63 - 1 fs and `hr` as the largest unit, 9.22e18 / 3.6e18 gives about 2.56,
    // and the hint then suggests at most 2.56 hr.
    const double most = static_cast<double>(phys->high) / static_cast<double>(largest->value);
    diag_at_node(a, node, Rule::Range,
                 fmt::format("`{}` is {:.6g} {}, more than {} holds: its largest value is {} {} "
                             "(about {:.3g} {})",
                             source_text(node), count, primary, type, phys->high, primary, most,
                             db.text(largest->name)),
                 fmt::format("write a value of at most {:.3g} {}", most, db.text(largest->name)),
                 "15.5");
}

}  // namespace

// Builds a literal that holds the count of primary units. The unit's name decides the type, the
// expected type merely helps to choose among several visible units of that name.
std::optional<ExprId> analyze_physical_literal(Analyzer& a, const NodeRef& node,
                                               Expectation expected) {
    Db& db = a.db;
    auto tokens = node_own_tokens(node);
    // The node's own tokens are the number and then the unit name; with fewer there is no literal
    // to build.
    if (tokens.size() < 2) return std::nullopt;
    std::string_view number = node.token_text(tokens[0]);
    std::string_view unit_text = node.token_text(tokens[1]);
    std::vector<DeclId> decls = visible_decls(a, intern_identifier(db, unit_text));
    std::optional<DeclId> unit;
    // First choice: a unit whose type fits the expected one.
    for (DeclId d : decls)
        if (auto* u = db.decls[d].get_if<UnitData>())
            if (expected.type && type_compatible(db, u->type, *expected.type)) {
                unit = d;
                break;
            }
    // Otherwise the first visible unit of any type is taken. If its type is not the expected one,
    // `analyze_expr` reports a type mismatch, which says more than an unknown unit would.
    if (!unit)
        for (DeclId d : decls)
            if (db.decls[d].get_if<UnitData>()) {
                unit = d;
                break;
            }
    if (!unit) {
        // The hint depends on the lookup: a name with no declaration may be undeclared or run into
        // the number, one with declarations denotes something other than a unit.
        diag_at_node(a, node, Rule::Undeclared,
                     fmt::format("`{}` is not a unit of a physical type", unit_text),
                     decls.empty()
                         ? "declare it as a unit of a physical type, or separate the number from "
                           "the name"
                         : "a physical literal is a number followed by a unit of a physical type",
                     "9.3.2");
        return std::nullopt;
    }
    const UnitData& u = db.decls[*unit].as<UnitData>();
    AbstractValue v = abstract_literal_value(number);
    std::optional<int64_t> value;
    // An unreadable number leaves `value` empty and so shares the error path of a product that
    // does not fit.
    if (!v.is_invalid()) value = physical_value(v, u.value);
    if (!value) {
        physical_literal_overflow(a, node, v, u);
        return std::nullopt;
    }
    // Recorded once the value is known to fit, so a rejected literal leaves no reference.
    record_reference(a, node, *unit);
    return db.exprs.add_literal(lit_physical(*value), u.type, expr_span(node));
}

// The type mark becomes the operand's expected type, which is how a string, an aggregate or `null`
// gets a type where the context gives none. The type expected of the whole is not needed here:
// `analyze_expr` compares the result with it.
std::optional<ExprId> analyze_qualified(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    auto mark = nth_child(node, 0);
    if (!mark) return std::nullopt;
    auto t = resolve_type_mark(a, *mark);
    if (!t) return std::nullopt;
    auto operand = nth_child(node, 1);
    if (!operand) return std::nullopt;
    // The form `T'()`: parentheses with no expression inside.
    if (operand->kind() == NodeKind::ParenExpr && !nth_child(*operand, 0)) {
        if (a.version < VhdlVersion::Vhdl2019) {
            diag_at_node(a, node, Rule::Syntax,
                         "a qualified expression without an operand needs VHDL-2019", std::nullopt,
                         "9.3.5");
            return std::nullopt;
        }
        const ArrayDef* arr = db.types[base_type(db, *t)].get_if<ArrayDef>();
        if (!arr || arr->indexes.size() != 1) {
            std::string name = type_display_name(db, *t);
            diag_at_node(a, node, Rule::TypeMismatch,
                         fmt::format("{} has no empty value: `{}'()` needs a one-dimensional array "
                                     "type",
                                     name, name),
                         std::nullopt, "9.3.5");
            return std::nullopt;
        }
        // The empty value is a string literal with no positions. No character is looked up, so
        // this works for element types that are not enumerations as well.
        ExprId empty = db.exprs.add_literal(lit_string({}), *t, expr_span(node));
        return db.exprs.add_qualified(empty, *t, expr_span(node));
    }
    auto e = analyze_expr(a, *operand, Expectation{*t});
    if (!e || report_unbounded_others(a, *operand, *e, *t)) return std::nullopt;
    return db.exprs.add_qualified(*e, *t, expr_span(node));
}

// The children alternate between value and condition and end with the value after the last `else`:
// `a when c else b` has the three children a, c, b.
std::optional<ExprId> analyze_conditional(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    std::vector<NodeRef> children = collect_children(node);
    // An even count means that a value or a condition is absent, so no arms can be paired up.
    if (children.empty() || children.size() % 2 == 0) return std::nullopt;
    std::vector<ConditionalArm> arms;
    // Stops before the last child, which has no condition: with five children `i` takes the values
    // 0 and 2.
    for (size_t i = 0; i + 1 < children.size(); i += 2) {
        auto value = analyze_expr(a, children[i], expected);
        if (!value) return std::nullopt;
        auto cond = analyze_condition(a, children[i + 1]);
        if (!cond) return std::nullopt;
        arms.push_back(ConditionalArm{*cond, *value});
    }
    auto otherwise = analyze_expr(a, children.back(), expected);
    if (!otherwise) return std::nullopt;
    // The type is that of the final `else` value. When a type is expected, `analyze_expr` has
    // tested each arm against it.
    return db.exprs.add_conditional(arms, *otherwise, db.exprs[*otherwise].ty, expr_span(node));
}

std::optional<ExprId> dispatch(Analyzer& a, const NodeRef& node, Expectation expected) {
    switch (node.kind()) {
    case NodeKind::SimpleName:
    case NodeKind::SelectedName:
    case NodeKind::AttributeName:
    case NodeKind::CallOrIndexName:
        return analyze_name_expr(a, node, expected);
    case NodeKind::BinaryExpr:
    case NodeKind::UnaryExpr:
        return analyze_operator(a, node, expected);
    // Parentheses add no node to the store; the inner expression is the result, and its span
    // excludes them.
    case NodeKind::ParenExpr: {
        auto inner = nth_child(node, 0);
        if (!inner) return std::nullopt;
        return analyze_expr(a, *inner, expected);
    }
    case NodeKind::Literal:
        return analyze_literal(a, node, expected);
    case NodeKind::PhysicalLiteral:
        return analyze_physical_literal(a, node, expected);
    case NodeKind::ConditionalExpr:
        return analyze_conditional(a, node, expected);
    case NodeKind::QualifiedExpr:
        return analyze_qualified(a, node);
    case NodeKind::Aggregate:
        return analyze_aggregate(a, node, expected);
    case NodeKind::Allocator:
        return analyze_allocator(a, node, expected);
    case NodeKind::ExternalName:
        return analyze_external_name(a, node);
    case NodeKind::PslBinaryExpr:
        // The outer optional tells whether the node was handled as a union, the inner one whether
        // that succeeded. Left unhandled, the node falls through to the message that it is not an
        // expression.
        if (auto u = analyze_psl_union(a, node, expected)) return *u;
        break;
    default:
        break;
    }
    // Reached by the kinds that broke out of the switch above. Ranges get a message of their own,
    // as they are valid syntax in other places.
    switch (node.kind()) {
    case NodeKind::Range:
    case NodeKind::SubtypeIndication:
        diag_at_node(a, node, Rule::Range, "a range is not allowed here",
                     "ranges belong in slices, loops and constraints", "5.2.1");
        return std::nullopt;
    default:
        diag_at_node(a, node, Rule::WrongKind,
                     fmt::format("`{}` is not an expression", source_text(node)), std::nullopt,
                     "9.1");
        return std::nullopt;
    }
}

}  // namespace

// Analyses a node and makes sure that its type fits `expected`. With no type expected, one is
// looked for in the node itself, and the result goes untested if that finds none.
std::optional<ExprId> analyze_expr(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    // PSL formals are tried before anything else. An outer none means that the node is no such
    // formal; otherwise the inner result stands, even when it is a failure.
    if (a.psl && !a.psl->bindings.empty())
        if (auto formal = analyze_psl_formal(a, node, expected)) return *formal;
    if (!expected.type) {
        // String literals, aggregates and `null` do not determine a type by themselves, so without
        // an expected one they are refused here, before `dispatch`.
        TypeCandidates c = expr_type_candidates(a, node);
        // `nondet_vector` says itself that it needs its type from the context.
        if ((c.kind == CandidateKind::StringLiteral || c.kind == CandidateKind::Aggregate ||
             c.kind == CandidateKind::Null) &&
            !(c.kind == CandidateKind::Aggregate && in_psl_directive(a) &&
              is_psl_nondet_vector_call(a, node))) {
            diag_at_node(a, node, Rule::TypeFromContext,
                         "the type of this expression cannot be determined from its context",
                         "qualify it with its type, as in `std_logic_vector'(\"0101\")`", "9.3.2");
            return std::nullopt;
        }
        // If the node can have just one type, that type becomes the expected one and guides the
        // choice among overloaded parts further down.
        expected.type = unique_expr_type(a, node);
    }
    auto result = dispatch(a, node, expected);
    if (result && expected.type && !type_compatible(db, db.exprs[*result].ty, *expected.type)) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("expected a value of type {}, found {}",
                                 type_display_name(db, *expected.type),
                                 type_display_name(db, db.exprs[*result].ty)),
                     std::nullopt, "9.1");
        return std::nullopt;
    }
    return result;
}

std::optional<ExprId> analyze_condition(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    auto boolean = db.standard_types.boolean;
    if (!boolean) return std::nullopt;
    // The candidates are computed without reporting, so this question leaves no messages behind
    // when the answer is no.
    if (candidates_admit_type(db, expr_type_candidates(a, node), *boolean))
        return analyze_expr(a, node, Expectation{boolean});
    if (a.version >= VhdlVersion::Vhdl2008) {
        Symbol cond = intern(db, "\"??\"");
        NodeRef operand[1] = {node};
        std::vector<AssociationRecord> elements = operand_records(operand);
        if (subprogram_candidates(a, cond, elements).size() == 1)
            return analyze_call(a, node, cond, std::nullopt, elements, Expectation{boolean});
    }
    return analyze_expr(a, node, Expectation{boolean});
}

// Builds a literal from the first significant token of the node. Where the expected type suits the
// literal it becomes the literal's type as given, subtype included, though the tests look at base
// types.
std::optional<ExprId> analyze_literal(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    auto tok = first_significant_token(node);
    if (!tok) return std::nullopt;
    TokenKind kind = node.tree().tokens[*tok].kind;
    std::string_view text = node.token_text(*tok);
    Span span = expr_span(node);
    const StandardTypes& st = db.standard_types;

    switch (kind) {
    case TokenKind::KwNull: {
        // `null` and string literals have no type of their own; without an expected one there is
        // nothing to build.
        if (!expected.type) return std::nullopt;
        // Generic types of the private class are accepted beside access types, as an actual type
        // may be an access type.
        if (base_kind(db, *expected.type) != TypeKind::Access &&
            generic_type_class(db, base_type(db, *expected.type)) != GenericTypeClass::Private) {
            diag_at_node(a, node, Rule::TypeMismatch,
                         fmt::format("expected a value of type {}, found `null`, which is a value "
                                     "of access types",
                                     type_display_name(db, *expected.type)),
                         std::nullopt, "9.3.2");
            return std::nullopt;
        }
        return db.exprs.add_literal(lit_null(), *expected.type, span);
    }
    case TokenKind::AbstractLiteral: {
        AbstractValue v = abstract_literal_value(text);
        if (v.is_invalid()) {
            diag_at_node(a, node, Rule::Range,
                         fmt::format("`{}` is out of range for a 64-bit integer", text),
                         std::nullopt, "15.5");
            return std::nullopt;
        }
        if (v.is_integer()) {
            // The universal type stays when the expected type is of another class: `5` where a
            // floating type is wanted remains universal_integer, and `analyze_expr` reports the
            // mismatch.
            TypeId t = st.universal_integer;
            if (expected.type) {
                TypeId b = base_type(db, *expected.type);
                TypeKind k = db.types[b].kind();
                if (k == TypeKind::Integer || k == TypeKind::UniversalInteger ||
                    generic_type_class(db, b) == GenericTypeClass::Integer)
                    t = *expected.type;
            }
            return db.exprs.add_literal(lit_integer(v.integer), t, span);
        }
        TypeId t = st.universal_real;
        if (expected.type) {
            TypeId b = base_type(db, *expected.type);
            TypeKind k = db.types[b].kind();
            if (k == TypeKind::Floating || k == TypeKind::UniversalReal ||
                generic_type_class(db, b) == GenericTypeClass::Floating)
                t = *expected.type;
        }
        return db.exprs.add_literal(lit_real(v.real), t, span);
    }
    case TokenKind::CharacterLiteral: {
        Symbol name = intern_identifier(db, text);
        // The first visible literal of the expected type wins; without an expected type it is the
        // first visible literal of any type.
        for (DeclId visible : visible_decls(a, name)) {
            // A literal, or an alias of one (the implicit aliases of an aliased type's literals).
            DeclId d = resolve_aliases(db, visible);
            const EnumerationLiteralData* e = db.decls[d].get_if<EnumerationLiteralData>();
            if (!e) continue;
            if (expected.type && base_type(db, e->type) != base_type(db, *expected.type)) continue;
            record_reference(a, node, d);
            return db.exprs.add_literal(lit_enum(e->position),
                                        expected.type ? *expected.type : e->type, span);
        }
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("{} is not a literal of type {}", text, display(db, expected.type)),
                     std::nullopt, "9.3.2");
        return std::nullopt;
    }
    case TokenKind::StringLiteral:
    case TokenKind::BitStringLiteral: {
        if (!expected.type) return std::nullopt;
        std::string chars;
        if (kind == TokenKind::StringLiteral) {
            if (text.size() >= 2) {
                char delim = text.front();
                std::string_view inner = text.substr(1, text.size() - 2);
                for (size_t i = 0; i < inner.size(); ++i) {
                    chars.push_back(inner[i]);
                    // A doubled delimiter inside the string stands for one: `"a""b"` gives the
                    // three characters a, \", b. The first is pushed and the second skipped.
                    if (inner[i] == delim && i + 1 < inner.size() && inner[i + 1] == delim) ++i;
                }
            }
        } else {
            // Expanded to the characters it stands for, so that from here on both kinds of literal
            // are treated alike.
            auto expanded = expand_bit_string(text);
            if (!expanded) {
                diag_at_node(a, node, Rule::Syntax,
                             fmt::format("invalid bit string literal: {}", expanded.error()),
                             std::nullopt, "15.8");
                return std::nullopt;
            }
            chars = std::move(*expanded);
        }
        const ArrayDef* arr = db.types[base_type(db, *expected.type)].get_if<ArrayDef>();
        if (!arr) {
            diag_at_node(a, node, Rule::TypeMismatch,
                         fmt::format("a string literal cannot have type {}",
                                     type_display_name(db, *expected.type)),
                         std::nullopt, "9.3.2");
            return std::nullopt;
        }
        TypeId element = base_type(db, arr->element);
        // Null for an element type that is no enumeration. No character then has a position and
        // the first one is reported, while an empty string passes.
        const EnumerationDef* en = db.types[element].get_if<EnumerationDef>();
        bool builtin_element = (st.character && element == *st.character) ||
                               (st.bit && element == *st.bit) ||
                               (st.std_ulogic && element == *st.std_ulogic);
        // The position of the literal 'c' in the element type, none when it has none.
        auto position_of = [&](char c) -> std::optional<uint32_t> {
            char literal[3] = {'\'', c, '\''};
            // A lookup suffices, without interning: a spelling that has no symbol yet cannot be
            // the name of a declared literal.
            std::optional<Symbol> sym =
                db.symbols.lookup(latin1_text(std::string_view(literal, 3)).view());
            if (en && sym)
                for (uint32_t i = 0; i < en->literals.size(); ++i)
                    if (en->literals[i] == *sym) return i;
            return std::nullopt;
        };
        // The element types of package STANDARD and std_logic_1164 never change: their
        // positions are looked up once per character.
        const std::array<uint32_t, 256>* table = nullptr;
        if (builtin_element) {
            auto [slot, fresh] = expr_memos(a).char_positions.try_emplace(element);
            // Filled for all 256 codes when the type is first met; codes without a literal get
            // UINT32_MAX, which the loop below reads as none.
            if (fresh)
                for (uint32_t c = 0; c < 256; ++c)
                    slot->second[c] = position_of(static_cast<char>(c)).value_or(UINT32_MAX);
            table = &slot->second;
        }
        std::vector<uint32_t> positions;
        positions.reserve(chars.size());
        std::vector<char> distinct;
        for (char c : chars) {
            std::optional<uint32_t> pos;
            if (table) {
                // The cast is needed where `char` is signed: code 233 would otherwise become a
                // negative index.
                uint32_t p = (*table)[static_cast<unsigned char>(c)];
                if (p != UINT32_MAX) pos = p;
            } else {
                pos = position_of(c);
            }
            if (!pos) {
                diag_at_node(a, node, Rule::TypeMismatch,
                             fmt::format("'{}' is not a value of the element type {}",
                                         latin1_text(std::string_view(&c, 1)).view(),
                                         type_display_name(db, arr->element)),
                             std::nullopt, "9.3.2");
                return std::nullopt;
            }
            positions.push_back(*pos);
            // Collected so that the visibility test below runs once per different character,
            // however long the string is.
            if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
                distinct.push_back(c);
        }
        // Having a position is not enough: the character literal must also be visible here. The
        // built-in element types are exempt from this test.
        if (!builtin_element)
            for (char c : distinct) {
                std::string literal = "'" + std::string(1, c) + "'";
                Symbol sym = intern_identifier(db, literal);
                bool visible = false;
                // One visible declaration of the right type is enough, be it the literal itself or
                // an alias of it.
                for (DeclId d : visible_decls(a, sym)) {
                    auto* e = db.decls[resolve_aliases(db, d)].get_if<EnumerationLiteralData>();
                    if (e && base_type(db, e->type) == element) visible = true;
                }
                if (!visible) {
                    diag_at_node(a, node, Rule::Undeclared,
                                 fmt::format("character '{}' of type {} is not visible here",
                                             latin1_text(std::string_view(&c, 1)).view(),
                                             type_display_name(db, arr->element)),
                                 "add a use clause for the package that declares the type",
                                 "9.3.2");
                    // One message per string. The literal is still built afterwards, so the
                    // expression around it is analysed as usual.
                    break;
                }
            }
        // The positions live in the store's word pool through the literal node.
        return db.exprs.add_literal(lit_string(positions), *expected.type, span);
    }
    default:
        return std::nullopt;
    }
}

// Makes an expression of a name whose declarations `decls` were already looked up. A declaration
// that cannot be overloaded is settled by its kind alone; enumeration literals and subprograms are
// weighed against the expected type, with a call without arguments as the last resort.
std::optional<ExprId> analyze_named_primary(Analyzer& a, const NodeRef& name, Symbol symbol,
                                            std::span<const DeclId> decls, Expectation expected,
                                            std::optional<RegionId> region) {
    Db& db = a.db;
    if (decls.empty()) {
        // A name whose declaration failed gets no message of its own here.
        if (declaration_failed(a, symbol)) return std::nullopt;
        diag_at_node(a, name, Rule::Undeclared,
                     fmt::format("`{}` is not declared", db.text(symbol)),
                     "check the spelling, or add the use clause that makes it visible", "12.3");
        return std::nullopt;
    }
    if (report_use_conflict(a, name, symbol, decls)) return std::nullopt;
    bool overloaded = false;
    // Several declarations count as overloaded as soon as one of them can be; otherwise the first
    // one decides.
    if (decls.size() > 1)
        for (DeclId d : decls) overloaded |= is_overloadable(db, d);
    std::vector<DeclId> list;
    if (overloaded) {
        list.assign(decls.begin(), decls.end());
    } else {
        DeclId d = decls[0];
        const Decl& decl = db.decls[d];
        Span span = expr_span(name);
        switch (decl.kind()) {
        case DeclKind::Type:
        case DeclKind::Subtype:
            diag_at_node(a, name, Rule::WrongKind,
                         fmt::format("`{}` is a type, not a value", db.text(symbol)),
                         fmt::format("to convert a value, write `{}(value)`", db.text(symbol)),
                         "9.3.6");
            return std::nullopt;
        case DeclKind::Unit: {
            const UnitData& u = decl.as<UnitData>();
            record_reference(a, name, d);
            // A unit name standing alone means one of that unit: `ns` in a type counted in fs has
            // the value 1000000.
            return db.exprs.add_literal(lit_physical(u.value), u.type, span);
        }
        case DeclKind::Object:
            record_reference(a, name, d);
            return db.exprs.add_name(d, decl.as<ObjectData>().type, span);
        case DeclKind::ObjectAlias:
            record_reference(a, name, d);
            // An object alias takes its type from the target expression, but the name node refers
            // to the alias itself.
            return db.exprs.add_name(d, db.exprs[decl.as<ObjectAliasData>().target].ty, span);
        case DeclKind::LoopParameter:
            record_reference(a, name, d);
            return db.exprs.add_name(d, decl.as<LoopParameterData>().type, span);
        case DeclKind::Alias: {
            DeclId target[1] = {decl.as<AliasData>().target};
            // Starts again with the target as the sole declaration. `symbol` and `name` stay, so
            // messages quote the alias as it was written.
            return analyze_named_primary(a, name, symbol, target, expected, region);
        }
        default:
            list.push_back(d);
            break;
        }
    }
    // Aliases are replaced by what they denote, as the tests below ask for the declaration's own
    // data, which an alias does not have.
    for (DeclId& d : list)
        if (is_overloadable(db, d)) d = resolve_aliases(db, d);
    std::optional<DeclId> literal;
    size_t literal_count = 0;
    bool has_subprogram = false;
    for (DeclId d : list) {
        if (db.decls[d].get_if<SubprogramData>()) has_subprogram = true;
        const EnumerationLiteralData* e = db.decls[d].get_if<EnumerationLiteralData>();
        if (!e) continue;
        if (expected.type && base_type(db, e->type) != base_type(db, *expected.type)) continue;
        // Literals of the expected type are counted, or all of them when no type is expected; the
        // first is remembered.
        ++literal_count;
        if (!literal) literal = d;
    }
    if (!has_subprogram && !literal) {
        // Literals of other types: a type mismatch, not a missing value.
        std::vector<TypeId> literal_types;
        for (DeclId d : list)
            if (auto* e = db.decls[d].get_if<EnumerationLiteralData>()) literal_types.push_back(e->type);
        // With one literal type its name can be given as the type found. With several, the next
        // message just says that the name is no literal of the expected type.
        if (expected.type && literal_types.size() == 1) {
            diag_at_node(a, name, Rule::TypeMismatch,
                         fmt::format("expected a value of type {}, found {}",
                                     type_display_name(db, *expected.type),
                                     type_display_name(db, literal_types[0])),
                         std::nullopt, "9.1");
            return std::nullopt;
        }
        if (expected.type && !literal_types.empty()) {
            diag_at_node(a, name, Rule::TypeMismatch,
                         fmt::format("`{}` is not a literal of type {}", db.text(symbol),
                                     type_display_name(db, *expected.type)),
                         std::nullopt, "9.3.2");
            return std::nullopt;
        }
        diag_at_node(a, name, Rule::WrongKind, fmt::format("`{}` is not a value", db.text(symbol)),
                     std::nullopt, "9.1");
        return std::nullopt;
    }
    // A literal is taken when no subprogram competes, or when exactly one literal fits even though
    // subprograms share the name. Two fitting literals beside a subprogram go to `analyze_call`
    // instead.
    if (literal && (!has_subprogram || literal_count == 1)) {
        const EnumerationLiteralData& e = db.decls[*literal].as<EnumerationLiteralData>();
        record_reference(a, name, *literal);
        return db.exprs.add_literal(lit_enum(e.position), expected.type ? *expected.type : e.type,
                                    expr_span(name));
    }
    return analyze_call(a, name, symbol, region, {}, expected);
}

}  // namespace vexa::sema
