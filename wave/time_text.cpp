#include "wave/time_text.h"

#include <fmt/format.h>

namespace vexa::wave {

namespace {

struct TimeUnit {
    unsigned long long divisor;
    int digits;
    const char* name;
};

constexpr TimeUnit kUnits[] = {
    {1000000000000000ULL, 15, "s"}, {1000000000000ULL, 12, "ms"}, {1000000000ULL, 9, "\xC2\xB5s"},
    {1000000ULL, 6, "ns"},          {1000ULL, 3, "ps"},           {1ULL, 0, "fs"},
};

// fmt 9 has no 128-bit integer formatting on every platform; write it by hand.
std::string u128_text(unsigned __int128 v) {
    if (v <= ~0ULL) return fmt::format("{}", static_cast<unsigned long long>(v));
    char buf[40];
    int n = 0;
    while (v != 0) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    return std::string(std::make_reverse_iterator(buf + n), std::make_reverse_iterator(buf));
}

}  // namespace

std::string format_time(unsigned __int128 fs) {
    if (fs == 0) return "0";
    const TimeUnit* unit = &kUnits[5];
    for (const TimeUnit& u : kUnits) {
        if (u.divisor <= fs) {
            unit = &u;
            break;
        }
    }
    const unsigned __int128 q = fs / unit->divisor;
    const unsigned long long r = static_cast<unsigned long long>(fs % unit->divisor);
    if (r == 0) return fmt::format("{} {}", u128_text(q), unit->name);
    std::string frac = fmt::format("{:0{}}", r, unit->digits);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    return fmt::format("{}.{} {}", u128_text(q), frac, unit->name);
}

}  // namespace vexa::wave
