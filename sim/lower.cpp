#include "sim/lower.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/code.h"
#include "sim/debug_form.h"
#include "sim/scalar.h"
#include "sim/scope.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using platform::Box;
using sema::AnalyzedExpr;
using sema::AnalyzedExprKind;
using sema::Db;
using sema::Decl;
using sema::DeclKind;
using sema::TypeKind;

PlanCell::PlanCell() = default;
PlanCell::~PlanCell() = default;

namespace {

Box<Lx> boxed(Lx e) {
    return Box<Lx>(std::move(e));
}

// Whether two evaluations of `e` may give different values: it calls an impure function or
// allocates.
bool varies_per_evaluation(const Db& db, ExprId e) {
    const AnalyzedExpr& x = db.exprs[e];
    using K = AnalyzedExprKind;
    switch (x.kind) {
        case K::Call: {
            const auto* sub = db.decls[x.callee()].get_if<sema::SubprogramData>();
            if (sub && sub->purity == sema::Purity::Impure) return true;
            for (ExprId a : db.exprs.args(e))
                if (a.valid() && varies_per_evaluation(db, a)) return true;
            return false;
        }
        case K::Allocator:
            return true;
        case K::Index:
            if (varies_per_evaluation(db, x.prefix())) return true;
            for (ExprId i : db.exprs.indexes(e))
                if (varies_per_evaluation(db, i)) return true;
            return false;
        case K::Aggregate:
            for (const sema::AggregateElement& el : db.exprs.elements(e))
                if (varies_per_evaluation(db, el.value)) return true;
            return false;
        case K::Conditional:
            for (const sema::ConditionalArm& arm : db.exprs.arms(e))
                if (varies_per_evaluation(db, arm.condition) || varies_per_evaluation(db, arm.value))
                    return true;
            return varies_per_evaluation(db, x.otherwise());
        case K::Slice:
        case K::Field:
        case K::Deref:
            return varies_per_evaluation(db, x.prefix());
        case K::Qualified:
        case K::Convert:
            return varies_per_evaluation(db, x.operand());
        default:
            return false;
    }
}

bool is_universal(const Db& db, TypeId t) {
    TypeKind k = sema::base_kind(db, t);
    return k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal;
}

// The declared type of a formal parameter; universal_integer for one that is not an object.
TypeId formal_type(const Db& db, DeclId formal) {
    if (const auto* o = db.decls[formal].get_if<sema::ObjectData>()) return o->type;
    return sema::kUniversalInteger;
}

bool is_array_type(const Db& db, TypeId t) {
    return sema::base_kind(db, t) == TypeKind::Array;
}

bool is_std_ulogic(const Db& db, TypeId t) {
    const auto& sul = db.standard_types.std_ulogic;
    return sul && sema::base_type(db, t) == sema::base_type(db, *sul);
}

// Floating, universal_real, or a formal generic type of the floating class.
bool is_real_type(const Db& db, TypeId t) {
    TypeKind k = sema::base_kind(db, t);
    if (k == TypeKind::Floating || k == TypeKind::UniversalReal) return true;
    return k == TypeKind::Generic &&
           sema::generic_type_class(db, t) == sema::GenericTypeClass::Floating;
}

// `file_name`, `file_path`, `file_line` or `get_call_path` of std.textio, std.reflection or
// std.env: the name; else none.
std::optional<std::string_view> call_site_function(const Db& db, DeclId callee) {
    const Decl& d = db.decls[callee];
    const sema::FileId file = sema::decl_file(db, callee);
    if (std::find(db.native_package_files.begin(), db.native_package_files.end(), file) ==
        db.native_package_files.end())
        return std::nullopt;
    static constexpr std::string_view kNames[] = {"file_name", "file_path", "file_line",
                                                  "get_call_path"};
    std::string_view text = db.text(d.name);
    for (std::string_view n : kNames) {
        if (text.size() != n.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            same = c == n[i];
        }
        if (same) return n;
    }
    return std::nullopt;
}

Lx lower_name(const LowerCtx& ctx, const AnalyzedExpr& x) {
    const Db& db = ctx.db;
    DeclId decl = x.decl();
    const Decl& d = db.decls[decl];
    switch (d.kind()) {
        case DeclKind::EnumerationLiteral:
            return {x.ty, x.span,
                    lx::Const{Value::of_int(d.as<sema::EnumerationLiteralData>().position)}};
        case DeclKind::Unit:
            return {x.ty, x.span, lx::Const{Value::of_int(d.as<sema::UnitData>().value)}};
        case DeclKind::ObjectAlias: {
            Lx target = lower_expr(ctx, d.as<sema::ObjectAliasData>().target);
            TypeId object_type = target.ty;
            std::optional<DeclId> named;
            if (const auto* l = target.get_if<lx::Local>()) named = l->decl;
            if (const auto* n = target.get_if<lx::Name>()) named = n->decl;
            if (const auto* g = target.get_if<lx::Global>()) named = g->decl;
            if (const auto* s = target.get_if<lx::Signal>()) named = s->decl;
            if (named)
                if (const auto* o = db.decls[*named].get_if<sema::ObjectData>()) object_type = o->type;
            return {x.ty, x.span, lx::Alias{decl, boxed(std::move(target)), object_type}};
        }
        case DeclKind::Object:
        case DeclKind::LoopParameter: {
            if (ctx.locals)
                if (auto slot = ctx.locals->find(decl)) return {x.ty, x.span, lx::Local{*slot, decl}};
            // A generate parameter, or a scalar constant of a block or generate iteration: a
            // row, so that the iterations share the code.
            if (ctx.rows && held_in_row(db, decl))
                if (std::optional<Value> v = scope_row_value(db, ctx.scope, decl); v && !v->is_signal())
                    return {x.ty, x.span, lx::Name{decl, ctx.rows->row(decl)}};
            if (const auto* o = d.get_if<sema::ObjectData>()) {
                sema::RegionKind rk = db.regions[d.region].kind;
                if (o->interface == sema::InterfaceKind::None &&
                    (o->cls == ObjectClass::Constant || o->cls == ObjectClass::SharedVariable) &&
                    (rk == sema::RegionKind::Package || rk == sema::RegionKind::PackageBody))
                    return {x.ty, x.span, lx::Global{decl}};
            }
            if (std::optional<Value> v = scope_static_value(db, ctx.scope, decl)) {
                if (v->is_signal()) {
                    if (ctx.rows) return {x.ty, x.span, lx::Signal{{}, decl, ctx.rows->row(decl)}};
                    return {x.ty, x.span, lx::Signal{std::move(*v), decl}};
                }
                if (ctx.rows) ctx.rows->fold(decl, *v);
                return {x.ty, x.span, lx::Const{std::move(*v)}};
            }
            return {x.ty, x.span, lx::Name{decl}};
        }
        default:
            return {x.ty, x.span, lx::Name{decl}};
    }
}

Lx lower_literal(const Db& db, ExprId e, const AnalyzedExpr& x) {
    sema::LiteralValue v = db.exprs.literal(e);
    switch (v.kind) {
        case sema::LiteralKind::Integer:
        case sema::LiteralKind::Physical:
            return {x.ty, x.span, lx::Const{Value::of_int(v.integer)}};
        case sema::LiteralKind::Real:
            return {x.ty, x.span, lx::Const{Value::of_real(v.real)}};
        case sema::LiteralKind::Enum:
            return {x.ty, x.span, lx::Const{Value::of_int(v.position)}};
        case sema::LiteralKind::String: {
            bool narrow = std::all_of(v.string.begin(), v.string.end(),
                                      [](uint32_t c) { return c < 256; });
            if (narrow) {
                Rc<LxBytes> bytes = Rc<LxBytes>::make();
                bytes->bytes.assign(v.string.begin(), v.string.end());
                return {x.ty, x.span, lx::Str{std::move(bytes)}};
            }
            lx::StrWide wide;
            wide.chars.reserve(v.string.size());
            for (uint32_t c : v.string) wide.chars.push_back(Value::of_int(c));
            return {x.ty, x.span, std::move(wide)};
        }
        case sema::LiteralKind::Null:
            break;
    }
    return {x.ty, x.span, lx::Const{Value::access(std::nullopt)}};
}

// A sign operator or abs applied to a constant: the value the predefined operation computes, or
// none when it would fail (the run then reports it) or the operand is not a constant number.
std::optional<Value> fold_sign(PredefOp op, const std::vector<LArg>& args) {
    if (op != PredefOp::Neg && op != PredefOp::Pos && op != PredefOp::Abs) return std::nullopt;
    if (args.size() != 1) return std::nullopt;
    const auto* arg = std::get_if<lx::ValueArg>(&args[0].kind);
    const auto* c = arg ? arg->value.get_if<lx::Const>() : nullptr;
    if (!c) return std::nullopt;
    const Value& v = c->value;
    if (v.is_real()) {
        const double r = v.real_value();
        return Value::of_real(op == PredefOp::Neg ? -r : op == PredefOp::Abs ? std::fabs(r) : r);
    }
    if (!v.is_int()) return std::nullopt;
    if (op == PredefOp::Pos) return v;
    const IntResult r = op == PredefOp::Neg ? int_neg(v.int_value()) : int_abs(v.int_value());
    if (!r) return std::nullopt;
    return Value::of_int(*r);
}

Lx lower_call_expr(const LowerCtx& ctx, ExprId e, const AnalyzedExpr& x) {
    const Db& db = ctx.db;
    DeclId callee = x.callee();
    std::span<const ExprId> args = db.exprs.args(e);
    std::optional<ExprId> object = x.object();
    if (args.empty())
        if (auto here = call_site_function(db, callee))
            return {x.ty, x.span, lx::Here{std::string(*here)}};

    const auto* sub = db.decls[callee].get_if<sema::SubprogramData>();
    if (!object && sub && sub->is_predefined() && args.size() == 2 && args[0].valid() &&
        args[1].valid()) {
        VEXA_CHECK(sub->params.size() >= 2, "a predefined binary operator has two formals");
        PredefOp op = sub->body.op;
        TypeId ta = formal_type(db, sub->params[0]);
        TypeId tb = formal_type(db, sub->params[1]);
        bool logical = op == PredefOp::And || op == PredefOp::Or || op == PredefOp::Nand ||
                       op == PredefOp::Nor;
        if (logical && !is_array_type(db, ta) && !is_array_type(db, tb) &&
            !is_std_ulogic(db, ta) && !is_std_ulogic(db, tb)) {
            return {x.ty, x.span,
                    lx::ShortCircuit{op, boxed(lower_expr(ctx, args[0])),
                                     boxed(lower_expr(ctx, args[1]))}};
        }
        if (op == PredefOp::Concat) {
            TypeId base = sema::base_type(db, x.ty);
            const auto* arr = db.types[base].get_if<sema::ArrayDef>();
            if (arr && arr->indexes.size() == 1 && !is_array_type(db, arr->element)) {
                lx::Concat cat;
                Lx left = lower_expr(ctx, args[0]);
                auto* inner = left.get_if<lx::Concat>();
                if (inner && sema::base_type(db, left.ty) == base) {
                    cat.parts = std::move(inner->parts);
                } else {
                    bool is_array = sema::base_type(db, ta) == base;
                    cat.parts.emplace_back(std::move(left), is_array);
                }
                cat.parts.emplace_back(lower_expr(ctx, args[1]), sema::base_type(db, tb) == base);
                return {x.ty, x.span, std::move(cat)};
            }
        }
        return {x.ty, x.span,
                lx::Binary{op, callee, boxed(convert_universal(db, lower_expr(ctx, args[0]), ta)),
                           boxed(convert_universal(db, lower_expr(ctx, args[1]), tb)),
                           is_real_type(db, x.ty), {ta, tb}}};
    }
    lx::Call call{callee, lower_call(ctx, callee, args, false), {}, Rc<PlanCell>::make()};
    if (!object && sub && sub->is_predefined() && !is_universal(db, x.ty))
        if (std::optional<Value> v = fold_sign(sub->body.op, call.args)) return {x.ty, x.span, lx::Const{*v}};
    if (!object && sub && sub->is_predefined()) {
        call.plan->predefined = sub->body.op;
        call.plan->formals.assign(sub->params.begin(), sub->params.end());
        call.plan->formal_types.reserve(sub->params.size());
        for (DeclId p : sub->params) {
            const auto* o = db.decls[p].get_if<sema::ObjectData>();
            call.plan->formal_types.push_back(o ? o->type : TypeId::none());
        }
    }
    if (object) call.object = boxed(lower_expr(ctx, *object));
    return {x.ty, x.span, std::move(call)};
}

}  // namespace

Lx convert_universal(const Db& db, Lx value, TypeId to) {
    if (!to.valid() || !value.ty.valid() || !is_universal(db, value.ty) || is_universal(db, to))
        return value;
    if (auto* c = value.get_if<lx::Const>()) {
        if (c->value.is_int() && is_real_type(db, to))
            c->value = Value::of_real(static_cast<double>(c->value.int_value()));
        value.ty = to;
        return value;
    }
    Span span = value.span;
    return {to, span, lx::Convert{boxed(std::move(value))}};
}

Lx lower_expr(const LowerCtx& ctx, ExprId e) {
    const Db& db = ctx.db;
    const AnalyzedExpr& x = db.exprs[e];
    using K = AnalyzedExprKind;
    switch (x.kind) {
        case K::Literal:
            return lower_literal(db, e, x);
        case K::Name:
            return lower_name(ctx, x);
        case K::Call:
            return lower_call_expr(ctx, e, x);
        case K::Index: {
            lx::Index ix{boxed(lower_expr(ctx, x.prefix())), {}};
            std::span<const ExprId> idx = db.exprs.indexes(e);
            ix.indexes.reserve(idx.size());
            for (ExprId i : idx) ix.indexes.push_back(lower_expr(ctx, i));
            return {x.ty, x.span, std::move(ix)};
        }
        case K::Slice:
            return {x.ty, x.span,
                    lx::Slice{boxed(lower_expr(ctx, x.prefix())),
                              Box<LRange>(lower_range(ctx, x.range()))}};
        case K::Field:
            return {x.ty, x.span, lx::Field{boxed(lower_expr(ctx, x.prefix())), x.field()}};
        case K::Deref:
            return {x.ty, x.span, lx::Deref{boxed(lower_expr(ctx, x.prefix()))}};
        case K::Aggregate: {
            lx::Aggregate agg;
            std::span<const sema::AggregateElement> els = db.exprs.elements(e);
            agg.elements.reserve(els.size());
            for (const sema::AggregateElement& el : els)
                agg.elements.push_back(LElement{lower_choices(ctx, db.exprs.choices(el.choices)),
                                                lower_expr(ctx, el.value),
                                                varies_per_evaluation(db, el.value)});
            return {x.ty, x.span, std::move(agg)};
        }
        case K::Qualified:
            return {x.ty, x.span, lx::Qualified{boxed(lower_expr(ctx, x.operand()))}};
        case K::Convert:
            return {x.ty, x.span, lx::Convert{boxed(lower_expr(ctx, x.operand()))}};
        case K::Attr: {
            sema::AttrPrefix p = x.attr_prefix();
            LAttrPrefix prefix;
            switch (p.kind) {
                case sema::AttrPrefixKind::Type:
                    prefix = lx::TypePrefix{p.type()};
                    break;
                case sema::AttrPrefixKind::Value:
                    prefix = boxed(lower_expr(ctx, p.value()));
                    break;
                case sema::AttrPrefixKind::Entity:
                    prefix = lx::NamedPrefix{p.entity()};
                    break;
            }
            lx::Attr a{x.attr(), std::move(prefix), {}};
            if (auto arg = x.attr_arg()) a.arg = boxed(lower_expr(ctx, *arg));
            return {x.ty, x.span, std::move(a)};
        }
        case K::Allocator: {
            lx::Allocator a{{}, x.subtype()};
            if (auto init = x.init()) a.init = boxed(lower_expr(ctx, *init));
            return {x.ty, x.span, std::move(a)};
        }
        case K::Conditional: {
            lx::Conditional c;
            std::span<const sema::ConditionalArm> arms = db.exprs.arms(e);
            c.arms.reserve(arms.size());
            for (const sema::ConditionalArm& arm : arms)
                c.arms.emplace_back(lower_expr(ctx, arm.condition), lower_expr(ctx, arm.value));
            c.otherwise = boxed(lower_expr(ctx, x.otherwise()));
            return {x.ty, x.span, std::move(c)};
        }
        case K::External: {
            lx::External ext{x.external_class(), std::string(db.text(x.path())), {}};
            for (ExprId i : db.exprs.indexes(e)) ext.indexes.push_back(lower_expr(ctx, i));
            return {x.ty, x.span, std::move(ext)};
        }
        case K::ParamConversion:
            return {x.ty, x.span,
                    lx::ParamConversion{boxed(lower_expr(ctx, x.value())),
                                        boxed(lower_expr(ctx, x.target())),
                                        boxed(lower_expr(ctx, x.back()))}};
        case K::FormalValue:
            return {x.ty, x.span, lx::FormalValue{}};
    }
    VEXA_CHECK(false, "unknown analysed expression kind");
    return {};
}

LRange lower_range(const LowerCtx& ctx, RangeId r) {
    const sema::AnalyzedRange& ar = ctx.db.exprs[r];
    switch (ar.kind) {
        case sema::RangeKind::Explicit:
            return {lx::Explicit{lower_expr(ctx, ar.left()), ar.descending() ? Dir::Downto : Dir::To,
                                 lower_expr(ctx, ar.right())}};
        case sema::RangeKind::ArrayAttribute:
            return {lx::OfArray{lower_expr(ctx, ar.array_prefix()), ar.dimension(), ar.reverse()}};
        case sema::RangeKind::TypeRange:
            return {lx::OfType{ar.type_mark(), ar.dimension(), ar.reverse()}};
        case sema::RangeKind::RangeRecord:
            return {lx::RecordRange{lower_expr(ctx, ar.record_value())}};
    }
    VEXA_CHECK(false, "unknown analysed range kind");
    return {};
}

std::vector<LChoice> lower_choices(const LowerCtx& ctx, std::span<const sema::Choice> choices) {
    std::vector<LChoice> out;
    out.reserve(choices.size());
    for (const sema::Choice& c : choices) {
        switch (c.kind) {
            case sema::ChoiceKind::Expr:
                out.emplace_back().kind.emplace<Lx>(lower_expr(ctx, c.expr()));
                break;
            case sema::ChoiceKind::Range:
                out.emplace_back().kind.emplace<LRange>(lower_range(ctx, c.range()));
                break;
            case sema::ChoiceKind::Element:
                out.emplace_back().kind.emplace<lx::FieldChoice>(lx::FieldChoice{c.element()});
                break;
            case sema::ChoiceKind::Others:
                out.emplace_back().kind.emplace<lx::OthersChoice>();
                break;
        }
    }
    return out;
}

bool is_composite_object_name(const Db& db, ExprId e) {
    TypeKind k = sema::base_kind(db, db.exprs[e].ty);
    if (k != TypeKind::Array && k != TypeKind::Record) return false;
    for (;;) {
        const AnalyzedExpr& x = db.exprs[e];
        if (x.kind == AnalyzedExprKind::Index || x.kind == AnalyzedExprKind::Slice ||
            x.kind == AnalyzedExprKind::Field) {
            e = x.prefix();
            continue;
        }
        if (x.kind != AnalyzedExprKind::Name) return false;
        const Decl& d = db.decls[x.decl()];
        if (d.kind() == DeclKind::ObjectAlias) return true;
        const auto* o = d.get_if<sema::ObjectData>();
        if (!o) return false;
        return o->cls == ObjectClass::Variable || o->cls == ObjectClass::SharedVariable ||
               (o->cls == ObjectClass::Constant && o->interface == sema::InterfaceKind::Parameter);
    }
}

std::vector<LArg> lower_call(const LowerCtx& ctx, DeclId callee, std::span<const ExprId> actuals,
                             bool procedure) {
    const Db& db = ctx.db;
    std::vector<LArg> out;
    const auto* sub = db.decls[callee].get_if<sema::SubprogramData>();
    if (!sub) {
        out.reserve(actuals.size());
        for (ExprId a : actuals) {
            std::shared_ptr<const Lx> actual;
            if (a.valid()) actual = std::make_shared<const Lx>(lower_expr(ctx, a));
            out.emplace_back().kind.emplace<lx::ActualArg>(std::move(actual));
        }
        return out;
    }
    size_t n = std::min<size_t>(actuals.size(), sub->params.size());
    out.reserve(n);
    bool has_body = sub->body.kind == sema::SubprogramImplKind::Body;
    for (size_t i = 0; i < n; ++i) {
        ExprId a = actuals[i];
        if (!a.valid()) {
            out.emplace_back().kind.emplace<lx::ActualArg>();
            continue;
        }
        DeclId formal = sub->params[i];
        const auto* fo = db.decls[formal].get_if<sema::ObjectData>();
        bool by_name;
        bool composite_ok = procedure || has_body;
        if (fo) {
            bool mode_in = fo->mode == sema::Mode::In;
            if (procedure && (fo->cls == ObjectClass::Signal ||
                              fo->cls == ObjectClass::SharedVariable ||
                              fo->cls == ObjectClass::File || !mode_in))
                by_name = true;
            else if (!procedure && (fo->cls == ObjectClass::Signal || !mode_in))
                by_name = true;
            else
                by_name = composite_ok && is_composite_object_name(db, a);
        } else {
            by_name = composite_ok && is_composite_object_name(db, a);
        }
        if (!by_name) {
            TypeId to = fo ? fo->type : TypeId::none();
            out.emplace_back().kind.emplace<lx::ValueArg>(
                convert_universal(db, lower_expr(ctx, a), to));
            continue;
        }
        const AnalyzedExpr& x = db.exprs[a];
        if (x.kind == AnalyzedExprKind::Name && fo && fo->cls == ObjectClass::Signal &&
            !(ctx.locals && ctx.locals->find(x.decl()))) {
            std::optional<Value> v = scope_static_value(db, ctx.scope, x.decl());
            if (v && v->is_signal()) {
                lx::FixedArg& fixed = out.emplace_back().kind.emplace<lx::FixedArg>();
                if (ctx.rows)
                    fixed.row = ctx.rows->row(x.decl());
                else
                    fixed.value = std::move(*v);
                continue;
            }
        }
        out.emplace_back().kind.emplace<lx::ActualArg>(
            std::make_shared<const Lx>(lower_expr(ctx, a)));
    }
    return out;
}

std::optional<Value> scope_static_value(const Db& db, const DeclScope* scope, DeclId decl) {
    if (!scope) return std::nullopt;
    std::optional<Value> v = decl_scope_lookup(*scope, decl);
    if (!v) return std::nullopt;
    if (v->is_signal()) return v;
    const auto* o = db.decls[decl].get_if<sema::ObjectData>();
    if (!o || o->cls != ObjectClass::Constant) return std::nullopt;
    if (v->is_int() || v->is_real() || v->is_array() || v->is_record()) return v;
    return std::nullopt;
}

bool held_in_row(const Db& db, DeclId decl) {
    const Decl& d = db.decls[decl];
    if (d.get_if<sema::LoopParameterData>()) return true;
    const auto* o = d.get_if<sema::ObjectData>();
    if (!o || o->cls != ObjectClass::Constant) return false;
    // A generic: instances that differ in it share the code.
    if (o->interface == sema::InterfaceKind::Generic) return true;
    if (o->interface != sema::InterfaceKind::None) return false;
    // A constant of a block or generate iteration, or of an entity or architecture (its value may
    // follow from the instance's generics).
    const sema::RegionKind k = db.regions[d.region].kind;
    return k == sema::RegionKind::Block || k == sema::RegionKind::Entity || k == sema::RegionKind::Architecture;
}

std::optional<Value> scope_row_value(const Db& db, const DeclScope* scope, DeclId decl) {
    if (!scope) return std::nullopt;
    std::optional<Value> v = decl_scope_lookup(*scope, decl);
    if (!v) return std::nullopt;
    if (v->is_signal()) return v;
    if (!held_in_row(db, decl)) return std::nullopt;
    if (v->is_int()) return v;
    if (v->is_real() && db.decls[decl].get_if<sema::ObjectData>()) return v;
    return std::nullopt;
}

uint32_t InstanceRows::row(DeclId d) {
    if (const uint32_t* r = row_of.find(d)) return *r;
    const uint32_t r = static_cast<uint32_t>(signals.size());
    row_of[d] = r;
    signals.push_back(d);
    return r;
}

void InstanceRows::fold(DeclId d, const Value& v) {
    if (folded_seen.contains(d)) return;
    folded_seen[d] = true;
    folded.emplace_back(d, v);
}

bool same_folded_value(const Value& a, const Value& b) {
    if (a.tag() != b.tag()) return false;
    if (a.is_int()) return a.int_value() == b.int_value();
    if (a.is_real()) {
        const double x = a.real_value(), y = b.real_value();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.is_record()) {
        const std::vector<Value>& fa = a.fields();
        const std::vector<Value>& fb = b.fields();
        if (fa.size() != fb.size()) return false;
        for (size_t i = 0; i < fa.size(); ++i)
            if (!same_folded_value(fa[i], fb[i])) return false;
        return true;
    }
    if (!a.is_array()) return false;
    const Array& x = a.array();
    const Array& y = b.array();
    if (x.left != y.left || x.dir != y.dir || x.length() != y.length()) return false;
    if (x.row.has_value() != y.row.has_value()) return false;
    if (x.row && !same_folded_value(*x.row, *y.row)) return false;
    if (x.elems.is_bytes() && y.elems.is_bytes()) return x.elems.bytes == y.elems.bytes;
    if (x.elems.is_words() && y.elems.is_words()) return x.elems.words == y.elems.words;
    for (uint64_t i = 0; i < x.length(); ++i) {
        const Value ex = array_get(x, i);
        const Value ey = array_get(y, i);
        if (!same_folded_value(ex, ey)) return false;
    }
    return true;
}

std::optional<Value> decl_scope_lookup(const DeclScope& scope, DeclId decl) {
    for (const DeclScope* s = &scope; s; s = s->parent.get())
        if (const Value* v = s->values.find(decl)) return *v;
    return std::nullopt;
}

}  // namespace vexa::sim
