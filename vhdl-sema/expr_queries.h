#pragma once
// Small queries over analysed expressions and declarations that the analyses share: operator
// designators, walks to the object or declaration an expression names, searches among
// subprograms and region declarations, and the first error of a diagnostic list.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-sema/db.h"
#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/token.h"

namespace vexa::sema {

// The operator symbol, in double quotes, of a function named by this token (`"+"`, `"and"`,
// `"?/="`); none for a token that is no operator.
std::optional<std::string_view> operator_designator(syntax::TokenKind kind);

// The object an actual names: through indexed names, slices, element selections, type
// conversions and calls of one argument of subprograms that are not predefined.
std::optional<DeclId> expr_object_decl(const Db& db, ExprId expr);

// The declaration of the name at the root of an index, slice or field chain; none when the root
// is not a name.
std::optional<DeclId> name_prefix_decl(const Db& db, ExprId expr);

// Whether a Name in the expression denotes one of `decls` (call arguments, index prefixes and
// indexes, aggregate values, and the prefix or operand of slices, selections, dereferences,
// qualified expressions and conversions).
bool expr_names_any(const Db& db, ExprId expr, std::span<const DeclId> decls);

// Whether evaluating the expression reads a signal, a variable or a shared variable, also
// through element selections, slices (prefix and bounds), object aliases, operands and
// arguments.
bool expr_reads_signal(const Db& db, ExprId expr);

// The first loop parameter, variable or signal that the expression reads; none when it reads none.
std::optional<DeclId> first_dynamic_name(const Db& db, ExprId expr);

// The declaration at the root of a name: through indexed names, slices and selections.
std::optional<DeclId> expr_named_decl(const Db& db, ExprId expr);

// The first candidate (an Alias replaced by its target) that is a subprogram with these
// parameter base types, a function exactly when asked, and for a function this result base type.
std::optional<DeclId> find_by_profile(const Db& db, std::span<const DeclId> candidates,
                                      std::span<const TypeId> params, bool is_function,
                                      std::optional<TypeId> return_type);

// For each operator text in order, the first visible user-declared (not predefined) function of
// that designator with two parameters of `type`'s base type and a BOOLEAN result. `visible`
// gives the declarations a name denotes from the current region. Nothing while BOOLEAN is not
// known.
using VisibleDeclsFn = std::function<std::vector<DeclId>(Symbol)>;
std::vector<std::pair<Symbol, DeclId>> user_relational_operators(
    Db& db, std::span<const std::string_view> operators, TypeId type,
    const VisibleDeclsFn& visible);

// The declarations among `decls` that belong with base type `type`: its enumeration literals and
// units, and operator or predefined subprograms with a parameter or result of that base type.
std::vector<std::pair<Symbol, DeclId>> region_decls_of_type(const Db& db,
                                                            std::span<const DeclId> decls,
                                                            TypeId type);

// The candidates left when predefined operations returning a universal type are set aside
// (except those with a parameter of a physical type).
std::vector<DeclId> preferred_candidates(const Db& db, std::span<const DeclId> candidates);

// `first`, then the declarations of `name` in each region's name map, region by region.
std::vector<DeclId> decls_named_in(const Db& db, Symbol name, std::span<const RegionId> regions,
                                   std::span<const DeclId> first = {});

// The rule of the first diagnostic that is still an error after the overrides; none when none
// is.
std::optional<syntax::Rule> first_error_rule(std::span<const syntax::Diagnostic> diagnostics,
                                             const syntax::RuleOverrides& overrides);

}  // namespace vexa::sema
