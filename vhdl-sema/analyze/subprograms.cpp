#include "vhdl-sema/analyze/subprograms.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/protected_types.h"
#include "vhdl-sema/analyze/sequential.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

// The parameter of a body whose lexemes first differ from its declaration's (`written`), or the
// whole specification when the difference is elsewhere.
NodeRef differing_parameter(const NodeRef& spec, const std::vector<std::string>& written,
                            const std::vector<std::string>& body,
                            const std::optional<NodeRef>& result_mark) {
    size_t k = 0;
    while (k < written.size() && k < body.size() && written[k] == body[k]) ++k;
    // A parameter list holds no `return`: a difference from there on is in the result.
    auto result = std::find(body.begin(), body.end(), "return");
    if (result_mark && result != body.end() && k >= static_cast<size_t>(result - body.begin()))
        return *result_mark;
    auto list = first_child_of_kind(spec, NodeKind::InterfaceList);
    auto open = std::find(body.begin(), body.end(), "(");
    if (!list || open == body.end()) return spec;
    size_t at = static_cast<size_t>(open - body.begin()) + 1;
    for (NodeRef d : list->children()) {
        size_t n = scan_decl_tokens(d).size();
        if (k >= at && k < at + n) return d;
        at += n + 1;
    }
    return spec;
}

}  // namespace

namespace {

bool is_identifier_kind(TokenKind k) {
    return k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier;
}

std::optional<uint32_t> designator_of(const NodeRef& spec) {
    for (uint32_t t : spec.own_significant_tokens()) {
        TokenKind k = spec.tree().tokens[t].kind;
        if (is_identifier_kind(k) || k == TokenKind::StringLiteral) return t;
    }
    return std::nullopt;
}

std::optional<NodeRef> return_mark(const NodeRef& spec) {
    std::optional<NodeRef> out;
    for (NodeRef c : spec.children())
        if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName ||
            c.kind() == NodeKind::AttributeName)
            out = c;
    return out;
}

// A function's return type written as something other than a type mark (a constraint on it,
// say): reported at what is written. True when it was.
bool report_return_not_a_mark(Analyzer& a, const NodeRef& spec) {
    auto written = syntax::SubprogramSpecView(spec).return_mark();
    if (!written) return false;
    diag_at_node(a, *written, Rule::Syntax,
                 "a function's return type is a type mark: it takes no constraint",
                 "declare a constrained subtype and name it here", "4.2.1");
    return true;
}

// Allowed operand counts of an operator symbol: bit 1 one operand, bit 2 two; 0 when the text
// is no operator.
unsigned operator_operands(std::string_view op, VhdlVersion version) {
    static constexpr std::array<std::string_view, 2> kUnaryBinary = {"+", "-"};
    static constexpr std::array<std::string_view, 3> kUnary = {"abs", "not", "??"};
    static constexpr std::array<std::string_view, 6> kLogical = {"and", "or",  "nand",
                                                                 "nor", "xor", "xnor"};
    static constexpr std::array<std::string_view, 26> kBinary = {
        "=",  "/=",  "<",   "<=",  ">",   ">=",  "?=",  "?/=", "?<",  "?<=", "?>",  "?>=", "*",
        "/",  "**",  "&",   "mod", "rem", "sll", "srl", "sla", "sra", "rol", "ror", "",    ""};
    auto in = [&](const auto& table) {
        return !op.empty() && std::find(table.begin(), table.end(), op) != table.end();
    };
    if (in(kUnaryBinary)) return 3;
    if (in(kUnary)) return 1;
    if (in(kLogical)) return version >= VhdlVersion::Vhdl2008 ? 3 : 2;
    if (in(kBinary)) return 2;
    return 0;
}

void check_operator_symbol(Analyzer& a, const NodeRef& spec, std::string_view text,
                           size_t params, RegionId enclosing) {
    std::string lowered = ascii_lower(text);
    std::string_view op = lowered;
    while (!op.empty() && op.front() == '"') op.remove_prefix(1);
    while (!op.empty() && op.back() == '"') op.remove_suffix(1);
    unsigned allowed = operator_operands(op, a.version);
    if (allowed == 0) {
        diag_at_node(a, spec, Rule::WrongKind,
                     fmt::format("{} is not an operator, so it cannot name a function", lowered),
                     std::nullopt, "4.5.2");
        return;
    }
    bool method = a.db.regions[enclosing].kind == RegionKind::Protected;
    size_t count = params + (method ? 1 : 0);
    if ((count == 1 && (allowed & 1)) || (count == 2 && (allowed & 2))) return;
    const char* takes = allowed == 3 ? "one or two operands" : allowed == 1 ? "one operand" : "two operands";
    diag_at_node(a, spec, Rule::WrongKind, fmt::format("operator {} takes {}", lowered, takes),
                 method ? std::optional<std::string>(
                              "a method of a protected type has one parameter less: the object "
                              "is the first operand")
                        : std::nullopt,
                 "4.5.2");
}

void check_parameter_modes(Analyzer& a, const NodeRef& at, const std::vector<DeclId>& params,
                           bool is_function, bool impure) {
    const Db& db = a.db;
    bool rule = is_function && (!impure || (a.version < VhdlVersion::Vhdl2019 && !in_builtin_library(a)));
    for (DeclId p : params) {
        const ObjectData* o = db.decls[p].get_if<ObjectData>();
        if (!o) continue;
        std::string_view name = db.text(db.decls[p].name);
        if (rule && o->mode == Mode::In && o->cls == ObjectClass::Variable)
            diag_at_node(a, at, Rule::WrongKind,
                         fmt::format("parameter `{}` of a function cannot be a variable", name),
                         std::nullopt, "4.2.2.1");
        if (o->mode == Mode::Buffer || o->mode == Mode::Linkage)
            diag_at_node(a, at, Rule::WrongKind,
                         fmt::format("parameter `{}` of a subprogram cannot be of mode {}", name,
                                     o->mode == Mode::Buffer ? "buffer" : "linkage"),
                         std::nullopt, "4.2.2.1");
        else if (!is_function && o->cls == ObjectClass::Variable && o->mode != Mode::Inout &&
                 base_kind(db, o->type) == TypeKind::Protected)
            diag_at_node(a, at, Rule::WrongKind,
                         fmt::format("parameter `{}` is of protected type {}, so it must be of "
                                     "mode inout",
                                     name, type_display_name(db, o->type)),
                         std::nullopt, "6.5.2");
        else if (rule && (o->mode == Mode::Out || o->mode == Mode::Inout))
            diag_at_node(a, at, Rule::WrongKind,
                         fmt::format("parameter `{}` of a {}function must be of mode in", name,
                                     impure ? "VHDL-2008 or earlier " : ""),
                         std::nullopt, "4.2.2.1");
    }
}

// Whether two anonymous types written in a declaration and in its body are written alike.
bool same_anonymous_type(const Db& db, TypeId x, TypeId y, uint32_t depth = 0) {
    TypeId bx = base_type(db, x), by = base_type(db, y);
    if (bx == by) return true;
    const TypeDef& dx = db.types[bx];
    const TypeDef& dy = db.types[by];
    if (depth > 16 || dx.kind() != dy.kind() || !db.text(dx.name).empty() || !db.text(dy.name).empty())
        return false;
    switch (dx.kind()) {
    case TypeKind::Generic:
        return generic_type_class(db, bx) == generic_type_class(db, by);
    case TypeKind::Access:
        return same_anonymous_type(db, dx.as<AccessDef>().designated, dy.as<AccessDef>().designated, depth + 1);
    case TypeKind::File:
        return same_anonymous_type(db, dx.as<FileDef>().designated, dy.as<FileDef>().designated, depth + 1);
    case TypeKind::Array: {
        const ArrayDef& ax = dx.as<ArrayDef>();
        const ArrayDef& ay = dy.as<ArrayDef>();
        if (ax.indexes.size() != ay.indexes.size()) return false;
        for (size_t i = 0; i < ax.indexes.size(); ++i)
            if (!same_anonymous_type(db, ax.indexes[i], ay.indexes[i], depth + 1)) return false;
        return same_anonymous_type(db, ax.element, ay.element, depth + 1);
    }
    default:
        return false;
    }
}

// The profiles of a declaration and a body, where anonymous parameter types match when written
// alike.
bool completes_profile(const Db& db, const SubprogramData& decl, const SubprogramData& body) {
    if (same_profile(db, decl, body)) return true;
    SubprogramProfile x = subprogram_profile(db, decl), y = subprogram_profile(db, body);
    if (x.is_procedure != y.is_procedure || x.return_type != y.return_type ||
        x.params.size() != y.params.size())
        return false;
    for (size_t i = 0; i < x.params.size(); ++i)
        if (x.params[i] != y.params[i] && !same_anonymous_type(db, x.params[i], y.params[i])) return false;
    return true;
}

// The declaration of this region (or the region it completes) that a body completes.
std::optional<DeclId> completed_declaration(const Db& db, RegionId region, Symbol name,
                                            const SubprogramData& sub) {
    std::optional<RegionId> regions[2] = {region, db.regions[region].completes};
    for (auto r : regions) {
        if (!r) continue;
        for (DeclId d : db.regions[*r].lookup(name)) {
            const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
            if (!s || s->body.kind != SubprogramImplKind::None) continue;
            if (db.generic_subprograms.count(d)) continue;
            if (completes_profile(db, *s, sub)) return d;
        }
    }
    return std::nullopt;
}

// Whether `region` is `scope` or lies within it.
bool region_within(const Db& db, RegionId region, RegionId scope) {
    for (std::optional<RegionId> r = region; r; r = db.regions[*r].parent)
        if (*r == scope) return true;
    return false;
}

// The object a name denotes, through object aliases.
DeclId aliased_object(const Db& db, DeclId d) {
    for (uint32_t steps = 0; steps < 64; ++steps) {
        const ObjectAliasData* al = db.decls[d].get_if<ObjectAliasData>();
        if (!al) return d;
        ExprId e = al->target;
        while (true) {
            const AnalyzedExpr& x = db.exprs[e];
            if (x.kind == AnalyzedExprKind::Index || x.kind == AnalyzedExprKind::Slice ||
                x.kind == AnalyzedExprKind::Field) {
                e = x.prefix();
                continue;
            }
            if (x.kind != AnalyzedExprKind::Name) return d;
            d = x.decl();
            break;
        }
    }
    return d;
}

// std.textio's OUTPUT: printing from a pure function is common enough that --compat lets it be.
bool is_textio_output(const Db& db, DeclId d) {
    return db.text(db.decls[d].name) == "output" &&
           std::ranges::find(db.builtin_files, decl_file(db, d)) != db.builtin_files.end();
}

// A pure function reads no signal, variable or file declared outside it, calls no impure
// function and declares no file. Its body's expressions are those added to the store from
// `first` on whose source lies within `body` (copies of generic subprograms made meanwhile lie
// elsewhere).
void check_pure_body(Analyzer& a, DeclId function, RegionId scope, uint32_t first, Span body,
                     std::span<const DeclId> items) {
    const Db& db = a.db;
    std::string_view fname = db.text(db.decls[function].name);
    std::vector<DeclId> reported;
    for (DeclId d : items)
        if (const ObjectData* o = db.decls[d].get_if<ObjectData>(); o && o->cls == ObjectClass::File) {
            reported.push_back(d);
            diag_at_span(a, db.decls[d].span, Rule::WrongKind,
                         fmt::format("pure function `{}` declares file `{}`", fname,
                                     db.text(db.decls[d].name)),
                         fmt::format("declare `{}` as an impure function", fname), "4.1");
        }
    const uint32_t end = db.exprs.mark().nodes;
    for (uint32_t i = first; i < end; ++i) {
        ExprId e(i);
        const AnalyzedExpr& x = db.exprs[e];
        if (x.span.start < body.start || x.span.end > body.end) continue;
        std::optional<DeclId> named;
        if (x.kind == AnalyzedExprKind::Name) named = aliased_object(db, x.decl());
        else if (x.kind == AnalyzedExprKind::Call) named = x.callee();
        if (!named) continue;
        DeclId d = *named;
        if (std::find(reported.begin(), reported.end(), d) != reported.end()) continue;
        std::string message;
        Rule rule = Rule::WrongKind;
        if (const ObjectData* o = db.decls[d].get_if<ObjectData>()) {
            bool inside = region_within(db, db.decls[d].region, scope);
            if (o->cls == ObjectClass::File) {
                message = fmt::format("pure function `{}` uses file `{}`", fname,
                                      db.text(db.decls[d].name));
                if (is_textio_output(db, d)) rule = Rule::PureFunctionOutput;
            }
            else if (!inside && o->cls != ObjectClass::Constant)
                message = fmt::format("pure function `{}` reads {} `{}`, which is declared outside "
                                      "it",
                                      fname, o->cls == ObjectClass::Signal ? "signal" : "variable",
                                      db.text(db.decls[d].name));
        } else if (const SubprogramData* sp = db.decls[d].get_if<SubprogramData>()) {
            if (sp->purity == Purity::Impure)
                message = fmt::format("pure function `{}` calls impure function `{}`", fname,
                                      db.text(db.decls[d].name));
        }
        if (message.empty()) continue;
        reported.push_back(d);
        diag_at_span(a, x.span, rule, std::move(message),
                     fmt::format("declare `{}` as an impure function", fname), "4.1");
    }
}

// The signals, variables and files named by the body's expressions (see `check_pure_body`)
// that are declared outside `scope`, each once; and the first impure function it calls.
std::vector<std::pair<DeclId, Span>> outside_objects(const Db& db, RegionId scope, uint32_t first,
                                                     Span body, std::optional<DeclId>& impure) {
    std::vector<std::pair<DeclId, Span>> out;
    const uint32_t end = db.exprs.mark().nodes;
    for (uint32_t i = first; i < end; ++i) {
        const AnalyzedExpr& x = db.exprs[ExprId(i)];
        if (x.span.start < body.start || x.span.end > body.end) continue;
        if (x.kind == AnalyzedExprKind::Call && !impure) {
            const SubprogramData* sp = db.decls[x.callee()].get_if<SubprogramData>();
            if (sp && sp->purity == Purity::Impure) impure = x.callee();
        }
        if (x.kind != AnalyzedExprKind::Name) continue;
        DeclId d = aliased_object(db, x.decl());
        const ObjectData* o = db.decls[d].get_if<ObjectData>();
        if (!o || o->cls == ObjectClass::Constant || region_within(db, db.decls[d].region, scope))
            continue;
        if (std::none_of(out.begin(), out.end(), [&](const auto& p) { return p.first == d; }))
            out.emplace_back(d, x.span);
    }
    return out;
}

// Analyses the body's items and statements in its region and attaches them.
void analyze_body(Analyzer& a, const NodeRef& node, DeclId result, RegionId scope,
                  std::optional<TypeId> return_type, RegionId enclosing) {
    a.region = scope;
    a.subprogram_stack.push_back(return_type);
    BodyFacts outer = std::exchange(a.body_facts, BodyFacts{});
    uint32_t first_expr = a.db.exprs.mark().nodes;
    std::vector<DeclId> items = analyze_declarative_part(a, node);
    std::vector<SeqStmt> statements = analyze_sequential_statements(a, node);
    if (!a.subprogram_stack.empty()) a.subprogram_stack.pop_back();
    a.region = enclosing;
    BodyFacts facts = std::exchange(a.body_facts, std::move(outer));
    facts.scope = scope;
    if (!in_builtin_library(a)) {
        const SubprogramData* s = a.db.decls[result].get_if<SubprogramData>();
        bool method = in_protected_body(a.db, enclosing);
        if (s && (s->is_function() || method) && !facts.calls.empty())
            a.callers.emplace_back(result, facts);
        if (s && !s->is_function()) {
            facts.outside = outside_objects(a.db, scope, first_expr,
                                            node_span(node.tree(), node.index()),
                                            facts.impure_call);
            a.procedure_facts.insert_or_assign(result, std::move(facts));
        }
    }
    if (const SubprogramData* s = a.db.decls[result].get_if<SubprogramData>();
        s && s->purity == Purity::Pure && !in_builtin_library(a))
        check_pure_body(a, result, scope, first_expr, node_span(node.tree(), node.index()), items);
    if (SubprogramData* s = a.db.decls[result].get_if<SubprogramData>()) {
        auto body = std::make_shared<StmtBody>();
        body->region = scope;
        body->file = a.file;
        body->declarations.append(items.begin(), items.end());
        body->statements = std::move(statements);
        s->body = SubprogramImpl::with_body(std::move(body));
    }
}

std::optional<DeclId> analyze_generic(Analyzer& a, const NodeRef& node, const NodeRef& spec,
                                      bool is_body, Symbol name, bool is_function, bool impure);

}  // namespace

bool in_protected_body(const Db& db, RegionId region) {
    for (std::optional<RegionId> r = region; r; r = db.regions[*r].parent)
        if (db.regions[*r].kind == RegionKind::Protected) return true;
    return false;
}

namespace {

// What a call of `callee` reaches through procedure bodies of the unit: the procedure holding
// the first wait statement, and the first object declared outside `scope`.
struct Reached {
    std::optional<DeclId> waiter;
    std::optional<std::pair<DeclId, DeclId>> outside;  // (procedure, object)
    std::optional<std::pair<DeclId, DeclId>> impure;   // (procedure, impure function)
};

Reached reached_through(const Analyzer& a, DeclId callee, RegionId scope) {
    Reached out;
    std::vector<DeclId> todo{callee}, seen{callee};
    while (!todo.empty() && seen.size() < 4096) {
        DeclId p = todo.back();
        todo.pop_back();
        const BodyFacts* f = a.procedure_facts.get(p);
        if (!f) continue;
        if (f->wait && !out.waiter) out.waiter = p;
        if (f->impure_call && !out.impure) out.impure = std::pair{p, *f->impure_call};
        if (!out.outside)
            for (const auto& [d, span] : f->outside)
                if (!region_within(a.db, a.db.decls[d].region, scope)) {
                    out.outside = std::pair{p, d};
                    break;
                }
        for (const auto& [q, span] : f->calls)
            if (std::find(seen.begin(), seen.end(), q) == seen.end()) {
                seen.push_back(q);
                todo.push_back(q);
            }
    }
    return out;
}

std::string_view object_class_word(ObjectClass c) {
    return c == ObjectClass::Signal ? "signal" : c == ObjectClass::File ? "file" : "variable";
}

}  // namespace

void check_subprogram_callers(Analyzer& a) {
    const Db& db = a.db;
    auto name = [&](DeclId d) { return db.text(db.decls[d].name); };
    for (const auto& [caller, facts] : a.callers) {
        const SubprogramData& s = db.decls[caller].as<SubprogramData>();
        for (const auto& [callee, span] : facts.calls) {
            Reached r = reached_through(a, callee, facts.scope);
            if (r.waiter) {
                std::string via = *r.waiter == callee
                                      ? std::string()
                                      : fmt::format(" through `{}`", name(*r.waiter));
                diag_at_span(a, span, Rule::Misplaced,
                             fmt::format("{} `{}` calls procedure `{}`, which{} reaches a wait "
                                         "statement",
                                         s.is_function() ? "function" : "protected method",
                                         name(caller), name(callee), via),
                             std::nullopt, "10.2");
            }
            if (s.purity == Purity::Pure && r.outside) {
                auto [proc, object] = *r.outside;
                std::string via =
                    proc == callee ? std::string() : fmt::format(" through `{}`", name(proc));
                diag_at_span(a, span,
                             is_textio_output(db, object) ? Rule::PureFunctionOutput : Rule::WrongKind,
                             fmt::format("pure function `{}` calls procedure `{}`, which{} names "
                                         "{} `{}`, declared outside `{}`",
                                         name(caller), name(callee), via,
                                         object_class_word(db.decls[object].as<ObjectData>().cls),
                                         name(object), name(caller)),
                             fmt::format("declare `{}` as an impure function", name(caller)),
                             "4.3");
            } else if (s.purity == Purity::Pure && r.impure) {
                auto [proc, function] = *r.impure;
                std::string via =
                    proc == callee ? std::string() : fmt::format(" through `{}`", name(proc));
                diag_at_span(a, span, Rule::WrongKind,
                             fmt::format("pure function `{}` calls procedure `{}`, which{} calls "
                                         "impure function `{}`",
                                         name(caller), name(callee), via, name(function)),
                             fmt::format("declare `{}` as an impure function", name(caller)),
                             "4.3");
            }
        }
    }
    for (const BodyFacts& facts : a.sensitized_processes)
        for (const auto& [callee, span] : facts.calls) {
            Reached r = reached_through(a, callee, facts.scope);
            if (!r.waiter) continue;
            std::string via =
                *r.waiter == callee ? std::string() : fmt::format(" through `{}`", name(*r.waiter));
            diag_at_span(a, span, Rule::Misplaced,
                         fmt::format("a process with a sensitivity list calls procedure `{}`, "
                                     "which{} reaches a wait statement",
                                     name(callee), via),
                         "remove the sensitivity list and wait in the process instead", "10.2");
        }
    a.callers.clear();
    a.sensitized_processes.clear();
    a.procedure_facts.clear();
}

std::optional<DeclId> analyze_subprogram(Analyzer& a, const NodeRef& node, bool is_body) {
    Db& db = a.db;
    auto spec = first_child_of_kind(node, NodeKind::SubprogramSpec);
    if (!spec) return std::nullopt;
    auto designator = designator_of(*spec);
    if (!designator) return std::nullopt;
    bool instance = a.instance_name.has_value();
    Symbol name = instance ? *a.instance_name : intern_identifier(db, spec->token_text(*designator));
    a.instance_name.reset();
    bool is_function = own_token(*spec, TokenKind::KwFunction).has_value();
    bool impure = own_token(*spec, TokenKind::KwImpure).has_value();
    if (!instance && first_child_of_kind(*spec, NodeKind::GenericClause))
        return analyze_generic(a, node, *spec, is_body, name, is_function, impure);

    // The region and the parameters.
    RegionId enclosing = a.region;
    RegionId scope = new_region(db, RegionKind::Subprogram, enclosing);
    a.region = scope;
    std::vector<DeclId> params;
    auto list = first_child_of_kind(*spec, NodeKind::InterfaceList);
    size_t before_params = diag_mark(a);
    if (list) params = analyze_interface_list(a, *list, InterfaceKind::Parameter);
    // A parameter in error is left out of `params`: their count says nothing then.
    bool params_in_error = std::any_of(
        a.diagnostics.begin() + static_cast<std::ptrdiff_t>(before_params), a.diagnostics.end(),
        [](const auto& d) { return d.second.level == syntax::DiagLevel::Error; });
    check_parameter_modes(a, list ? *list : *spec, params, is_function, impure);

    // The return type.
    std::optional<TypeId> return_type;
    std::optional<TypeId> named_return;
    if (is_function) {
        auto mark = return_mark(*spec);
        if (mark) return_type = resolve_type_mark(a, *mark);
        else report_return_not_a_mark(a, *spec);
        if (!return_type) {
            a.region = enclosing;
            return std::nullopt;
        }
        TypeKind rk = base_kind(db, *return_type);
        if (rk == TypeKind::File ||
            (rk == TypeKind::Protected && a.version < VhdlVersion::Vhdl2019))
            diag_at_node(a, *mark, Rule::WrongKind,
                         fmt::format("a function cannot return {} type ({})",
                                     rk == TypeKind::File ? "a file" : "a protected",
                                     type_display_name(db, *return_type)),
                         std::nullopt, "4.2.1");
        if (auto rn = syntax::SubprogramSpecView(*spec).return_name_token()) {
            if (a.version < VhdlVersion::Vhdl2019)
                diag_at_span(a, token_span_of(*spec, *rn), Rule::Syntax,
                             "a return identifier (`return r of t`) needs VHDL-2019",
                             std::nullopt, "4.2.1");
            Symbol rname = intern_identifier(db, spec->token_text(*rn));
            named_return = add_type(db, TypeDef{SubtypeDef{*return_type, Constraint::none(), std::nullopt}, rname});
            Span span = token_span_of(*spec, *rn);
            declare_checked(a, scope, rname, Decl{rname, SubtypeData{*named_return}, scope, span},
                            span.start, span.end);
        }
    }
    a.region = enclosing;

    // The designator.
    const syntax::Token& dt = spec->tree().tokens[*designator];
    if (dt.kind == TokenKind::StringLiteral) {
        if (!is_function)
            diag_at_node(a, *spec, Rule::Syntax,
                         "a procedure's designator is an identifier, not an operator symbol",
                         std::nullopt, "4.2.1");
        else if (!params_in_error)
            check_operator_symbol(a, *spec, spec->token_text(*designator), params.size(), enclosing);
    }

    // Declaration or completion.
    SubprogramData data;
    data.purity = !is_function ? Purity::Procedure : impure ? Purity::Impure : Purity::Pure;
    data.params = ParamList(std::span<const DeclId>(params));
    data.return_type = return_type;
    data.scope = scope;
    std::optional<DeclId> completed;
    if (is_body && !instance) completed = completed_declaration(db, enclosing, name, data);
    // An instance made before its generic's body was analysed completes its declaration now.
    if (is_body && instance) completed = completed_declaration(db, enclosing, name, data);
    if (is_body && !instance && !completed)
        if (std::optional<RegionId> declared = db.regions[enclosing].completes)
            for (DeclId d : db.regions[*declared].lookup(name)) {
                const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
                if (!s || s->body.kind != SubprogramImplKind::Body || s->is_predefined() ||
                    db.generic_subprograms.count(d) || !completes_profile(db, *s, data))
                    continue;
                diag_at_node(a, *spec, Rule::Redeclaration,
                             fmt::format("`{}` already has a body", db.text(name)),
                             "remove one of the two bodies", "4.3");
                break;
            }
    DeclId result;
    if (completed) {
        result = *completed;
        // The body's designator names the declaration it completes.
        if (!instance && !a.quiet()) a.references.push_back(NameReference{dt.start, dt.end, result});
    } else {
        if (db.standard_types.standard_region && *db.standard_types.standard_region == enclosing &&
            db.text(name) == "now")
            data.body = SubprogramImpl::predefined(PredefOp::Now);
        Span span{dt.start, dt.end};
        result = declare_checked(a, enclosing, name, Decl{name, std::move(data), enclosing, span},
                                 span.start, span.end);
    }
    if (named_return) db.return_subtypes.insert_or_assign(*named_return, result);
    if (!instance) {
        std::vector<std::string> tokens = scan_decl_tokens(*spec);
        if (!is_body && !completed) {
            db.spec_tokens.insert_or_assign(result, std::move(tokens));
        } else if (completed) {
            const auto* written = db.spec_tokens.get(*completed);
            if (written && without_return_name(*written) != without_return_name(tokens) &&
                !in_builtin_library(a)) {
                std::optional<NodeRef> mark = is_function ? return_mark(*spec) : std::nullopt;
                NodeRef at = differing_parameter(*spec, without_return_name(*written),
                                                 without_return_name(tokens), mark);
                bool in_result = mark && at.index() == mark->index();
                diag_at_node(a, at, Rule::TypeMismatch,
                             fmt::format("the body of `{}` does not repeat its declaration's "
                                         "specification",
                                         db.text(name)),
                             in_result ? "write the return type as the declaration does"
                                       : "write the parameter list as the declaration does (the "
                                         "same names, modes, groupings and defaults)",
                             "4.10");
            }
        }
    }
    if (!instance && !completed) record_generic_typed_subprogram(a, result, node, enclosing, is_body);
    if (!is_body) return result;

    // The body.
    if (instance) {
        Symbol own = intern_identifier(db, spec->token_text(*designator));
        if (own != name) {
            Span span{dt.start, dt.end};
            declare_checked(a, scope, own, Decl{own, AliasData{result}, scope, span}, span.start,
                            span.end);
        }
    } else if (completed) {
        record_generic_typed_subprogram(a, result, node, enclosing, true);
    }
    analyze_body(a, node, result, scope, return_type, enclosing);
    return result;
}

namespace {

// A generic subprogram's body, analysed once where it is written with the formal generics as
// they are declared (`generics`, the region that holds them), so that its own errors are
// reported there and not only through an instance.
// Its instances then stay silent on the same faults.
void check_generic_body(Analyzer& a, const NodeRef& node, RegionId generics, Symbol name,
                        GenericSubprogramTemplate& t) {
    if (a.quiet() || in_builtin_library(a)) return;
    RegionId saved = a.region;
    size_t mark = diag_mark(a);
    a.region = generics;
    a.instance_name = name;
    analyze_subprogram(a, node, true);
    a.region = saved;
    t.body_in_error = std::any_of(
        a.diagnostics.begin() + static_cast<std::ptrdiff_t>(mark), a.diagnostics.end(),
        [](const auto& d) { return d.second.level == syntax::DiagLevel::Error; });
}

std::optional<DeclId> analyze_generic(Analyzer& a, const NodeRef& node, const NodeRef& spec,
                                      bool is_body, Symbol name, bool is_function, bool impure) {
    Db& db = a.db;
    if (!a.file_tree) return std::nullopt;
    RegionId enclosing = a.region;
    if (is_body) {
        std::optional<RegionId> regions[2] = {enclosing, db.regions[enclosing].completes};
        for (auto r : regions) {
            if (!r) continue;
            for (DeclId d : db.regions[*r].lookup(name)) {
                auto* slot = db.generic_subprograms.get(d);
                if (!slot || !*slot || (*slot)->body_tree) continue;
                const auto* written = db.spec_tokens.get(d);
                bool conforms = !written || *written == scan_decl_tokens(spec);
                if (!conforms && !in_builtin_library(a))
                    diag_at_node(a, spec, Rule::TypeMismatch,
                                 fmt::format("the body of `{}` does not repeat its declaration's "
                                             "specification",
                                             db.text(name)),
                                 "write the generic and parameter lists as the declaration does",
                                 "4.10");
                GenericSubprogramTemplate& t = **slot;
                t.body_tree = a.file_tree;
                t.body_node = node.index();
                t.body_region = enclosing;
                // A body that differs from its declaration is checked through neither.
                if (auto generics = db.decls[d].as<SubprogramData>().scope; generics && conforms)
                    check_generic_body(a, node, *generics, name, t);
                std::vector<PendingInstance> taken, kept;
                for (PendingInstance& p : db.pending_instances)
                    (p.generic == d ? taken : kept).push_back(p);
                db.pending_instances = std::move(kept);
                for (const PendingInstance& p : taken) {
                    ++db.change_counter;
                    set_completes(db, p.region, enclosing);
                    // Fresh memos: the body's nodes are analysed again with other types.
                    InstanceContext saved = enter_instance(a, a.file_tree, a.library, p.region);
                    a.instance_name = p.name;
                    analyze_subprogram(a, node, true);
                    leave_instance(a, saved);
                    diag_cut_back(a, saved.diag_mark);
                }
                return d;
            }
        }
    }
    RegionId scope = new_region(db, RegionKind::Subprogram, enclosing);
    a.region = scope;
    std::vector<DeclId> generics;
    FormalSubprogramDefaults saved_defaults = std::move(a.formal_subprogram_defaults);
    a.formal_subprogram_defaults = {};
    if (auto clause = first_child_of_kind(spec, NodeKind::GenericClause))
        if (auto list = first_child_of_kind(*clause, NodeKind::InterfaceList))
            generics = analyze_interface_list(a, *list, InterfaceKind::Generic);
    FormalSubprogramDefaults defaults = std::move(a.formal_subprogram_defaults);
    a.formal_subprogram_defaults = std::move(saved_defaults);
    std::vector<DeclId> params;
    if (auto list = first_child_of_kind(spec, NodeKind::InterfaceList))
        params = analyze_interface_list(a, *list, InterfaceKind::Parameter);
    std::optional<TypeId> return_type;
    if (is_function) {
        if (auto mark = return_mark(spec)) return_type = resolve_type_mark(a, *mark);
        else report_return_not_a_mark(a, spec);
    }
    a.region = enclosing;
    auto tok = own_identifier_token(spec);
    if (!tok) return std::nullopt;
    SubprogramData data;
    data.purity = !is_function ? Purity::Procedure : impure ? Purity::Impure : Purity::Pure;
    data.params = ParamList(std::span<const DeclId>(params));
    data.return_type = return_type;
    data.scope = scope;
    Span span = token_span_of(spec, *tok);
    DeclId d = declare_checked(a, enclosing, name, Decl{name, std::move(data), enclosing, span},
                               span.start, span.end);
    auto t = std::make_shared<GenericSubprogramTemplate>();
    t->generics = std::move(generics);
    t->defaults = std::move(defaults);
    t->decl_tree = a.file_tree;
    t->decl_node = node.index();
    t->enclosing = enclosing;
    if (is_body) {
        t->body_tree = a.file_tree;
        t->body_node = node.index();
        t->body_region = enclosing;
    }
    GenericSubprogramTemplate& record = *t;
    db.generic_subprograms.insert_or_assign(d, std::move(t));
    if (!is_body) db.spec_tokens.insert_or_assign(d, scan_decl_tokens(spec));
    if (is_body) check_generic_body(a, node, scope, name, record);
    // A header with a generic map makes the subprogram an instance at once.
    std::optional<NodeRef> map = first_child_of_kind(spec, NodeKind::GenericMap);
    if (!map) map = first_child_of_kind(node, NodeKind::GenericMap);
    if (map)
        if (auto instance = instantiate_generic_subprogram(a, node, d, map, name))
            declare_checked(a, enclosing, name,
                            Decl{name, AliasData{instance->first}, enclosing, span}, span.start,
                            span.end);
    return d;
}

}  // namespace

std::optional<DeclId> analyze_subprogram_instance(Analyzer& a, DeclId generic,
                                                  RegionId instance_region, Symbol instance_name) {
    Db& db = a.db;
    auto* slot = db.generic_subprograms.get(generic);
    if (!slot || !*slot) return std::nullopt;
    std::shared_ptr<GenericSubprogramTemplate> t = *slot;
    bool has_body = t->body_tree != nullptr;
    const SourceRecord& record = has_body ? *t->body_tree : *t->decl_tree;
    uint32_t index = has_body ? t->body_node : t->decl_node;
    VEXA_CHECK(index < record.tree.nodes.size(), "node index out of range");
    NodeRef node = record.node(index);
    if (!has_body) db.pending_instances.push_back(PendingInstance{generic, instance_region, instance_name});
    RegionId saved = a.region;
    a.region = instance_region;
    if (has_body && t->body_region) set_completes(db, instance_region, *t->body_region);
    a.instance_name = instance_name;
    ++a.quiet_depth;
    std::optional<DeclId> d = analyze_subprogram(a, node, has_body);
    --a.quiet_depth;
    a.region = saved;
    return d;
}

}  // namespace vexa::sema
