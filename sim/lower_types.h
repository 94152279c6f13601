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

// The facts of one type (a subtype has its base type's kind, element and indexes).
struct TypeRow {
    enum : uint8_t {
        kScalar = 1,         // enumeration, integer, floating, physical or universal
        kScalarLike = 2,     // scalar, or a formal generic type of a scalar class
        kCheckable = 4,      // discrete or physical: its values are checked against a range
        kSubtype = 8,        // a subtype, not a base type
        kFloatingDef = 16,   // a floating-point type itself: `real_low`/`real_high` hold
        kIntegerClass = 32,  // integer, universal integer or an integer generic
        kFloatingClass = 64, // floating, universal real or a floating generic
    };
    TypeId base{};
    TypeId element{};  // arrays: the element subtype
    TypeId index{};    // arrays: the first index subtype
    RunKind kind = RunKind::Incomplete;
    uint8_t dims = 0;  // arrays: the number of indexes
    uint8_t flags = 0;
    // Records: the element subtypes are `RunTypes::field_types[first_field, +field_count)`.
    uint32_t first_field = 0;
    uint32_t field_count = 0;
    double real_low = 0;
    double real_high = 0;

    bool is_array() const { return kind == RunKind::Array; }
    bool is_record() const { return kind == RunKind::Record; }
    bool has(uint8_t f) const { return (flags & f) != 0; }
};

// One row per type of the design, by `TypeId`; an id outside the table has an empty row.
struct RunTypes {
    std::vector<TypeRow> rows;
    std::vector<TypeId> field_types;

    const TypeRow& operator[](TypeId t) const {
        static const TypeRow kNone{};
        return t.value < rows.size() ? rows[t.value] : kNone;
    }
    // The subtype of field `i` of a record row; none beyond its fields.
    TypeId field_type(const TypeRow& r, uint32_t i) const {
        return i < r.field_count ? field_types[r.first_field + i] : TypeId::none();
    }
};

RunTypes lower_types(const sema::Db& db);

}  // namespace vexa::sim
