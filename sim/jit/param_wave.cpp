/*
 * Lets compiled code drive a signal parameter through one runtime call. The call finds the static
 * part by entry number and the actual through the frame, and makes its tests before it touches the
 * kernel, so that a return of 1 leaves nothing half done. From the moment `effect` is set it
 * returns 0, and an exception is handed over in the run state instead of being thrown.
 */
#include "sim/jit/param_wave.h"

#include <array>
#include <cstring>
#include <exception>
#include <span>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "kernel/drive.h"
#include "kernel/kernel_state.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/jit/deopt.h"
#include "sim/jit/interned_table.h"
#include "sim/jit/runtime.h"
#include "sim/signal_ref.h"
#include "sim/value.h"

namespace vexa::sim {

namespace {

InternedTable<ParamWave, kParamWaveLimit> g_waves;

}  // namespace

// `out` must have room for 8 bytes. A logic signal qualifies only with a single element, and on a
// return of 0 nothing is written.
size_t scalar_wave_bytes(const kernel::SignalRepr& repr, uint64_t v, uint8_t* out) {
    if (repr.kind == kernel::ReprKind::Logic && repr.count == 1) {
        out[0] = static_cast<uint8_t>(v);
        return 1;
    }
    if (repr.kind != kernel::ReprKind::Int) return 0;
    std::memcpy(out, &v, 8);
    return 8;
}

std::optional<uint32_t> shared_param_wave(const ParamWave& w) { return g_waves.intern(w); }

void add_param_wave_symbols(jit::RuntimeSymbols& s) {
    s.table.push_back({static_cast<uint8_t>(OpKind::ParamWave), "vexa_rt_param_wave",
                       reinterpret_cast<uint64_t>(&vexa_rt_param_wave)});
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

extern "C" uint64_t vexa_rt_param_wave(RtContext* ctx, uint64_t entry, uint64_t v0, uint64_t d0, uint64_t v1,
                                       uint64_t d1, uint64_t depth) noexcept {
    namespace k = vexa::kernel;
    auto* st = static_cast<RtState*>(ctx->state);
    const ParamWave* e = g_waves.at(entry);
    // The frame is used only if the saved state belongs to the depth the code was called at;
    // otherwise the slot number could address another frame's variable.
    Frame* f = e && st && st->exec && st->deopt && st->deopt->depth == depth ? target_frame(*st->deopt) : nullptr;
    if (!f || !f->scope || e->slot >= f->scope->slots.size()) return 1;
    // An injected give-up leaves at the assignment, as any drive this does not take.
    if (runtime_fault_injected(ctx)) {
        // The flag is cleared because returning 1 already makes the code leave; a set flag goes
        // with a stored exception.
        ctx->bail_out = 0;
        return 1;
    }
    const std::optional<Value>& p = f->scope->slots[e->slot];
    if (!p || !p->is_signal()) return 1;
    const SignalRef& r = p->signal();
    const std::array<int64_t, 2> v{static_cast<int64_t>(v0), static_cast<int64_t>(v1)};
    const std::array<int64_t, 2> d{static_cast<int64_t>(d0), static_cast<int64_t>(d1)};
    const size_t n = e->elements;
    if (r.parts || n < 1 || n > 2 || (r.view && scalar_count(r.view->shape) != 1)) return 1;
    // Only the first `n` pairs are tested. Delays 0 and 5 pass, while 5 and 5 fail because they
    // must strictly ascend.
    for (size_t i = 0; i < n; ++i)
        if (v[i] < e->lo || v[i] > e->hi || d[i] < 0 || (i > 0 && d[i] <= d[i - 1])) return 1;
    ExecCtx& ex = *st->exec;
    SignalId signal = r.id;
    const uint32_t* driver_index = ex.process.process_drivers.get(signal);
    // A signal the process has no driver for may have a substitute that it drives; the
    // representation below is then the substitute's.
    if (!driver_index)
        if (const SignalId* sub = ex.interp.driving_substitutes.get(signal)) {
            signal = *sub;
            driver_index = ex.process.process_drivers.get(signal);
        }
    if (!driver_index || k::idx(signal) >= ex.kernel.signals.size()) return 1;
    const k::SignalRepr repr = ex.kernel.signals[k::idx(signal)].repr;
    std::array<std::array<uint8_t, 8>, 2> bytes;
    size_t width = 0;
    if (r.view) {
        // An element of a logic vector: its byte inside the driver's value.
        if (repr.kind != k::ReprKind::Logic || r.view->offset >= repr.count) return 1;
        width = 1;
        for (size_t i = 0; i < n; ++i) bytes[i][0] = static_cast<uint8_t>(v[i]);
    } else {
        for (size_t i = 0; i < n; ++i) width = scalar_wave_bytes(repr, static_cast<uint64_t>(v[i]), bytes[i].data());
    }
    if (width == 0) return 1;
    const k::DriverId driver{*driver_index};
    const k::DelayMechanism m = e->transport ? k::DelayMechanism::transport() : k::DelayMechanism::inertial();
    if (r.view) {
        const auto at = static_cast<uint32_t>(r.view->offset);
        try {
            // Set before the kernel is called, so a call that throws midway still counts as having
            // had an effect.
            st->effect = true;
            // One element without delay, inertial, is driven directly, and one with a delay is
            // scheduled alone. The last branch takes two elements, and also a single transport
            // element with zero delay.
            if (n == 1 && !e->transport && d[0] == 0) {
                k::drive_slice(ex.kernel, driver, at, std::span<const uint8_t>(bytes[0].data(), 1));
            } else if (n == 1 && d[0] != 0) {
                k::schedule_part(ex.kernel, driver, at, std::span<const uint8_t>(bytes[0].data(), 1),
                                 static_cast<uint64_t>(d[0]), m);
            } else {
                // Whole images of the driver's value with the element replaced, for the part.
                const k::ValueBuf base = k::driver_projected_value(ex.kernel, driver);
                std::array<k::WaveformElement, 2> w;
                for (size_t i = 0; i < n; ++i) {
                    w[i] = {base, static_cast<uint64_t>(d[i])};
                    w[i].value.write(at, std::span<const uint8_t>(bytes[i].data(), 1));
                }
                k::schedule_waveform(ex.kernel, driver, std::span<k::WaveformElement>(w.data(), n), m,
                                     k::ByteRange{at, at + 1});
            }
            return 0;
        } catch (...) {
            // The function is `noexcept`, so the exception is stored and flagged. It returns 0
            // because 1 would have the interpreter make the assignment again.
            st->fault = std::current_exception();
            ctx->bail_out = 1;
            return 0;
        }
    }
    try {
        st->effect = true;
        // The same three cases for a whole signal: the bytes are the complete value, so the
        // waveform needs no base image and names no part.
        if (n == 1 && !e->transport && d[0] == 0) {
            k::drive_zero_delay(ex.kernel, driver, std::span<const uint8_t>(bytes[0].data(), width));
        } else if (n == 1 && d[0] != 0) {
            k::schedule_value(ex.kernel, driver, std::span<const uint8_t>(bytes[0].data(), width),
                              static_cast<uint64_t>(d[0]), m);
        } else {
            std::array<k::WaveformElement, 2> w;
            for (size_t i = 0; i < n; ++i)
                w[i] = {k::ValueBuf(std::span<const uint8_t>(bytes[i].data(), width)), static_cast<uint64_t>(d[i])};
            k::schedule_waveform(ex.kernel, driver, std::span<k::WaveformElement>(w.data(), n), m, std::nullopt);
        }
        return 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}
