#pragma once
// The identifiers of the semantic database: strong 32-bit indexes into its tables.

#include "vhdl-sema/containers.h"
#include "vhdl-syntax/token.h"

namespace vexa::sema {

using syntax::Span;
using syntax::VhdlVersion;

struct SymbolTag;
struct TypeTag;
struct DeclTag;
struct RegionTag;
struct LibraryTag;
struct FileTag;
struct ExprTag;
struct RangeTag;
struct PartTag;
struct ClausesTag;

using Symbol = Id32<SymbolTag>;      // index into the string table
using TypeId = Id32<TypeTag>;        // index into `types`
using DeclId = Id32<DeclTag>;        // index into `decls`
using RegionId = Id32<RegionTag>;    // index into `regions`
using LibraryId = Id32<LibraryTag>;  // index into `libraries` (the library index)
using FileId = Id32<FileTag>;        // index into the design's file table
using ExprId = Id32<ExprTag>;        // index of an analysed expression node in `exprs`
using RangeId = Id32<RangeTag>;      // index of an analysed range in `exprs`
using PartId = Id32<PartTag>;        // index into `statement_parts`
using ClausesId = Id32<ClausesTag>;  // index into `region_clauses`

// The class of an object (also of an external name).
enum class ObjectClass : uint8_t {
    Constant = 0,
    Signal = 1,
    Variable = 2,
    SharedVariable = 3,
    File = 4
};

// Fixed entries of every database.
inline constexpr Symbol kUniversalIntegerName{0};
inline constexpr Symbol kUniversalRealName{1};
inline constexpr TypeId kUniversalInteger{0};
inline constexpr TypeId kUniversalReal{1};
inline constexpr RegionId kRootRegion{0};
inline constexpr RegionId kLibraryRegion{1};
inline constexpr FileId kBuiltinFile{0};
inline constexpr PartId kEmptyPart{0};  // the one empty statement part, shared

}  // namespace vexa::sema
