#include "sim/elab/ports.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "sim/elab/elaborator.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/scratch.h"
#include "sim/elab/signals.h"
#include "sim/elab/type_predicates.h"
#include "sim/image.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/interp/types.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

std::string_view decl_name(const sema::Db& db, sema::DeclId d) {
    return db.text(db.decls[d].name);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sema::ascii_lower(a) == sema::ascii_lower(b);
}

// A scratch scope under `scope` (same path) holding the values that `of` (the instance) has for
// `decls` where `scope` sees none, so that an actual written outside the instance but analysed
// with the instance's generics or ports in it finds them; `scope` itself when there are none.
Rc<DeclScope> scope_with_instance_values(const Rc<DeclScope>& scope, const DeclScope& of,
                                         std::span<const sema::DeclId> first,
                                         std::span<const sema::DeclId> second = {}) {
    Rc<DeclScope> out;
    auto copy = [&](std::span<const sema::DeclId> decls) {
        for (sema::DeclId d : decls) {
            const Value* v = of.values.find(d);
            if (!v || decl_scope_lookup(*scope, d)) continue;
            if (!out) out = new_instance_scope(scope, scope->path);
            out->values[d] = *v;
        }
    };
    copy(first);
    copy(second);
    return out ? out : scope;
}

// ---------------------------------------------------------------------------------------------
// Generics

void elab_generics(Elaborator& el, std::span<const sema::DeclId> generics,
                   std::span<const GenericEntry> entries, const Rc<DeclScope>& instance,
                   std::string_view instance_path) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    const std::string opath = override_path(instance_path);
    for (size_t i = 0; i < generics.size() && i < entries.size(); ++i) {
        const sema::DeclId g = generics[i];
        const GenericEntry& entry = entries[i];
        if (entry.skip) continue;
        const std::string_view name = decl_name(db, g);
        const auto* obj = db.decls[g].get_if<sema::ObjectData>();
        const sema::TypeId ty = obj ? obj->type : sema::kFallbackType;
        GenericPathOverride* given = nullptr;
        for (GenericPathOverride& o : el.path_overrides) {
            if (o.path == opath && equal_ignoring_case(o.name, name)) {
                given = &o;
                break;
            }
        }
        EvalResult v = std::unexpected(std::string());
        if (given) {
            given->used = true;
            v = parse_scalar_value(db, ty, given->value);
            if (!v) v = std::unexpected(fmt::format("generic {}: {}", name, v.error()));
        } else if (entry.actual) {
            const Rc<DeclScope>& from = entry.scope ? entry.scope : instance->parent;
            v = elab_eval_expr(interp, *entry.actual,
                               scope_with_instance_values(from, *instance, generics));
        } else if (obj && obj->default_value) {
            v = elab_eval_expr(interp, *obj->default_value, instance);
        } else {
            v = std::unexpected(fmt::format("generic {} has no value", name));
        }
        if (v) {
            v = elab_fit_to_subtype(interp, std::move(*v), ty, instance);
            if (!v) v = std::unexpected(fmt::format("generic {}: {}", name, v.error()));
        }
        if (!v) {
            el.errors.push_back(fmt::format("{}: {}", instance_path, v.error()));
            continue;
        }
        instance->values[g] = std::move(*v);
    }
}

}  // namespace

std::string override_path(std::string_view instance_path) {
    std::string out;
    size_t i = 0;
    while (i < instance_path.size()) {
        size_t end = instance_path.find('/', i);
        if (end == std::string_view::npos) end = instance_path.size();
        if (end > i) {
            if (!out.empty()) out += '.';
            out += sema::ascii_lower(instance_path.substr(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

void elab_instance_ports(Elaborator& el, std::span<const sema::DeclId> generics,
                         std::span<const GenericEntry> entries, std::span<const sema::DeclId> ports,
                         std::span<const sema::MapAssociation> port_map,
                         const Rc<DeclScope>& actual_scope, const Rc<DeclScope>& instance_scope,
                         std::string_view instance_path) {
    elab_generics(el, generics, entries, instance_scope, instance_path);
    for (sema::DeclId port : ports) {
        const sema::MapAssociation* assoc = nullptr;
        for (const sema::MapAssociation& m : port_map) {
            if (m.formal == port) {
                assoc = &m;
                break;
            }
        }
        (void)assoc;
        (void)actual_scope;
        el.errors.push_back(fmt::format("{}/{}: port maps are not supported yet", instance_path,
                                        decl_name(el.db(), port)));
    }
}

void register_port_path(Elaborator& el, sema::DeclId port, const Rc<DeclScope>& scope,
                        std::string_view path) {
    const auto* o = el.db().decls[port].get_if<sema::ObjectData>();
    if (!o || o->interface != sema::InterfaceKind::Port || o->mode == sema::Mode::In) return;
    el.port_paths.push_back(OutputPortRecord{
        std::string(path), scope, (uint64_t(el.current_scope) << 32) | port.value});
}

void bind_port_value(Elaborator&, sema::DeclId, const Rc<DeclScope>&, std::string_view) {}

std::optional<uint32_t> collect_signal_ranges(const Elaborator&, const SignalRef&,
                                              std::vector<SignalRange>&) {
    return std::nullopt;
}

}  // namespace vexa::sim
