// Byte buffers written as lists of numbers, for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "wave/bytes.h"

namespace vexa::wave::testing {

inline ByteBuf bytes(std::initializer_list<int> list) {
    ByteBuf out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

}  // namespace vexa::wave::testing
