#pragma once
// The runtime functions that compiled code calls, as the simulator hands them to the back end:
// named functions, and the table that ties a runtime operation number to its own function.

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::jit {

struct RuntimeSymbol {
    std::string name;
    uint64_t address = 0;
};

struct RuntimeRow {
    uint8_t op = 0;  // the operation number `Rt` names
    std::string name;
    uint64_t address = 0;
};

// What the back end binds. Every function takes the context first and words after it, and
// returns one word (statuses and flags are words too).
struct RuntimeSymbols {
    std::vector<RuntimeSymbol> named;  // vexa_rt_op, vexa_rt_sync, ...
    std::vector<RuntimeRow> table;     // `Rt` operations with their own function
};

// The runtime operation numbers that the lowering itself calls (the simulator's numbering; it
// asserts that they match).
namespace rt_op {
inline constexpr uint8_t kArithError = 24;
// Function and procedure calls and drives go to `vexa_rt_callx` with the argument pairs that
// `Arg` wrote.
inline constexpr uint8_t kCall = 21;
inline constexpr uint8_t kCallProc = 49;
inline constexpr uint8_t kDrive = 59;
inline constexpr uint8_t kHandOver = 42;
inline constexpr uint8_t kSave = 60;
inline constexpr uint8_t kSuspend = 65;
inline constexpr uint8_t kRangeErrorTy = 79;
inline constexpr uint8_t kAllocSlow = 83;
inline constexpr uint8_t kLocateError = 86;
// REAL operations the lowering computes inline, calling the runtime only when a result is not
// finite or a check fails.
inline constexpr uint8_t kRealArith = 129;
inline constexpr uint8_t kRealCmp = 130;
inline constexpr uint8_t kRealOfInt = 131;
inline constexpr uint8_t kIntOfReal = 132;
inline constexpr uint8_t kRealCheck = 133;
}  // namespace rt_op

}  // namespace vexa::jit
