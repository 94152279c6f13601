// Protected objects: creation, the object of a method call, method dispatch.

#include "sim/interp/protected.h"

#include <fmt/format.h>

#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/heap.h"
#include "sim/interp/names.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

std::string ProtectedObject::path_name() const {
    return scope ? scope->name() : std::string();
}

namespace {

const sema::ProtectedDef* protected_def(const sema::Db& db, TypeId t) {
    return db.types[sema::base_type(db, t)].get_if<sema::ProtectedDef>();
}

// The initial value of one variable of the object, evaluated in `frame` (over the object's
// scope).
EvalResult initial_value(ExecCtx& ctx, const sema::ObjectData& o, Frame& frame) {
    if (!o.default_value) return default_value(ctx, o.type, frame);
    std::shared_ptr<const Lx> init = lowered_expr(ctx.interp, *o.default_value);
    EvalResult v = eval_expr(ctx, *init, frame);
    if (!v) return v;
    return fit_to_subtype(ctx, std::move(*v), o.type, frame);
}

// Initialises the object declarations of `decls` (files aside) into the frame's scope; only
// variables when `variables_only`.
std::expected<void, std::string> init_objects(ExecCtx& ctx, std::span<const DeclId> decls,
                                              bool variables_only, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    for (DeclId d : decls) {
        const auto* o = db.decls[d].get_if<sema::ObjectData>();
        if (!o || o->cls == sema::ObjectClass::File) continue;
        if (variables_only && o->cls != sema::ObjectClass::Variable) continue;
        EvalResult v = std::unexpected(std::string());
        if (!o->default_value && protected_def(db, o->type)) {
            // A private variable of a protected type is named under its object.
            const DeclScope& owner = *frame.decl_scope;
            const std::string_view name = db.text(db.decls[d].name);
            v = new_protected_object(
                ctx, o->type,
                ProtectedPlace{fmt::format("{}/{}", owner.path(), name),
                               fmt::format("{}:{}", owner.name(), name)},
                frame);
        } else {
            v = initial_value(ctx, *o, frame);
        }
        if (!v) return std::unexpected(std::move(v.error()));
        frame.decl_scope->values[d] = std::move(*v);
    }
    return {};
}

}  // namespace

EvalResult new_protected_object(ExecCtx& ctx, TypeId t, std::optional<ProtectedPlace> place,
                                 Frame& frame) {
    const sema::Db& db = db_of(ctx);
    const std::string type_name = sema::type_display_name(db, t);
    const sema::ProtectedDef* def = protected_def(db, t);
    VEXA_CHECK(def != nullptr, "a protected object of a protected type");
    if (!def->body)
        return fail(fmt::format("protected type {} has no body (is it analyzed?)", type_name));

    Rc<DeclScope> scope;
    if (place) {
        scope = Rc<DeclScope>::make();
        if (frame.decl_scope) scope->names = frame.decl_scope->names;
        scope->set_path(place->path);
        scope->set_name(place->name);
        scope->parent = frame.decl_scope;
    } else {
        const std::string parent_path = frame.decl_scope ? frame.decl_scope->path() : std::string();
        scope = new_instance_scope(frame.decl_scope, fmt::format("{}:{}", parent_path, type_name));
    }
    scope->protected_type = sema::base_type(db, t);
    scope->registry = &ctx.interp.protected_scopes;
    ctx.interp.protected_scopes.insert(reinterpret_cast<uintptr_t>(scope.get()));

    Frame init = scratch_frame(ctx.interp, scope);
    auto r = init_objects(ctx, db.regions[def->region].decls, true, init);
    if (r) r = init_objects(ctx, db.regions[*def->body].decls, false, init);
    if (!r) return fail(std::move(r.error()));
    return Value::of_protected(Rc<ProtectedObject>::make(std::move(scope)));
}

std::expected<Rc<DeclScope>, std::string> eval_protected_prefix(ExecCtx& ctx, const Lx* object,
                                                                Frame& frame) {
    if (!object) return frame.decl_scope;
    EvalResult v = eval_expr(ctx, *object, frame);
    if (!v) return std::unexpected(std::move(v.error()));
    // A method called through an access value (a reflection mirror) runs on the designated object.
    if (v->is_access() && v->access_id()) v = read_access_object(ctx.interp, *v->access_key());
    if (!v) return std::unexpected(std::move(v.error()));
    if (!v->is_protected())
        return std::unexpected(
            std::string("a method was called on something that is not a protected object"));
    return protected_scope(*v);
}

DeclId method_body_decl(const Interp& interp, const DeclScope& scope, DeclId method) {
    if (!scope.protected_type) return method;
    return sema::protected_body_decl(*interp.db, *scope.protected_type, method);
}

std::optional<std::pair<int64_t, Dir>> array_index_start(ExecCtx& ctx, TypeId t) {
    const sema::Db& db = db_of(ctx);
    const auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>();
    if (!a) return std::pair<int64_t, Dir>{0, Dir::To};
    VEXA_CHECK(!a->indexes.empty(), "an array type has index types");
    DetachedFrame detached(ctx);
    OptRangeResult r = type_range(ctx, a->indexes[0], detached.frame());
    if (!r || !*r) return std::nullopt;
    return std::pair<int64_t, Dir>{(*r)->left, (*r)->dir};
}

}  // namespace vexa::sim
