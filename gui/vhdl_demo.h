// The built-in demonstrations: a generated bus waveform (and its long stress-test form), and a
// small VHDL design simulated in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "gui/terminal.h"
#include "wave/wave_model.h"

namespace vexa::gui {

// The embedded design: entity dut (counter, shift register, cycle count) and testbench tb with
// two drivers on one resolved bus.
extern const std::string_view kVhdlDemoSource;

// Cycles of the generator.
inline constexpr uint64_t kDemoCycles = 20000;
inline constexpr uint64_t kStressCycles = 5000000;

// The demo waveform (stress: the stress-test waveform). None when `cancel` was found set; it is
// looked at every 4096 cycles.
std::optional<wave::WaveModel> build_demo_waveform(bool stress, const std::atomic<bool>* cancel = nullptr);

// Analyses, elaborates and simulates the embedded design, recording in memory. The error is
// the text for the user: the analysis diagnostics, an elaboration or run error, "nothing was
// recorded", or "loading was cancelled" when `cancel` was found set between two slices.
// The design's reports go to `reports` as the Terminal shows them, when given.
std::expected<wave::WaveModel, std::string> run_vhdl_demo(const std::atomic<bool>* cancel = nullptr,
                                                          std::vector<TerminalLine>* reports = nullptr);

}  // namespace vexa::gui
