// PSL Booleans, the built-in calls inside them, `union`, and the `'signal` and `'event` names of
// directive labels and declarations.

#include <fmt/format.h>

#include <string>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/psl_internal.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The clause number handed to the diagnostics below; the one about formals of a declaration's
// `'event` passes its own clause instead.
constexpr const char* kLrm = "11.5";
// Limits the length of a `nondet_vector`, since each element costs one hidden variable and one
// recorded call.
constexpr uint64_t kMaxNondetVector = 65536;

// The result is lower-cased because basic VHDL identifiers ignore case: `Rose(x)` gives `rose`. An
// extended identifier starts with a backslash and keeps its case, so it is turned away here and
// cannot match a built-in.
std::optional<std::string> prefix_name_lower(const NodeRef& call) {
    if (call.kind() != NodeKind::CallOrIndexName) return std::nullopt;
    auto prefix = syntax::CallOrIndexNameView(call).prefix();
    if (!prefix || prefix->kind() != NodeKind::SimpleName) return std::nullopt;
    auto token = own_identifier_token(*prefix);
    if (!token) return std::nullopt;
    std::string_view text = prefix->token_text(*token);
    if (text.starts_with('\\')) return std::nullopt;
    return ascii_lower(text);
}

// The name is a built-in while a directive is analysed and no declaration of it is visible.
bool builtin_visible(Analyzer& a, const NodeRef& call) {
    // The prefix and its token are used unchecked, so call this only after `prefix_name_lower` has
    // returned a name for the same node.
    auto prefix = syntax::CallOrIndexNameView(call).prefix();
    auto token = own_identifier_token(*prefix);
    return visible_decls(a, intern_identifier(a.db, prefix->token_text(*token))).empty();
}

// One form for each way of analysing a call. The eight functions share `Function` because they
// differ only in argument counts, result type and recorded code.
enum class BuiltinForm : uint8_t { Function, Ended, Nondet, NondetVector };

// `code` has a meaning only when `form` is `Function`; for the other forms it keeps its default
// and must not be read.
struct Recognised {
    BuiltinForm form;
    PslBuiltin code = PslBuiltin::Prev;
};

// Decides for analysis and for candidate typing alike whether a call is a built-in, so that both
// take the same path. An empty result means the call is ordinary VHDL.
std::optional<Recognised> recognise(Analyzer& a, const NodeRef& call) {
    if (!in_psl_directive(a)) return std::nullopt;
    std::optional<std::string> name = prefix_name_lower(call);
    if (!name) return std::nullopt;
    // The position of each name is cast to `PslBuiltin` below, so this order must match the order
    // of the enumerators: `fell` is at index 2 and becomes `PslBuiltin(2)`. A new function needs
    // its place in both lists and a higher loop bound.
    static constexpr std::string_view kFunctions[] = {"prev",    "rose",      "fell",
                                                      "stable",  "onehot",    "onehot0",
                                                      "countones", "isunknown"};
    std::optional<Recognised> r;
    for (uint8_t i = 0; i < 8; ++i)
        if (*name == kFunctions[i]) r = Recognised{BuiltinForm::Function, PslBuiltin(i)};
    if (*name == "ended") r = Recognised{BuiltinForm::Ended};
    if (*name == "nondet") r = Recognised{BuiltinForm::Nondet};
    if (*name == "nondet_vector") r = Recognised{BuiltinForm::NondetVector};
    // Visibility is tested last, so declarations are looked up only for names that match. A user's
    // own function called `rose` hides the built-in.
    if (!r || !builtin_visible(a, call)) return std::nullopt;
    return r;
}

// The arguments of a call: the actual of each element, none for an element without one.
std::vector<std::optional<NodeRef>> call_arguments(const NodeRef& call) {
    std::vector<std::optional<NodeRef>> out;
    for (NodeRef element : syntax::CallOrIndexNameView(call).arguments()) {
        // The last child of an element is taken as the actual, and anything before it is passed
        // over. An element without children still gets an entry, so that the positions of later
        // arguments do not shift.
        std::vector<NodeRef> parts = collect_children(element);
        if (parts.empty()) out.push_back(std::nullopt);
        else out.push_back(parts.back());
    }
    return out;
}

bool present(const std::vector<std::optional<NodeRef>>& args, size_t i) {
    return i < args.size() && args[i].has_value();
}

// True for `std_ulogic`, its subtypes, and arrays whose element is one of these. Only one array
// level is opened, so an array of `std_ulogic` vectors gives false. The answer is stored with each
// recorded function call.
bool is_nine_valued(const Db& db, TypeId t) {
    if (!db.standard_types.std_ulogic) return false;
    TypeId base = base_type(db, t);
    if (const ArrayDef* arr = db.types[base].get_if<ArrayDef>()) base = base_type(db, arr->element);
    return base == base_type(db, *db.standard_types.std_ulogic);
}

std::string lower_name(PslBuiltin b) { return ascii_lower(psl_builtin_name(b)); }

// Replaces a function call by the name of a fresh hidden variable. The call itself, with its
// argument, depth and clock, goes into `c.calls`, and the surrounding expression sees only the
// variable.
std::optional<ExprId> analyze_function_call(Analyzer& a, const NodeRef& call, PslBuiltin code) {
    Db& db = a.db;
    PslContext& c = *a.psl;
    std::vector<std::optional<NodeRef>> args = call_arguments(call);
    if (!present(args, 0)) {
        diag_at_node(a, call, Rule::Association, "expected an argument", std::nullopt, kLrm);
        return std::nullopt;
    }
    if (!db.standard_types.boolean) return std::nullopt;
    // Read before the argument, so that a call nested in it does not take the flag.
    bool clock_given = std::exchange(c.clock_given, false);
    // `rose` and `fell` look for an edge, so their argument must be a PSL Boolean. The other
    // functions take their argument with no expected type, and `prev` then passes that type on as
    // its result.
    bool is_edge = code == PslBuiltin::Rose || code == PslBuiltin::Fell;
    std::optional<ExprId> arg = is_edge ? analyze_psl_boolean(a, *args[0])
                                        : analyze_expr(a, *args[0], Expectation{});
    if (!arg) return std::nullopt;
    // The zero-based position of the clock: 2 in `prev(e, n, clk)` and 1 in `rose(e, clk)`,
    // `fell(e, clk)` and `stable(e, clk)`. It stays empty for the functions that take no clock.
    std::optional<size_t> clock_position;
    if (code == PslBuiltin::Prev) clock_position = 2;
    if (is_edge || code == PslBuiltin::Stable) clock_position = 1;
    std::string name = lower_name(code);
    // A clock argument passes only when the flag was set on entry. It is not analysed here: the
    // call is recorded under `c.clock`, which the caller must have set to match.
    if (clock_position && present(args, *clock_position) && !clock_given) {
        diag_at_node(a, *args[*clock_position], Rule::Unsupported,
                     fmt::format("a clock argument of `{}` is not supported yet", name),
                     fmt::format("a call with a clock is a sequence (IEEE 1850 B.4.3): it can be a "
                                 "whole Boolean of a sequence or property; inside an expression, "
                                 "write `{{...}} @ clk` around the Boolean, and `{}` without the "
                                 "clock",
                                 name),
                     kLrm);
        return std::nullopt;
    }
    // The number of leading arguments accepted, which is also the index of the first one too many.
    // `prev` without a clock gives 2, and with one 2 + 1 = 3; `rose` with a clock gives 2, and
    // `onehot` gives 1.
    size_t allowed = (code == PslBuiltin::Prev ? 2 : 1) + (clock_given && clock_position ? 1 : 0);
    if (present(args, allowed)) {
        diag_at_node(a, *args[allowed], Rule::Association,
                     fmt::format("`{}` takes {}", name,
                                 code == PslBuiltin::Prev
                                     ? "an expression and the number of cycles back"
                                     : "one argument"),
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // `prev(x)` means `prev(x, 1)`. The other functions record a depth of 1 as well, although they
    // have no such argument.
    uint32_t depth = 1;
    if (code == PslBuiltin::Prev && present(args, 1)) {
        Expectation e;
        if (db.standard_types.integer) e.type = db.standard_types.integer;
        std::optional<ExprId> n = analyze_expr(a, *args[1], e);
        if (!n) return std::nullopt;
        StaticValue v = eval_static(db, *n);
        // The upper bound keeps the cast to 32 bits below from losing digits, and zero or a
        // negative count would not look back at all.
        if (!v.is_int() || v.as_int() < 1 || v.as_int() > int64_t(UINT32_MAX)) {
            diag_at_node(a, *args[1], Rule::TypeMismatch,
                         "the number of cycles back must be a static integer of at least 1",
                         std::nullopt, kLrm);
            return std::nullopt;
        }
        depth = static_cast<uint32_t>(v.as_int());
    }
    TypeId arg_type = db.exprs[*arg].ty;
    // Boolean is the result unless the function is `prev`, which keeps the type of its argument,
    // or `countones`, which gives an integer.
    TypeId result = *db.standard_types.boolean;
    if (code == PslBuiltin::Prev) result = arg_type;
    if (code == PslBuiltin::Countones) {
        if (!db.standard_types.integer) return std::nullopt;
        result = *db.standard_types.integer;
    }
    Span span = node_span(call.tree(), call.index());
    // Read after the argument has been analysed, so nested calls already have their entries. In
    // `prev(prev(x))` the inner call is #0 and the outer #1, and `c.calls` lists an inner call
    // before the one that uses it.
    uint32_t n = static_cast<uint32_t>(c.calls->size());
    // Only `prev` gives its variable an initial value, namely the argument expression.
    DeclId var = declare_psl_hidden(a, a.region, fmt::format("psl {} #{}", psl_builtin_name(code), n),
                                    ObjectClass::Variable, result,
                                    code == PslBuiltin::Prev ? OptionalId<ExprId>(*arg)
                                                             : OptionalId<ExprId>(),
                                    span);
    c.calls->push_back(PslCall{var, code, *arg, depth, is_nine_valued(db, arg_type), {}, c.clock});
    return db.exprs.add_name(var, result, span);
}

// Climbs out of process regions, nested or not, to the region whose statements can hold a hidden
// directive. It is empty when the regions run out first.
std::optional<RegionId> statement_part_of(const Db& db, RegionId r) {
    std::optional<RegionId> cur = r;
    while (cur && db.regions[*cur].kind == RegionKind::Process) cur = db.regions[*cur].parent;
    return cur;
}

// The object holds an integer, but the attribute built over its name is Boolean. `ended` and every
// accepted `'event` end in this one form.
ExprId event_attribute(Db& db, DeclId object, Span span) {
    ExprId name = db.exprs.add_name(object, *db.standard_types.integer, span);
    return db.exprs.add_attr(AttrPrefix::of_value(name), AttrKind::PslEvent, std::nullopt,
                             *db.standard_types.boolean, span);
}

// Rewrites `ended(s)` as the `'event` of a hidden directive. A shared integer object is declared
// in the statement part, a cover directive over `s` is analysed with that object, and the call
// becomes the attribute that reads it.
std::optional<ExprId> analyze_ended_call(Analyzer& a, const NodeRef& call) {
    Db& db = a.db;
    PslContext& c = *a.psl;
    std::vector<std::optional<NodeRef>> args = call_arguments(call);
    if (args.empty()) return std::nullopt;
    if (present(args, 2)) {
        diag_at_node(a, *args[2], Rule::Association,
                     "`ended` takes a sequence and, if it has its own clock, the clock",
                     "write `ended(s)` or `ended(s, clk)`", kLrm);
        return std::nullopt;
    }
    if (present(args, 1)) {
        bool given = std::exchange(c.clock_given, false);
        if (!given) {
            diag_at_node(a, *args[1], Rule::Unsupported,
                         "a clock argument of `ended` is not supported yet",
                         "a call with a clock is a sequence, `{ended(s)} @ clk` (IEEE 1850 B.4.3): "
                         "it can be a whole Boolean of a sequence or property; inside an "
                         "expression, write `{...} @ clk` around the Boolean, and `ended(s)` "
                         "without the clock",
                         kLrm);
            return std::nullopt;
        }
    }
    // Copied before the nested directive is analysed and passed to it, so that the sequence runs
    // under the clock in force at the call.
    std::optional<ExprId> clock = c.clock;
    std::optional<RegionId> r = statement_part_of(db, a.region);
    if (!r || !db.standard_types.integer) return std::nullopt;
    Span span = node_span(call.tree(), call.index());
    // The number in the object's name is the count of hidden objects already in the region,
    // whichever construct made them. With one there already, the next is `ended'event 1`.
    std::vector<DeclId>& hidden = c.hidden_objects[*r];
    ExprId initial = db.exprs.add_literal(lit_integer(-1), *db.standard_types.integer, span);
    DeclId object = declare_psl_hidden(a, *r, fmt::format("ended'event {}", hidden.size()),
                                       ObjectClass::SharedVariable, *db.standard_types.integer,
                                       initial, span);
    c.hidden_objects[*r].push_back(object);
    // The object is listed twice: among the hidden objects of its region, and as a declaration
    // that the region has still to take in.
    a.pending_declarations[*r].push_back(object);
    // The whole argument element goes to the directive, not just its actual. Taking the first one
    // is valid because an empty argument list has already returned.
    NodeRef element = *syntax::CallOrIndexNameView(call).arguments().begin();
    // The region is switched because the call may stand inside a process, while the directive
    // belongs to the statement part around it.
    std::optional<ConcStmt> directive = with_region(a, *r, [&] {
        return analyze_psl_directive(a, element, {}, static_cast<uint8_t>(PslVerb::Cover), object,
                                     clock);
    });
    // The nested analysis ran in another region and filled this memo, so its entries are dropped
    // before typing of the enclosing expression goes on.
    expr_memos(a).candidates.clear();
    // If the sequence is refused there is no directive to keep, but the object stays declared and
    // the call still yields its attribute, so analysis of the outer expression can continue.
    if (directive) a.psl->hidden_directives[*r].push_back(std::move(*directive));
    if (a.psl->read_objects) a.psl->read_objects->push_back(object);
    if (!db.standard_types.boolean) return std::nullopt;
    return event_attribute(db, object, span);
}

}  // namespace

// A nondet variable over the choices.
ExprId declare_psl_nondet(Analyzer& a, const NodeRef& node, TypeId type,
                          std::vector<PslChoice> choices) {
    // `choices` must not be empty, because the first choice serves as the initial value. The
    // context comes from `psl_context` and its call list may be absent: the variable is then
    // numbered 0 and nothing is recorded.
    Db& db = a.db;
    PslContext& c = psl_context(a);
    Span span = node_span(node.tree(), node.index());
    uint32_t n = c.calls ? static_cast<uint32_t>(c.calls->size()) : 0;
    // Taken before `choices` is moved into the recorded call, after which the vector can no longer
    // be read.
    ExprId first = choices.front().value;
    DeclId var = declare_psl_hidden(a, a.region, fmt::format("psl nondet #{}", n),
                                    ObjectClass::Variable, type, first, span);
    if (c.calls)
        c.calls->push_back(
            PslCall{var, PslBuiltin::Nondet, first, 0, false, std::move(choices), c.clock});
    return db.exprs.add_name(var, type, span);
}

namespace {

std::optional<ExprId> analyze_nondet_call(Analyzer& a, const NodeRef& call, bool vector,
                                          Expectation expected) {
    Db& db = a.db;
    std::vector<std::optional<NodeRef>> args = call_arguments(call);
    size_t want = vector ? 2 : 1;
    // The count must match exactly and every place must be filled, so both `nondet()` and
    // `nondet_vector(8)` end in the diagnostic.
    bool ok = args.size() == want;
    for (const auto& arg : args) ok = ok && arg.has_value();
    if (!ok) {
        diag_at_node(a, call, Rule::Association,
                     vector ? "`nondet_vector` takes the length of the array and a value set, as "
                              "in `nondet_vector(8, {'0', '1'})`"
                            : "`nondet` takes a value set, as in `nondet({0 to 3})` or "
                              "`nondet(boolean)`",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    if (!vector) {
        // The expected type helps to resolve the elements of the value set, but the variable takes
        // the type that the set turns out to have.
        std::optional<PslValueSet> set = analyze_psl_value_set(a, *args[0], expected.type);
        if (!set) return std::nullopt;
        return declare_psl_nondet(a, call, set->type, std::move(set->choices));
    }
    Expectation e;
    if (db.standard_types.integer) e.type = db.standard_types.integer;
    std::optional<ExprId> length = analyze_expr(a, *args[0], e);
    if (!length) return std::nullopt;
    StaticValue v = eval_static(db, *length);
    if (!v.is_int() || v.as_int() < 1) {
        diag_at_node(a, *args[0], Rule::TypeMismatch,
                     "the length of `nondet_vector`'s array must be a static integer of at least 1",
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // The cast to unsigned is sound because lengths below 1 have already returned. A length of
    // exactly 65536 is still accepted.
    if (uint64_t(v.as_int()) > kMaxNondetVector) {
        diag_at_node(a, *args[0], Rule::Unsupported,
                     fmt::format("a `nondet_vector` of more than {} elements is not supported",
                                 kMaxNondetVector),
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    // The call names no array type of its own, and both the element type and the type of the
    // aggregate are needed below.
    if (!expected.type) {
        diag_at_node(a, call, Rule::TypeFromContext,
                     "the type of `nondet_vector` must be known from its context",
                     "qualify it, as in `bit_vector'(nondet_vector(8, {'0', '1'}))`", kLrm);
        return std::nullopt;
    }
    const ArrayDef* arr = db.types[base_type(db, *expected.type)].get_if<ArrayDef>();
    if (!arr || arr->indexes.size() != 1) {
        diag_at_node(a, call, Rule::TypeMismatch,
                     fmt::format("`nondet_vector` gives a one-dimensional array, not a value of "
                                 "type {}",
                                 type_display_name(db, *expected.type)),
                     std::nullopt, kLrm);
        return std::nullopt;
    }
    TypeId element = arr->element;
    std::optional<PslValueSet> set = analyze_psl_value_set(a, *args[1], element);
    if (!set) return std::nullopt;
    // Every element gets its own variable over the same choices, so that elements can differ from
    // one another. `nondet_vector(8, {'0', '1'})` makes eight variables with two choices each,
    // joined by position in an aggregate.
    std::vector<AggregateElement> elements;
    for (int64_t i = 0; i < v.as_int(); ++i)
        elements.push_back(AggregateElement{ChoiceList{}, declare_psl_nondet(a, call, element, set->choices)});
    return db.exprs.add_aggregate(elements, *expected.type, node_span(call.tree(), call.index()));
}

}  // namespace

namespace {

// Identifies one analysis of a node. The index fills the upper 32 bits and the region the lower:
// node 5 in region 3 gives 5 * 4294967296 + 3 = 21474836483. The expansion serial keeps apart
// analyses of the same node in different expansions, where the formals may stand for other
// actuals.
std::array<uint64_t, 3> call_key(Analyzer& a, const NodeRef& node) {
    return {node.tree().id, uint64_t(node.index()) << 32 | a.region.value,
            a.psl->expansion_serial};
}

// A kept result still in the store (a trial analysis may have cut the store back since).
std::optional<ExprId> kept_result(Analyzer& a, const NodeRef& node) {
    auto it = a.psl->call_results.find(call_key(a, node));
    if (it == a.psl->call_results.end() || !it->second) return std::nullopt;
    ExprId id = *it->second;
    // After a cut the id may lie past the end of the store, or its slot may have been filled again
    // by another expression. The bound catches the first case and the comparison of spans below
    // the second.
    if (id.value >= a.db.exprs.node_count()) return std::nullopt;
    Span span = node_span(node.tree(), node.index());
    const AnalyzedExpr& e = a.db.exprs[id];
    if (e.span.start != span.start || e.span.end != span.end) return std::nullopt;
    return id;
}

}  // namespace

// The outer optional is empty when the node is not a built-in call, which leaves it to the
// ordinary rules. An empty inner one means the call was recognised but gave no expression.
std::optional<std::optional<ExprId>> analyze_psl_builtin_call(Analyzer& a, const NodeRef& node,
                                                              Expectation expected) {
    std::optional<Recognised> r = recognise(a, node);
    if (!r) return std::nullopt;
    std::array<uint64_t, 3> key = call_key(a, node);
    // Analysing a call declares objects and records calls, so a second visit to the same node must
    // reuse the first result. Otherwise one `prev` in the source would get two hidden variables.
    if (std::optional<ExprId> kept = kept_result(a, node)) return std::optional<ExprId>(kept);
    std::optional<ExprId> result;
    switch (r->form) {
    case BuiltinForm::Function:
        result = analyze_function_call(a, node, r->code);
        break;
    case BuiltinForm::Ended:
        result = analyze_ended_call(a, node);
        break;
    case BuiltinForm::Nondet:
        result = analyze_nondet_call(a, node, false, expected);
        break;
    case BuiltinForm::NondetVector:
        result = analyze_nondet_call(a, node, true, expected);
        break;
    }
    // Only results are kept: a refused call is analysed again where it is met again, so that
    // its diagnostic is not lost when a trial analysis dropped it.
    if (result) a.psl->call_results.insert_or_assign(key, result);
    return std::optional<ExprId>(result);
}

// Tells what type a built-in call can have without declaring anything. The kinds, as
// `psl_expr_candidates` reads them, are 0 Boolean, 1 integer, 2 the type of `argument`, 3 an
// aggregate, 4 anything and 5 an integer literal.
std::optional<PslCandidates> psl_builtin_candidates(Analyzer& a, const NodeRef& node) {
    std::optional<Recognised> r = recognise(a, node);
    if (!r) return std::nullopt;
    std::vector<std::optional<NodeRef>> args = call_arguments(node);
    switch (r->form) {
    case BuiltinForm::Function:
        if (r->code == PslBuiltin::Prev) {
            if (!present(args, 0)) return PslCandidates{4, std::nullopt};
            return PslCandidates{2, args[0]};
        }
        if (r->code == PslBuiltin::Countones) return PslCandidates{1, std::nullopt};
        return PslCandidates{0, std::nullopt};
    case BuiltinForm::Ended:
        return PslCandidates{0, std::nullopt};
    case BuiltinForm::NondetVector:
        return PslCandidates{3, std::nullopt};
    // `nondet(boolean)` is Boolean. Otherwise the first element that is not a range decides: in
    // `nondet({0 to 3, x})` that is `x`. A set made only of ranges, such as `{0 to 3}`, counts as
    // an integer literal, and an empty one fits anything.
    case BuiltinForm::Nondet: {
        if (args.size() != 1 || !args[0]) return PslCandidates{4, std::nullopt};
        if (is_boolean_name(*args[0])) return PslCandidates{0, std::nullopt};
        for (const NodeRef& e : value_set_elements(*args[0]))
            if (e.kind() != NodeKind::Range) return PslCandidates{2, e};
        if (!value_set_elements(*args[0]).empty()) return PslCandidates{5, std::nullopt};
        return PslCandidates{4, std::nullopt};
    }
    }
    return std::nullopt;
}

// `a union b` becomes a nondet variable with two choices, the left and the right operand. The
// nested optional has the same meaning as for built-in calls, and the result is kept for the same
// reason.
std::optional<std::optional<ExprId>> analyze_psl_union(Analyzer& a, const NodeRef& node,
                                                       Expectation expected) {
    if (!in_psl_directive(a) || node.kind() != NodeKind::PslBinaryExpr ||
        node_text(node) != "union")
        return std::nullopt;
    std::vector<NodeRef> parts = collect_children(node);
    if (parts.size() < 2) return std::optional<ExprId>();
    std::array<uint64_t, 3> key = call_key(a, node);
    if (std::optional<ExprId> kept = kept_result(a, node)) return std::optional<ExprId>(kept);
    std::optional<ExprId> left = analyze_expr(a, parts[0], expected);
    if (!left) return std::optional<ExprId>();
    // The type found for the left operand is required of the right one, so the context's expected
    // type reaches the right side only through the left.
    TypeId t = a.db.exprs[*left].ty;
    std::optional<ExprId> right = analyze_expr(a, parts[1], Expectation{t});
    if (!right) return std::optional<ExprId>();
    ExprId result = declare_psl_nondet(a, node, t, {PslChoice{*left, {}}, PslChoice{*right, {}}});
    a.psl->call_results.insert_or_assign(key, result);
    return std::optional<ExprId>(result);
}

// ---------------------------------------------------------------------------------------------
// Booleans

std::optional<ExprId> analyze_psl_boolean(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    // This comes first because a formal's name says nothing about what its actual is. The actual
    // is analysed with the innermost bindings removed, so that names in it are not taken for
    // formals of the instance it was passed to.
    if (const PslBinding* b = psl_bound_formal(a, node))
        return with_formal_actual(a, *b,
                                  [&](const NodeRef& n) { return analyze_psl_boolean(a, n); });
    if (node.kind() == NodeKind::PslParenExpr) {
        auto first = nth_child(node, 0);
        if (!first) return std::nullopt;
        return analyze_psl_boolean(a, *first);
    }
    if (contains_psl_temporal(node)) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     "expected a Boolean here, not a property or sequence", std::nullopt, kLrm);
        return std::nullopt;
    }
    // The first type in the list that the expression admits is used, so one that could be both
    // `std_ulogic` and `bit` is taken as `std_ulogic`. When none fits, the rules for an ordinary
    // VHDL condition decide.
    TypeCandidates c = expr_type_candidates(a, node);
    for (std::optional<TypeId> t : {db.standard_types.boolean, db.standard_types.std_ulogic,
                                    db.standard_types.bit})
        if (t && candidates_admit_type(db, c, *t)) return analyze_expr(a, node, Expectation{t});
    return analyze_condition(a, node);
}

// ---------------------------------------------------------------------------------------------
// `'signal` and `'event`

namespace {

// Follows a directive label to the hidden object that `map` holds for it. All visible declarations
// of the name are tried, and a name with no entry gives nothing, which leaves the attribute to
// other rules.
std::optional<DeclId> label_object(Analyzer& a, const NodeRef& prefix,
                                   const HashMap<DeclId, DeclId>& map) {
    if (prefix.kind() != NodeKind::SimpleName || map.empty()) return std::nullopt;
    auto token = own_identifier_token(prefix);
    if (!token) return std::nullopt;
    for (DeclId d : visible_decls(a, intern_identifier(a.db, prefix.token_text(*token))))
        if (auto it = map.find(d); it != map.end()) return it->second;
    return std::nullopt;
}

bool has_statement_part(RegionKind k) {
    return k == RegionKind::Entity || k == RegionKind::Architecture || k == RegionKind::Block;
}

// Finds or creates the object behind `p'event`, where `p` is a declared property or sequence
// rather than a label. The first use declares the object and a hidden directive over `p`; later
// uses get the same object from `declaration_events`.
std::optional<DeclId> declaration_event_object(Analyzer& a, const NodeRef& prefix) {
    if (prefix.kind() != NodeKind::SimpleName || !a.psl || a.psl->declarations.empty())
        return std::nullopt;
    std::optional<PslInstance> inst = find_psl_instance(a, prefix);
    if (!inst) return std::nullopt;
    Db& db = a.db;
    PslContext& c = *a.psl;
    // The key is the declaring region and the name, not the place of use, so uses in different
    // processes share one object.
    std::pair key{inst->region, inst->name};
    if (auto it = c.declaration_events.find(key); it != c.declaration_events.end())
        return it->second;
    const PslDeclaration& decl = *inst->declaration;
    // With formals there would be no actuals to analyse the body with, as the attribute's prefix
    // is a bare name.
    if (!decl.formals.empty()) {
        diag_at_node(a, prefix, Rule::WrongKind, "`'event` of a property or sequence with formals",
                     "name a directive of it, with its actuals, instead", "16.2.7");
        return std::nullopt;
    }
    if (!db.standard_types.integer) return std::nullopt;
    std::string name(db.text(inst->name));
    // The hidden directive must go into the statements of the declaring region. That fails when
    // the region is of a kind without a statement part, such as a package, or when its statements
    // are already finished.
    if (!has_statement_part(db.regions[inst->region].kind) ||
        c.finished_parts.contains(inst->region)) {
        diag_at_node(a, prefix, Rule::Unsupported,
                     fmt::format("`{}'event` is never updated here: the statements of the region "
                                 "that declares `{}` are not analysed after this name",
                                 name, name),
                     "use the `'event` of a labelled directive over it", kLrm);
        return std::nullopt;
    }
    // Holding the pointer keeps the declaration's source record alive through the nested analysis,
    // which works on nodes of that record.
    std::shared_ptr<const SourceRecord> tree = decl.tree;
    NodeRef decl_node = tree->node(decl.node);
    Span span = node_span(decl_node.tree(), decl_node.index());
    ExprId initial = db.exprs.add_literal(lit_integer(-1), *db.standard_types.integer, span);
    DeclId object = declare_psl_hidden(a, inst->region, fmt::format("{}'event", name),
                                       ObjectClass::SharedVariable, *db.standard_types.integer,
                                       initial, span);
    // Stored before the directive is analysed. If the declaration mentions its own `'event`, the
    // lookup above then finds this object instead of starting the same work again without end.
    c.declaration_events.insert_or_assign(key, object);
    c.hidden_objects[inst->region].push_back(object);
    a.pending_declarations[inst->region].push_back(object);
    std::optional<std::string> first = std::nullopt;
    auto tokens = decl_node.own_significant_tokens();
    // The leading keyword chooses the verb: a declaration that starts with `sequence` is covered,
    // and any other is asserted.
    PslVerb verb = !tokens.empty() && ascii_lower(decl_node.token_text(tokens.front())) == "sequence"
                       ? PslVerb::Cover
                       : PslVerb::Assert;
    // The declaration may come from another source record than the name being analysed, so the
    // context's tree is switched for the nested analysis and put back straight after it.
    std::shared_ptr<const SourceRecord> saved = std::exchange(c.tree, tree);
    std::optional<ConcStmt> directive = with_region(a, inst->region, [&] {
        return analyze_psl_directive(a, decl_node, {}, static_cast<uint8_t>(verb), object,
                                     std::nullopt);
    });
    a.psl->tree = std::move(saved);
    expr_memos(a).candidates.clear();
    if (directive) a.psl->hidden_directives[inst->region].push_back(std::move(*directive));
    return object;
}

// The attribute's prefix and its designator, lower-cased.
std::optional<std::pair<NodeRef, std::string>> attribute_parts(const NodeRef& node) {
    if (node.kind() != NodeKind::AttributeName) return std::nullopt;
    auto prefix = syntax::AttributeNameView(node).prefix();
    if (!prefix) return std::nullopt;
    auto tokens = node.own_significant_tokens();
    if (tokens.empty()) return std::nullopt;
    // The designator is the last token that belongs to the attribute name itself. Lower-casing it
    // lets `lab'EVENT` match `event`.
    return std::pair{*prefix, ascii_lower(node.token_text(tokens.back()))};
}

}  // namespace

// An empty outer optional leaves the name to the ordinary attribute rules, so that `'event` of a
// plain signal is not caught here. An empty inner one means that the name is PSL's but a standard
// type it needs is absent.
std::optional<std::optional<ExprId>> analyze_psl_attribute(Analyzer& a, const NodeRef& node) {
    auto parts = attribute_parts(node);
    if (!parts) return std::nullopt;
    Db& db = a.db;
    Span span = node_span(node.tree(), node.index());
    const auto& [prefix, designator] = *parts;
    if (designator == "signal") {
        std::optional<DeclId> s = label_object(a, prefix, db.psl_signal_objects);
        if (!s) return std::nullopt;
        if (!db.standard_types.boolean) return std::optional<ExprId>();
        ExprId name = db.exprs.add_name(*s, *db.standard_types.boolean, span);
        // A label without an entry here reads as the plain name of its Boolean object. With an
        // entry, the name is wrapped in an attribute that takes the second, integer object as its
        // argument, and that object is noted as read.
        auto now = db.psl_signal_now_objects.find(*s);
        if (now == db.psl_signal_now_objects.end()) return std::optional<ExprId>(name);
        if (a.psl && a.psl->read_objects) a.psl->read_objects->push_back(now->second);
        if (!db.standard_types.integer) return std::optional<ExprId>();
        ExprId arg = db.exprs.add_name(now->second, *db.standard_types.integer, span);
        return std::optional<ExprId>(db.exprs.add_attr(AttrPrefix::of_value(name), AttrKind::PslSignal,
                                                       arg, *db.standard_types.boolean, span));
    }
    if (designator == "event") {
        std::optional<DeclId> e = label_object(a, prefix, db.psl_event_objects);
        // Labels are tried first, and this call can declare an object and a directive. To learn
        // only whether the name is a PSL attribute, use `is_psl_attribute`.
        if (!e) e = declaration_event_object(a, prefix);
        if (!e) return std::nullopt;
        if (a.psl && a.psl->read_objects) a.psl->read_objects->push_back(*e);
        if (!db.standard_types.boolean || !db.standard_types.integer) return std::optional<ExprId>();
        return std::optional<ExprId>(event_attribute(db, *e, span));
    }
    return std::nullopt;
}

bool is_psl_nondet_vector_call(Analyzer& a, const NodeRef& node) {
    std::optional<Recognised> r = recognise(a, node);
    return r && r->form == BuiltinForm::NondetVector;
}

// Gives the possible types of PSL nodes for overload resolution; an empty result means the
// ordinary rules apply. `a.psl` must be set, as it is used unchecked.
std::optional<TypeCandidates> psl_expr_candidates(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    PslContext& c = *a.psl;
    if (!c.bindings.empty()) {
        // The same node of a declaration's body can stand for a different actual in each instance,
        // so remembered candidates cannot be relied on while formals are bound.
        clear_psl_candidate_memo(a);
        if (const PslBinding* b = psl_bound_formal(a, node))
            return std::optional<TypeCandidates>(with_formal_actual(
                a, *b, [&](const NodeRef& n) { return expr_type_candidates(a, n); }));
    }
    // Without a standard Boolean type any type is admitted, so that candidate typing rules nothing
    // out on that account.
    auto boolean = [&] {
        if (!db.standard_types.boolean) return TypeCandidates::any();
        return distinct_base_types(db, {*db.standard_types.boolean});
    };
    switch (node.kind()) {
    case NodeKind::CallOrIndexName: {
        std::optional<PslCandidates> p = psl_builtin_candidates(a, node);
        if (!p) return std::nullopt;
        switch (p->kind) {
        case 0:
            return boolean();
        case 1:
            if (!db.standard_types.integer) return TypeCandidates::any();
            return distinct_base_types(db, {*db.standard_types.integer});
        case 2:
            return expr_type_candidates(a, *p->argument);
        case 3:
            return TypeCandidates::of(CandidateKind::Aggregate);
        case 5:
            return TypeCandidates::of(CandidateKind::IntegerLiteral);
        default:
            return TypeCandidates::any();
        }
    }
    case NodeKind::AttributeName:
        if (is_psl_attribute(a, node)) return boolean();
        return std::nullopt;
    case NodeKind::PslBinaryExpr:
        // Only the left operand is asked, in keeping with `analyze_psl_union`, where the left
        // operand sets the type of the result.
        if (in_psl_directive(a) && node_text(node) == "union") {
            auto left = nth_child(node, 0);
            if (!left) return TypeCandidates::any();
            return expr_type_candidates(a, *left);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Answers the same question as `analyze_psl_attribute` but declares no object itself, which suits
// candidate typing, where a node may be asked about repeatedly. A property or sequence with
// formals gives false.
bool is_psl_attribute(Analyzer& a, const NodeRef& node) {
    auto parts = attribute_parts(node);
    if (!parts || !a.db.standard_types.boolean) return false;
    const auto& [prefix, designator] = *parts;
    if (designator == "signal") return label_object(a, prefix, a.db.psl_signal_objects).has_value();
    if (designator == "event")
        return label_object(a, prefix, a.db.psl_event_objects) ||
               (a.psl && !a.psl->declarations.empty() && find_psl_instance(a, prefix) &&
                find_psl_instance(a, prefix)->declaration->formals.empty());
    return false;
}

}  // namespace vexa::sema
