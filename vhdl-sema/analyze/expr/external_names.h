#pragma once
// External names: `<< signal .tb.gen(i + 1).u.s : bit >>`. Analysis gives the class, the
// pathname text with each parenthesised part as `(#k)`, the index expressions and the subtype;
// elaboration resolves the path.

#include <optional>
#include <string>

#include "vhdl-sema/analyze/expr/expressions.h"

namespace vexa::sema {

// The External expression typed with the name's subtype; none after a diagnostic.
std::optional<ExprId> analyze_external_name(Analyzer& a, const NodeRef& node);

// `<< signal .tb.u.s >>`: the class word and the path of an External expression, for messages.
std::string external_name_display(const Db& db, ExprId external);

}  // namespace vexa::sema
