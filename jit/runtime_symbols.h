#pragma once
// The runtime functions that compiled code calls, as the simulator hands them to the back end:
// named functions, and the table that ties a runtime operation number to its own function.

#include <cstdint>
#include <optional>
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

// Where the simulator's records keep what a zero-delay drive of a one-byte scalar reads and
// writes when the process's own driver is the only driver of its signal, so that compiled code
// makes such a drive itself and calls the operation's function for every other case. Offsets
// are in bytes; the vectors are (begin, end, end of storage) pointer triples.
// A scalar drive after a delay that the kernel would hold in the driver's record is made too when
// `vexa_rt_mark_later` (driver, due) is named: it puts the driver on the timers.
struct DriveLayout {
    uint8_t op = 0;             // the `Rt` operation: (row, value, delay)
    uint32_t kernel = 0;        // RtContext: the kernel state
    uint32_t effect = 0;        // runtime state (RtContext::state): the effect flag, one byte
    // Kernel state.
    uint32_t driver_ids = 0;    // u32: drivers below it are plain ones
    uint32_t drivers = 0;       // vector of driver records
    uint32_t current = 0;       // u32: the running process
    uint32_t values = 0;        // vector of bytes: the value arena
    uint32_t cycle = 0;         // u64
    uint32_t now = 0;           // u64: femtoseconds
    uint32_t listing = 0;       // u8: unchanged drives are kept in `unchanged`
    uint32_t active = 0;        // vector of u32 driver ids
    uint32_t unchanged = 0;     // vector of (u32 signal, u32 driver)
    // Driver record.
    uint32_t driver_size = 0;
    uint32_t last_update = 0;   // u64
    uint32_t held = 0;          // u64, unaligned: the held transaction's time
    uint32_t queue_count = 0;   // u32: the transactions of the ring
    uint32_t signal = 0;        // u32
    uint32_t owner_size = 0;    // u64: owner | window size << 32
    uint32_t value_at = 0;      // u32
    uint32_t next_at = 0;       // u32
    uint32_t shape = 0;         // u32
    uint32_t flags = 0;         // u32: four flag bytes
    uint32_t sole_shape = 0;    // `shape` of a sole driver without extras
    uint32_t kept_mask = 0;     // flags that forbid keeping an unchanged drive
    uint32_t listed = 0;        // the listed flag
    uint32_t has_next = 0;      // the pending-value flag
    uint32_t windowed = 0;      // `shape`'s window bit
    uint32_t listed_at = 0;     // u8: the listed flag's own byte
    uint32_t pending = 0;       // the flags of a pending whole value
    uint64_t never = 0;         // the held time of none
    // Whole-window drives of byte arrays (`Drive8` whose 6th word is 1).
    uint8_t bytes_op = 0;       // the `Rt` operation: (row, bytes, count, delay, position, 1)
    uint32_t window_lo = 0;     // u32: where the window starts in the signal's value
    uint32_t own_parts = 0;     // `shape`'s bit: parts other than the window alone
};

// What the back end binds. Every function takes the context first and words after it, and
// returns one word (statuses and flags are words too).
struct RuntimeSymbols {
    std::vector<RuntimeSymbol> named;  // vexa_rt_op, vexa_rt_sync, ...
    std::vector<RuntimeRow> table;     // `Rt` operations with their own function
    std::optional<DriveLayout> drives;  // none: every drive calls the runtime
    // The `Not8` result of each byte value it takes; empty: every `Not8` calls the runtime.
    std::vector<uint8_t> logic_not;
    // The `Map8` result of each operator (0 to 5) and pair of byte values it takes, at
    // 81 * op + 9 * left + right; empty: every `Map8` calls the runtime.
    std::vector<uint8_t> logic_map;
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
// The byte-wise `not` of std_ulogic positions (dst, src, length): one byte inline.
inline constexpr uint8_t kNot8 = 69;
// The byte-wise and/or/xor/nand/nor/xnor of std_ulogic positions (op, dst, left, right, length):
// one byte inline.
inline constexpr uint8_t kMap8 = 68;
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
