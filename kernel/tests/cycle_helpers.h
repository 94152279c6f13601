#pragma once
// Small builders for the cycle, activation, force, sensitivity and implicit-signal tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel::test {

inline constexpr uint64_t kNs = 1'000'000;

// One assignment of a whole value through a driver, inertial.
inline void assign(KernelState& st, DriverId driver, ValueBuf value, uint64_t delay = 0) {
    WaveformElement e{std::move(value), delay};
    schedule_waveform(st, driver, std::span<WaveformElement>(&e, 1), DelayMechanism::inertial(),
                      std::nullopt);
}

// A process with a sensitivity list: every run calls `body`, then waits on the list.
inline ProcessId add_sensitive(KernelDesign& d, std::string name, std::vector<SignalPart> parts,
                               std::function<void(KernelState&, uint32_t)> body,
                               const Declare& declare = {}, ScriptedOptions options = {}) {
    auto set = std::make_shared<uint32_t>();
    return add_scripted(
        d, std::move(name),
        [=](KernelState& st, uint32_t run) {
            if (body) body(st, run);
            return ProcessOutcome::on(*set);
        },
        [=](ProcessDrivers& h) {
            if (declare) declare(h);
            *set = h.add_sensitivity_set(parts);
            h.set_static_sensitivity(*set);
        },
        options);
}

// A process that drives `signal` with the values of `steps`, each at its time (transport), then
// waits forever.
struct Step {
    uint64_t time;
    ValueBuf value;
};
inline ProcessId add_stimulus(KernelDesign& d, std::string name, SignalId signal,
                              std::vector<Step> steps) {
    auto drv = std::make_shared<DriverId>();
    const auto size = static_cast<uint32_t>(design_signal_init(d, signal).size());
    return add_scripted(
        d, std::move(name),
        [=](KernelState& st, uint32_t run) {
            if (run == 0) {
                // The whole waveform at once, transport: each value at its time.
                std::vector<WaveformElement> wave;
                for (const Step& s : steps) wave.push_back(WaveformElement{s.value, s.time});
                if (!wave.empty())
                    schedule_waveform(st, *drv, wave, DelayMechanism::transport(), std::nullopt);
            }
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(signal, 0, size); });
}

inline ValueBuf value_of(const Kernel& k, SignalId s) {
    return signal_value(k.state, s).buf();
}

inline RunOutcome run_all(Kernel& k, uint64_t stop = UINT64_MAX) {
    auto r = run_until(k, stop, UINT64_MAX);
    VEXA_CHECK(r.has_value(), "the test run has no kernel error");
    return *r;
}

}  // namespace vexa::kernel::test
