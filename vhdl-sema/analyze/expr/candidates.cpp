#include "vhdl-sema/analyze/expr/candidates.h"

#include <algorithm>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/attributes.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/generic_calls.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/types.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/analyze/psl.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

ExprMemos& expr_memos(Analyzer& a) {
    if (!a.expr_memos) a.expr_memos = std::make_unique<ExprMemos>();
    return *a.expr_memos;
}

std::optional<ExprNodeKey> expr_node_key(const Analyzer& a, const NodeRef& node) {
    if (!a.file_tree || &a.file_tree->tree != &node.tree()) return std::nullopt;
    return ExprNodeKey{a.file_tree->file.value, node.index()};
}

std::optional<Symbol> operator_symbol(Analyzer& a, TokenKind kind) {
    uint32_t& slot = expr_memos(a).operator_symbols[static_cast<uint8_t>(kind)];
    if (slot == UINT32_MAX) {
        auto designator = operator_designator(kind);
        if (!designator) return std::nullopt;
        slot = intern(a.db, *designator).value;
    }
    return Symbol(slot);
}

const std::vector<SubprogramDigest>& subprogram_digests(Analyzer& a, Symbol name,
                                                        std::optional<RegionId> region) {
    return subprogram_digest_list(a, name, region).entries;
}

const DigestList& subprogram_digest_list(Analyzer& a, Symbol name, std::optional<RegionId> region) {
    Db& db = a.db;
    ExprMemos& memos = expr_memos(a);
    uint64_t key = region ? (uint64_t(1) << 63) | uint64_t(region->value) << 32 | name.value
                          : uint64_t(visible_scope(a, name).value) << 32 | name.value;
    DigestList& list = memos.digests[key];
    if (list.counter != UINT64_MAX &&
        db.lookup_changes.unchanged_since(db.change_counter, name, list.counter))
        return list;
    list.counter = db.change_counter;
    list.entries.clear();
    list.by_first.clear();
    list.unindexed.clear();
    std::vector<DeclId> decls = named_decls(a, name, region);
    for (DeclId d : decls) {
        DeclId r = resolve_aliases(db, d);
        const SubprogramData* s = db.decls[r].get_if<SubprogramData>();
        if (!s) continue;
        SubprogramDigest g;
        g.decl = r;
        g.params = static_cast<uint16_t>(s->params.size());
        g.required = g.params;
        while (g.required > 0) {
            const ObjectData* o = db.decls[s->params[g.required - 1]].get_if<ObjectData>();
            if (!o || !o->default_value) break;
            --g.required;
        }
        for (uint32_t k = 0; k < SubprogramDigest::kTypes; ++k) {
            g.base[k] = TypeId::none();
            if (k >= s->params.size()) continue;
            const ObjectData* o = db.decls[s->params[k]].get_if<ObjectData>();
            if (!o) g.objects = false;
            else g.base[k] = base_type(db, o->type);
        }
        // Anonymous types may stand for formal generic types: those entries are not indexed.
        TypeId first = g.base[0];
        if (first.valid() && !db.text(db.types[first].name).empty())
            list.by_first.emplace_back(first, static_cast<uint32_t>(list.entries.size()));
        else
            list.unindexed.push_back(static_cast<uint32_t>(list.entries.size()));
        list.entries.push_back(g);
    }
    std::sort(list.by_first.begin(), list.by_first.end());
    return list;
}

TypeCandidates distinct_base_types(const Db& db, std::vector<TypeId> types) {
    if (types.empty()) return TypeCandidates::any();
    for (TypeId& t : types) t = base_type(db, t);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    TypeCandidates c{CandidateKind::Types, {}};
    for (TypeId t : types) c.types.push_back(t);
    return c;
}

namespace {

void collect_decl_types(Analyzer& a, DeclId d, std::vector<TypeId>& out, int depth) {
    const Db& db = a.db;
    const Decl& decl = db.decls[d];
    switch (decl.kind()) {
    case DeclKind::EnumerationLiteral:
        out.push_back(decl.as<EnumerationLiteralData>().type);
        break;
    case DeclKind::Unit:
        out.push_back(decl.as<UnitData>().type);
        break;
    case DeclKind::Object:
        out.push_back(decl.as<ObjectData>().type);
        break;
    case DeclKind::ObjectAlias:
        out.push_back(db.exprs[decl.as<ObjectAliasData>().target].ty);
        break;
    case DeclKind::LoopParameter:
        out.push_back(decl.as<LoopParameterData>().type);
        break;
    case DeclKind::Alias:
        if (depth < 64) collect_decl_types(a, decl.as<AliasData>().target, out, depth + 1);
        break;
    case DeclKind::Subprogram: {
        const SubprogramData& s = decl.as<SubprogramData>();
        if (!s.return_type) break;
        bool callable = std::all_of(s.params.begin(), s.params.end(), [&](DeclId p) {
            const ObjectData* o = db.decls[p].get_if<ObjectData>();
            return !o || o->default_value.has_value();
        });
        if (callable) out.push_back(*s.return_type);
        break;
    }
    default:
        break;
    }
}

bool is_universal_match(const Db& db, TypeId e, TypeId b) {
    TypeKind bk = db.types[b].kind();
    GenericTypeClass gc = generic_type_class(db, b);
    if (e == db.standard_types.universal_integer)
        return bk == TypeKind::Integer || bk == TypeKind::UniversalInteger ||
               gc == GenericTypeClass::Integer;
    if (e == db.standard_types.universal_real)
        return bk == TypeKind::Floating || bk == TypeKind::UniversalReal ||
               gc == GenericTypeClass::Floating;
    return false;
}

std::optional<uint32_t> first_significant_token(const NodeRef& node) {
    const syntax::SyntaxTree& tree = node.tree();
    for (uint32_t t = node.first_token(); t < node.token_end(); ++t)
        if (tree.token_flags[t] & 1) return t;
    return std::nullopt;
}

TypeCandidates literal_candidates(Analyzer& a, const NodeRef& node) {
    auto tok = first_significant_token(node);
    if (!tok) return TypeCandidates::any();
    TokenKind k = node.tree().tokens[*tok].kind;
    std::string_view text = node.token_text(*tok);
    switch (k) {
    case TokenKind::KwNull:
        return TypeCandidates::of(CandidateKind::Null);
    case TokenKind::AbstractLiteral:
        return TypeCandidates::of(text.find('.') != std::string_view::npos
                                      ? CandidateKind::RealLiteral
                                      : CandidateKind::IntegerLiteral);
    case TokenKind::CharacterLiteral: {
        std::vector<TypeId> types;
        for (DeclId d : visible_decls(a, intern_identifier(a.db, text)))
            if (auto* e = a.db.decls[resolve_aliases(a.db, d)].get_if<EnumerationLiteralData>())
                types.push_back(e->type);
        return distinct_base_types(a.db, std::move(types));
    }
    case TokenKind::StringLiteral:
    case TokenKind::BitStringLiteral:
        return TypeCandidates::of(CandidateKind::StringLiteral);
    default:
        return TypeCandidates::any();
    }
}

TypeCandidates types_of(const Db& db, std::optional<TypeId> t) {
    if (!t) return TypeCandidates::any();
    return distinct_base_types(db, {*t});
}

// The designated type of an access type, else the type itself.
TypeId through_access(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    if (auto* acc = db.types[b].get_if<AccessDef>()) return acc->designated;
    return t;
}

TypeCandidates bound_type_candidates(Analyzer& a, const NodeRef& prefix, uint32_t dim) {
    const Db& db = a.db;
    if (auto t = resolve_name_quietly(a, prefix)) {
        TypeId b = base_type(db, *t);
        TypeKind k = db.types[b].kind();
        bool scalar = k == TypeKind::Enumeration || k == TypeKind::Integer ||
                      k == TypeKind::Floating || k == TypeKind::Physical ||
                      k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal ||
                      (k == TypeKind::Generic &&
                       generic_type_class(db, b) != GenericTypeClass::Private);
        if (scalar) return types_of(db, b);
        if (auto* arr = db.types[b].get_if<ArrayDef>())
            if (arr->indexes.size() > dim) return types_of(db, arr->indexes[dim]);
        return TypeCandidates::any();
    }
    TypeCandidates c = expr_type_candidates(a, prefix);
    if (c.kind != CandidateKind::Types) return c;
    std::vector<TypeId> out;
    for (TypeId t : c.types)
        if (auto* arr = db.types[base_type(db, through_access(db, t))].get_if<ArrayDef>())
            if (arr->indexes.size() > dim) out.push_back(arr->indexes[dim]);
    return distinct_base_types(db, std::move(out));
}

TypeCandidates attribute_candidates(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    syntax::AttributeNameView view(node);
    auto prefix = view.prefix_name();
    auto tok = view.designator_token();
    if (!prefix || !tok) return TypeCandidates::any();
    std::string d = ascii_lower(node.token_text(*tok));
    const StandardTypes& st = db.standard_types;
    if (d == "value" && prefix->kind() == NodeKind::AttributeName) {
        auto ptok = syntax::AttributeNameView(*prefix).designator_token();
        std::string pd = ptok ? ascii_lower(prefix->token_text(*ptok)) : std::string();
        if (pd == "range" || pd == "reverse_range") {
            ExprStoreMark m = db.exprs.mark();
            auto r = analyze_range(a, *prefix, std::nullopt);
            std::optional<TypeId> record;
            if (r) record = range_record_type(a, db.exprs[*r].ty);
            db.exprs.cut_back(m);
            return types_of(db, record);
        }
    }
    if (auto k = predefined_attribute(d)) {
        switch (*k) {
        case AttrKind::Length:
        case AttrKind::Pos:
            return types_of(db, st.universal_integer);
        case AttrKind::Ascending:
        case AttrKind::Event:
        case AttrKind::Active:
        case AttrKind::Stable:
        case AttrKind::Quiet:
        case AttrKind::Driving:
            return types_of(db, st.boolean);
        case AttrKind::Image:
        case AttrKind::InstanceName:
        case AttrKind::PathName:
        case AttrKind::SimpleName:
            return types_of(db, st.string);
        case AttrKind::LastEvent:
        case AttrKind::LastActive:
            return types_of(db, st.time);
        case AttrKind::Transaction:
            return types_of(db, st.bit);
        case AttrKind::Value:
        case AttrKind::Val:
        case AttrKind::Succ:
        case AttrKind::Pred:
        case AttrKind::LeftOf:
        case AttrKind::RightOf:
            return types_of(db, resolve_name_quietly(a, *prefix));
        case AttrKind::LastValue:
        case AttrKind::Delayed:
        case AttrKind::DrivingValue:
            return expr_type_candidates(a, *prefix);
        case AttrKind::Left:
        case AttrKind::Right:
        case AttrKind::High:
        case AttrKind::Low:
            return bound_type_candidates(a, *prefix, 0);
        case AttrKind::Reflect:
            return types_of(db, mirror_type(a, resolve_name_quietly(a, *prefix).has_value()));
        default:
            return TypeCandidates::any();
        }
    }
    Symbol attr = intern_identifier(db, d);
    for (DeclId x : visible_decls(a, attr))
        if (auto* ad = db.decls[x].get_if<AttributeData>()) return types_of(db, ad->type);
    if (auto decl = resolve_selected_name(a, view.signature().value_or(*prefix)))
        if (auto v = find_attribute_value(db, attr, *decl)) return types_of(db, db.exprs[*v].ty);
    return TypeCandidates::any();
}

// Whether `elements` can index an array of `arr`'s type: positional expressions, one per
// dimension, each possibly of its index type.
static bool index_elements_fit(Analyzer& a, const ArrayDef& arr,
                               std::span<const AssociationRecord> elements) {
    if (arr.indexes.size() != elements.size()) return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const AssociationRecord& e = elements[i];
        if (e.named || !e.actual || e.discrete_range) return false;
        TypeCandidates c = expr_type_candidates(a, *e.actual);
        if (!c.is_any() && !candidates_admit_type(a.db, c, arr.indexes[i])) return false;
    }
    return true;
}

TypeCandidates paren_name_candidates(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    auto prefix = nth_child(node, 0);
    auto list = first_child_of_kind(node, NodeKind::AssociationList);
    if (!prefix || !list) return TypeCandidates::any();
    std::vector<AssociationRecord> elements = association_records(a, *list);
    if (prefix->kind() == NodeKind::AttributeName) {
        syntax::AttributeNameView view(*prefix);
        auto tok = view.designator_token();
        std::string d = tok ? ascii_lower(prefix->token_text(*tok)) : std::string();
        bool indexable = d == "path_name" || d == "last_value" || d == "simple_name" ||
                         d == "driving_value" || d == "instance_name";
        if (!predefined_attribute(d) && d != "base" && d != "subtype" && d != "element" &&
            d != "designated_subtype" && d != "range" && d != "reverse_range") {
            TypeCandidates c = expr_type_candidates(a, *prefix);
            if (c.kind != CandidateKind::Types ||
                (!elements.empty() && elements[0].discrete_range))
                return c;
            std::vector<TypeId> out;
            for (TypeId t : c.types)
                if (auto* arr = db.types[base_type(db, t)].get_if<ArrayDef>())
                    out.push_back(arr->element);
            return distinct_base_types(db, std::move(out));
        }
        if (predefined_attribute(d) && !indexable) {
            bool bound = d == "left" || d == "right" || d == "high" || d == "low";
            auto inner = view.prefix_name();
            if (bound && inner && !elements.empty() && elements[0].actual) {
                uint32_t dim = 0;
                ExprStoreMark m = db.exprs.mark();
                if (auto x = analyze_expr(a, *elements[0].actual,
                                          Expectation{db.standard_types.universal_integer})) {
                    StaticValue v = eval_static(db, *x);
                    if (v.is_int() && v.as_int() >= 1) dim = static_cast<uint32_t>(v.as_int() - 1);
                }
                db.exprs.cut_back(m);
                return bound_type_candidates(a, *inner, dim);
            }
            return expr_type_candidates(a, *prefix);
        }
    }
    if (prefix->kind() == NodeKind::SimpleName || prefix->kind() == NodeKind::SelectedName ||
        prefix->kind() == NodeKind::AttributeName)
        if (auto t = resolve_name_quietly(a, *prefix)) return types_of(db, *t);
    MethodName m = split_method_call_name(a, *prefix);
    if (m.kind != MethodName::Kind::Other) {
        std::optional<RegionId> region;
        if (m.kind == MethodName::Kind::Member) region = m.region;
        if (first_child_of_kind(node, NodeKind::GenericMap)) {
            // The instance's result; a failure is reported when the call itself is analysed.
            region = ensure_instance_body(a, node, m.name, region, false, false);
            if (!region) return TypeCandidates::any();
        }
        std::vector<TypeId> out;
        for (DeclId d : subprogram_candidates(a, m.name, elements, region))
            if (auto* s = db.decls[d].get_if<SubprogramData>())
                if (s->return_type) out.push_back(*s->return_type);
        // A name that denotes no subprogram is indexed or sliced like a value.
        bool any_subprogram = false;
        std::vector<DeclId> decls = named_decls(a, m.name, region);
        for (DeclId d : decls)
            any_subprogram |= db.decls[resolve_aliases(db, d)].kind() == DeclKind::Subprogram;
        if (any_subprogram || !out.empty()) {
            // Functions without required parameters whose result can be indexed.
            for (DeclId d : decls) {
                auto* s = db.decls[resolve_aliases(db, d)].get_if<SubprogramData>();
                if (!s || !s->return_type) continue;
                bool defaults = std::all_of(s->params.begin(), s->params.end(), [&](DeclId p) {
                    auto* o = db.decls[p].get_if<ObjectData>();
                    return o && o->default_value;
                });
                if (!defaults) continue;
                if (auto* arr = db.types[base_type(db, *s->return_type)].get_if<ArrayDef>())
                    if (index_elements_fit(a, *arr, elements)) out.push_back(arr->element);
            }
            return distinct_base_types(db, std::move(out));
        }
    }
    TypeCandidates c = expr_type_candidates(a, *prefix);
    if (c.kind != CandidateKind::Types) return c;
    std::vector<TypeId> out;
    bool slice = elements.size() == 1 && elements[0].discrete_range;
    for (TypeId t : c.types) {
        TypeId x = through_access(db, t);
        if (auto* arr = db.types[base_type(db, x)].get_if<ArrayDef>()) {
            if (slice) out.push_back(x);
            else if (elements.size() == arr->indexes.size()) out.push_back(arr->element);
        }
    }
    return distinct_base_types(db, std::move(out));
}

TypeCandidates selected_candidates(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    syntax::SelectedNameView view(node);
    auto prefix = view.prefix();
    auto tok = view.suffix_token();
    if (!prefix || !tok) return TypeCandidates::any();
    if (view.is_all()) {
        TypeCandidates c = expr_type_candidates(a, *prefix);
        if (c.kind != CandidateKind::Types) return TypeCandidates::any();
        std::vector<TypeId> out;
        for (TypeId t : c.types)
            if (auto* acc = db.types[base_type(db, t)].get_if<AccessDef>())
                out.push_back(acc->designated);
        return distinct_base_types(db, std::move(out));
    }
    Symbol s = intern_identifier(db, node.token_text(*tok));
    if (auto decls = resolve_expanded_name(a, *prefix, s)) return decl_type_candidates(a, *decls);
    if (auto region = names_protected_object(a, *prefix)) {
        auto l = db.regions[*region].lookup(s);
        return decl_type_candidates(a, l);
    }
    TypeCandidates c = expr_type_candidates(a, *prefix);
    if (c.kind != CandidateKind::Types) return TypeCandidates::any();
    std::vector<TypeId> out;
    for (TypeId t : c.types)
        if (auto* rec = db.types[base_type(db, through_access(db, t))].get_if<RecordDef>())
            for (const RecordElement& e : rec->elements)
                if (e.name == s) out.push_back(e.type);
    return distinct_base_types(db, std::move(out));
}

TypeCandidates name_candidates(Analyzer& a, const NodeRef& node) {
    size_t mark = diag_mark(a);
    size_t refs = a.references.size();
    TypeCandidates out = TypeCandidates::any();
    switch (node.kind()) {
    case NodeKind::SimpleName:
        if (auto tok = own_identifier_token(node)) {
            auto decls = visible_decls(a, intern_identifier(a.db, node.token_text(*tok)));
            out = decl_type_candidates(a, decls);
        }
        break;
    case NodeKind::SelectedName:
        out = selected_candidates(a, node);
        break;
    case NodeKind::AttributeName:
        out = attribute_candidates(a, node);
        break;
    case NodeKind::CallOrIndexName:
        out = paren_name_candidates(a, node);
        break;
    case NodeKind::ExternalName:
        if (auto si = first_child_of_kind(node, NodeKind::SubtypeIndication))
            out = types_of(a.db, analyze_subtype_indication(a, *si));
        break;
    default:
        break;
    }
    diag_cut_back(a, mark);
    a.references.resize(refs);
    return out;
}

}  // namespace

TypeCandidates decl_type_candidates(Analyzer& a, std::span<const DeclId> decls) {
    std::vector<TypeId> types;
    for (DeclId d : decls) collect_decl_types(a, d, types, 0);
    return distinct_base_types(a.db, std::move(types));
}

bool candidates_admit_type(const Db& db, const TypeCandidates& c, TypeId t) {
    TypeId b = base_type(db, t);
    const TypeDef& bd = db.types[b];
    TypeKind bk = bd.kind();
    GenericTypeClass gc =
        bk == TypeKind::Generic ? generic_type_class(db, b) : GenericTypeClass::None;
    // Only anonymous types can mention a formal generic type.
    bool maybe_generic = db.text(bd.name).empty() && !db.generic_type_classes.empty();
    switch (c.kind) {
    case CandidateKind::IntegerLiteral:
        if (bk == TypeKind::Integer || bk == TypeKind::UniversalInteger ||
            gc == GenericTypeClass::Integer)
            return true;
        return maybe_generic && db.standard_types.integer &&
               types_match_generic(db, b, *db.standard_types.integer);
    case CandidateKind::RealLiteral:
        if (bk == TypeKind::Floating || bk == TypeKind::UniversalReal ||
            gc == GenericTypeClass::Floating)
            return true;
        return maybe_generic && db.standard_types.real &&
               types_match_generic(db, b, *db.standard_types.real);
    case CandidateKind::StringLiteral:
        return is_character_array(db, b);
    case CandidateKind::Aggregate:
        return bk == TypeKind::Array || bk == TypeKind::Record;
    case CandidateKind::Null:
        return bk == TypeKind::Access;
    case CandidateKind::Any:
        return true;
    case CandidateKind::Types: {
        const StandardTypes& st = db.standard_types;
        for (TypeId e : c.types) {
            if (e == b) return true;
            if ((e == st.universal_integer || e == st.universal_real) && is_universal_match(db, e, b))
                return true;
            if (maybe_generic && types_match_generic(db, b, e)) return true;
        }
        return false;
    }
    }
    return false;
}

std::vector<DeclId> operator_candidates(Analyzer& a, const NodeRef& node, Symbol designator,
                                        std::span<const NodeRef> operands) {
    ExprMemos& memos = expr_memos(a);
    if (const auto* hit = memos.operator_candidates.find(node); hit && hit->region == a.region)
        return hit->value;
    AssociationRecord records[2];
    std::vector<AssociationRecord> more;
    std::span<const AssociationRecord> elements;
    if (operands.size() <= 2) {
        for (size_t i = 0; i < operands.size(); ++i) records[i].actual = operands[i];
        elements = {records, operands.size()};
    } else {
        more = operand_records(operands);
        elements = more;
    }
    std::vector<DeclId> out = subprogram_candidates(a, designator, elements);
    memos.operator_candidates[node] = RegionMemo<std::vector<DeclId>>{a.region, out};
    return out;
}

namespace {

// Fills the memo along the left spine of an operator chain from the bottom up, so that the
// candidates of a long chain are computed without recursing once per operand.
void prime_operator_chain(Analyzer& a, const NodeRef& node) {
    ExprMemos& memos = expr_memos(a);
    std::vector<NodeRef> spine;
    NodeRef n = node;
    for (;;) {
        auto left = nth_child(n, 0);
        if (!left || left->kind() != NodeKind::BinaryExpr) break;
        if (const auto* hit = memos.candidates.find(*left); hit && hit->region == a.region) break;
        spine.push_back(*left);
        n = *left;
    }
    for (size_t i = spine.size(); i-- > 0;) (void)expr_type_candidates(a, spine[i]);
}

}  // namespace

TypeCandidates expr_type_candidates(Analyzer& a, const NodeRef& node) {
    if (a.psl)
        if (std::optional<TypeCandidates> psl = psl_expr_candidates(a, node)) return *psl;
    ExprMemos& memos = expr_memos(a);
    if (const auto* hit = memos.candidates.find(node); hit && hit->region == a.region)
        return hit->value;

    TypeCandidates out = TypeCandidates::any();
    switch (node.kind()) {
    case NodeKind::Literal:
        out = literal_candidates(a, node);
        break;
    case NodeKind::PhysicalLiteral: {
        auto tokens = node_own_tokens(node);
        if (tokens.size() >= 2) {
            std::vector<TypeId> types;
            for (DeclId d : visible_decls(a, intern_identifier(a.db, node.token_text(tokens[1]))))
                if (auto* u = a.db.decls[d].get_if<UnitData>()) types.push_back(u->type);
            out = distinct_base_types(a.db, std::move(types));
        }
        break;
    }
    case NodeKind::BinaryExpr:
    case NodeKind::UnaryExpr: {
        auto op = operator_token(node);
        if (!op) break;
        auto designator = operator_symbol(a, node.tree().tokens[*op].kind);
        if (!designator) break;
        if (node.kind() == NodeKind::BinaryExpr) prime_operator_chain(a, node);
        std::vector<NodeRef> operands = collect_children(node);
        std::vector<TypeId> types;
        for (DeclId d : operator_candidates(a, node, *designator, operands))
            types.push_back(*a.db.decls[d].as<SubprogramData>().return_type);
        out = distinct_base_types(a.db, std::move(types));
        break;
    }
    case NodeKind::ParenExpr:
        if (auto inner = nth_child(node, 0)) out = expr_type_candidates(a, *inner);
        break;
    case NodeKind::Aggregate:
        out = TypeCandidates::of(CandidateKind::Aggregate);
        break;
    case NodeKind::Allocator:
        out = TypeCandidates::of(CandidateKind::Null);
        break;
    case NodeKind::QualifiedExpr:
        if (auto mark = nth_child(node, 0)) {
            size_t m = diag_mark(a);
            if (auto t = resolve_type_mark(a, *mark)) out = distinct_base_types(a.db, {*t});
            diag_cut_back(a, m);
        }
        break;
    case NodeKind::ConditionalExpr: {
        std::vector<NodeRef> children = collect_children(node);
        std::vector<TypeId> types;
        bool done = false;
        for (size_t i = 0; i < children.size() && !done; i += 2) {
            TypeCandidates c = expr_type_candidates(a, children[i]);
            if (c.kind != CandidateKind::Types) {
                out = c;
                done = true;
            } else {
                types.insert(types.end(), c.types.begin(), c.types.end());
            }
        }
        if (!done) out = distinct_base_types(a.db, std::move(types));
        break;
    }
    case NodeKind::SimpleName:
    case NodeKind::SelectedName:
    case NodeKind::AttributeName:
    case NodeKind::CallOrIndexName:
    case NodeKind::ExternalName:
        out = name_candidates(a, node);
        break;
    default:
        break;
    }
    memos.candidates[node] = RegionMemo<TypeCandidates>{a.region, out};
    return out;
}

}  // namespace vexa::sema
