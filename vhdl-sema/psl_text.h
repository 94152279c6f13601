#pragma once
// The text of analysed PSL directives, as dumps and tests read them: variants by name, fields in
// record order, names of declarations by their text.

#include <string>

#include "vhdl-sema/db.h"
#include "vhdl-sema/psl_records.h"

namespace vexa::sema {

std::string psl_expr_text(const Db& db, ExprId e);
std::string psl_sequence_text(const Db& db, const AnalyzedSequence& s);
std::string psl_property_text(const Db& db, const AnalyzedProperty& p);
std::string psl_directive_text(const Db& db, const PslDirective& d);

}  // namespace vexa::sema
