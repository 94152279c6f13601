// Value Change Dump text of a finished recording.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "wave/bytes.h"

namespace vexa::wave {

struct WaveModel;
struct WaveDb;

// Identifier code of trace n: bijective base 94 over '!'..'~', least significant digit first.
std::string vcd_identifier(std::uint64_t n);
// Appends the same code to `out`.
void append_vcd_identifier(std::uint64_t n, std::string& out);

// "1 ns", "10 ps", "100 us", ...; "1 fs" for any unit that is not 1, 10 or 100 of a unit.
std::string format_timescale(std::uint64_t time_unit_fs);

// Writes the model as VCD to `path`, creating or truncating the file. The error text is
// "cannot access {path}: {reason}".
std::expected<void, WaveError> write_vcd(const std::string& path, const WaveModel& model);
// The same for a database read back.
std::expected<void, WaveError> write_vcd(const std::string& path, const WaveDb& db);

// The VCD text of the model, appended to `out`.
void write_vcd_text(const WaveModel& model, std::string& out);

}  // namespace vexa::wave
