#pragma once
// Texts that name one declaration: its name followed, for a subprogram, by its signature.

#include <string>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

// The declaration's name symbol as interned (an operator with its double quotes); for a
// subprogram followed by "[", its parameter type names lower-cased and joined by ",", then
// " return " and the return type name for a function, and "]": "resize[unresolved_signed,
// natural return unresolved_signed]", "p[]".
std::string decl_signature_text(const sema::Db& db, sema::DeclId d);

// The text of one declaration in a path name: `decl_signature_text` from VHDL-2002 on, the name
// alone in VHDL-1993.
std::string decl_name_text(const sema::Db& db, sema::DeclId d);

}  // namespace vexa::sim
