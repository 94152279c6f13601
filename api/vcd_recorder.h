#pragma once
// The VCD file written as the run goes, beside any waveform database.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "kernel/kernel_design.h"
#include "wave/bytes.h"
#include "wave/vcd_write.h"

namespace vexa::kernel {
struct Kernel;
}

namespace vexa::api {

// Records every signal but `excluded` into the VCD file `path` as the run goes: what can no
// longer change is written out at the time steps, so memory stays flat and a run stopped in any
// way leaves a file complete up to its last written step. Gives the recorder number. The error
// text is "cannot access {path}: {reason}".
std::expected<uint32_t, wave::WaveError> record_to_vcd(kernel::Kernel& kernel, const std::string& path,
                                                       std::span<const kernel::SignalId> excluded,
                                                       wave::VcdStates states = wave::VcdStates::Nine);

// Detaches the VCD recorder `id`, writes the changes left and the time `end_time`, and closes the
// file; the first write failure.
std::expected<void, wave::WaveError> finish_vcd_recording(kernel::Kernel& kernel, uint32_t id,
                                                          uint64_t end_time);

}  // namespace vexa::api
