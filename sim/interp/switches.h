#pragma once
// The engine's switches and its stop hook, per thread. The programs read their environment and
// options and install the switches on the thread that elaborates and runs; no library reads the
// environment for them.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/interp/interp.h"

namespace vexa::sim {

struct EngineSwitches {
    uint64_t step_budget = kDefaultStepBudget;  // VEXA_STEP_BUDGET
    bool trace_ops = false;                     // VEXA_TRACE_OPS
    GcMode gc = GcMode::On;                     // VEXA_GC
    uint8_t vprof = 0;                          // VEXA_VPROF: 0 off, 1 on, 2 split by process
    uint64_t vprof_rows = 60;                   // VEXA_VPROF_ROWS
    bool no_native = false;                     // VEXA_NO_NATIVE
    bool native_log = false;                    // VEXA_NATIVE_LOG
    bool no_triggers = false;                   // VEXA_NO_TRIGGERS
};

// The switches of this thread (the defaults until a program installs others).
const EngineSwitches& engine_switches();
// Replaces this thread's switches; takes effect for interpreters and elaborations made after it
// (the step budget and the native selection at once).
void set_engine_switches(const EngineSwitches& switches);

// Reads the switches through `lookup` (name -> value when set); programs pass their cached
// environment accessor.
using SwitchLookup = std::optional<std::string_view> (*)(std::string_view name);
EngineSwitches parse_engine_switches(SwitchLookup lookup);

// Operations a process activation runs between two looks at the stop request.
inline constexpr uint64_t kStopCheckSteps = 4096;
// The last operations before an activation's step limit run interpreted, one by one, so that the
// limit stops the process at the same operation whether its code is compiled or not (compiled
// code looks at its budget only at a loop's back edge).
inline constexpr uint64_t kLimitInterpreted = 4096;
// Where compiled code of an activation limited to `limit` operations stops taking them.
inline constexpr uint64_t compiled_step_end(uint64_t limit) {
    return limit == UINT64_MAX ? limit : limit > kLimitInterpreted ? limit - kLimitInterpreted : 0;
}

// What a call counts as in the step budget, in operations, besides its body's work.
inline constexpr uint64_t kCallWork = 8;
// A native call counts as a body would: by the elements of its array arguments, `elements` in all.
constexpr uint64_t native_call_work(uint64_t elements) { return kCallWork + elements / 8; }

// The request word this thread's runs look at, written by other threads (or a signal handler):
// bit 0 asks for a pause, the bits from 8 on for a stop. A process that has run
// kStopCheckSteps operations in one activation looks at it: on a stop the kernel's stop is set
// (every process yields at its next step and the slice ends as for a stop); on a pause that
// process alone yields, so that the slice ends within its budget. None: no request can come.
void set_stop_request(const std::atomic<uint32_t>* request);

enum class StopSeen : uint8_t { None = 0, Stop = 1, Pause = 2 };
// What the request word asks now; a stop sets the kernel's stop.
StopSeen stop_request_seen(kernel::KernelState& kernel);

}  // namespace vexa::sim
