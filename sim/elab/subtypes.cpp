#include "sim/elab/subtypes.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "sim/debug_form.h"
#include "sim/elab/scratch.h"
#include "sim/interp/interp.h"
#include "sim/interp/types.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

SubtypeRange elab_subtype_range(Interp& interp, sema::TypeId ty, const Rc<DeclScope>& scope) {
    const sema::Db& db = *interp.db;
    if (!is_scalar_type(db, ty)) return {};
    return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
        if (sema::is_floating_class_type(db, ty)) {
            OptRealRangeResult r = real_type_range(ctx, ty, frame);
            if (!r || !*r) return SubtypeRange{};
            return SubtypeRange::real((*r)->left, (*r)->dir, (*r)->right);
        }
        OptRangeResult r = type_range(ctx, ty, frame);
        if (!r || !*r) return SubtypeRange{};
        return SubtypeRange::discrete((*r)->left, (*r)->dir, (*r)->right);
    });
}

std::string enum_value_text(const sema::Db& db, sema::TypeId ty, int64_t value) {
    const sema::TypeDef& base = db.types[sema::base_type(db, ty)];
    if (const auto* e = std::get_if<sema::EnumerationDef>(&base.data))
        if (value >= 0 && static_cast<uint64_t>(value) < e->literals.size())
            return std::string(db.text(e->literals[static_cast<size_t>(value)]));
    return fmt::format("{}", value);
}

std::string fmt_range(const sema::Db& db, sema::TypeId ty, const SubtypeRange& r) {
    const std::string_view dir = r.dir == Dir::Downto ? "downto" : "to";
    if (r.kind == SubtypeRange::Kind::Real)
        return fmt::format("{} {} {}", debug_form(r.real_left), dir, debug_form(r.real_right));
    return fmt::format("{} {} {}", enum_value_text(db, ty, r.left), dir,
                       enum_value_text(db, ty, r.right));
}

EvalResult elab_declared_value(Interp& interp, sema::TypeId ty, std::optional<sema::ExprId> init,
                               const Rc<DeclScope>& scope) {
    if (!init) return elab_default_of_type(interp, ty, scope);
    EvalResult v = elab_eval_initial(interp, *init, ty, scope);
    if (!v) return v;
    return elab_fit_to_subtype(interp, std::move(*v), ty, scope);
}

std::optional<Value> elab_object_subtype(Interp& interp, sema::DeclId decl,
                                         const Rc<DeclScope>& scope) {
    const sema::Db& db = *interp.db;
    const auto* obj = db.decls[decl].get_if<sema::ObjectData>();
    const sema::TypeId ty = obj ? obj->type : sema::kFallbackType;
    std::optional<sema::ExprId> init = obj ? obj->default_value : std::nullopt;
    // An unconstrained array stands for itself: its default is not evaluated.
    if (init && sema::base_kind(db, ty) == sema::TypeKind::Array) {
        const bool ranged = run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&,
                                                              Frame& frame) {
            OptRangeResult r = type_range(ctx, ty, frame);
            return r && r->has_value();
        });
        if (!ranged) init.reset();
    }
    EvalResult v = elab_declared_value(interp, ty, init, scope);
    if (!v) return std::nullopt;
    return std::move(*v);
}

std::optional<Value> elab_actual_subtype(Interp& interp, sema::DeclId formal,
                                         std::span<const FormalChoice> choices,
                                         const Rc<DeclScope>& scope) {
    std::optional<Value> v = elab_object_subtype(interp, formal, scope);
    if (!v || !v->is_array() || v->array().length() > 0) return v;
    std::vector<int64_t> indices;
    for (const FormalChoice& c : choices) {
        if (c.kind == FormalChoice::Kind::Index) {
            indices.push_back(c.a);
        } else if (c.kind == FormalChoice::Kind::Range) {
            indices.push_back(c.a);
            indices.push_back(c.b);
        }
    }
    if (indices.empty()) return v;
    const auto [lo, hi] = std::minmax_element(indices.begin(), indices.end());
    const sema::Db& db = *interp.db;
    const auto* obj = db.decls[formal].get_if<sema::ObjectData>();
    const sema::TypeDef& base =
        db.types[sema::base_type(db, obj ? obj->type : sema::kFallbackType)];
    const auto* array = std::get_if<sema::ArrayDef>(&base.data);
    if (!array) return std::nullopt;
    EvalResult element = elab_default_of_type(interp, array->element, scope);
    if (!element) return std::nullopt;
    const Dir dir = v->array().dir;
    const uint64_t count = static_cast<uint64_t>(static_cast<__int128>(*hi) - *lo + 1);
    std::vector<Value> values(count, *element);
    return array_from_values(std::move(values), dir == Dir::Downto ? *hi : *lo, dir);
}

std::optional<std::vector<FormalChoice>> elab_eval_range(
    Interp& interp, std::span<const sema::AggregateElement> parts, const Rc<DeclScope>& scope) {
    const sema::Db& db = *interp.db;
    std::vector<FormalChoice> out;
    for (const sema::AggregateElement& part : parts) {
        const std::span<const sema::Choice> choices = db.exprs.choices(part.choices);
        if (choices.empty()) return std::nullopt;
        const sema::Choice& c = choices.front();
        FormalChoice fc;
        switch (c.kind) {
            case sema::ChoiceKind::Expr: {
                EvalResult v = elab_eval_expr(interp, c.expr(), scope);
                if (!v) return std::nullopt;
                VEXA_CHECK(v->is_int() || v->is_real(),
                           fmt::format("expected a discrete value, found {}", debug_text(*v)));
                fc.kind = FormalChoice::Kind::Index;
                fc.a = as_int(*v);
                break;
            }
            case sema::ChoiceKind::Range: {
                auto r = elab_range_in_scope(interp, c.range(), scope);
                if (!r) return std::nullopt;
                fc.kind = FormalChoice::Kind::Range;
                fc.dir = r->dir;
                fc.a = r->left;
                fc.b = r->right;
                break;
            }
            case sema::ChoiceKind::Element:
                fc.kind = FormalChoice::Kind::Element;
                fc.element = c.element();
                break;
            default:
                return std::nullopt;
        }
        out.push_back(fc);
    }
    return out;
}

}  // namespace vexa::sim
