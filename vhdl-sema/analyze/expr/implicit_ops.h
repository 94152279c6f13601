#pragma once
// The operations that every type declares implicitly: equality, ordering, logical, matching and
// condition operators, arithmetic, concatenation, shifts, minimum and maximum, to_string,
// deallocate and the file operations. Each is an ordinary subprogram declaration marked as
// predefined, in the current region of the Analyzer.

#include <optional>
#include <span>
#include <string_view>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// A new type has been entered: inside package STANDARD the predefined types are recorded and
// the operations of types declared before STRING wait in the deferred list; elsewhere the
// operations are declared at once.
void register_new_type(Analyzer& a, TypeId type, Span span);

// Declares all implicit operations of `type` into the current region. Nothing is declared while
// BOOLEAN or INTEGER is unknown.
void declare_implicit_operators(Analyzer& a, TypeId type, Span span);

// A predefined function whose parameters are constants of mode in, named "anonymous" when
// there is one and `l`, `r` when there are two or more.
DeclId declare_implicit_subprogram(Analyzer& a, std::string_view designator,
                                   std::span<const TypeId> params, TypeId result, PredefOp op,
                                   Span span);

// One named parameter of an implicit subprogram.
struct ImplicitParam {
    std::string_view name;
    std::optional<ExprId> default_value;
    TypeId type;
    ObjectClass cls = ObjectClass::Constant;
    Mode mode = Mode::In;
};

// A predefined function (with a result) or procedure (without) with named parameters.
DeclId declare_implicit_subprogram_named(Analyzer& a, std::string_view designator,
                                         std::span<const ImplicitParam> params,
                                         std::optional<TypeId> result, PredefOp op, Span span);

// The file operations of file type `file` whose values are of type `designated`.
void declare_file_operations(Analyzer& a, TypeId file, TypeId designated, Span span);

// The literal of that name of an enumeration type as an expression of `type`, or none.
std::optional<ExprId> enumeration_literal_expr(Db& db, TypeId type, std::string_view literal);

// The first type or subtype of that name declared in package STANDARD.
std::optional<TypeId> standard_type_named(const Db& db, std::string_view name);

}  // namespace vexa::sema
