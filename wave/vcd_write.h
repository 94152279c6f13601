// Value Change Dump text of a finished recording.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "wave/bytes.h"

namespace vexa::wave {

struct WaveModel;
struct WaveDb;

// The letters of std_ulogic elements: each its own (`U x 0 1 z W L H -`), or folded onto the
// four states of IEEE 1364 (`x x 0 1 z x 0 1 x`) for strict readers.
enum class VcdStates : std::uint8_t { Nine = 9, Four = 4 };

// Identifier code of trace n: bijective base 94 over '!'..'~', least significant digit first.
std::string vcd_identifier(std::uint64_t n);
// Appends the same code to `out`.
void append_vcd_identifier(std::uint64_t n, std::string& out);

// "1 ns", "10 ps", "100 us", ...; "1 fs" for any unit that is not 1, 10 or 100 of a unit.
std::string format_timescale(std::uint64_t time_unit_fs);

// Writes the model as VCD to `path`, creating or truncating the file. The error text is
// "cannot access {path}: {reason}".
std::expected<void, WaveError> write_vcd(const std::string& path, const WaveModel& model,
                                         VcdStates states = VcdStates::Nine);
// The same for a database read back.
std::expected<void, WaveError> write_vcd(const std::string& path, const WaveDb& db,
                                         VcdStates states = VcdStates::Nine);

// The VCD text of the model, appended to `out`.
void write_vcd_text(const WaveModel& model, std::string& out, VcdStates states = VcdStates::Nine);

// A VCD file written while the model is being recorded: the definitions at once, then at each
// `write_before` the changes that can no longer be replaced, cut off the model's traces so that
// its memory stays flat. The file holds the same text as write_vcd of the whole model would.
class VcdStream {
public:
    // Creates (or truncates) `path` and writes the header and the definitions of the model, whose
    // scopes, traces and variables are all declared by now. The error text is
    // "cannot access {path}: {reason}".
    static std::expected<VcdStream, WaveError> open(const std::string& path, const WaveModel& model,
                                                    VcdStates states = VcdStates::Nine);

    VcdStream(VcdStream&&) noexcept;
    VcdStream& operator=(VcdStream&&) noexcept;
    ~VcdStream();  // closes the file with what was written

    // Trace `trace` got a change since the last write.
    void touched(std::uint32_t trace) {
        ++pending_;
        if (trace >= touched_flags_.size() || touched_flags_[trace] != 0) return;
        touched_flags_[trace] = 1;
        touched_.push_back(trace);
    }
    // Changes noted since the last write.
    std::size_t pending() const { return pending_; }

    // At a new time step `time`, later than every change recorded so far: writes the changes of
    // the touched traces, cuts them off (each keeps its last value) and hands the text to the
    // system.
    void write_before(WaveModel& model, std::uint64_t time);
    // Writes the changes left and the end time, and closes the file; the first write failure.
    std::expected<void, WaveError> finish(WaveModel& model, std::uint64_t end_time);

private:
    struct State;
    explicit VcdStream(std::unique_ptr<State> state, std::size_t traces);

    std::unique_ptr<State> state_;
    std::vector<std::uint8_t> touched_flags_;  // per trace
    std::vector<std::uint32_t> touched_;
    std::size_t pending_ = 0;
};

}  // namespace vexa::wave
