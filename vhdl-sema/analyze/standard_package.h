#pragma once
// What package STANDARD adds beyond its text: the implicit operations of the universal types
// and of the types declared before STRING, the edge functions of BIT and BOOLEAN, the string
// conversions of BIT_VECTOR, and the database's record of the standard types.

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Whether a package of this name in this library is package STANDARD.
bool is_standard_package(const Db& db, LibraryId library, Symbol name);

// Runs after STANDARD's declarative items, with its region current.
void finish_standard_package(Analyzer& a);

}  // namespace vexa::sema
