#include "vhdl-sema/analyze/protected_types.h"

namespace vexa::sema {

DeclId analyze_protected_type_declaration(Analyzer&, const NodeRef&, Symbol, Span) { return DeclId{}; }
std::optional<DeclId> analyze_protected_body(Analyzer&, const NodeRef&, Symbol) { return std::nullopt; }
std::optional<TypeId> instantiate_protected_type(Analyzer&, const NodeRef&, const NodeRef&,
                                                 std::optional<NodeRef>, Span) { return std::nullopt; }

}  // namespace vexa::sema
