#pragma once
// Subprogram declarations and bodies, formal generic subprograms and generic subprogram
// templates (LRM 4.2-4.4, 4.10).

#include <memory>
#include <optional>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

// A generic subprogram: its generics, their formal-subprogram defaults, the declaration's tree
// and node (kept so that instances declared before the body can be analysed), and the body once
// seen.
struct GenericSubprogramTemplate {
    std::vector<DeclId> generics;
    FormalSubprogramDefaults defaults;
    std::shared_ptr<const SourceRecord> decl_tree;
    uint32_t decl_node = 0;
    std::shared_ptr<const SourceRecord> body_tree;  // none until the body is analysed
    uint32_t body_node = 0;
    RegionId enclosing;
    std::optional<RegionId> body_region;
};

// Analyses a subprogram declaration (`is_body` false), a body, or a formal generic subprogram
// into the current region; the subprogram's DeclId (for a body that completes a declaration,
// the declaration's), or none when nothing was declared.
std::optional<DeclId> analyze_subprogram(Analyzer& a, const NodeRef& decl, bool is_body);

// Analyses a pending or new instance of a generic subprogram: the subprogram's node is analysed
// again under `instance_name` in `instance_region`; the instance's DeclId.
std::optional<DeclId> analyze_subprogram_instance(Analyzer& a, DeclId generic,
                                                  RegionId instance_region, Symbol instance_name);

// A new instance of generic subprogram `generic` named `name`, its generics associated with the
// actuals of `generic_map` (none: the defaults) in a region of its own: what a subprogram
// instantiation declaration and a call with a generic map need. None after a diagnostic at `at`.
std::optional<DeclId> instantiate_generic_subprogram(Analyzer& a, const NodeRef& at, DeclId generic,
                                                     std::optional<NodeRef> generic_map,
                                                     Symbol name);

}  // namespace vexa::sema
