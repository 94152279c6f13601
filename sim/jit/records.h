#pragma once
// Flat record layouts: a record value kept by compiled code as one block of bytes, its fields end
// to end in element order without padding (8-byte fields may be unaligned). The runtime reads and
// writes the same images (flat.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;
using sema::TypeId;

// The kind of a field: its bytes in the flat image.
enum class FlatKind : uint8_t {
    Int = 0,     // 8: an enumeration position, integer or physical count, little-endian
    Real = 1,    // 8: the binary64 bits
    Bytes = 2,   // one per element: an enumeration of at most 256 literals
    Ints = 3,    // eight per element: integer-like elements
    Record = 4,  // the nested record's image, in place
};

struct FlatLayout;

struct FlatField {
    FlatKind kind = FlatKind::Int;
    uint8_t ascending = 0;  // Bytes and Ints: 1 for `to`
    int64_t left = 0;       // Bytes and Ints: the left index
    uint64_t length = 0;    // Bytes and Ints: the element count
    uint64_t offset = 0;    // from the start of the image
    std::shared_ptr<const FlatLayout> record;  // Record: the nested layout
};

struct FlatLayout {
    std::vector<FlatField> fields;
    uint64_t size = 0;
    TypeId type;
};

inline constexpr uint64_t kMaxFlatRecordSize = 65536;

// The layouts computed so far, and the types that have none; grows only.
struct FlatLayouts {
    std::unordered_map<uint32_t, std::shared_ptr<const FlatLayout>> by_type;  // null: no layout
};

// The flat layout of record type (or subtype) `t`, computed at the first request and kept in
// `cache`; none for a type that is not a record, is record-constrained, holds a protected type,
// has an element that cannot be laid out or takes more than 65536 bytes.
std::shared_ptr<const FlatLayout> record_layout(ExecCtx& ctx, Frame& frame, FlatLayouts& cache, TypeId t);

}  // namespace vexa::sim
