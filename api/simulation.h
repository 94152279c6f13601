#pragma once
// The analysis-and-elaboration layer: an analysed design becomes a runnable `Simulation`, and
// the result of each run slice becomes the layer's result.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sim/elab/elaborate.h"

namespace vexa::kernel {
struct KernelError;
struct Kernel;
enum class RunOutcome : uint8_t;
}  // namespace vexa::kernel

namespace vexa::api {

// The error of this layer and of the programs' loading steps.
struct ApiError {
    struct Io {  // "cannot access {path}: {error}"
        std::string path;
        std::string error;
    };
    struct Input {  // the message alone
        std::string message;
    };
    struct RuleLevel {  // the message alone
        std::string message;
    };
    struct Analysis {};   // "analysis failed"
    struct Elaboration {  // "elaboration failed: " and the messages joined with "; "
        std::vector<std::string> messages;
    };
    struct Run {  // the kernel error's text
        std::string message;
    };

    std::variant<Io, Input, RuleLevel, Analysis, Elaboration, Run> detail;

    std::string display() const;
};

// An elaborated simulation with the layer's run state; owned by its caller, released as a whole,
// on the thread that built it.
struct Simulation {
    sim::SimulationCore core;
    std::optional<std::string> wave_path;  // the waveform database the run writes
    uint64_t reports_shown = 0;            // report entries the caller has printed
    bool recording = false;
    bool finished = false;  // the last slice ended with Finished or StopTime
    bool record_deltas = true;

    kernel::Kernel& kernel() { return *core.kernel; }
    const kernel::Kernel& kernel() const { return *core.kernel; }
};

// Refuses a design with analysis errors (with `keep_going`, only when the top or a unit it
// needs failed), else elaborates `top` with the `-g` (name, value) settings, in order. The
// design is consumed either way.
std::expected<Simulation, ApiError> build_simulation(
    std::unique_ptr<sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics,
    bool keep_going = false);

// The result of one run slice: the outcome, with `finished` kept, or `Run` for a kernel error.
std::expected<kernel::RunOutcome, ApiError> finish_run(
    Simulation& sim, std::expected<kernel::RunOutcome, kernel::KernelError> slice);

}  // namespace vexa::api
