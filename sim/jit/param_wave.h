#pragma once
// Signal-parameter drives of resumable procedure code that go straight to the kernel: a whole
// scalar parameter given one or two waveform elements the code computed (a clock's
// `c <= '0' after t1, '1' after t2`), scheduled on the running process's driver of the actual
// without filling the frame or evaluating anything again. Whatever the drive does not take, the
// interpreter makes from the frame filled at the assignment.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit

namespace vexa::kernel {
struct SignalRepr;
}

namespace vexa::sim {

// A drive's static part: the parameter's slot, the target subtype's bounds (the values are
// checked against them), the delay mechanism and the number of elements (1 or 2).
struct ParamWave {
    uint32_t slot = 0;
    int64_t lo = 0, hi = 0;
    bool transport = false;
    uint8_t elements = 1;

    friend bool operator==(const ParamWave&, const ParamWave&) = default;
};

// The entries the table holds at most.
inline constexpr uint32_t kParamWaveLimit = uint32_t{1} << 14;

// The number of entry `w`, adding it when it is new; none when the table is full.
std::optional<uint32_t> shared_param_wave(const ParamWave& w);

// The bytes of scalar word `v` in a signal of representation `repr` (a logic byte or a word,
// least significant byte first); 0 for any other representation.
size_t scalar_wave_bytes(const kernel::SignalRepr& repr, uint64_t v, uint8_t* out);

// Binds the runtime function of this module.
void add_param_wave_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

extern "C" {
// Drives the parameter of entry `entry` of the frame at `depth` with `v0` after `d0` fs (and,
// with two elements, `v1` after `d1`). 0 done; 1 when nothing was driven and the code leaves at
// the assignment for the interpreter to make it (the actual is not a whole signal this process
// drives, a value lies outside the subtype, a delay is negative or the delays do not ascend).
uint64_t vexa_rt_param_wave(vexa::jit::RtContext* ctx, uint64_t entry, uint64_t v0, uint64_t d0, uint64_t v1,
                            uint64_t d1, uint64_t depth) noexcept;
}
