#pragma once
// The fields of `Db` in declared order, as the analysis cache writes and reads them: each with
// its name, its member and whether the cache stores it (the others are rebuilt or start empty
// when a cache is loaded). A test checks that this list matches the struct's layout.

#include <string_view>
#include <tuple>

#include "vhdl-sema/db.h"

namespace vexa::sema {

template <class T>
struct DbField {
    std::string_view name;
    T Db::*member;
    bool stored = true;
};
template <class T>
DbField(std::string_view, T Db::*, bool) -> DbField<T>;

inline constexpr auto kDbFields = std::tuple{
    DbField{"version", &Db::version, true},
    DbField{"symbols", &Db::symbols, true},  // `strings`; `symbol_map` is rebuilt from them
    DbField{"types", &Db::types, true},
    DbField{"decls", &Db::decls, true},
    DbField{"decl_files", &Db::decl_files, true},
    DbField{"regions", &Db::regions, true},
    DbField{"region_clauses", &Db::region_clauses, true},
    DbField{"libraries", &Db::libraries, true},
    DbField{"file_paths", &Db::file_paths, true},
    DbField{"native_package_files", &Db::native_package_files, true},
    DbField{"builtin_files", &Db::builtin_files, true},
    DbField{"since_2008_decls", &Db::since_2008_decls, true},
    DbField{"since_2019_decls", &Db::since_2019_decls, true},
    DbField{"standard_types", &Db::standard_types, true},
    DbField{"label_regions", &Db::label_regions, true},
    DbField{"generic_subprograms", &Db::generic_subprograms, true},
    DbField{"attribute_specs", &Db::attribute_specs, true},
    DbField{"element_subtypes", &Db::element_subtypes, true},
    DbField{"range_record_types", &Db::range_record_types, true},
    DbField{"change_counter", &Db::change_counter, true},
    DbField{"name_references", &Db::name_references, true},
    DbField{"element_references", &Db::element_references, false},
    DbField{"protected_files", &Db::protected_files, true},
    DbField{"disconnections", &Db::disconnections, true},
    DbField{"disconnect_all", &Db::disconnect_all, true},
    DbField{"defines", &Db::defines, true},
    DbField{"psl_comments", &Db::psl_comments, true},
    DbField{"loading_builtins", &Db::loading_builtins, true},
    DbField{"record_files", &Db::record_files, true},
    DbField{"protected_instance_origins", &Db::protected_instance_origins, true},
    DbField{"formal_subprograms", &Db::formal_subprograms, true},
    DbField{"obsolete_units", &Db::obsolete_units, true},
    DbField{"failed_units", &Db::failed_units, false},
    DbField{"generic_type_classes", &Db::generic_type_classes, true},
    DbField{"library_records", &Db::library_records, false},
    DbField{"guarded_signals", &Db::guarded_signals, true},
    DbField{"implicit_guard_signals", &Db::implicit_guard_signals, true},
    DbField{"deferred_constants", &Db::deferred_constants, true},
    DbField{"method_alias_objects", &Db::method_alias_objects, true},
    DbField{"spec_tokens", &Db::spec_tokens, true},
    DbField{"file_open_info", &Db::file_open_info, true},
    DbField{"object_subtype_sources", &Db::object_subtype_sources, true},
    DbField{"object_element_subtypes", &Db::object_element_subtypes, true},
    DbField{"generic_protected_types", &Db::generic_protected_types, true},
    DbField{"pending_protected_instances", &Db::pending_protected_instances, true},
    DbField{"return_subtypes", &Db::return_subtypes, true},
    DbField{"pending_instances", &Db::pending_instances, true},
    DbField{"deferred_bodies", &Db::deferred_bodies, true},
    DbField{"port_views", &Db::port_views, true},
    DbField{"formal_packages", &Db::formal_packages, true},
    DbField{"unconstrained_generic_arrays", &Db::unconstrained_generic_arrays, true},
    DbField{"statement_parts", &Db::statement_parts, true},
    DbField{"read_out_ports", &Db::read_out_ports, true},
    DbField{"generic_entities", &Db::generic_entities, true},
    DbField{"generic_packages", &Db::generic_packages, true},
    DbField{"package_instances", &Db::package_instances, true},
    DbField{"instance_architectures", &Db::instance_architectures, true},
    DbField{"signal_history_used", &Db::signal_history_used, true},
    DbField{"interface_signal_subelement", &Db::interface_signal_subelement, true},
    DbField{"subelement_signals", &Db::subelement_signals, true},
    DbField{"region_config_specs", &Db::region_config_specs, true},
    DbField{"component_instances", &Db::component_instances, true},
    DbField{"generic_components", &Db::generic_components, true},
    DbField{"component_names", &Db::component_names, true},
    DbField{"generic_instance_bindings", &Db::generic_instance_bindings, true},
    DbField{"vunit_sources", &Db::vunit_sources, true},
    DbField{"vunit_bindings", &Db::vunit_bindings, true},
    DbField{"architecture_vunits", &Db::architecture_vunits, true},
    DbField{"psl_signal_objects", &Db::psl_signal_objects, true},
    DbField{"psl_signal_now_objects", &Db::psl_signal_now_objects, true},
    DbField{"psl_event_objects", &Db::psl_event_objects, true},
    DbField{"psl_directive_site", &Db::psl_directive_site, true},
    DbField{"psl_default_clocks", &Db::psl_default_clocks, true},
    DbField{"psl_event_signals", &Db::psl_event_signals, true},
    DbField{"lookup_changes", &Db::lookup_changes, false},
    DbField{"constant_values", &Db::constant_values, false},
    DbField{"exprs", &Db::exprs, true},
};

// Calls f(name, value, stored) for each field, in order.
template <class DbT, class F>
void for_each_db_field(DbT& db, F&& f) {
    std::apply([&](const auto&... field) { (f(field.name, db.*field.member, field.stored), ...); },
               kDbFields);
}

// A text dump of every field in the order above; maps and sets in their table order (the order
// a cache writer meets them). The same input gives the same bytes, run after run.
std::string dump_db(const Db& db);

}  // namespace vexa::sema
