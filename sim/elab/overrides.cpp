#include "sim/elab/overrides.h"

#include <fmt/format.h>

#include <algorithm>

#include "sim/elab/elaborator.h"
#include "sim/elab/generic_value.h"
#include "sim/elab/scratch.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sim {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

bool is_plain(const GenericOverride& o) {
    return o.name.find('.') == std::string::npos;
}

}  // namespace

std::vector<HierGenericOverride> split_generic_paths(std::span<const GenericOverride> overrides) {
    std::vector<HierGenericOverride> out;
    for (const GenericOverride& o : overrides) {
        const size_t dot = o.name.rfind('.');
        if (dot == std::string::npos) continue;
        out.push_back(
            HierGenericOverride{sema::ascii_lower(std::string_view(o.name).substr(0, dot)),
                                o.name.substr(dot + 1), o.value, false});
    }
    return out;
}

std::string override_path(std::string_view instance_path) {
    std::string out;
    size_t start = 0;
    while (start <= instance_path.size()) {
        size_t end = instance_path.find('/', start);
        if (end == std::string_view::npos) end = instance_path.size();
        if (end > start) {
            if (!out.empty()) out += '.';
            out += instance_path.substr(start, end - start);
        }
        start = end + 1;
    }
    return sema::ascii_lower(out);
}

HierGenericOverride* take_hier_override(std::vector<HierGenericOverride>& overrides,
                                        std::string_view path, std::string_view generic_name) {
    for (HierGenericOverride& o : overrides) {
        if (o.path == path && equal_ignoring_case(o.name, generic_name)) {
            o.used = true;
            return &o;
        }
    }
    return nullptr;
}

void elab_top_generics(Elaborator& el, sema::DeclId entity, const Rc<DeclScope>& top,
                       std::span<const GenericOverride> overrides) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    const sema::EntityData& ent = db.decls[entity].as<sema::EntityData>();
    for (sema::DeclId g : ent.generics) {
        const std::string_view name = db.text(db.decls[g].name);
        const auto* obj = db.decls[g].get_if<sema::ObjectData>();
        if (!obj) {  // nothing outside the design can give one: a `-g` text is no type
            el.errors.push_back(
                fmt::format("generic {}: the top-level entity cannot have a generic type, "
                            "subprogram or package; run a testbench that instantiates it",
                            name));
            continue;
        }
        const sema::TypeId ty = obj->type;
        const auto given =
            std::find_if(overrides.begin(), overrides.end(), [&](const GenericOverride& o) {
                return is_plain(o) && equal_ignoring_case(o.name, name);
            });
        EvalResult v = std::unexpected(std::string());
        if (given != overrides.end()) {
            v = parse_generic_value(db, ty, given->value, elab_index_start(interp, top));
            if (!v) {
                el.errors.push_back(fmt::format("generic {}: {}", name, v.error()));
                continue;
            }
        } else if (obj->default_value) {
            v = elab_eval_expr(interp, *obj->default_value, top);
            if (!v) {
                el.errors.push_back(v.error());
                continue;
            }
        } else {
            el.errors.push_back(fmt::format(
                "generic {} of the top-level entity has no default: give it a value with -g{}=...",
                name, name));
            continue;
        }
        EvalResult fit = elab_fit_to_subtype(interp, std::move(*v), ty, top);
        if (!fit) {
            el.errors.push_back(fmt::format("generic {}: {}", name, fit.error()));
            continue;
        }
        top->values[g] = std::move(*fit);
    }
    const std::string_view entity_name = db.text(db.decls[entity].name);
    for (const GenericOverride& o : overrides) {
        if (!is_plain(o)) continue;
        const bool known = std::any_of(
            ent.generics.begin(), ent.generics.end(),
            [&](sema::DeclId g) { return equal_ignoring_case(o.name, db.text(db.decls[g].name)); });
        if (!known)
            el.warnings.push_back(fmt::format(
                "-g{}: the top-level entity `{}` has no generic `{}`; the value is not used",
                o.name, entity_name, o.name));
    }
}

std::vector<std::string> unused_override_errors(std::span<const HierGenericOverride> overrides) {
    std::vector<std::string> out;
    for (size_t i = 0; i < overrides.size(); ++i) {
        const HierGenericOverride& o = overrides[i];
        if (o.used) continue;
        const auto first = std::find_if(
            overrides.begin(), overrides.begin() + i, [&](const HierGenericOverride& e) {
                return e.used && e.path == o.path && equal_ignoring_case(e.name, o.name);
            });
        if (first != overrides.begin() + i)
            out.push_back(fmt::format(
                "-g{}.{}={}: generic `{}` of instance `{}` is set twice; the first setting, "
                "-g{}.{}={}, is used",
                o.path, o.name, o.value, first->name, o.path, first->path, first->name,
                first->value));
        else
            out.push_back(
                fmt::format("-g{}.{}: the design has no instance `{}` with a generic `{}`", o.path,
                            o.name, o.path, o.name));
    }
    return out;
}

void report_unused_overrides(Elaborator& el) {
    for (std::string& e : unused_override_errors(el.path_overrides))
        el.errors.push_back(std::move(e));
}

}  // namespace vexa::sim
