// Human-readable simulation time: femtoseconds in the largest unit reached.
#pragma once

#include <string>

namespace vexa::wave {

// 0 -> "0"; otherwise "<q> <unit>" or "<q>.<fraction> <unit>" without trailing zeros.
std::string format_time(unsigned __int128 fs);

}  // namespace vexa::wave
