#pragma once
// The common drive of an integer or one-byte scalar signal from compiled code, inline in the
// runtime function that compiled code calls.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "jit/rt_context.h"
#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "sim/interp/interp.h"
#include "sim/jit/runtime.h"
#include "sim/jit/signals.h"
#include "sim/jit/translate.h"

namespace vexa::sim {

// `drive_int`'s common case: a scalar on the process's own driver, a value in its subtype, a
// delay that is not negative and no transport drive of zero delay. False, with nothing done,
// when the drive is not that case. It reads the process's drive row alone, not the unit.
[[gnu::always_inline]] inline bool drive_int_common(jit::RtContext* ctx, uint64_t s, int64_t v, int64_t d) {
    if (s >= ctx->driver_count) [[unlikely]]
        return false;
    const jit::DriveRow& r = ctx->driver_table[s];
    const bool eight = r.scalar == 1, transport = r.transport;
    if (r.driver == UINT32_MAX || r.scalar > 1 || d < 0 || v < r.lo || v > r.hi || (d == 0 && transport)) [[unlikely]]
        return false;
    RtState& st = *static_cast<RtState*>(ctx->state);
    kernel::KernelState& k = st.exec->kernel;
    const kernel::DriverId driver{r.driver};
    st.effect = true;
    if (d == 0 && !eight) {
        kernel::drive_zero_delay_byte(k, driver, static_cast<uint8_t>(v));
        return true;
    }
    uint8_t word[8];
    std::memcpy(word, &v, 8);  // least significant byte first
    const std::span<const uint8_t> bytes(word, eight ? 8 : 1);
    if (d == 0)
        kernel::drive_zero_delay(k, driver, bytes);
    else
        kernel::schedule_value(k, driver, bytes, static_cast<uint64_t>(d),
                               transport ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial());
    return true;
}

}  // namespace vexa::sim
