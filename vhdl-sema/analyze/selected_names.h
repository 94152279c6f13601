#pragma once
// Selected names and library units (LRM 8.1, 8.3, 12.3).

#include <optional>
#include <span>
#include <string>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// The declaration a simple or selected name denotes in a declarative or context position: a
// library, a design unit, a package item. Reports its own diagnostics once, at the outermost
// name that failed.
std::optional<DeclId> resolve_selected_name(Analyzer& a, const NodeRef& name);

// The primary unit of a library, loaded on demand through the Analyzer's loader.
std::optional<DeclId> find_library_unit(Analyzer& a, LibraryId library, Symbol name);

// "library.package" of the package that directly declares `decl`; none elsewhere.
std::optional<std::string> unit_qualified_name(const Db& db, DeclId decl);

// Reports a name made visible by several use clauses; true when reported.
bool report_use_conflict(Analyzer& a, const NodeRef& node, Symbol name,
                         std::span<const DeclId> decls);

// The library whose Library declaration `decl` is.
std::optional<LibraryId> library_of_decl(const Db& db, DeclId decl);

}  // namespace vexa::sema
