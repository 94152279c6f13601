#pragma once
// The value of a static expression: an integer, a finite real, or not static.

#include <bit>
#include <cstdint>

namespace vexa::sema {

enum class StaticTag : uint32_t { Int = 0, Real = 1, None = 2 };

// An integer (also enumeration positions, physical values in primary units and BOOLEAN as
// 0/1), a finite real, or not static.
struct StaticValue {
    StaticTag tag = StaticTag::None;
    uint64_t payload = 0;

    static StaticValue of_int(int64_t v) { return {StaticTag::Int, static_cast<uint64_t>(v)}; }
    // A real that is not finite is not static.
    static StaticValue of_real(double v);
    static StaticValue none() { return {}; }

    bool is_int() const { return tag == StaticTag::Int; }
    bool is_real() const { return tag == StaticTag::Real; }
    bool is_static() const { return tag != StaticTag::None; }
    int64_t as_int() const;
    double as_real() const;
    // The value as a real (an Int converted).
    double to_real() const;

    friend bool operator==(const StaticValue& a, const StaticValue& b) {
        return a.tag == b.tag && (a.tag == StaticTag::None || a.payload == b.payload);
    }
};
static_assert(sizeof(StaticValue) == 16, "static values are 16 bytes");

}  // namespace vexa::sema
