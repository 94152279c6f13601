// PSL directives, declarations and default clocks; the property, sequence and value-set layers.
// The Boolean layer and the built-in calls are in psl_boolean.cpp.

#include "vhdl-sema/analyze/psl.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/psl_internal.h"
#include "vhdl-sema/analyze/sensitivity.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::TokenKind;

// The enumerator's value indexes the table without a check, so the order of the names must follow
// the enumerators and a new built-in needs an entry here.
std::string_view psl_builtin_name(PslBuiltin b) {
    static constexpr std::string_view kNames[] = {"Prev",    "Rose",      "Fell",
                                                  "Stable",  "Onehot",    "Onehot0",
                                                  "Countones", "Isunknown", "Nondet"};
    return kNames[static_cast<uint8_t>(b)];
}

// Chains of properties are released one level at a time, not by recursion.
AnalyzedProperty::~AnalyzedProperty() {
    // Children are moved out of a node before it dies, so its own destructor finds empty boxes and
    // goes no deeper. A chain of 65536 `And`s thus needs heap space in `pending`, not 65536 stack
    // frames.
    std::vector<PropBox> pending;
    auto take = [&](AnalyzedProperty& p) {
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, PropAnd> || std::is_same_v<T, PropOr>) {
                    if (v.left) pending.push_back(std::move(v.left));
                    // Null boxes are skipped; a node whose children were already taken has nothing
                    // left to add.
                    if (v.right) pending.push_back(std::move(v.right));
                } else if constexpr (requires { v.prop; }) {
                    if (v.prop) pending.push_back(std::move(v.prop));
                }
            },
            p.data);
    };
    take(*this);
    while (!pending.empty()) {
        // `b` dies at the end of the round, after `take` has moved its children to `pending`.
        PropBox b = std::move(pending.back());
        pending.pop_back();
        take(*b);
    }
}

// Creates the context at first use. Code that merely looks something up tests `a.psl` for null, so
// a design without PSL never needs to allocate it.
PslContext& psl_context(Analyzer& a) {
    if (!a.psl) a.psl = std::make_unique<PslContext>();
    return *a.psl;
}

namespace {

constexpr const char* kLrm = "11.5";
// Limits how deep named declarations may expand into each other, which is what stops a declaration
// that uses itself.
constexpr uint32_t kMaxExpansionDepth = 64;
// Bounds the copies of a property made by `forall`; the occurrences of a `next_event` range share
// the same bound.
constexpr uint64_t kMaxForallValues = 65536;

std::vector<NodeRef> kids(const NodeRef& node) { return collect_children(node); }

std::string own_text_lower(const NodeRef& node, uint32_t token) {
    return ascii_lower(node.token_text(token));
}

// The lower-cased text of the node's first own significant token, none when it has none.
std::optional<std::string> first_own_word(const NodeRef& node) {
    auto tokens = node.own_significant_tokens();
    if (tokens.empty()) return std::nullopt;
    return own_text_lower(node, tokens.front());
}

bool is_at_node(const NodeRef& node) {
    return node.kind() == NodeKind::PslBinaryExpr && node_text(node) == "@";
}

bool starts_with_forall_node(const NodeRef& node) {
    return node.kind() == NodeKind::PslPrefixProperty && starts_with_forall(node);
}

// The node's text is lowered before the comparison, so `word` must be given in lower case.
bool own_tokens_hold(const NodeRef& node, std::string_view word) {
    for (uint32_t t : node.own_significant_tokens())
        if (own_text_lower(node, t) == word) return true;
    return false;
}


// While a named declaration or a bound actual is being analysed, the nodes come from the context's
// tree and not from the file's. A node index stored for later use must be stored together with
// this tree.
std::shared_ptr<const SourceRecord> current_tree(Analyzer& a) {
    PslContext& c = psl_context(a);
    return c.tree ? c.tree : a.file_tree;
}

// The nearest region from `r` outwards that is not a process region.
std::optional<RegionId> statement_part_region(const Db& db, RegionId r) {
    // The result is empty if the walk leaves the outermost region without finding one that is not
    // a process.
    std::optional<RegionId> cur = r;
    while (cur && db.regions[*cur].kind == RegionKind::Process) cur = db.regions[*cur].parent;
    return cur;
}

}  // namespace

// The memos are kept per node, but a declaration's body is the same node in each expansion while
// its formals stand for other actuals. Entries left from one expansion would give the wrong
// candidates in the next.
void clear_psl_candidate_memo(Analyzer& a) {
    ExprMemos& m = expr_memos(a);
    m.candidates.clear();
    m.operator_candidates.clear();
    m.chain_roots.clear();
}

// Tells whether a simple name is a formal of the innermost expansion. Outer expansions are not
// searched: their formals are not visible in the body of another declaration.
const PslBinding* psl_bound_formal(Analyzer& a, const NodeRef& node) {
    if (!a.psl || a.psl->bindings.empty() || node.kind() != NodeKind::SimpleName) return nullptr;
    auto token = own_identifier_token(node);
    if (!token) return nullptr;
    Symbol s = intern_identifier(a.db, node.token_text(*token));
    for (const PslBinding& b : a.psl->bindings.back())
        if (b.formal == s && b.tree) return &b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hidden objects

DeclId declare_psl_hidden(Analyzer& a, RegionId region, std::string_view name, ObjectClass cls,
                          TypeId type, OptionalId<ExprId> value, Span span) {
    // Declares an object that the analysis itself needs, under a name chosen by the caller.
    // `value` is the initial value and may be absent.
    return declare_checked(
        a, region, intern(a.db, name),
        Decl{Symbol{}, ObjectData{cls, type, value, InterfaceKind::None, Mode::In}, {}, {}},
        span.start, span.end);
}

// ---------------------------------------------------------------------------------------------
// Counts

std::optional<PslCount> analyze_psl_count(Analyzer& a, const NodeRef& node) {
    if (node.kind() == NodeKind::SimpleName) {
        // `inf` is recognised by its spelling before any lookup, so a declared object of that name
        // is not considered here. The 0 has no meaning when the count is infinite.
        if (auto text = identifier_text_lower(node); text && *text == "inf") return PslCount{true, 0};
    }
    Expectation expected;
    if (a.db.standard_types.integer) expected.type = a.db.standard_types.integer;
    std::optional<ExprId> e = analyze_expr(a, node, expected);
    if (!e) return std::nullopt;
    // The expression must have a value at analysis time. A signal or a negative result such as -1
    // is refused here; 0 is allowed, and a caller that needs at least 1 tests that itself.
    StaticValue v = eval_static(a.db, *e);
    if (!v.is_int() || v.as_int() < 0) {
        diag_at_node(a, node, Rule::Range, "a PSL count must be a static integer of at least 0",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // Counts are stored in 32 bits, so the limit is tested before the narrowing cast below.
    if (v.as_int() > int64_t(UINT32_MAX)) {
        diag_at_node(a, node, Rule::Range, "a PSL count must be at most 4294967295", std::nullopt,
                     kLrm);
        return std::nullopt;
    }
    return PslCount{false, static_cast<uint32_t>(v.as_int())};
}

namespace {

void report_inf_misplaced(Analyzer& a, const NodeRef& node) {
    diag_at_node(a, node, Rule::Range,
                 "`inf` stands only as the upper bound of a count range, as in `[*2 to inf]`",
                 std::nullopt, kLrm);
}

}  // namespace

// An empty `high` in the result means no upper bound. `2 to inf` gives low 2 and an empty high, `2
// to 4` gives 2 and 4, and a single `3` gives 3 and 3. With `ascending_required` false, the caller
// has to compare the bounds itself.
std::optional<PslCountRange> analyze_psl_count_range(Analyzer& a, const NodeRef& node,
                                                     bool ascending_required) {
    if (node.kind() == NodeKind::Range) {
        std::vector<NodeRef> bounds = kids(node);
        if (bounds.empty()) return std::nullopt;
        std::optional<PslCount> low = analyze_psl_count(a, bounds[0]);
        if (!low) return std::nullopt;
        // `inf` is a valid count on its own, so its place is checked here: neither a lower bound
        // nor a single count may be infinite.
        if (low->infinite) {
            report_inf_misplaced(a, bounds[0]);
            return std::nullopt;
        }
        if (bounds.size() < 2) return std::nullopt;
        std::optional<PslCount> high = analyze_psl_count(a, bounds[1]);
        if (!high) return std::nullopt;
        PslCountRange r{low->value, high->infinite ? std::nullopt : std::optional(high->value)};
        if (ascending_required && r.high && r.low > *r.high) {
            diag_at_node(a, node, Rule::Range,
                         "the count range of a repetition must be ascending: low to high, low at "
                         "most high",
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        return r;
    }
    std::optional<PslCount> n = analyze_psl_count(a, node);
    if (!n) return std::nullopt;
    if (n->infinite) {
        report_inf_misplaced(a, node);
        return std::nullopt;
    }
    return PslCountRange{n->value, n->value};
}

// ---------------------------------------------------------------------------------------------
// Named instances

std::optional<PslInstance> find_psl_instance(Analyzer& a, const NodeRef& node) {
    // Decides whether a name or call refers to a declared PSL sequence or property. It reports
    // nothing: an empty result just means that the node is something else, such as an ordinary
    // function call.
    if (!a.psl || a.psl->declarations.empty()) return std::nullopt;
    std::optional<NodeRef> name;
    std::vector<NodeRef> actuals;
    if (node.kind() == NodeKind::SimpleName) {
        name = node;
    } else if (node.kind() == NodeKind::CallOrIndexName) {
        syntax::CallOrIndexNameView call(node);
        auto prefix = call.prefix();
        auto list = call.association_list();
        if (!prefix || prefix->kind() != NodeKind::SimpleName || !list) return std::nullopt;
        name = prefix;
        for (NodeRef element : call.arguments()) {
            std::vector<NodeRef> parts = kids(element);
            // The last child of an association element is taken as the actual.
            if (!parts.empty()) actuals.push_back(parts.back());
        }
    } else {
        return std::nullopt;
    }
    auto token = own_identifier_token(*name);
    if (!token) return std::nullopt;
    // A lookup without interning is enough: a spelling that was never interned cannot be the name
    // of a declaration.
    std::optional<Symbol> symbol = a.db.symbols.lookup(ascii_lower(name->token_text(*token)));
    // Extended identifiers are case sensitive, so they are looked up as written, with their
    // backslashes.
    if (name->token_text(*token).starts_with('\\'))
        symbol = a.db.symbols.lookup(name->token_text(*token));
    if (!symbol) return std::nullopt;
    // Searches outwards from the current region, so a declaration in an inner region hides one of
    // the same name further out.
    for (std::optional<RegionId> r = a.region; r; r = a.db.regions[*r].parent) {
        auto it = a.psl->declarations.find({*r, *symbol});
        if (it != a.psl->declarations.end())
            return PslInstance{&it->second, *r, *symbol, std::move(actuals)};
    }
    return std::nullopt;
}

namespace {

// Expands a named instance: `f` runs on the declaration's body with its formals bound.
template <class R, class F>
std::optional<R> with_instance(Analyzer& a, const NodeRef& node, const PslInstance& inst, F&& f) {
    const PslDeclaration& decl = *inst.declaration;
    // Counts must match exactly, since the loop below pairs formals and actuals by position.
    if (inst.actuals.size() != decl.formals.size()) {
        diag_at_node(a, node, Rule::Association,
                     fmt::format("expected {} actuals, found {}", decl.formals.size(),
                                 inst.actuals.size()),
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    PslContext& c = *a.psl;
    // For a sequence `s` whose body names `s` again, the expansion would never end; at depth 64 it
    // stops with this diagnostic.
    if (c.expansion_depth >= kMaxExpansionDepth) {
        diag_at_node(a, node, Rule::Unsupported,
                     fmt::format("PSL declarations nest more than {} deep here: does `{}` use "
                                 "itself?",
                                 kMaxExpansionDepth, a.db.text(inst.name)),
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // The actuals are nodes of the tree in force at the use, so that tree is noted before the
    // switch to the declaration's tree.
    std::shared_ptr<const SourceRecord> here = current_tree(a);
    std::vector<PslBinding> map;
    for (size_t i = 0; i < decl.formals.size(); ++i)
        map.push_back(PslBinding{decl.formals[i], here, inst.actuals[i].index()});
    // The local pointer keeps the declaration's tree alive for as long as its nodes are in use.
    std::shared_ptr<const SourceRecord> tree = decl.tree;
    NodeRef decl_node = tree->node(decl.node);
    std::vector<NodeRef> parts = kids(decl_node);
    // All checks that can fail come before the context is changed, so the early returns have
    // nothing to undo.
    if (parts.empty()) return std::nullopt;
    c.bindings.push_back(std::move(map));
    std::shared_ptr<const SourceRecord> saved = std::exchange(c.tree, tree);
    // Each expansion gets a number of its own from the running total `expansions`, and the
    // enclosing one's number is put back afterwards. Two uses of one declaration therefore never
    // share a serial.
    uint32_t saved_serial = std::exchange(c.expansion_serial, ++c.expansions);
    ++c.expansion_depth;
    // Needed on the way in because the formals now have new meanings, and again on the way out
    // because the enclosing bindings apply once more.
    clear_psl_candidate_memo(a);
    // The last child of the declaration node is its body; anything before it is not analysed here.
    std::optional<R> result = f(parts.back());
    --c.expansion_depth;
    c.expansion_serial = saved_serial;
    c.tree = std::move(saved);
    c.bindings.pop_back();
    clear_psl_candidate_memo(a);
    return result;
}

// A bound formal or a named instance: `analyze` applied to what it stands for (the outer
// optional empty when `node` is neither).
template <class R, class F>
std::optional<std::optional<R>> analyze_indirect(Analyzer& a, const NodeRef& node, F&& analyze) {
    // A formal is tried before a declaration, so a formal hides a declared sequence or property of
    // the same name. An outer value that holds an empty inner one means the node was recognised
    // but its analysis failed; callers then stop instead of trying other readings.
    if (const PslBinding* b = psl_bound_formal(a, node)) return with_formal_actual(a, *b, analyze);
    if (std::optional<PslInstance> inst = find_psl_instance(a, node))
        return with_instance<R>(a, node, *inst, analyze);
    return std::nullopt;
}

}  // namespace

std::optional<std::optional<ExprId>> analyze_psl_formal(Analyzer& a, const NodeRef& node,
                                                        Expectation expected) {
    // The outer optional is empty if `node` is not a bound formal. If it is one, the inner
    // optional is the result of analysing its actual against the expected type, and is empty when
    // that failed.
    const PslBinding* b = psl_bound_formal(a, node);
    if (!b) return std::nullopt;
    return with_formal_actual(a, *b, [&](const NodeRef& actual) {
        return analyze_expr(a, actual, expected);
    });
}

// ---------------------------------------------------------------------------------------------
// Clocked built-in calls

std::optional<std::pair<std::optional<ExprId>, ExprId>> analyze_clocked_builtin(Analyzer& a,
                                                                               const NodeRef& in) {
    // Parentheses around the call do not matter, so `((rose(a, clk)))` is treated like `rose(a,
    // clk)`.
    NodeRef node = in;
    while ((node.kind() == NodeKind::PslParenExpr || node.kind() == NodeKind::ParenExpr)) {
        auto first = nth_child(node, 0);
        if (!first) break;
        node = *first;
    }
    if (!in_psl_directive(a) || node.kind() != NodeKind::CallOrIndexName) return std::nullopt;
    syntax::CallOrIndexNameView call(node);
    auto prefix = call.prefix();
    if (!prefix || prefix->kind() != NodeKind::SimpleName) return std::nullopt;
    auto token = own_identifier_token(*prefix);
    if (!token) return std::nullopt;
    std::string name = ascii_lower(prefix->token_text(*token));
    uint32_t position = 0;
    // The zero-based place of the clock argument: `prev(e, n, clk)` has it at 2, `rose(e, clk)` at
    // 1.
    if (name == "prev") position = 2;
    else if (name == "rose" || name == "fell" || name == "stable" || name == "ended") position = 1;
    else return std::nullopt;
    // A visible declaration of that name wins over the built-in, and the call is then left to the
    // ordinary analysis.
    if (!visible_decls(a, intern_identifier(a.db, prefix->token_text(*token))).empty())
        return std::nullopt;
    uint32_t i = 0;
    std::optional<NodeRef> clock_node;
    for (NodeRef element : call.arguments()) {
        if (i++ != position) continue;
        std::vector<NodeRef> parts = kids(element);
        if (!parts.empty()) clock_node = parts.back();
    }
    // Without a clock argument the call is not a clocked one; the caller goes on to treat it as a
    // plain Boolean expression.
    if (!clock_node) return std::nullopt;
    std::optional<ExprId> clock = analyze_psl_boolean(a, *clock_node);
    if (!clock) return std::nullopt;
    PslContext& c = *a.psl;
    // The call's own clock replaces the surrounding one while the call is analysed. `clock_given`
    // marks that it came from an argument, and both are reset straight after.
    std::optional<ExprId> saved = std::exchange(c.clock, clock);
    c.clock_given = true;
    std::optional<ExprId> result = analyze_psl_boolean(a, node);
    c.clock_given = false;
    c.clock = saved;
    // The first part is empty if the clock was found but the call itself failed, which callers
    // tell apart from an empty result.
    return std::pair{result, *clock};
}

// ---------------------------------------------------------------------------------------------
// Sequences

namespace {

SeqBox seq_box(AnalyzedSequence s) { return SeqBox(std::move(s)); }
PropBox prop_box(AnalyzedProperty p) { return PropBox(std::move(p)); }

void expected_sequence(Analyzer& a, const NodeRef& node) {
    diag_at_node(a, node, Rule::TypeMismatch, "expected a sequence, found a property", std::nullopt,
                 kLrm);
}

std::optional<AnalyzedSequence> analyze_repetition(Analyzer& a, const NodeRef& node) {
    std::optional<NodeRef> count, operand;
    // The count is the child that follows `*`, `=` or `->`; any other child is the operand.
    for (const auto& [lead, child] : children_with_leading_token(node)) {
        TokenKind k = static_cast<TokenKind>(lead);
        if (k == TokenKind::Star || k == TokenKind::Eq || k == TokenKind::RightArrow) count = child;
        else operand = child;
    }
    RepeatKind kind = RepeatKind::Consecutive;
    uint32_t low = 0;
    std::optional<uint32_t> high;
    bool boolean_operand = false;
    auto tokens = node.own_significant_tokens();
    TokenKind op = TokenKind::Invalid;
    // The operator is the token right after the first `[`. The scan stops one short of the end
    // because it reads the following token.
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (node.tree().tokens[tokens[i]].kind == TokenKind::LBracket) {
            op = node.tree().tokens[tokens[i + 1]].kind;
            break;
        }
    // `[*]` keeps the defaults: consecutive, from 0 with no upper bound.
    if (op == TokenKind::Star) {
    } else if (op == TokenKind::Plus) {
        // `[+]` is at least one repetition, so only the lower bound differs from `[*]`.
        low = 1;
    } else if (op == TokenKind::RightArrow) {
        // `[->]` without a count means exactly one occurrence, and its operand is a Boolean, not a
        // sequence.
        kind = RepeatKind::Goto;
        low = 1;
        high = 1;
        boolean_operand = true;
    } else {
        // What remains is `[=`, with the same bounds and the same demand for a Boolean operand as
        // the goto form.
        kind = RepeatKind::NonConsecutive;
        low = 1;
        high = 1;
        boolean_operand = true;
    }
    // A written count replaces both default bounds: `[*2 to 4]` gives 2 and 4, `[->3]` gives 3 and
    // 3, and `[*2 to inf]` leaves the upper bound open.
    if (count) {
        std::optional<PslCountRange> r = analyze_psl_count_range(a, *count, true);
        if (!r) return std::nullopt;
        low = r->low;
        high = r->high;
    }
    // The child stays null for a repetition without an operand, such as a bare `[*3]`. The walks
    // over sequences test for this before they go down.
    SeqBox child;
    if (operand) {
        if (boolean_operand) {
            std::optional<ExprId> b = analyze_psl_boolean(a, *operand);
            if (!b) return std::nullopt;
            child = seq_box(AnalyzedSequence{SeqBoolean{*b}});
        } else {
            std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, *operand);
            if (!s) return std::nullopt;
            child = seq_box(std::move(*s));
        }
    }
    return AnalyzedSequence{SeqRepeat{std::move(child), kind, low, high}};
}

std::optional<AnalyzedSequence> analyze_sequence_binary(Analyzer& a, const NodeRef& node) {
    std::vector<NodeRef> parts = kids(node);
    std::string op = node_text(node);
    if (op == "@") {
        if (parts.size() < 2) return std::nullopt;
        // The clock is analysed first and under the surrounding clock, since it governs the left
        // operand and not itself.
        std::optional<ExprId> clock = analyze_psl_boolean(a, parts[1]);
        if (!clock) return std::nullopt;
        PslContext& c = psl_context(a);
        std::optional<ExprId> saved = std::exchange(c.clock, clock);
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, parts[0]);
        // Restored before the result is tested, so a failed operand does not leave the inner clock
        // in force.
        c.clock = saved;
        if (!s) return std::nullopt;
        return AnalyzedSequence{SeqClocked{seq_box(std::move(*s)), *clock}};
    }
    if (parts.empty()) return std::nullopt;
    std::optional<AnalyzedSequence> left = analyze_psl_sequence(a, parts[0]);
    if (!left) return std::nullopt;
    if (parts.size() < 2) return std::nullopt;
    std::optional<AnalyzedSequence> right = analyze_psl_sequence(a, parts[1]);
    if (!right) return std::nullopt;
    SeqBox l = seq_box(std::move(*left)), r = seq_box(std::move(*right));
    if (op == ";") return AnalyzedSequence{SeqConcat{std::move(l), std::move(r)}};
    if (op == ":") return AnalyzedSequence{SeqFusion{std::move(l), std::move(r)}};
    if (op == "|") return AnalyzedSequence{SeqOr{std::move(l), std::move(r)}};
    // `&&` demands that both sides match over the same number of cycles, `&` does not; the flag
    // keeps the two apart.
    if (op == "&&") return AnalyzedSequence{SeqAnd{std::move(l), std::move(r), true}};
    if (op == "&") return AnalyzedSequence{SeqAnd{std::move(l), std::move(r), false}};
    if (op == "within") return AnalyzedSequence{SeqWithin{std::move(l), std::move(r)}};
    // Operators of the property layer, such as `until`, end here when they stand where a sequence
    // is needed.
    diag_at_node(a, node, Rule::TypeMismatch,
                 fmt::format("expected a sequence, found a property (`{}`)", op), std::nullopt,
                 kLrm);
    return std::nullopt;
}

}  // namespace

std::optional<AnalyzedSequence> analyze_psl_sequence(Analyzer& a, const NodeRef& node) {
    // The guard draws on a shared depth budget, so deeply nested input ends in an empty result
    // rather than a stack overflow.
    DepthGuard guard(a.depth_budget);
    if (!guard) return std::nullopt;
    // Comes before the switch because a formal or a named instance looks like an ordinary name or
    // call. The lambda analyses whatever it stands for as a sequence again.
    if (auto r = analyze_indirect<AnalyzedSequence>(
            a, node, [&](const NodeRef& n) { return analyze_psl_sequence(a, n); }))
        return std::move(*r);
    switch (node.kind()) {
    case NodeKind::PslBinaryExpr:
        return analyze_sequence_binary(a, node);
    // Round parentheses belong to the property layer here; a sequence is grouped with braces.
    case NodeKind::PslPrefixProperty:
    case NodeKind::PslParenExpr:
        expected_sequence(a, node);
        return std::nullopt;
    case NodeKind::PslBracedSequence: {
        auto first = nth_child(node, 0);
        if (!first) return std::nullopt;
        return analyze_psl_sequence(a, *first);
    }
    case NodeKind::PslRepetition:
        return analyze_repetition(a, node);
    default:
        break;
    }
    // Tried before the plain Boolean, because `rose(a, clk)` brings its own clock. It becomes a
    // clocked sequence around a single Boolean.
    if (auto clocked = analyze_clocked_builtin(a, node)) {
        if (!clocked->first) return std::nullopt;
        return AnalyzedSequence{
            SeqClocked{seq_box(AnalyzedSequence{SeqBoolean{*clocked->first}}), clocked->second}};
    }
    std::optional<ExprId> b = analyze_psl_boolean(a, node);
    if (!b) return std::nullopt;
    return AnalyzedSequence{SeqBoolean{*b}};
}

// ---------------------------------------------------------------------------------------------
// Properties

namespace {

// A PSL form below an HDL operator expression (not in calls of `ended` or `nondet`).
bool holds_psl_operator(const NodeRef& node) { return contains_psl_temporal(node); }

// Picks the layer of each operand from the operator: some take sequences, some Booleans, some
// properties. The left operand is analysed first, except for `@`, whose clock must be known before
// its operand.
std::optional<AnalyzedProperty> analyze_property_binary(Analyzer& a, const NodeRef& node) {
    std::vector<NodeRef> parts = kids(node);
    if (parts.size() < 2) return std::nullopt;
    std::string op = node_text(node);
    auto prop = [&](const NodeRef& n) { return analyze_psl_property(a, n); };
    auto boolean = [&](const NodeRef& n) { return analyze_psl_boolean(a, n); };
    if (op == "@") {
        std::optional<ExprId> clock = boolean(parts[1]);
        if (!clock) return std::nullopt;
        PslContext& c = psl_context(a);
        std::optional<ExprId> saved = std::exchange(c.clock, clock);
        std::optional<AnalyzedProperty> p = prop(parts[0]);
        // As in the sequence layer, the surrounding clock returns whether or not the operand
        // succeeded.
        c.clock = saved;
        if (!p) return std::nullopt;
        return AnalyzedProperty{PropClocked{prop_box(std::move(*p)), *clock}};
    }
    // These operators build sequences, so the whole node goes to the sequence layer and the result
    // is wrapped as a weak sequence property.
    if (op == ";" || op == ":" || op == "&" || op == "&&" || op == "|" || op == "within") {
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, node);
        if (!s) return std::nullopt;
        return AnalyzedProperty{PropSequence{std::move(*s), false}};
    }
    // The left side of `->` is a Boolean condition, whereas the suffix operators `|->` and `|=>`
    // below take a sequence there.
    if (op == "->") {
        std::optional<ExprId> cond = boolean(parts[0]);
        if (!cond) return std::nullopt;
        std::optional<AnalyzedProperty> p = prop(parts[1]);
        if (!p) return std::nullopt;
        return AnalyzedProperty{PropImplies{*cond, prop_box(std::move(*p))}};
    }
    if (op == "<->") {
        std::optional<ExprId> l = boolean(parts[0]);
        if (!l) return std::nullopt;
        std::optional<ExprId> r = boolean(parts[1]);
        if (!r) return std::nullopt;
        return AnalyzedProperty{PropIff{*l, *r}};
    }
    // The flag is true for `|=>`, whose right side starts in the cycle after the sequence ends;
    // with `|->` it starts in the last cycle of the sequence.
    if (op == "|->" || op == "|=>") {
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, parts[0]);
        if (!s) return std::nullopt;
        std::optional<AnalyzedProperty> p = prop(parts[1]);
        if (!p) return std::nullopt;
        return AnalyzedProperty{PropSuffix{std::move(*s), op == "|=>", prop_box(std::move(*p))}};
    }
    if (op == "and" || op == "or") {
        std::optional<AnalyzedProperty> l = prop(parts[0]);
        if (!l) return std::nullopt;
        std::optional<AnalyzedProperty> r = prop(parts[1]);
        if (!r) return std::nullopt;
        if (op == "and") return AnalyzedProperty{PropAnd{prop_box(std::move(*l)), prop_box(std::move(*r))}};
        return AnalyzedProperty{PropOr{prop_box(std::move(*l)), prop_box(std::move(*r))}};
    }
    // The variants are read from the spelling: `until!_` is strong and inclusive, `until!` just
    // strong, and `before_` just inclusive.
    bool strong = op.find('!') != std::string::npos;
    bool inclusive = op.ends_with('_');
    // `until` takes a property on the left and a Boolean on the right.
    if (op == "until" || op == "until!" || op == "until_" || op == "until!_") {
        std::optional<AnalyzedProperty> p = prop(parts[0]);
        if (!p) return std::nullopt;
        std::optional<ExprId> cond = boolean(parts[1]);
        if (!cond) return std::nullopt;
        return AnalyzedProperty{PropUntil{prop_box(std::move(*p)), *cond, strong, inclusive}};
    }
    // Unlike `until`, `before` takes Booleans on both sides.
    if (op == "before" || op == "before!" || op == "before_" || op == "before!_") {
        std::optional<ExprId> l = boolean(parts[0]);
        if (!l) return std::nullopt;
        std::optional<ExprId> r = boolean(parts[1]);
        if (!r) return std::nullopt;
        return AnalyzedProperty{PropBefore{*l, *r, strong, inclusive}};
    }
    if (op == "abort" || op == "sync_abort" || op == "async_abort") {
        std::optional<AnalyzedProperty> p = prop(parts[0]);
        if (!p) return std::nullopt;
        std::optional<ExprId> cond = boolean(parts[1]);
        if (!cond) return std::nullopt;
        return AnalyzedProperty{PropAbort{prop_box(std::move(*p)), *cond, op == "async_abort"}};
    }
    diag_at_node(a, node, Rule::Unsupported, fmt::format("PSL `{}` is not supported here", op),
                 std::nullopt, kLrm);
    return std::nullopt;
}

// Handles a node that the syntax tree holds as an HDL expression although a PSL form lies below
// it, as in `(always a) and (never b)`. Both sides are analysed as properties first; `and` and
// `or` then join them, while an operator such as `xor` is reported.
std::optional<AnalyzedProperty> analyze_hdl_operator_on_properties(Analyzer& a,
                                                                   const NodeRef& node) {
    std::vector<NodeRef> parts = kids(node);
    if (parts.size() < 2) return std::nullopt;
    std::optional<AnalyzedProperty> l = analyze_psl_property(a, parts[0]);
    if (!l) return std::nullopt;
    std::optional<AnalyzedProperty> r = analyze_psl_property(a, parts[1]);
    if (!r) return std::nullopt;
    std::string op = node_text(node);
    if (op == "and") return AnalyzedProperty{PropAnd{prop_box(std::move(*l)), prop_box(std::move(*r))}};
    if (op == "or") return AnalyzedProperty{PropOr{prop_box(std::move(*l)), prop_box(std::move(*r))}};
    diag_at_node(a, node, Rule::TypeMismatch,
                 fmt::format("`{}` does not apply to properties", op), std::nullopt, kLrm);
    return std::nullopt;
}

AnalyzedSequence goto_repeat(ExprId event, uint32_t n) {
    return AnalyzedSequence{SeqRepeat{seq_box(AnalyzedSequence{SeqBoolean{event}}),
                                      RepeatKind::Goto, n, n}};
}

}  // namespace

// Appends `{event[->k]} |-> operand`: at the k-th occurrence of the event, the operand must hold.
// The operand is copied for each step, so every entry owns its own tree.
void expand_next_event_step(std::vector<AnalyzedProperty>& list, ExprId event,
                            const AnalyzedProperty& operand, uint32_t k) {
    list.push_back(AnalyzedProperty{PropSuffix{goto_repeat(event, k), false, prop_box(operand)}});
}

namespace {

std::optional<AnalyzedProperty> analyze_property_prefix(Analyzer& a, const NodeRef& node) {
    // The operator's text carries its variant: `next_a!` is split into the strong mark and the
    // name `next_a`, against which the cases below compare.
    std::string text = node_text(node);
    bool strong = text.find('!') != std::string::npos;
    std::string name = text;
    while (!name.empty() && name.back() == '!') name.pop_back();
    std::optional<NodeRef> bracket;
    std::vector<NodeRef> others;
    // Separates the bracketed count from the operands. For `next_event(b)[2](p)` the bracket holds
    // the 2, and `others` starts with `b` and ends with `p`.
    for (NodeRef child : node.children()) {
        if (!bracket && child.kind() == NodeKind::PslCountRange) bracket = child;
        else if (child.kind() != NodeKind::PslCountRange) others.push_back(child);
    }
    // The `forall` that opens a directive is replicated before this layer is reached, so one found
    // here stands too deep.
    if (starts_with_forall(node)) {
        diag_at_node(a, node, Rule::WrongKind,
                     "`forall` stands at the start of a directive's property, before any other "
                     "operator (IEEE 1850 6.2.3)",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    std::optional<PslCountRange> count;
    if (bracket) {
        auto inner = nth_child(*bracket, 0);
        if (!inner) return std::nullopt;
        // An ascending range is not demanded here because the operators below make their own,
        // stricter tests with their own messages.
        count = analyze_psl_count_range(a, *inner, false);
        if (!count) return std::nullopt;
    }
    if (others.empty()) return std::nullopt;
    const NodeRef& operand = others.back();
    if (name == "always" || name == "eventually") {
        std::optional<AnalyzedProperty> p = analyze_psl_property(a, operand);
        if (!p) return std::nullopt;
        if (name == "always") return AnalyzedProperty{PropAlways{prop_box(std::move(*p))}};
        return AnalyzedProperty{PropEventually{prop_box(std::move(*p))}};
    }
    // `never` applies to a sequence; `always` and `eventually` take a whole property.
    if (name == "never") {
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, operand);
        if (!s) return std::nullopt;
        return AnalyzedProperty{PropNever{std::move(*s)}};
    }
    if (name == "next" || name == "next_a" || name == "next_e") {
        // Without a count, `next` means exactly one cycle ahead.
        uint32_t low = 1, high = 1;
        if (count) {
            // Here 0 is allowed as the lower bound, but not `inf`: `next_a[0 to 3]` passes and
            // `next_a[2 to inf]` does not.
            if (!count->high || count->low > *count->high) {
                diag_at_node(a, node, Rule::Range, "the range of cycles must be finite and ascending",
                             std::nullopt, kLrm);
                return std::nullopt;
            }
            low = count->low;
            high = *count->high;
        }
        std::optional<AnalyzedProperty> p = analyze_psl_property(a, operand);
        if (!p) return std::nullopt;
        // The third field is false for `next_e` alone, which asks for one cycle of the range; the
        // other forms ask for the full range.
        return AnalyzedProperty{PropNext{low, high, name != "next_e", strong, prop_box(std::move(*p))}};
    }
    if (name == "next_event" || name == "next_event_a" || name == "next_event_e") {
        std::optional<ExprId> event = analyze_psl_boolean(a, others.front());
        if (!event) return std::nullopt;
        uint32_t low = 1, high = 1;
        if (count) {
            // Occurrences are counted from 1, so unlike for `next` a lower bound of 0 is refused.
            if (!count->high || count->low < 1 || count->low > *count->high) {
                diag_at_node(a, node, Rule::Range,
                             "the occurrences must be a finite ascending range from 1",
                             std::nullopt, kLrm);
                return std::nullopt;
            }
            low = count->low;
            high = *count->high;
        }
        std::optional<AnalyzedProperty> p = analyze_psl_property(a, operand);
        if (!p) return std::nullopt;
        // The occurrences number high - low + 1, so `1 to 65536` is accepted and `1 to 65537` is
        // not. The 64-bit cast keeps the arithmetic out of 32 bits.
        if (uint64_t(high) - low >= kMaxForallValues) {
            diag_at_node(a, node, Rule::Unsupported,
                         fmt::format("a `{}` over more than {} occurrences is not supported", name,
                                     kMaxForallValues),
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        std::vector<AnalyzedProperty> list;
        // The counter is wider than the bounds, so the loop also ends when `high` is the largest
        // 32-bit value. The range 2 to 4 gives three properties, for k = 2, 3 and 4.
        for (uint64_t k = low; k <= high; ++k)
            expand_next_event_step(list, *event, *p, static_cast<uint32_t>(k));
        // The list is never empty, since low is at most high. The entries are then chained to the
        // left, by `or` for `next_event_e` and by `and` for the others.
        AnalyzedProperty result = std::move(list[0]);
        for (size_t i = 1; i < list.size(); ++i) {
            if (name == "next_event_e")
                result = AnalyzedProperty{PropOr{prop_box(std::move(result)), prop_box(std::move(list[i]))}};
            else
                result = AnalyzedProperty{PropAnd{prop_box(std::move(result)), prop_box(std::move(list[i]))}};
        }
        if (strong) {
            uint32_t m = name == "next_event_e" ? low : high;
            result = AnalyzedProperty{PropAnd{
                prop_box(std::move(result)),
                prop_box(AnalyzedProperty{PropSequence{goto_repeat(*event, m), true}})}};
        }
        return result;
    }
    diag_at_node(a, node, Rule::Unsupported, fmt::format("PSL `{}` is not supported yet", name),
                 std::nullopt, kLrm);
    return std::nullopt;
}

}  // namespace

// Tries the readings of a node in a fixed order: formal or instance, PSL operator, clocked
// built-in call, and at last a plain Boolean. Each recursive call draws on the same depth budget
// as the sequence layer.
std::optional<AnalyzedProperty> analyze_psl_property(Analyzer& a, const NodeRef& node) {
    DepthGuard guard(a.depth_budget);
    if (!guard) return std::nullopt;
    if (auto r = analyze_indirect<AnalyzedProperty>(
            a, node, [&](const NodeRef& n) { return analyze_psl_property(a, n); }))
        return std::move(*r);
    switch (node.kind()) {
    case NodeKind::PslBinaryExpr:
        return analyze_property_binary(a, node);
    case NodeKind::PslPrefixProperty:
        return analyze_property_prefix(a, node);
    case NodeKind::PslBracedSequence: {
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, node);
        if (!s) return std::nullopt;
        bool strong = false;
        // A `!` after the closing brace makes the sequence strong, so it must complete.
        for (uint32_t t : node.own_significant_tokens())
            if (node.tree().tokens[t].kind == TokenKind::StrongMark) strong = true;
        return AnalyzedProperty{PropSequence{std::move(*s), strong}};
    }
    case NodeKind::PslRepetition: {
        std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, node);
        if (!s) return std::nullopt;
        // A bare repetition has no strong form here and is always weak.
        return AnalyzedProperty{PropSequence{std::move(*s), false}};
    }
    case NodeKind::PslParenExpr: {
        auto first = nth_child(node, 0);
        if (!first) return std::nullopt;
        return analyze_psl_property(a, *first);
    }
    // Only an expression with a PSL form inside it is split into properties. An ordinary `a and b`
    // leaves the switch and is analysed as one Boolean.
    case NodeKind::BinaryExpr:
        if (holds_psl_operator(node)) return analyze_hdl_operator_on_properties(a, node);
        break;
    default:
        break;
    }
    // Like in the sequence layer, a built-in call with a clock argument is wrapped in that clock,
    // here around a Boolean property.
    if (auto clocked = analyze_clocked_builtin(a, node)) {
        if (!clocked->first) return std::nullopt;
        return AnalyzedProperty{
            PropClocked{prop_box(AnalyzedProperty{PropBoolean{*clocked->first}}), clocked->second}};
    }
    std::optional<ExprId> b = analyze_psl_boolean(a, node);
    if (!b) return std::nullopt;
    return AnalyzedProperty{PropBoolean{*b}};
}

// ---------------------------------------------------------------------------------------------
// Value sets

bool is_boolean_name(const NodeRef& node) {
    // Compares the spelling alone, so no lookup decides whether `boolean` is the standard type.
    if (node.kind() != NodeKind::SimpleName) return false;
    auto text = identifier_text_lower(node);
    return text && *text == "boolean";
}

// Turns a value set into choices that share one type. A choice without a `high` is a single value,
// and one with it is a range. A given `expected` type applies from the first element on; without
// it the elements settle the type.
std::optional<PslValueSet> analyze_psl_value_set(Analyzer& a, const NodeRef& node,
                                                 std::optional<TypeId> expected) {
    Db& db = a.db;
    if (is_boolean_name(node)) {
        std::optional<TypeId> boolean = db.standard_types.boolean;
        if (!boolean) return std::nullopt;
        // Base types are compared, so a subtype of BOOLEAN is accepted as well.
        if (expected && base_type(db, *expected) != base_type(db, *boolean)) {
            diag_at_node(a, node, Rule::TypeMismatch,
                         fmt::format("expected a value of type {}, found BOOLEAN",
                                     type_display_name(db, *expected)),
                         std::nullopt, "9.1");
            return std::nullopt;
        }
        Span span = node_span(node.tree(), node.index());
        PslValueSet set{*boolean, {}};
        // `boolean` is the same as listing both of its values: position 0 is FALSE and position 1
        // is TRUE.
        set.choices.push_back(PslChoice{db.exprs.add_literal(lit_enum(0), *boolean, span), {}});
        set.choices.push_back(PslChoice{db.exprs.add_literal(lit_enum(1), *boolean, span), {}});
        return set;
    }
    std::vector<NodeRef> elements = value_set_elements(node);
    if (elements.empty()) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     "expected a value set: values or ranges in braces, as in `{0 to 3, 7}`, or "
                     "`boolean`",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // `t` carries the type from one element to the next. In `{0 to 3, 7}`, the 7 is analysed with
    // the type that the bound 0 received.
    std::optional<TypeId> t = expected;
    PslValueSet set;
    for (const NodeRef& element : elements) {
        if (element.kind() == NodeKind::Range) {
            std::vector<NodeRef> bounds = kids(element);
            if (bounds.size() < 2) return std::nullopt;
            if (own_tokens_hold(element, "downto")) {
                diag_at_node(a, element, Rule::Syntax, "a range of a value set is written `low to high`",
                             std::nullopt, kLrm);
                return std::nullopt;
            }
            // Without a type so far, a range is taken to be of type INTEGER.
            if (!t) t = db.standard_types.integer;
            if (!t) return std::nullopt;
            TypeId base = base_type(db, *t);
            bool integer = base == db.standard_types.universal_integer ||
                           db.types[base].kind() == TypeKind::Integer;
            // If the base is neither universal integer nor an integer type, the class recorded for
            // a generic type can still admit it.
            if (!integer) {
                auto cls = db.generic_type_classes.find(*t);
                integer = cls != db.generic_type_classes.end() &&
                          static_cast<uint8_t>(cls->second) == 3;
            }
            if (!integer) {
                diag_at_node(a, element, Rule::TypeMismatch,
                             fmt::format("a range in a value set gives integers, not values of type {}",
                                         type_display_name(db, *t)),
                             std::nullopt, kLrm);
                return std::nullopt;
            }
            std::optional<ExprId> low = analyze_expr(a, bounds[0], Expectation{t});
            if (!low) return std::nullopt;
            std::optional<ExprId> high = analyze_expr(a, bounds[1], Expectation{t});
            if (!high) return std::nullopt;
            set.choices.push_back(PslChoice{*low, *high});
            t = db.exprs[*low].ty;
        } else {
            std::optional<ExprId> v = analyze_expr(a, element, Expectation{t});
            if (!v) return std::nullopt;
            set.choices.push_back(PslChoice{*v, std::nullopt});
            t = db.exprs[*v].ty;
        }
    }
    // `t` is set at this point: the set has at least one element, and each one either gave it a
    // type or returned early.
    set.type = *t;
    return set;
}

// ---------------------------------------------------------------------------------------------
// forall replication

namespace {

// Declared ahead because it and replicate_forall call each other: one peels the directive down to
// a `forall`, the other analyses the rest once per value.
std::optional<AnalyzedProperty> analyze_directive_property(Analyzer& a, const NodeRef& node,
                                                           PslVerb verb,
                                                           std::optional<NodeRef> at_node);

// Looks for a visible one-dimensional array type whose element has the same base type, so that the
// parameter is usable wherever that type is expected. The order of the names decides if several
// would fit.
std::optional<TypeId> forall_vector_type(Analyzer& a, TypeId element) {
    Db& db = a.db;
    static constexpr std::string_view kNames[] = {"bit_vector",        "boolean_vector",
                                                  "integer_vector",    "std_ulogic_vector",
                                                  "real_vector",       "time_vector"};
    for (std::string_view name : kNames) {
        for (DeclId d : visible_decls(a, intern(db, name))) {
            const TypeDeclData* td = db.decls[d].get_if<TypeDeclData>();
            if (!td) continue;
            TypeId base = base_type(db, td->type);
            // The name alone proves nothing, as a design can declare its own `bit_vector`; the
            // shape and element type are checked as well.
            const ArrayDef* arr = db.types[base].get_if<ArrayDef>();
            if (arr && arr->indexes.size() == 1 &&
                base_type(db, arr->element) == base_type(db, element))
                return base;
        }
    }
    return std::nullopt;
}

// Makes one copy of the property for each value of the set, with the parameter as a constant of
// that value, and joins the copies with `and`. With an index range the parameter is an array, and
// each combination of element values counts as one value.
std::optional<AnalyzedProperty> replicate_forall(Analyzer& a, const NodeRef& node, PslVerb verb,
                                                 std::optional<NodeRef> at_node) {
    Db& db = a.db;
    if (verb == PslVerb::Restrict || verb == PslVerb::Cover) {
        diag_at_node(a, node, Rule::WrongKind,
                     "`forall` replicates a property, of an `assert` or `assume`; `cover` and "
                     "`restrict` take a sequence",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    std::vector<NodeRef> parts = kids(node);
    // Two parts are the value set and the property; three parts have the index range in front.
    // Counting from the back finds the set in both cases.
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    auto tokens = node.own_significant_tokens();
    if (tokens.size() < 2) return std::nullopt;
    // The first own token is `forall` itself, so the second one is the parameter's name.
    Symbol param = intern_identifier(db, node.token_text(tokens[1]));
    const NodeRef& value_set_node = parts[parts.size() - 2];
    const NodeRef& property = parts.back();
    std::optional<PslValueSet> set = analyze_psl_value_set(a, value_set_node, std::nullopt);
    if (!set) return std::nullopt;
    std::optional<TypeId> integer = db.standard_types.integer;
    if (!integer) return std::nullopt;
    // Literals such as `{0 to 3}` can leave the set with the universal type; the constant declared
    // below gets INTEGER in that case.
    TypeId param_type = set->type == db.standard_types.universal_integer ? *integer : set->type;
    std::vector<ExprId> values;
    for (const PslChoice& choice : set->choices) {
        const AnalyzedExpr& low_e = db.exprs[choice.value];
        if (!choice.high) {
            StaticValue v = eval_static(db, choice.value);
            if (!v.is_static()) {
                psl_type_error_at(a, low_e.span.start, low_e.span.end,
                                  "each value of a `forall` value set is static", std::nullopt);
                return std::nullopt;
            }
            // A single value is entered again with the parameter's type, so that it fits the
            // constant whatever type its expression had.
            values.push_back(db.exprs.add_retyped(choice.value, param_type, low_e.span));
            continue;
        }
        StaticValue lo = eval_static(db, choice.value), hi = eval_static(db, *choice.high);
        if (!lo.is_int() || !hi.is_int() || lo.as_int() > hi.as_int()) {
            psl_type_error_at(a, low_e.span.start, low_e.span.end,
                              "a range of a `forall` value set has static bounds, the left one at "
                              "most the right one",
                              std::nullopt);
            return std::nullopt;
        }
        // The subtraction is unsigned, so bounds far apart do not overflow. `0 to 65535` has a
        // difference of 65535 and passes; `0 to 65536` is refused.
        if (uint64_t(hi.as_int()) - uint64_t(lo.as_int()) > kMaxForallValues - 1) {
            diag_at_span(a, low_e.span, Rule::Unsupported,
                         fmt::format("a `forall` over more than {} values is not supported",
                                     kMaxForallValues),
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        // Leaves on equality before the increment, so an upper bound at the limit of the integer
        // type cannot make `v` overflow.
        for (int64_t v = lo.as_int();; ++v) {
            values.push_back(db.exprs.add_literal(lit_integer(v), param_type, low_e.span));
            if (v == hi.as_int()) break;
        }
    }
    if (parts.size() == 3) {
        const NodeRef& range = parts[0];
        if (range.kind() != NodeKind::Range || kids(range).size() != 2) {
            // A range node without two bounds gives no second message here; the diagnostic below
            // is for a node of some other kind.
            if (range.kind() == NodeKind::Range) return std::nullopt;
            diag_at_node(a, range, Rule::TypeMismatch,
                         "the index range of a `forall` parameter is `low to high`, both static",
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        std::vector<NodeRef> bounds = kids(range);
        std::optional<ExprId> low = analyze_expr(a, bounds[0], Expectation{integer});
        if (!low) return std::nullopt;
        std::optional<ExprId> high = analyze_expr(a, bounds[1], Expectation{integer});
        if (!high) return std::nullopt;
        StaticValue lo = eval_static(db, *low), hi = eval_static(db, *high);
        if (own_tokens_hold(range, "downto") || !lo.is_int() || !hi.is_int() ||
            lo.as_int() > hi.as_int()) {
            diag_at_node(a, range, Rule::TypeMismatch,
                         "the index range of a `forall` parameter is `low to high`, both static",
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        // The number of array elements, with both bounds counted: `0 to 2` gives 3.
        uint64_t n = uint64_t(hi.as_int() - lo.as_int()) + 1;
        uint64_t k = values.size();
        uint64_t combinations = 1;
        // With two or more values and over 64 elements the result is beyond the limit in any case,
        // so the loop is not entered.
        bool over = k >= 2 && n > 64;
        // Computes k to the power n and tests before each multiplication, so the product cannot
        // overflow. For k = 2, n = 16 gives 65536 and passes, while n = 17 is over. A single value
        // gives one combination for any n, so the loop is skipped.
        for (uint64_t i = 0; i < n && !over && k != 1; ++i) {
            if (combinations > kMaxForallValues / k) over = true;
            else combinations *= k;
        }
        if (over || combinations > kMaxForallValues) {
            diag_at_node(a, range, Rule::Unsupported,
                         fmt::format("a `forall` over more than {} combinations of values is not "
                                     "supported",
                                     kMaxForallValues),
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        // Reached with a large n only if the set has a single value: one combination then, but an
        // aggregate with n elements, so the index range needs a limit of its own.
        if (n > kMaxForallValues) {
            diag_at_node(a, range, Rule::Unsupported,
                         fmt::format("a `forall` index range of more than {} indices is not "
                                     "supported",
                                     kMaxForallValues),
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        TypeId vector;
        if (std::optional<TypeId> found = forall_vector_type(a, param_type)) {
            vector = *found;
        } else {
            // No suitable array type is visible, for instance for an enumeration type of the
            // design, so an unnamed one is made, indexed by INTEGER.
            ArrayDef arr;
            arr.indexes.push_back(*integer);
            arr.element = param_type;
            vector = add_type(db, TypeDef{std::move(arr), empty_symbol(db)});
        }
        RangeId constraint = db.exprs.add_explicit_range(*low, false, *high, *integer);
        // Each aggregate gets a subtype constrained to the written index range, so attributes and
        // indexing of the parameter follow `low to high`.
        TypeId subtype = add_type(
            db, TypeDef{SubtypeDef{vector, Constraint::of_index({constraint}), std::nullopt},
                        empty_symbol(db)});
        Span span = node_span(range.tree(), range.index());
        std::vector<ExprId> aggregates;
        // Reads `j` as a number of n digits in base k, with the last index as the lowest digit.
        // For k = 2, n = 3 and j = 5 the digits are 1, 0, 1, so the elements are values[1],
        // values[0] and values[1]. Each combination appears once.
        for (uint64_t j = 0; j < combinations; ++j) {
            std::vector<AggregateElement> elements(n);
            uint64_t rest = j;
            for (uint64_t p = n; p-- > 0;) {
                elements[p] = AggregateElement{ChoiceList{}, values[rest % k]};
                rest /= k;
            }
            aggregates.push_back(db.exprs.add_aggregate(elements, subtype, span));
        }
        // From here on an array parameter is handled like a scalar one: a list of values and their
        // type.
        values = std::move(aggregates);
        param_type = subtype;
    }
    // The constants are listed under the region that encloses the process regions, not under the
    // hidden regions made below.
    std::optional<RegionId> owner = statement_part_region(db, a.region);
    if (!owner) return std::nullopt;
    Span span = node_span(node.tree(), node.index());
    std::optional<AnalyzedProperty> result;
    for (ExprId value : values) {
        // A region per value lets the same parameter name be declared again and again, and hides
        // an outer object of that name inside the property.
        RegionId hidden = new_region(db, RegionKind::Process, a.region);
        std::optional<AnalyzedProperty> p = with_region(a, hidden, [&] {
            DeclId c = declare_checked(
                a, hidden, param,
                Decl{Symbol{}, ObjectData{ObjectClass::Constant, param_type, value}, {}, {}},
                span.start, span.end);
            psl_context(a).hidden_objects[*owner].push_back(c);
            return analyze_directive_property(a, property, verb, at_node);
        });
        if (!p) return std::nullopt;
        // The copies form a chain that leans to the left: three values give `(p0 and p1) and p2`.
        // With the largest set the chain is 65536 deep, so code that handles the result must not
        // recurse along it.
        if (!result) result = std::move(*p);
        else result = AnalyzedProperty{PropAnd{prop_box(std::move(*result)), prop_box(std::move(*p))}};
    }
    return result;
}

// Peels off what belongs to the directive and not to its property: parentheses around a `forall`,
// the `forall` itself, and the `@` node whose clock the caller has already analysed. What is left
// goes to the sequence or property layer.
std::optional<AnalyzedProperty> analyze_directive_property(Analyzer& a, const NodeRef& node,
                                                           PslVerb verb,
                                                           std::optional<NodeRef> at_node) {
    // Two references are the same node if they have the same tree and the same index; an index
    // alone is ambiguous between trees.
    auto same = [](const NodeRef& x, const std::optional<NodeRef>& y) {
        return y && &x.tree() == &y->tree() && x.index() == y->index();
    };
    // Other parentheses stay in place and are handled by the property layer.
    if (node.kind() == NodeKind::PslParenExpr) {
        if (auto first = nth_child(node, 0);
            first && (starts_with_forall_node(*first) || same(*first, at_node)))
            return analyze_directive_property(a, *first, verb, at_node);
    }
    // The clock of this node is already in the context, so just its operand is analysed. Going
    // through the `@` case instead would wrap the property in a second clock.
    if (same(node, at_node)) {
        auto first = nth_child(node, 0);
        if (!first) return std::nullopt;
        return analyze_directive_property(a, *first, verb, std::nullopt);
    }
    if (!starts_with_forall_node(node)) {
        // `cover` takes a sequence, so a property operator under it is reported by the sequence
        // layer.
        if (verb == PslVerb::Cover) {
            std::optional<AnalyzedSequence> s = analyze_psl_sequence(a, node);
            if (!s) return std::nullopt;
            return AnalyzedProperty{PropSequence{std::move(*s), false}};
        }
        return analyze_psl_property(a, node);
    }
    return replicate_forall(a, node, verb, at_node);
}

// ---------------------------------------------------------------------------------------------
// Walks

void sequence_clocks(const AnalyzedSequence& s, std::vector<ExprId>& out) {
    // Lists a clock before the clocks inside its operand. The last branch serves the binary forms,
    // which have a `left` and a `right`; a plain Boolean has no clock and adds nothing.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, SeqRepeat>) {
                if (v.child) sequence_clocks(*v.child, out);
            } else if constexpr (std::is_same_v<T, SeqClocked>) {
                out.push_back(v.clock);
                sequence_clocks(*v.seq, out);
            } else if constexpr (!std::is_same_v<T, SeqBoolean>) {
                sequence_clocks(*v.left, out);
                sequence_clocks(*v.right, out);
            }
        },
        s.data);
}

// Clocks count as Booleans too, since their signals matter to an unclocked directive in the same
// way.
void sequence_booleans(const AnalyzedSequence& s, std::vector<ExprId>& out) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, SeqBoolean>) {
                out.push_back(v.expr);
            } else if constexpr (std::is_same_v<T, SeqRepeat>) {
                if (v.child) sequence_booleans(*v.child, out);
            } else if constexpr (std::is_same_v<T, SeqClocked>) {
                out.push_back(v.clock);
                sequence_booleans(*v.seq, out);
            } else {
                sequence_booleans(*v.left, out);
                sequence_booleans(*v.right, out);
            }
        },
        s.data);
}

// Property walks keep their own stack: a `forall` chain of `And`s can be 65536 deep.
template <class F>
void walk_property(const AnalyzedProperty& root, F&& visit) {
    // The visitor pushes the children it wants visited. The last one pushed is visited first, so a
    // visitor that wants left before right pushes the right one first.
    std::vector<const AnalyzedProperty*> stack{&root};
    while (!stack.empty()) {
        const AnalyzedProperty* p = stack.back();
        stack.pop_back();
        visit(*p, stack);
    }
}

}  // namespace

// Gathers the clocks written inside a property, including those within its sequences. The
// directive's own clock is not among them unless it has been wrapped around the property.
void collect_property_clocks(const AnalyzedProperty& root, std::vector<ExprId>& out) {
    walk_property(root, [&](const AnalyzedProperty& p, std::vector<const AnalyzedProperty*>& st) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, PropSequence> || std::is_same_v<T, PropNever>) {
                    sequence_clocks(v.seq, out);
                } else if constexpr (std::is_same_v<T, PropSuffix>) {
                    sequence_clocks(v.seq, out);
                    st.push_back(v.prop.get());
                } else if constexpr (std::is_same_v<T, PropAnd> || std::is_same_v<T, PropOr>) {
                    st.push_back(v.right.get());
                    st.push_back(v.left.get());
                } else if constexpr (std::is_same_v<T, PropClocked>) {
                    out.push_back(v.clock);
                    st.push_back(v.prop.get());
                } else if constexpr (requires { v.prop; }) {
                    st.push_back(v.prop.get());
                }
            },
            p.data);
    });
}

// Gathers the Boolean expressions in source order, with a clock placed before the operand it
// governs.
void collect_property_booleans(const AnalyzedProperty& root, std::vector<ExprId>& out) {
    walk_property(root, [&](const AnalyzedProperty& p, std::vector<const AnalyzedProperty*>& st) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, PropBoolean>) {
                    out.push_back(v.expr);
                } else if constexpr (std::is_same_v<T, PropSequence> ||
                                     std::is_same_v<T, PropNever>) {
                    sequence_booleans(v.seq, out);
                } else if constexpr (std::is_same_v<T, PropImplies>) {
                    out.push_back(v.cond);
                    st.push_back(v.prop.get());
                } else if constexpr (std::is_same_v<T, PropIff> || std::is_same_v<T, PropBefore>) {
                    out.push_back(v.left);
                    out.push_back(v.right);
                } else if constexpr (std::is_same_v<T, PropUntil> || std::is_same_v<T, PropAbort>) {
                    // The condition comes after the property's Booleans: walk it first.
                    std::vector<ExprId> inner;
                    // The explicit stack would visit the operand only after this visitor returns,
                    // too late for the order wanted, so a nested walk collects it first.
                    collect_property_booleans(*v.prop, inner);
                    out.insert(out.end(), inner.begin(), inner.end());
                    out.push_back(v.cond);
                } else if constexpr (std::is_same_v<T, PropSuffix>) {
                    sequence_booleans(v.seq, out);
                    st.push_back(v.prop.get());
                } else if constexpr (std::is_same_v<T, PropAnd> || std::is_same_v<T, PropOr>) {
                    st.push_back(v.right.get());
                    st.push_back(v.left.get());
                } else if constexpr (std::is_same_v<T, PropClocked>) {
                    out.push_back(v.clock);
                    st.push_back(v.prop.get());
                } else {
                    st.push_back(v.prop.get());
                }
            },
            p.data);
    });
}

namespace {

// An asynchronous abort takes effect between clock events, so its condition's signals must wake
// the process in addition to the clock. Conditions of other aborts are not collected, but the walk
// still goes on below them.
void collect_async_abort_signals(Analyzer& a, const AnalyzedProperty& root, SignalSet& set) {
    walk_property(root, [&](const AnalyzedProperty& p, std::vector<const AnalyzedProperty*>& st) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, PropAbort>) {
                    if (v.async) collect_expr_signals(a, v.cond, set);
                    st.push_back(v.prop.get());
                } else if constexpr (std::is_same_v<T, PropAnd> || std::is_same_v<T, PropOr>) {
                    st.push_back(v.right.get());
                    st.push_back(v.left.get());
                } else if constexpr (std::is_same_v<T, PropAlways> ||
                                     std::is_same_v<T, PropEventually> ||
                                     std::is_same_v<T, PropNext> || std::is_same_v<T, PropImplies> ||
                                     std::is_same_v<T, PropUntil> || std::is_same_v<T, PropSuffix> ||
                                     std::is_same_v<T, PropClocked>) {
                    st.push_back(v.prop.get());
                }
            },
            p.data);
    });
}

// The innermost region with a default clock wins, so one in a block overrides that of the
// architecture around it.
std::optional<ExprId> default_clock(const Analyzer& a) {
    const Db& db = a.db;
    if (db.psl_default_clocks.empty()) return std::nullopt;
    for (std::optional<RegionId> r = a.region; r; r = db.regions[*r].parent) {
        auto it = db.psl_default_clocks.find(*r);
        if (it != db.psl_default_clocks.end()) return it->second;
    }
    return std::nullopt;
}

// The `_guarantee` forms count as their plain verbs. Anything else, including a node without a
// word of its own, is taken as `assert`.
PslVerb verb_from_text(const NodeRef& node) {
    std::optional<std::string> word = first_own_word(node);
    if (!word) return PslVerb::Assert;
    if (*word == "assume" || *word == "assume_guarantee") return PslVerb::Assume;
    if (*word == "restrict" || *word == "restrict_guarantee") return PslVerb::Restrict;
    if (*word == "cover") return PslVerb::Cover;
    return PslVerb::Assert;
}

// Saves the directive context and restores it when the analysis of a directive ends.
struct DirectiveScope {
    Analyzer& a;
    RegionId region;
    // Declared before `read_objects` on purpose: members are initialised in this order, and the
    // call to psl_context here creates the context that the later initialisers use through
    // `an.psl`.
    std::optional<std::vector<PslCall>> calls;
    std::optional<std::vector<DeclId>> read_objects;
    std::optional<ExprId> clock;
    bool clock_given;
    explicit DirectiveScope(Analyzer& an)
        : a(an), region(an.region), calls(std::move(psl_context(an).calls)),
          read_objects(std::move(an.psl->read_objects)), clock(an.psl->clock),
          clock_given(an.psl->clock_given) {
        // The directive starts with empty lists and no clock, so nothing from an enclosing
        // analysis is counted as its own.
        an.psl->calls.emplace();
        an.psl->read_objects.emplace();
        an.psl->clock.reset();
        an.psl->clock_given = false;
    }
    // Runs on every way out of the directive's block, including the early returns, so the context
    // and region cannot stay switched after a failure.
    ~DirectiveScope() {
        a.psl->calls = std::move(calls);
        a.psl->read_objects = std::move(read_objects);
        a.psl->clock = clock;
        a.psl->clock_given = clock_given;
        a.region = region;
    }
};

}  // namespace

// Builds a process around the directive. The property is analysed in a fresh region, the clocks
// found decide what wakes the process, and the body holds the PSL statement, followed for some
// labels by an assignment of its status. With the verb given by the caller, the event and perhaps
// the clock come as arguments too, and the label is not consulted.
std::optional<ConcStmt> analyze_psl_directive(Analyzer& a, const NodeRef& node,
                                              OptionalId<Symbol> label, uint8_t verb_arg,
                                              OptionalId<DeclId> event_arg,
                                              std::optional<ExprId> clock_arg) {
    Db& db = a.db;
    bool given_verb = verb_arg != kPslVerbFromText;
    PslDirective d;
    d.verb = given_verb ? static_cast<PslVerb>(verb_arg) : verb_from_text(node);
    d.quiet = given_verb;
    // Lowest in rank: a `@` written on the property itself replaces this clock further down.
    std::optional<ExprId> clock = clock_arg ? clock_arg : default_clock(a);

    // The label's objects.
    OptionalId<DeclId> signal_object;
    if (!given_verb) {
        if (auto label_node = first_child_of_kind(node, NodeKind::Label)) {
            if (auto token = own_identifier_token(*label_node)) {
                Symbol s = intern_identifier(db, label_node->token_text(*token));
                // Only a label declared in this very region counts, and the search ends at the
                // first one. Its entries in the two maps say whether a signal or an event was tied
                // to the directive.
                for (DeclId decl : db.regions[a.region].lookup(s)) {
                    if (db.decls[decl].kind() != DeclKind::Label) continue;
                    if (auto it = db.psl_signal_objects.find(decl); it != db.psl_signal_objects.end())
                        signal_object = it->second;
                    if (auto it = db.psl_event_objects.find(decl); it != db.psl_event_objects.end())
                        d.event = it->second;
                    break;
                }
            }
        }
    } else {
        d.event = event_arg;
    }

    RegionId region = new_region(db, RegionKind::Process, a.region);
    Span span = node_span(node.tree(), node.index());
    std::optional<AnalyzedProperty> prop;
    {
        // The scope ends with this block, so the context is restored before the process is put
        // together.
        DirectiveScope scope(a);
        a.region = region;
        std::vector<std::pair<uint8_t, NodeRef>> children = children_with_leading_token(node);
        std::optional<NodeRef> property_child;
        for (size_t i = 0; i < children.size(); ++i) {
            const auto& [lead, child] = children[i];
            TokenKind k = static_cast<TokenKind>(lead);
            if (k == TokenKind::KwReport) {
                // A report or severity that fails its analysis is left out, and the directive
                // itself is still built.
                if (auto r = analyze_expr(a, child, Expectation{db.standard_types.string})) d.report = r;
                else d.report.reset();
                continue;
            }
            if (k == TokenKind::KwSeverity) {
                if (auto s = analyze_expr(a, child, Expectation{db.standard_types.severity_level}))
                    d.severity = s;
                else d.severity.reset();
                continue;
            }
            if (child.kind() == NodeKind::Label) continue;
            // If the caller gave the verb, the last child is the property and those before it are
            // passed over.
            if (given_verb && i + 1 != children.size()) continue;
            if (!property_child) property_child = child;
        }
        if (!property_child) return std::nullopt;
        // The directive's own `@` clock.
        std::optional<NodeRef> at_node;
        NodeRef cur = *property_child;
        // Looks through leading `forall`s and the parentheses around them for a `@` that governs
        // the whole directive. In `forall i in {0 to 3}: (p @ clk)` it stops at the `@` node.
        // Parentheses around anything else end the search.
        for (;;) {
            if (starts_with_forall_node(cur)) {
                std::vector<NodeRef> parts = kids(cur);
                if (parts.empty()) return std::nullopt;
                cur = parts.back();
                continue;
            }
            if (cur.kind() == NodeKind::PslParenExpr) {
                auto first = nth_child(cur, 0);
                if (first && (starts_with_forall_node(*first) || is_at_node(*first))) {
                    cur = *first;
                    continue;
                }
            }
            break;
        }
        if (is_at_node(cur)) {
            std::vector<NodeRef> parts = kids(cur);
            if (parts.size() < 2) return std::nullopt;
            // Analysed once, outside any replication, so the copies made by a `forall` share one
            // clock expression.
            clock = analyze_psl_boolean(a, parts[1]);
            at_node = cur;
        }
        // Must be set before the property is analysed, as the parts of the property that depend on
        // a clock read it from the context.
        a.psl->clock = clock;
        prop = analyze_directive_property(a, *property_child, d.verb, at_node);
        // Moved out while the scope is still alive; its destructor overwrites both lists.
        d.functions = std::move(*a.psl->calls);
        d.read_objects = std::move(*a.psl->read_objects);
        // Sorting brings duplicates together, so an object read several times is listed once.
        std::sort(d.read_objects.begin(), d.read_objects.end());
        d.read_objects.erase(std::unique(d.read_objects.begin(), d.read_objects.end()),
                             d.read_objects.end());
    }
    if (!prop) return std::nullopt;
    d.prop = std::move(*prop);

    if (signal_object) {
        std::optional<TypeId> boolean = db.standard_types.boolean;
        if (!boolean) return std::nullopt;
        // A `cover` starts as FALSE, since nothing has been covered yet; the other verbs start as
        // TRUE and hold until they fail.
        ExprId initial =
            db.exprs.add_literal(lit_enum(d.verb == PslVerb::Cover ? 0 : 1), *boolean, span);
        // A basic identifier cannot contain a space, so this name does not clash with one from the
        // source.
        d.status = declare_psl_hidden(a, region, "psl status", ObjectClass::Variable, *boolean,
                                      initial, span);
    }
    std::vector<ExprId> inner_clocks;
    collect_property_clocks(d.prop, inner_clocks);
    // With further clocks inside, the directive's clock becomes one clock among several and is
    // wrapped around the property. Otherwise it stays apart in `d.clock`, and the process has a
    // single clock to watch.
    if (!inner_clocks.empty() && clock) {
        d.prop = AnalyzedProperty{PropClocked{prop_box(std::move(d.prop)), *clock}};
    } else {
        d.clock = clock;
    }
    if (label) d.label = std::string(db.text(*label));
    if (signal_object) {
        if (auto it = db.psl_signal_now_objects.find(*signal_object);
            it != db.psl_signal_now_objects.end())
            d.status_now = it->second;
    }

    // Three cases decide what wakes the process: a single clock, several clocks, or none at all.
    // Signals of asynchronous aborts are added in the first two.
    SignalSet set;
    if (d.clock) {
        collect_expr_signals(a, *d.clock, set);
        collect_async_abort_signals(a, d.prop, set);
    } else if (d.prop.kind() == PropKind::Clocked) {
        std::vector<ExprId> clocks;
        collect_property_clocks(d.prop, clocks);
        for (ExprId c : clocks) collect_expr_signals(a, c, set);
        collect_async_abort_signals(a, d.prop, set);
    } else {
        // Without a clock at the top, any signal read by the property can matter, so those of all
        // its Booleans and of the built-in calls' arguments are taken.
        std::vector<ExprId> booleans;
        collect_property_booleans(d.prop, booleans);
        for (ExprId b : booleans) collect_expr_signals(a, b, set);
        for (const PslCall& call : d.functions) collect_expr_signals(a, call.arg, set);
    }
    // The event reacts to the same signals as the process itself.
    if (d.event) db.psl_event_signals.insert_or_assign(*d.event, set.names);

    ConcProcess p;
    p.label = label;
    p.span = span;
    p.has_sensitivity = true;
    p.sensitivity = SmallVec<ExprId, 2>(std::span<const ExprId>(set.names));
    p.body = Box<StmtBody>(StmtBody{});
    p.body->region = region;
    p.body->file = a.file;
    // The variables that belong to the built-in calls, and the status variable, become
    // declarations of the process.
    for (const PslCall& call : d.functions) p.body->declarations.push_back(call.var);
    if (d.status) p.body->declarations.push_back(*d.status);
    // Copied out because `d` is moved into the statement below and is not to be read afterwards.
    OptionalId<DeclId> status = d.status;
    p.body->statements.push_back(
        SeqStmt{PslStmt{std::make_shared<PslDirective>(std::move(d))}, span});
    // Runs after the PSL statement, so the signal receives the status that this evaluation has
    // just produced. Both objects have type BOOLEAN.
    if (status && signal_object) {
        std::optional<TypeId> boolean = db.standard_types.boolean;
        SignalAssignStmt assign;
        assign.target = db.exprs.add_name(*signal_object, *boolean, span);
        assign.waveform.push_back(
            WaveformElement{db.exprs.add_name(*status, *boolean, span), std::nullopt});
        p.body->statements.push_back(SeqStmt{std::move(assign), span});
    }
    return ConcStmt{std::move(p)};
}

// The expressions are analysed for their diagnostics; the results are not kept and no statement is
// made.
void analyze_psl_fairness(Analyzer& a, const NodeRef& node) {
    for (NodeRef child : node.children())
        if (child.kind() != NodeKind::Label) (void)analyze_psl_boolean(a, child);
}

// ---------------------------------------------------------------------------------------------
// Declarations and default clocks

void analyze_psl_declaration(Analyzer& a, const NodeRef& node) {
    // Records a declaration without analysing its body, which happens at each use, once its
    // formals have actuals. A tree to refer to is therefore required. The formals are read from
    // the node's own tokens.
    if (!a.file_tree && !(a.psl && a.psl->tree)) return;
    auto token = own_identifier_token(node);
    if (!token) return;
    Symbol name = intern_identifier(a.db, node.token_text(*token));
    std::vector<Symbol> formals;
    auto tokens = node.own_significant_tokens();
    const auto& list = node.tree().tokens;
    size_t open = 0;
    while (open < tokens.size() && list[tokens[open]].kind != TokenKind::LParen) ++open;
    if (open < tokens.size()) {
        size_t close = open + 1;
        while (close < tokens.size() && list[tokens[close]].kind != TokenKind::RParen) ++close;
        // Each group between `;`: `kind name, name` gives the names ending the group or before
        // a `,`; `[class] name, name : type` gives the names before the `:`.
        size_t group = open + 1;
        while (group < close) {
            size_t end = group;
            // `close` stands for no colon found. Names are then read up to the end of the group,
            // otherwise up to the first colon.
            size_t colon = close;
            while (end < close && list[tokens[end]].kind != TokenKind::Semicolon) {
                if (colon == close && list[tokens[end]].kind == TokenKind::Colon) colon = end;
                ++end;
            }
            size_t stop = colon < end ? colon : end;
            for (size_t i = group; i < stop; ++i) {
                TokenKind k = list[tokens[i]].kind;
                if (k != TokenKind::Identifier && k != TokenKind::ExtendedIdentifier) continue;
                TokenKind next = i + 1 < stop ? list[tokens[i + 1]].kind : TokenKind::Invalid;
                // In `(boolean a, b; signal c : bit)` the word `boolean` is followed by neither a
                // comma nor the end, so it is a kind and is skipped. The formals are a, b and c,
                // in the order in which actuals are matched to them.
                if (i + 1 == stop || next == TokenKind::Comma)
                    formals.push_back(intern_identifier(a.db, node.token_text(tokens[i])));
            }
            group = end + 1;
        }
    }
    PslContext& c = psl_context(a);
    // Stored under region and name; a second declaration with the same pair replaces the first.
    // The node index is kept with its tree, since the use may be in another file.
    c.declarations.insert_or_assign(std::pair{a.region, name},
                                    PslDeclaration{std::move(formals), current_tree(a), node.index()});
}

// Compares token positions: an item is in the statement part if it starts after the body's own
// `begin`. A `begin` of a nested construct is not an own token and does not count. A verification
// unit has no such split, and a body without `begin` has no statement part.
bool psl_item_in_statement_part(const NodeRef& body, const NodeRef& item) {
    if (body.kind() == NodeKind::VerificationUnit) return true;
    for (uint32_t t : body.own_significant_tokens())
        if (body.tree().tokens[t].kind == TokenKind::KwBegin) return item.first_token() > t;
    return false;
}

void analyze_psl_default_clock(Analyzer& a, const NodeRef& node) {
    auto first = nth_child(node, 0);
    if (!first) return;
    std::optional<ExprId> clock = analyze_psl_boolean(a, *first);
    if (!clock) return;
    // One default clock is kept per region, and a later one replaces it. Directives find it
    // through default_clock, which searches outwards from their own region.
    a.db.psl_default_clocks.insert_or_assign(a.region, *clock);
}

// Hands over the directives stored for a region and removes the entry, so they are emitted once
// and a second call returns an empty list.
std::vector<ConcStmt> take_psl_hidden_directives(Analyzer& a, RegionId region) {
    if (!a.psl) return {};
    auto it = a.psl->hidden_directives.find(region);
    if (it == a.psl->hidden_directives.end()) return {};
    std::vector<ConcStmt> out = std::move(it->second);
    a.psl->hidden_directives.erase(it);
    return out;
}

}  // namespace vexa::sema
