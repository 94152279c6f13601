#include "sim/interp/external_names.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <vector>

#include "sim/image.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/var_ref.h"
#include "sim/lower.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Db;
using sema::ObjectClass;

namespace {

std::string_view class_word(ObjectClass cls) {
    switch (cls) {
        case ObjectClass::Constant:
            return "constant";
        case ObjectClass::Signal:
            return "signal";
        default:
            return "variable";
    }
}

// Variables and shared variables are one class for external names.
bool is_variable_class(ObjectClass cls) {
    return cls != ObjectClass::Constant && cls != ObjectClass::Signal;
}

bool same_class(ObjectClass wanted, ObjectClass declared) {
    if (is_variable_class(wanted)) return is_variable_class(declared);
    return wanted == declared;
}

std::string dots_for_slashes(std::string text) {
    for (char& c : text)
        if (c == '/') c = '.';
    return text;
}

// An object found by name: its declaration and the value its scope holds.
struct Found {
    DeclId decl;
    Value value;
};

// The object declaration of `scope`'s own values whose name is `name` (ASCII case ignored).
std::optional<Found> find_in_scope(const Db& db, const DeclScope& scope, std::string_view name) {
    std::optional<Found> found;
    scope.values.for_each([&](DeclId d, const Value& v) {
        if (found || !db.decls[d].get_if<sema::ObjectData>()) return;
        if (sema::ascii_iequal(db.text(db.decls[d].name), name)) found = Found{d, v};
    });
    return found;
}

// The package scope a package path names: the library's own entry, else the one registered
// package of that name, else the working library's.
Rc<DeclScope> package_scope(const Interp& interp, std::string_view library,
                            std::string_view package) {
    if (!library.empty() && library != "work")
        if (Rc<DeclScope> s = registered_unit(interp, fmt::format("/{}.{}", library, package)))
            return s;
    Rc<DeclScope> only;
    size_t count = 0;
    for (const Rc<DeclScope>& scope : interp.unit_scopes) {
        // Library units are named "/library.unit": one segment under the leading '/'.
        if (!scope->names || scope->path_id == kernel::PathTree::kRoot ||
            scope->names->paths.parent(scope->path_id) != kernel::PathTree::kLeadNode)
            continue;
        const std::string path = scope->path();
        if (!path.starts_with('/')) continue;
        const size_t dot = path.find('.');
        if (dot == std::string::npos || !sema::ascii_iequal(path.substr(dot + 1), package))
            continue;
        only = scope;
        ++count;
    }
    if (count == 1) return only;
    return registered_unit(interp, fmt::format("/work.{}", package));
}

// The package declaration named `package`: the unit of library `library` when one has it,
// else the first package of that name in the design.
std::optional<DeclId> package_decl(const Db& db, std::string_view library,
                                   std::string_view package) {
    if (!library.empty()) {
        for (const sema::DesignLibrary& lib : db.libraries) {
            if (!sema::ascii_iequal(db.text(lib.name), library)) continue;
            for (const auto& [name, unit] : lib.units)
                if (db.decls[unit].get_if<sema::PackageData>() &&
                    sema::ascii_iequal(db.text(name), package))
                    return unit;
        }
    }
    auto named = [&](DeclId d) {
        return db.decls[d].get_if<sema::PackageData>() &&
               sema::ascii_iequal(db.text(db.decls[d].name), package);
    };
    // Library units first, in the order they were analysed (the library region lists none).
    for (uint32_t i = 0; i < db.decls.size(); ++i)
        if (db.decls[DeclId(i)].region == sema::kLibraryRegion && named(DeclId(i))) return DeclId(i);
    for (const sema::Region& region : db.regions)
        for (DeclId d : region.decls)
            if (named(d)) return d;
    return std::nullopt;
}

std::optional<DeclId> package_member(const Db& db, DeclId package, std::string_view name) {
    const sema::RegionId region = db.decls[package].as<sema::PackageData>().region;
    for (DeclId d : db.regions[region].decls)
        if (db.decls[d].get_if<sema::ObjectData>() &&
            sema::ascii_iequal(db.text(db.decls[d].name), name))
            return d;
    return std::nullopt;
}

// A reference to `decl`'s entry in `scope` (or, for a package object, in the package values):
// reads and writes through it always reach the variable's current value.
Value variable_reference(DeclId decl, TypeId ty, Rc<DeclScope> scope) {
    Rc<FrozenVarRef> r = Rc<FrozenVarRef>::make();
    r->name = std::make_shared<const Lx>(Lx{ty, {}, lx::Name{decl}});
    r->scope = Rc<Scope>::make();
    r->decl_scope = std::move(scope);
    return Value::of_by_ref(std::move(r));
}

// What the cache keeps for an object found: the shared handle of a signal or protected object,
// a reference for a variable, the value of a constant.
ExternalObject cached_object(const Db& db, const Found& f, Rc<DeclScope> scope) {
    const auto& obj = db.decls[f.decl].as<sema::ObjectData>();
    if (f.value.is_signal()) return {f.value, f.value.signal().ty};
    if (!is_variable_class(obj.cls) || f.value.is_protected()) return {f.value, obj.type};
    return {variable_reference(f.decl, obj.type, std::move(scope)), obj.type};
}

std::string object_kind_text(ObjectClass declared) {
    switch (declared) {
        case ObjectClass::Signal:
            return "a signal";
        case ObjectClass::Constant:
            return "a constant";
        case ObjectClass::File:
            return "a file";
        default:
            return "a variable";
    }
}

// The message for an object of another class than the external name's; none when it fits.
std::optional<std::string> class_mismatch(const Db& db, std::string_view display,
                                          std::string_view name, ObjectClass cls, const Found& f) {
    const ObjectClass declared = db.decls[f.decl].as<sema::ObjectData>().cls;
    const bool is_signal = f.value.is_signal();
    if (same_class(cls, declared) && (cls == ObjectClass::Signal) == is_signal) return std::nullopt;
    return fmt::format("{}: `{}` is {}, not a {}", display, name,
                       is_signal ? std::string("a signal") : object_kind_text(declared),
                       class_word(cls));
}

std::expected<ExternalObject, std::string> resolve_package_object(ExecCtx& ctx, ObjectClass cls,
                                                                  std::string_view display,
                                                                  std::string_view rest) {
    const Db& db = db_of(ctx);
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t dot = rest.find('.', start);
        pieces.push_back(rest.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (pieces.size() < 2)
        return fail(fmt::format("{}: a package path needs a package and a name", display));
    const std::string_view name = pieces.back();
    const std::string_view package = pieces[pieces.size() - 2];
    const std::string_view library = pieces.size() >= 3 ? pieces.front() : std::string_view();
    const auto missing = [&] {
        return fail(fmt::format("{}: no object `{}` in package `{}`", display, name,
                                package));
    };

    if (Rc<DeclScope> scope = package_scope(ctx.interp, library, package)) {
        std::optional<Found> f = find_in_scope(db, *scope, name);
        if (f) {
            if (auto wrong = class_mismatch(db, display, name, cls, *f))
                return fail(std::move(*wrong));
            return cached_object(db, *f, std::move(scope));
        }
    }
    const std::optional<DeclId> p = package_decl(db, library, package);
    if (!p) return missing();
    const std::optional<DeclId> d = package_member(db, *p, name);
    if (!d) return missing();
    Frame frame = new_frame(ctx.interp.empty_code, new_instance_scope({}, std::string()));
    EvalResult v = resolve_decl(ctx, *d, frame);
    if (!v) return missing();
    const Found f{*d, std::move(*v)};
    if (auto wrong = class_mismatch(db, display, name, cls, f)) return fail(std::move(*wrong));
    return cached_object(db, f, frame.decl_scope);
}

std::expected<ExternalObject, std::string> resolve_instance_object(
    ExecCtx& ctx, ObjectClass cls, std::string_view display, std::string_view path,
    const std::string& scope_path) {
    const Db& db = db_of(ctx);
    std::string current;
    std::string_view rest = path;
    if (rest.starts_with('.')) rest.remove_prefix(1);
    else current = scope_path;
    const size_t last_dot = rest.rfind('.');
    const std::string_view name =
        last_dot == std::string_view::npos ? rest : rest.substr(last_dot + 1);
    if (name.empty())
        return fail(fmt::format("{}: the path does not end in a name", display));
    if (last_dot != std::string_view::npos) {
        const std::string_view regions = rest.substr(0, last_dot);
        for (size_t start = 0;;) {
            const size_t dot = regions.find('.', start);
            const std::string_view piece = regions.substr(
                start, dot == std::string_view::npos ? dot : dot - start);
            if (piece == "^") {
                const size_t slash = current.rfind('/');
                if (slash == std::string::npos)
                    return fail(fmt::format("{}: `^` goes above the top", display));
                current.resize(slash);
            } else {
                current += '/';
                current += piece;
            }
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    }
    Rc<DeclScope> scope = registered_unit(ctx.interp, current);
    if (!scope)
        return fail(fmt::format(
            "{}: there is no instance, block or generate `{}`; is it elaborated yet?",
            display, dots_for_slashes(current)));
    std::optional<Found> f = find_in_scope(db, *scope, name);
    if (!f)
        return fail(fmt::format("{}: no object `{}` in {}", display, name,
                                dots_for_slashes(current)));
    if (auto wrong = class_mismatch(db, display, name, cls, *f)) return fail(std::move(*wrong));
    return cached_object(db, *f, std::move(scope));
}

}  // namespace

std::expected<std::string, std::string> external_name_path(ExecCtx& ctx, std::string_view path,
                                                           std::span<const Lx> indexes,
                                                           Frame& frame) {
    std::string out(path);
    const Db& db = db_of(ctx);
    for (size_t k = indexes.size(); k-- > 0;) {
        const Lx& index = indexes[k];
        EvalResult v = eval_expr(ctx, index, frame);
        if (!v) return fail(std::move(v.error()));
        const TypeId base = sema::base_type(db, index.ty);
        const std::string text = db.types[base].kind() == sema::TypeKind::Enumeration
                                     ? fmt::format("{}", as_int(*v))
                                     : value_image(db, index.ty, *v);
        const std::string placeholder = fmt::format("#{}", k);
        for (size_t at = out.find(placeholder); at != std::string::npos;
             at = out.find(placeholder, at + text.size()))
            out.replace(at, placeholder.size(), text);
    }
    return out;
}

EvalResult resolve_external_name(ExecCtx& ctx, ObjectClass cls, std::string_view path, TypeId ty,
                                 Frame& frame) {
    const Db& db = db_of(ctx);
    const std::string lower = sema::ascii_lower(path);
    const std::string scope_path = sema::ascii_lower(frame_scope_path(frame));
    std::string key = scope_path;
    key += '\n';
    key += lower;

    ExternalObject object;
    if (const auto it = ctx.interp.external_name_cache.find(key);
        it != ctx.interp.external_name_cache.end()) {
        object = it->second;
    } else {
        const std::string display = fmt::format("<< {} {} >>", class_word(cls), lower);
        auto found = lower.starts_with('@')
                         ? resolve_package_object(ctx, cls, display, std::string_view(lower).substr(1))
                         : resolve_instance_object(ctx, cls, display, lower, scope_path);
        if (!found) return fail(std::move(found.error()));
        object = *found;
        ctx.interp.external_name_cache.insert_or_assign(std::move(key), std::move(*found));
    }

    // The cache key leaves out the subtype: the type check runs on every use.
    const TypeId have = sema::base_type(db, object.type);
    const TypeId want = sema::base_type(db, ty);
    if (have != want) {
        std::string have_name = sema::type_display_name(db, have);
        std::string want_name = sema::type_display_name(db, want);
        if (have_name == want_name) {
            have_name += declared_at_suffix(ctx.interp, have);
            want_name += declared_at_suffix(ctx.interp, want);
        }
        return fail(fmt::format("the {} {} is of type {}, but the external name has {}",
                                object.value.is_signal() ? "signal" : class_word(cls), path,
                                have_name, want_name));
    }
    return object.value;
}

EvalResult resolve_external(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const auto& x = *e.get_if<lx::External>();
    auto path = external_name_path(ctx, x.path, x.indexes, frame);
    if (!path) return fail(std::move(path.error()));
    EvalResult v = resolve_external_name(ctx, x.cls, *path, e.ty, frame);
    if (!v) return v;
    return signal_in_subtype(ctx, std::move(*v), e.ty, frame);
}

std::string declared_at_suffix(const Interp& interp, TypeId ty) {
    const Db& db = *interp.db;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const sema::Decl& d = db.decls[DeclId(i)];
        const auto* t = d.get_if<sema::TypeDeclData>();
        if (!t || t->type != ty) continue;
        return fmt::format(
            " (declared at {})",
            syntax::format_location(
                interp.sources,
                syntax::SourcePos{sema::decl_file(db, DeclId(i)).value, d.span.start}));
    }
    return {};
}

}  // namespace vexa::sim
