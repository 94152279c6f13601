#pragma once
// The record that compiled code and the runtime functions share (`RtContext`), the byte arena's
// cursor pair and the direct signal entry. Compiled code reads their fields at the offsets
// asserted here; the lowering takes them from these constants.

#include <cstddef>
#include <cstdint>

namespace vexa::jit {

// The bump region that compiled code takes bytes from; `AllocSlow` serves what passes `end`.
struct ByteArena {
    uint8_t* cur = nullptr;
    uint8_t* end = nullptr;
};

// One signal that compiled code reads directly: its current and previous value bytes, the cycle
// of its last event, its length in bytes.
struct SigEntry {
    const uint8_t* value = nullptr;
    const uint8_t* previous = nullptr;
    const uint64_t* stamp = nullptr;
    uint64_t len = 0;
};

// Per signal that a process's compiled code drives: its kernel driver (UINT32_MAX: none) and
// what the common drive of a scalar checks without reading the unit: the target subtype's
// bounds, the scalar's size (0 one byte, 1 eight bytes; above 1 not a scalar, or bounds beyond
// 32 bits: the general drive) and whether the drive is a transport one. A port's window over
// its actual, never a scalar, keeps its first byte in the actual where the low bound would be.
struct DriveRow {
    uint32_t driver = UINT32_MAX;
    union {
        uint32_t first = UINT32_MAX;
        int32_t lo;
    };
    int32_t hi = 0;
    uint8_t scalar = UINT8_MAX;
    bool transport = false;
};

// Per entry into compiled code. Everything per process (signals, drivers, slots) comes through
// here or the runtime, never as constants in the code, so one compiled unit serves every process
// that shares its code.
struct RtContext {
    uint8_t bail_out = 0;            // give up now
    uint32_t position = 0;           // source byte offset of the running operation, plus one
    uint32_t file = 0;               // its file, plus one
    uint32_t driver_count = 0;       // the rows of `driver_table`
    ByteArena* arena = nullptr;
    const SigEntry* signal_table = nullptr;
    uint64_t cycle = 0;              // the kernel's cycle at entry
    uint64_t now = 0;                // femtoseconds
    uint8_t stopped = 0;             // stop seen after a procedure call
    uint8_t suspended = 0;
    const uint8_t* stop_request = nullptr;
    void* kernel = nullptr;          // the kernel state, for drives made inline
    void* state = nullptr;           // the runtime's per-entry state
    const void* code = nullptr;      // the running unit's record
    void* exec = nullptr;            // the running process's execution context
    void* scope = nullptr;           // the interpreter frame the code runs for
    const DriveRow* driver_table = nullptr;  // per driven signal of the process
};

namespace rt_offset {
inline constexpr size_t kBailOut = 0;
inline constexpr size_t kPosition = 4;
inline constexpr size_t kFile = 8;
inline constexpr size_t kDriverCount = 12;
inline constexpr size_t kArena = 16;
inline constexpr size_t kSignalTable = 24;
inline constexpr size_t kCycle = 32;
inline constexpr size_t kNow = 40;
inline constexpr size_t kStopped = 48;
inline constexpr size_t kSuspended = 49;
inline constexpr size_t kStopRequest = 56;
inline constexpr size_t kKernel = 64;
inline constexpr size_t kState = 72;
inline constexpr size_t kCode = 80;
inline constexpr size_t kExec = 88;
inline constexpr size_t kScope = 96;
inline constexpr size_t kDriverTable = 104;
inline constexpr size_t kSize = 112;
inline constexpr size_t kArenaCur = 0;
inline constexpr size_t kArenaEnd = 8;
inline constexpr size_t kSigValue = 0;
inline constexpr size_t kSigPrevious = 8;
inline constexpr size_t kSigStamp = 16;
inline constexpr size_t kSigLen = 24;
inline constexpr size_t kSigEntrySize = 32;
}  // namespace rt_offset

static_assert(offsetof(RtContext, bail_out) == rt_offset::kBailOut);
static_assert(offsetof(RtContext, position) == rt_offset::kPosition);
static_assert(offsetof(RtContext, file) == rt_offset::kFile);
static_assert(offsetof(RtContext, driver_count) == rt_offset::kDriverCount);
static_assert(offsetof(RtContext, arena) == rt_offset::kArena);
static_assert(offsetof(RtContext, signal_table) == rt_offset::kSignalTable);
static_assert(offsetof(RtContext, cycle) == rt_offset::kCycle);
static_assert(offsetof(RtContext, now) == rt_offset::kNow);
static_assert(offsetof(RtContext, stopped) == rt_offset::kStopped);
static_assert(offsetof(RtContext, stop_request) == rt_offset::kStopRequest);
static_assert(offsetof(RtContext, suspended) == rt_offset::kSuspended);
static_assert(offsetof(RtContext, kernel) == rt_offset::kKernel);
static_assert(offsetof(RtContext, state) == rt_offset::kState);
static_assert(offsetof(RtContext, code) == rt_offset::kCode);
static_assert(offsetof(RtContext, exec) == rt_offset::kExec);
static_assert(offsetof(RtContext, scope) == rt_offset::kScope);
static_assert(offsetof(RtContext, driver_table) == rt_offset::kDriverTable);
static_assert(sizeof(RtContext) == rt_offset::kSize);
static_assert(offsetof(ByteArena, cur) == rt_offset::kArenaCur);
static_assert(offsetof(ByteArena, end) == rt_offset::kArenaEnd);
static_assert(offsetof(SigEntry, value) == rt_offset::kSigValue);
static_assert(offsetof(SigEntry, previous) == rt_offset::kSigPrevious);
static_assert(offsetof(SigEntry, stamp) == rt_offset::kSigStamp);
static_assert(offsetof(SigEntry, len) == rt_offset::kSigLen);
static_assert(sizeof(SigEntry) == rt_offset::kSigEntrySize);
static_assert(sizeof(DriveRow) == 16, "four rows a cache line");

}  // namespace vexa::jit
