#pragma once
// Generic association and instantiation: generic maps bound by declaring the formals in an
// instance region as what the actuals denote, generic package templates and package
// instantiation, instances of entities with generic types, subprograms or packages, generic
// subprogram instances and copies of generic-typed subprograms per call (LRM 4.4, 4.9, 6.5.6,
// 6.5.7, 11.7).

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/generic_records.h"

namespace vexa::sema {

struct AssociationRecord;

// The Analyzer state that the analysis of a generic unit's syntax for an instance replaces.
struct InstanceContext {
    FileId file;
    LibraryId library;
    std::shared_ptr<const SourceRecord> tree;
    RegionId region;
    std::unique_ptr<ExprMemos> memos;
    VisibleCache visible;
    FormalSubprogramDefaults defaults;
    VhdlVersion version = VhdlVersion::Vhdl2008;
    size_t diag_mark = 0;  // the diagnostics before the instance's analysis
};
inline constexpr uint32_t kMaxInstantiationDepth = 32;
// Switches to `tree` (its file and version), `library` and `region` with fresh memos and
// references suppressed; `leave_instance` restores everything.
InstanceContext enter_instance(Analyzer& a, std::shared_ptr<const SourceRecord> tree,
                               LibraryId library, RegionId region);
void leave_instance(Analyzer& a, InstanceContext& saved);
// The first error added since `mark`; every diagnostic since `mark` is dropped.
std::optional<std::string> take_instance_error(Analyzer& a, size_t mark);
// What an instance reports of the errors added since `mark` (every diagnostic since `mark` is
// dropped): the first error of a rule `--compat` cannot lower, as rule `instance`; else the
// first lowerable one with its own rule, help and section, so that `--compat` lowers it there
// too. None when no error was added.
struct InstanceFault {
    syntax::Diagnostic copied;
    bool lowerable = false;
};
std::optional<InstanceFault> take_instance_fault(Analyzer& a, size_t mark);

// Binds `formals` to the actuals of `records` by declaring each formal's name in `instance`
// (constants only when `constants`). False only when a formal package's actual was
// instantiated with other values than the formal requires; other failures are reported and
// leave the formal undeclared.
bool associate_generics(Analyzer& a, const NodeRef& at, std::span<const DeclId> formals,
                        const FormalSubprogramDefaults& defaults,
                        const std::shared_ptr<const SourceRecord>& default_tree, RegionId instance,
                        std::span<const AssociationRecord> records, bool constants);

// The association records of a node's generic map aspect (empty without one).
std::vector<AssociationRecord> generic_map_records(Analyzer& a, std::optional<NodeRef> generic_map);

void report_missing_actual(Analyzer& a, const NodeRef& at, Symbol formal);

// The subprogram that the actual (or default name) of a formal generic subprogram denotes, for
// the formal's profile (base types); an attribute of a scalar type gives a wrapper function
// declared in the current region. None when nothing fits (nothing reported here).
std::optional<DeclId> match_subprogram_actual(Analyzer& a, const NodeRef& actual,
                                              std::span<const TypeId> params, bool is_function,
                                              std::optional<TypeId> result);

// Generic packages.
void register_generic_package_template(Analyzer& a, DeclId package, uint32_t decl_node,
                                       RegionId enclosing, std::vector<DeclId> formals);
void instantiate_package_body(Analyzer& a, DeclId package, uint32_t body_node, RegionId enclosing);
std::optional<DeclId> analyze_package_instantiation(Analyzer& a, const NodeRef& node,
                                                    bool library_unit);
void analyze_instance_body(Analyzer& a, DeclId package, RegionId instance);

// Entities with generic types, subprograms or packages.
using EntityInstance = std::pair<DeclId, std::string>;  // entity copy, architecture name
std::optional<EntityInstance> analyze_instance_generics(Analyzer& a, const NodeRef& instance,
                                                        DeclId entity,
                                                        std::optional<std::string_view> architecture);
std::optional<EntityInstance> instantiate_generic_entity(Analyzer& a, const NodeRef& instance,
                                                         DeclId entity,
                                                         const GenericEntityRecord& record,
                                                         std::optional<std::string_view> architecture,
                                                         RegionId instance_region);
// Keeps the record of an entity whose generics include types, subprograms or packages, and of
// its architectures (the analyses of entities and architectures call these).
// The record of a unit whose generics include types, subprograms or packages; null when they
// are all constants (or there is no tree to analyse again).
std::shared_ptr<GenericEntityRecord> generic_unit_record(Analyzer& a, const NodeRef& node,
                                                         RegionId enclosing,
                                                         std::span<const DeclId> generics,
                                                         FormalSubprogramDefaults defaults);
void record_generic_entity(Analyzer& a, DeclId entity, const NodeRef& node, RegionId enclosing,
                           std::span<const DeclId> generics, FormalSubprogramDefaults defaults);
void record_generic_architecture(Analyzer& a, DeclId entity, Symbol name, const NodeRef& node,
                                 RegionId enclosing);
// Whether `name` names architecture `arch` (basic identifiers case-folded, extended exactly).
bool architecture_name_matches(const Db& db, Symbol arch, std::string_view name);

// Generic subprograms.
std::optional<std::pair<DeclId, RegionId>> instantiate_generic_subprogram(
    Analyzer& a, const NodeRef& at, DeclId generic, std::optional<NodeRef> generic_map,
    Symbol instance_name);
std::optional<DeclId> find_generic_subprogram(Analyzer& a, const NodeRef& name);

}  // namespace vexa::sema
