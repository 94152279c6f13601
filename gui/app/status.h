#pragma once
// The status bar's readouts: the last frame's update time and the wave cursors' times.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vexa::gui {

// "frame 3.57 ms"
std::string frame_time_text(std::chrono::nanoseconds d);

// "Cursor {}" or "A {} · B {} · Δ {}" (with " ({} MHz)" when Δ is not zero); none without a
// primary cursor. Positions are in time steps of `time_unit_fs` femtoseconds.
std::optional<std::string> cursor_readout(std::optional<uint64_t> primary, std::optional<uint64_t> second,
                                          uint64_t time_unit_fs);

}  // namespace vexa::gui
