#pragma once
// Association elements: the syntactic summary of one element of a generic map, port map,
// parameter list or parenthesised name part, read by every association analysis.

#include <optional>
#include <string_view>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

struct AssociationRecord {
    bool named = false;                         // written with `=>`
    std::optional<Symbol> formal_name;          // root simple name of the formal part
    std::optional<Symbol> conversion_argument;  // x of a formal part f(x)
    std::optional<NodeRef> formal_root;         // the node of that root name
    std::optional<NodeRef> formal_part;         // the whole formal part when not a simple name
    std::optional<NodeRef> actual;              // none for `open` and a missing actual
    bool is_range = false;                      // the actual is a discrete range
    bool inertial = false;                      // `inertial` before the actual
};

// The record of one AssociationElement node. Reports nothing.
AssociationRecord association_element_of(Analyzer& a, const NodeRef& element);
// The records of the AssociationElement children of an association list, in order.
std::vector<AssociationRecord> association_records(Analyzer& a, const NodeRef& list);

// Reports an index (`word` "index", section "8.4") or a slice ("slice", "8.5") found outside
// its prefix's index range at the node: an error, a warning inside a generate statement.
void check_static_index_range(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node,
                              std::string_view word, const char* lrm);

}  // namespace vexa::sema
