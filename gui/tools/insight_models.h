// Small waveform models with a design structure, for the insight tabs' tests and figures.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wave/delta.h"
#include "wave/structure.h"
#include "wave/wave_model.h"

namespace vexa::gui::testing {

// A model is put together in steps: traces first, then the signals that name them, then the
// processes that name the signals, and `finish` last. Signals and processes wait in `sigs` and
// `procs` until then, so `m` has no design structure before `finish`.
struct Model {
    wave::WaveModel m = wave::new_wave_model();  // a time unit of 1 ns
    uint32_t top = 0;
    std::vector<std::string> files{"demo.vhd"};
    std::vector<wave::StructureProcess> procs;
    std::vector<wave::StructureSignal> sigs;
    // Working buffer lent to each `set`, separate from the recorder's own scratch that `change`
    // fills.
    std::vector<uint8_t> scratch;

    Model() { top = wave::add_scope(m, 0, "top", "module"); }

    uint32_t logic_in(uint32_t scope, const std::string& name, uint32_t width) {
        const uint32_t t = wave::add_trace(m, wave::TraceKind::Logic, width);
        wave::add_var(m, scope, name, width == 1 ? "std_logic" : "std_logic_vector", t);
        return t;
    }
    uint32_t logic(const std::string& name, uint32_t width) { return logic_in(top, name, width); }
    uint32_t real_trace(const std::string& name) {
        const uint32_t t = wave::add_trace(m, wave::TraceKind::Real, 0);
        wave::add_var(m, top, name, "real", t);
        return t;
    }
    uint32_t text_trace(const std::string& name) {
        const uint32_t t = wave::add_trace(m, wave::TraceKind::Text, 0);
        wave::add_var(m, top, name, "string", t);
        return t;
    }
    // Gives an existing trace a further name, so two variables can share one trace.
    uint32_t var_on(uint32_t trace, const std::string& name) { return wave::add_var(m, top, name, "std_logic", trace); }

    // Each letter becomes its position in `kLogicCodeChars`. A letter not found there turns into
    // 255 through the cast, so pass only letters of that list.
    static std::vector<uint8_t> codes(std::string_view letters) {
        std::vector<uint8_t> out;
        for (char c : letters) out.push_back(static_cast<uint8_t>(std::string_view(wave::kLogicCodeChars).find(c)));
        return out;
    }
    // Moves `end_time` forward when needed, which `real` and `text` do not do.
    void set(uint32_t trace, uint64_t time, std::string_view letters) {
        wave::push_logic_change(m.traces[trace], time, codes(letters), scratch);
        m.end_time = std::max(m.end_time, time);
    }
    void real(uint32_t trace, uint64_t time, double v) {
        uint8_t bytes[8];
        std::memcpy(bytes, &v, 8);
        wave::push_change(m.traces[trace], time, bytes);
    }
    void text(uint32_t trace, uint64_t time, const std::string& s) { wave::push_text_change(m.traces[trace], time, s); }

    void deltas() { wave::enable_delta_recording(m); }
    // A change in delta cycle `delta` of the step at `time`, as the kernel's recorder makes it;
    // process 0 ran in that cycle.
    void change(uint32_t trace, uint64_t time, uint32_t delta, std::string_view letters,
                std::optional<uint32_t> process = 0) {
        // `deltas` must have been called before, or this dereferences an empty recorder.
        wave::DeltaRecorder& r = *m.deltas;
        wave::begin_delta_cycle(r, time, delta);
        // Asked before `note_change` below enters the trace, so it tells whether an earlier change
        // of the same step exists.
        const bool seen = wave::changed_in_step(r, trace);
        wave::Trace& tr = m.traces[trace];
        if (seen) {
            // An earlier change means the trace holds at least one value, so the last index is
            // valid. The old value is saved before `set` adds the new one.
            const wave::TraceValue v = wave::trace_value_at(tr, wave::trace_len(tr) - 1);
            r.scratch.assign(v.bytes.begin(), v.bytes.end());
        }
        set(trace, time, letters);
        wave::note_change(r, trace, seen);
        // With `std::nullopt` no process is noted as having run.
        if (process) wave::processes_ran(r, std::span(&*process, 1));
    }

    // The returned index is the signal's number in the structure, which `process` takes in
    // `drives` and `reads`.
    uint32_t signal(const std::string& name, std::vector<uint32_t> traces) {
        sigs.push_back(wave::StructureSignal{name, std::move(traces)});
        return static_cast<uint32_t>(sigs.size() - 1);
    }
    // `drives` pairs a signal with the source positions of its assignments, which may be empty;
    // `reads` pairs a signal with whether it wakes the process.
    uint32_t process(const std::string& name, uint8_t kind,
                     std::vector<std::pair<uint32_t, std::vector<wave::SourcePos>>> drives,
                     std::vector<std::pair<uint32_t, bool>> reads, std::optional<wave::SourcePos> position = {}) {
        wave::StructureProcess p;
        p.name = name;
        p.kind = wave::process_kind_from_byte(kind);
        for (auto& [s, pos] : drives) p.drives.push_back(wave::DriveEntry{std::move(pos), s});
        for (auto [s, wakes] : reads) p.reads.push_back(wave::ReadEntry{s, wakes});
        p.position = position;
        procs.push_back(std::move(p));
        return static_cast<uint32_t>(procs.size() - 1);
    }
    // The flush comes first so that the changes still held by the recorder reach the model.
    // Without delta recording it is skipped.
    void finish() {
        if (m.deltas) wave::flush_delta_block(m);
        wave::set_design_structure(m, wave::new_design_structure(files, procs, sigs));
    }
    // Valid only after `finish`, which sets the structure.
    const wave::DesignStructure& st() const { return *m.structure; }
};

}  // namespace vexa::gui::testing
