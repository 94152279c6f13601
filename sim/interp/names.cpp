// Name resolution and the caches of lowered expressions and range constraints.

#include "sim/interp/files.h"
#include "sim/interp/names.h"

#include <fmt/format.h>

#include <algorithm>

#include "sim/interp/assign.h"
#include "sim/interp/eval_caches.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/external_names.h"
#include "sim/interp/path_names.h"
#include "sim/interp/protected.h"
#include "sim/interp/signals.h"
#include "sim/interp/calls.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/lower.h"
#include "sim/text.h"
#include "sim/value_parts.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Db;
using sema::DeclKind;

namespace {

bool is_dir_separator(std::string_view name) {
    constexpr std::string_view kName = "dir_separator";
    if (name.size() != kName.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i]) return false;
    }
    return true;
}

// The value of a package-level object, evaluated once in a frame that sees nothing of the
// caller.
EvalResult elaborate_global(ExecCtx& ctx, sema::DeclId d, const sema::ObjectData& obj) {
    const Db& db = db_of(ctx);
    EvalCaches& caches = caches_of(ctx);
    const std::string name(db.text(db.decls[d].name));
    if (caches.resolving.contains(d))
        return fail(fmt::format("the value of `{}` depends on itself", name));
    if (obj.cls == sema::ObjectClass::Constant && !obj.default_value &&
        db.deferred_constants.count(d) && !in_builtin_env_unit(db, d))
        return fail(fmt::format("deferred constant `{}` has no full declaration (is its package "
                                "body analyzed?)",
                                name));
    caches.resolving[d] = true;

    EvalResult v = [&]() -> EvalResult {
        DetachedFrame detached(ctx);
        Frame& frame = detached.frame();
        if (obj.cls == sema::ObjectClass::File) return open_declared_file(ctx, d, frame);
        if (obj.default_value) {
            std::shared_ptr<const Lx> init = lowered_expr(interp_of(ctx), *obj.default_value);
            EvalResult r = eval_with_subtype(ctx, *init, obj.type, frame);
            if (!r) return r;
            return fit_to_subtype(ctx, std::move(*r), obj.type, frame);
        }
        if (is_dir_separator(name) && in_builtin_env_unit(db, d)) return string_value("/");
        if (sema::base_kind(db, obj.type) == sema::TypeKind::Protected) {
            // A shared variable of a package is named by its path in the package.
            std::string path = decl_path_name(interp_of(ctx), ctx.process, d, nullptr, false);
            std::string instance = decl_path_name(interp_of(ctx), ctx.process, d, nullptr, true);
            std::replace(path.begin(), path.end(), ':', '/');
            return new_protected_object(ctx, obj.type,
                                        ProtectedPlace{std::move(path), std::move(instance)}, frame);
        }
        return default_value(ctx, obj.type, frame);
    }();

    caches.resolving.erase(d);
    if (!v) return fail(fmt::format("initial value of `{}`: {}", name, v.error()));
    caches.global_values[d] = *v;
    return v;
}

}  // namespace

EvalResult resolve_decl(ExecCtx& ctx, sema::DeclId decl, Frame& frame) {
    if (std::optional<Value> v = frame_lookup_decl(frame, decl)) return std::move(*v);
    const Db& db = db_of(ctx);
    const sema::Decl& d = db.decls[decl];
    switch (d.kind()) {
        case DeclKind::EnumerationLiteral:
            return Value::of_int(d.as<sema::EnumerationLiteralData>().position);
        case DeclKind::Unit:
            return Value::of_int(d.as<sema::UnitData>().value);
        case DeclKind::Object: {
            if (const Value* v = caches_of(ctx).global_values.find(decl)) return *v;
            return elaborate_global(ctx, decl, d.as<sema::ObjectData>());
        }
        case DeclKind::ObjectAlias: {
            sema::ExprId target = d.as<sema::ObjectAliasData>().target;
            std::shared_ptr<const Lx> lx = lowered_expr(interp_of(ctx), target);
            EvalResult v = eval_expr(ctx, *lx, frame);
            if (!v) return v;
            return fit_to_subtype(ctx, std::move(*v), lx->ty, frame);
        }
        default:
            return fail(fmt::format("`{}` has no value here", db.text(d.name)));
    }
}

EvalResult eval_name(ExecCtx& ctx, sema::DeclId decl, Frame& frame) {
    EvalResult v = resolve_decl(ctx, decl, frame);
    if (!v) return v;
    return object_value(ctx, std::move(*v));
}

EvalResult global_value(ExecCtx& ctx, sema::DeclId decl, Frame& frame) {
    if (const Value* v = caches_of(ctx).global_values.find(decl)) return *v;
    return eval_name(ctx, decl, frame);
}

EvalResult object_value(ExecCtx& ctx, Value v) {
    if (v.is_by_ref()) {
        EvalResult r = read_through_ref(ctx, std::move(v));
        if (!r) return r;
        v = std::move(*r);
    }
    if (v.is_signal()) return read_signal_value(ctx, v.signal());
    return v;
}

EvalResult read_through_ref(ExecCtx& ctx, Value v) {
    if (!v.is_by_ref()) return v;
    return read_var_ref(ctx, v.var_ref());
}

Frame reference_frame(ExecCtx& ctx, const FrozenVarRef& r) {
    Frame f;
    f.code = ctx.interp.empty_code;
    f.scope = r.scope;
    f.decl_scope = r.decl_scope;
    f.link = r.link;
    return f;
}

EvalResult read_var_ref(ExecCtx& ctx, const VarRef& ref) {
    const auto& r = frozen_ref(ref);
    std::optional<Value> found;
    if (const auto* l = r.name->get_if<lx::Local>()) {
        found = scope_get_slot(*r.scope, l->slot);
    } else if (const auto* n = r.name->get_if<lx::Name>()) {
        found = scope_lookup_decl(*r.scope, n->decl);
        for (const FrameLink* k = r.link.get(); !found && k; k = k->outer.get())
            found = scope_lookup_decl(*k->scope, n->decl);
        if (!found && r.decl_scope) found = decl_scope_lookup(*r.decl_scope, n->decl);
    }
    if (!found) return eval_ref_in_scopes(ctx, r);
    if (found->is_by_ref())
        return eval_ref_in_scopes(ctx, frozen_ref(found->var_ref()));
    return std::move(*found);
}

EvalResult eval_ref_in_scopes(ExecCtx& ctx, const FrozenVarRef& r) {
    Frame frame = reference_frame(ctx, r);
    return eval_expr(ctx, *r.name, frame);
}

std::expected<void, std::string> assign_through_ref(ExecCtx& ctx, const FrozenVarRef& r,
                                                    Value v) {
    Frame frame = reference_frame(ctx, r);
    return assign_target(ctx, *r.name, std::move(v), frame);
}

EvalResult resolve_name_expr(ExecCtx& ctx, const Lx& name, Frame& frame) {
    switch (name.tag()) {
        case LxTag::Local: {
            const auto& l = *name.get_if<lx::Local>();
            if (std::optional<Value> v = frame_slot(frame, l.slot)) return std::move(*v);
            return resolve_decl(ctx, l.decl, frame);
        }
        case LxTag::Global:
            return resolve_decl(ctx, name.get_if<lx::Global>()->decl, frame);
        case LxTag::Name: {
            const auto& n = *name.get_if<lx::Name>();
            if (const Value* v = name_row_value(ctx, n)) return *v;
            return resolve_decl(ctx, n.decl, frame);
        }
        case LxTag::Signal:
            return signal_node_value(ctx, *name.get_if<lx::Signal>());
        case LxTag::External:
            return resolve_external(ctx, name, frame);
        default:
            return fail(std::string(kNotAName));
    }
}

EvalResult eval_attribute_prefix(ExecCtx& ctx, const Lx& prefix, Frame& frame) {
    switch (prefix.tag()) {
        case LxTag::Signal:
        case LxTag::Index:
        case LxTag::Slice:
        case LxTag::Field: {
            // A signal or a part of one: its shape, without reading the signal.
            auto shape = signal_prefix_shape(ctx, prefix, frame);
            if (!shape) return fail(std::move(shape.error()));
            if (*shape) return std::move(**shape);
            break;
        }
        default:
            break;
    }
    EvalResult named = resolve_name_expr(ctx, prefix, frame);
    if (named) {
        if (named->is_signal()) {
            // A part of a signal has its own shape in its view.
            const SignalRef& s = named->signal();
            const Value* shape = s.view ? &s.view->shape : s.shape ? &*s.shape : nullptr;
            if (shape && shape->is_array()) return with_array_bounds(*shape, s.left, s.dir);
        }
        return object_value(ctx, std::move(*named));
    }
    if (named.error() != kNotAName) return named;
    return eval_expr(ctx, prefix, frame);
}

std::shared_ptr<const Lx> lowered_expr(Interp& interp, sema::ExprId e) {
    EvalCaches& caches = caches_of(interp);
    if (const auto* found = caches.lowered_exprs.find(e)) return *found;
    LowerCtx lc{db_of(interp), nullptr, nullptr};
    auto lx = std::make_shared<const Lx>(lower_expr(lc, e));
    caches.lowered_exprs[e] = lx;
    return lx;
}

RangeResult eval_constraint_range(ExecCtx& ctx, sema::RangeId r, Frame& frame) {
    EvalCaches& caches = caches_of(ctx);
    const SlotMap* layout = frame_layout(frame);
    // The cache keeps every lowered range for the whole run: a plain pointer outlives the call.
    const LRange* lowered = nullptr;
    if (const auto* entries = caches.constraint_ranges.find(r)) {
        for (const auto& [map, range] : *entries)
            if (map == layout) {
                lowered = range.get();
                break;
            }
    }
    if (!lowered) {
        LowerCtx lc{db_of(ctx), layout, nullptr};
        auto made = std::make_shared<const LRange>(lower_range(lc, r));
        lowered = made.get();
        caches.constraint_ranges[r].emplace_back(layout, std::move(made));
    }
    return eval_range(ctx, *lowered, frame);
}

RangeResult scoped_constraint_range(ExecCtx& ctx, sema::RangeId r, Frame& frame) {
    if (std::optional<RangeValue> v = elaborated_range(ctx, r, frame)) return *v;
    return eval_constraint_range(ctx, r, frame);
}

}  // namespace vexa::sim
