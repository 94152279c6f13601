#pragma once
// The run-time facts of the types of a design (`RunTypes`): one row per type, settled once from
// the analysed design, so that the interpreter asks a flat table, not the analysed records,
// while the design runs.

#include <cstdint>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

using sema::TypeId;

// The class of a type's base type.
enum class RunKind : uint8_t {
    Enumeration = 0,
    Integer,
    Floating,
    Physical,
    Array,
    Record,
    Access,
    File,
    Protected,
    Incomplete,
    Generic,
    UniversalInteger,
    UniversalReal,
};

// The kinds of a subtype's constraint.
enum class RunConstraintKind : uint8_t { None = 0, Range, Index, Record };

// A subtype's constraint: for `Range` its range; for `Index` one range per dimension
// (`RunTypes::index_ranges[first_index, +index_count)`, an invalid id where open) and the
// element's constraint; for `Record` the constrained fields
// (`RunTypes::field_constraints[first_field, +field_count)`).
struct RunConstraint {
    static constexpr uint32_t kNone = UINT32_MAX;
    RunConstraintKind kind = RunConstraintKind::None;
    sema::RangeId range = sema::RangeId::none();
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    uint32_t element = kNone;
    uint32_t first_field = 0;
    uint32_t field_count = 0;
};

// One constrained field of a record constraint.
struct FieldConstraint {
    uint32_t position = 0;
    uint32_t constraint = RunConstraint::kNone;
};

// The range of a floating-point subtype's range constraint: explicit bounds, or the range of a
// type mark (reversed by 'reverse_range).
struct RealBounds {
    enum : uint8_t { kOther = 0, kExplicit, kTypeRange };
    uint8_t kind = kOther;
    bool flip = false;  // kExplicit: downto; kTypeRange: reversed
    sema::ExprId left = sema::ExprId::none();
    sema::ExprId right = sema::ExprId::none();
    TypeId mark{};
};

// The facts of one type (a subtype has its base type's kind, element and indexes).
struct TypeRow {
    enum : uint16_t {
        kScalar = 1,         // enumeration, integer, floating, physical or universal
        kScalarLike = 2,     // scalar, or a formal generic type of a scalar class
        kCheckable = 4,      // discrete or physical: its values are checked against a range
        kSubtype = 8,        // a subtype, not a base type
        kFloatingDef = 16,   // a floating-point type itself: `real_low`/`real_high` hold
        kIntegerClass = 32,  // integer, universal integer or an integer generic
        kFloatingClass = 64, // floating, universal real or a floating generic
        kIntRange = 128,     // an enumeration, integer, physical or universal integer type
                             // itself: `low`/`high` hold its range
        kStdUlogic = 256,    // of the base type STD_ULOGIC
        kCharacterArray = 512,   // a one-dimensional array of an enumeration with characters
        kHoldsProtected = 1024,  // a protected type, or a composite with one inside
        kReturnSubtype = 2048,   // the subtype of a return identifier
    };
    TypeId base{};
    TypeId element{};  // arrays: the element subtype
    TypeId index{};    // arrays: the first index subtype
    TypeId parent{};  // subtypes: the subtype it constrains
    RunKind kind = RunKind::Incomplete;
    uint8_t dims = 0;  // arrays: the number of indexes
    uint16_t flags = 0;
    // Subtypes: its constraint in `RunTypes::constraints`.
    uint32_t constraint = RunConstraint::kNone;
    // Records: the element subtypes are `RunTypes::field_types[first_field, +field_count)`.
    uint32_t first_field = 0;
    uint32_t field_count = 0;
    double real_low = 0;
    double real_high = 0;
    int64_t low = 0;
    int64_t high = 0;
    // Floating-point subtypes with a range constraint: its range in `RunTypes::real_bounds`.
    uint32_t real_bounds = RunConstraint::kNone;
    TypeId designated = TypeId::none();  // access types: the designated subtype

    bool is_array() const { return kind == RunKind::Array; }
    bool is_record() const { return kind == RunKind::Record; }
    bool has(uint16_t f) const { return (flags & f) != 0; }
};

// One row per type of the design, by `TypeId`; an id outside the table has an empty row.
struct RunTypes {
    std::vector<TypeRow> rows;
    std::vector<TypeId> field_types;
    std::vector<sema::Symbol> field_names;  // beside `field_types`
    std::vector<RunConstraint> constraints;
    std::vector<sema::RangeId> index_ranges;
    std::vector<FieldConstraint> field_constraints;
    std::vector<RealBounds> real_bounds;

    const TypeRow& operator[](TypeId t) const {
        static const TypeRow kNone{};
        return t.value < rows.size() ? rows[t.value] : kNone;
    }
    // The subtype of field `i` of a record row; none beyond its fields.
    TypeId field_type(const TypeRow& r, uint32_t i) const {
        return i < r.field_count ? field_types[r.first_field + i] : TypeId::none();
    }
    // The constraint of a subtype row; none for base types and subtypes without one.
    const RunConstraint* constraint_of(const TypeRow& r) const {
        return r.constraint == RunConstraint::kNone ? nullptr : &constraints[r.constraint];
    }
    const RunConstraint* constraint_at(uint32_t k) const {
        return k == RunConstraint::kNone ? nullptr : &constraints[k];
    }
    // Range `i` of an index constraint; invalid where open or beyond its dimensions.
    sema::RangeId index_range(const RunConstraint& c, uint32_t i) const {
        return i < c.index_count ? index_ranges[c.first_index + i] : sema::RangeId::none();
    }
};

RunTypes lower_types(const sema::Db& db);

}  // namespace vexa::sim
