#pragma once
// Starting, replacing and finishing the kernel's waveform recording. The attach and detach
// operations on recorders, record_to_memory, record_to_file, finish_recording,
// take_memory_recording and attach_design_structure are declared in kernel/kernel.h.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "kernel/kernel.h"
#include "kernel/wave_recorder.h"

namespace vexa::wave {
class WaveSink;
}

namespace vexa::kernel {

// Version text written as the second header text of every recording.
inline constexpr std::string_view kRecordingToolText = "Vexara 0.8.0";
// Label of a failed recording that has no file path.
inline constexpr std::string_view kDefaultWaveLabel = "the waveform database";

// Builds the waveform model and the recording tables of every signal that is neither hidden nor
// excluded, of the port aliases and of the port bindings; the recorder has no writer.
std::unique_ptr<WaveRecorder> build_record_model(const Kernel& kernel,
                                                 std::span<const SignalId> excluded);

// record_to_file into a sink of the caller's instead of a file.
std::expected<void, std::string> record_to_sink(Kernel& kernel,
                                                std::unique_ptr<wave::WaveSink> sink,
                                                std::span<const SignalId> excluded);

// A recording that could not be finished: the database's display name and the writer's error.
struct RecordingFailure {
    std::string label;
    std::string message;
};

// Finishes the current recording. On failure the label is `wave_path` normalised for display, or
// "the waveform database" when there is no path.
std::expected<void, RecordingFailure> finish_recording_labeled(
    Kernel& kernel, const std::optional<std::string>& wave_path);

}  // namespace vexa::kernel
