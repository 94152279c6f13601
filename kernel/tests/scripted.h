#pragma once
// Processes written as C++ lambdas and small helpers for hand-built kernel designs.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/kernel.h"

namespace vexa::kernel::test {

// A process whose every activation calls `step` with the state and the number of earlier runs.
class ScriptedProcess final : public KernelProcess {
public:
    using Step = std::function<ProcessOutcome(KernelState&, uint32_t run)>;

    explicit ScriptedProcess(Step step) : step_(std::move(step)) {}
    ProcessOutcome run(KernelState& state) override { return step_(state, runs_++); }
    KernelProcess* concrete() override { return this; }
    uint32_t runs() const { return runs_; }

private:
    Step step_;
    uint32_t runs_ = 0;
};

// Declares a process's drivers, sets and trigger through its handle before it is appended.
using Declare = std::function<void(ProcessDrivers&)>;

struct ScriptedOptions {
    bool postponed = false;
    bool immediate = false;
    uint16_t order_key = 0;
    std::optional<uint32_t> unit_key = std::nullopt;
};

// Appends a scripted process; `declare` runs first with the handle of the new process.
inline ProcessId add_scripted(KernelDesign& design, std::string name, ScriptedProcess::Step step,
                              const Declare& declare = {}, ScriptedOptions options = {}) {
    ProcessDrivers handle = next_process_drivers(design);
    if (declare) declare(handle);
    DesignProcess p;
    p.name = std::move(name);
    p.body = std::make_unique<ScriptedProcess>(std::move(step));
    p.postponed = options.postponed;
    p.immediate = options.immediate;
    p.order_key = options.order_key;
    p.unit_key = options.unit_key;
    return append_process(design, std::move(p));
}

// A process that only declares drivers and waits forever.
inline ProcessId add_idle(KernelDesign& design, std::string name, const Declare& declare = {}) {
    return add_scripted(
        design, std::move(name), [](KernelState&, uint32_t) { return ProcessOutcome::forever(); },
        declare);
}

// The ScriptedProcess of a built kernel.
inline ScriptedProcess& scripted(Kernel& kernel, ProcessId p) {
    return *static_cast<ScriptedProcess*>(kernel.bodies[idx(p)]->concrete());
}

// std_logic letters "UX01ZWLH-" to their positions, one byte per letter.
inline uint8_t logic_code(char c) {
    constexpr std::string_view kLetters = "UX01ZWLH-";
    auto pos = kLetters.find(c);
    VEXA_CHECK(pos != std::string_view::npos, "a std_logic letter");
    return static_cast<uint8_t>(pos);
}

inline ValueBuf logic(std::string_view letters) {
    std::vector<uint8_t> bytes;
    for (char c : letters) bytes.push_back(logic_code(c));
    return ValueBuf(bytes);
}

// The positions of a value back as letters.
inline std::string letters(std::span<const uint8_t> v) {
    constexpr std::string_view kLetters = "UX01ZWLH-";
    std::string out;
    for (uint8_t b : v) out += b < kLetters.size() ? kLetters[b] : '?';
    return out;
}
inline std::string letters(const ValueBuf& v) {
    return letters(v.bytes());
}
inline std::string letters(ConstValueView v) {
    return letters(v.bytes());
}

inline ValueBuf int_value(int64_t v) {
    return ValueBuf::from_int(v);
}

inline ValueBuf bytes(std::initializer_list<uint8_t> b) {
    return ValueBuf::from_bytes(b);
}

inline SignalId add_logic(KernelDesign& design, std::string_view name, std::string_view init,
                          bool resolved = false) {
    return add_signal(design, name, SignalRepr::logic(static_cast<uint32_t>(init.size()), resolved),
                      logic(init));
}

inline SignalId add_int(KernelDesign& design, std::string_view name, int64_t init = 0) {
    return add_signal(design, name, SignalRepr::integer(), int_value(init));
}

// Builds a kernel that must build.
inline Kernel build(KernelDesign&& design, KernelOptions options = {}) {
    auto k = build_kernel(std::move(design), options);
    VEXA_CHECK(k.has_value(), "the test design builds");
    return std::move(*k);
}

// Runs `fn` as if process `p` were running (for calling driver operations directly).
template <typename Fn>
void as_process(KernelState& state, ProcessId p, Fn&& fn) {
    ProcessId saved = state.current_process;
    state.current_process = p;
    fn();
    state.current_process = saved;
}

// One waveform element list from (value, delay) pairs.
inline std::vector<WaveformElement> waveform(
    std::initializer_list<std::pair<ValueBuf, uint64_t>> elements) {
    std::vector<WaveformElement> out;
    for (const auto& [v, d] : elements) out.push_back(WaveformElement{v, d});
    return out;
}

// A recorder that keeps what it is told, for tests.
class ListRecorder final : public Recorder {
public:
    struct Change {
        uint64_t time;
        SignalId signal;
        std::vector<uint8_t> bytes;
    };

    explicit ListRecorder(bool deltas = false) : deltas_(deltas) {}

    void record_changes(const ChangeBatch& batch) override {
        batches.emplace_back(batch.time, batch.changes.size());
        for (const SignalChange& c : batch.changes) {
            std::span<const uint8_t> b = batch.value(c);
            changes.push_back(Change{batch.time, c.signal, {b.begin(), b.end()}});
        }
    }
    const void* type_identity() const override {
        static const char id = 0;
        return &id;
    }
    void flush(uint64_t) override {}
    bool records_deltas() const override { return deltas_; }
    void begin_cycle(uint64_t time, uint32_t delta) override { cycles.emplace_back(time, delta); }
    void processes_ran(std::span<const ProcessId> ids) override {
        ran.emplace_back(ids.begin(), ids.end());
    }

    std::vector<Change> changes;
    std::vector<std::pair<uint64_t, size_t>> batches;  // (time, number of changes) per call
    std::vector<std::pair<uint64_t, uint32_t>> cycles;
    std::vector<std::vector<ProcessId>> ran;

private:
    bool deltas_;
};

}  // namespace vexa::kernel::test
