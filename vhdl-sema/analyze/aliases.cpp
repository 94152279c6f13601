#include "vhdl-sema/analyze/aliases.h"

namespace vexa::sema {

std::vector<DeclId> analyze_alias_declaration(Analyzer&, const NodeRef&) { return {}; }
std::optional<DeclId> resolve_signature(Analyzer&, const NodeRef&) { return std::nullopt; }

}  // namespace vexa::sema
