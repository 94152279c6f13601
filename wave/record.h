#pragma once
// Recording signal values into a waveform model: how a signal's value bytes map onto traces
// (whole, or element by element, or assembled from parts of several signals), and the
// conversion of value bytes into trace values. Signals are numbered by the caller.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/hash_map.h"

namespace vexa::wave {

struct WaveModel;

enum class ElementKind : std::uint8_t {
    Logic,        // a scalar or a vector of logic elements; trace Logic of width `count`
    Integer,      // signed 64-bit at `offset`; trace Text
    Real,         // 8-byte double at `offset`; trace Real
    Enumeration,  // signed 64-bit position at `offset`, named by `literals`; trace Text
    Physical,     // signed 64-bit value at `offset` with `unit`, or a TIME; trace Text
    String,       // `count` characters, code points in the low 32 bits of each; trace Text
    Composite,    // a record or array node: no trace of its own
};

// One element of a value that has a trace of its own. Offsets are byte positions in the value.
struct RecordedElement {
    ElementKind kind = ElementKind::Composite;
    std::uint32_t trace = 0;
    std::uint64_t offset = 0;  // first byte
    std::uint32_t count = 1;   // Logic, String: number of elements
    std::uint32_t stride = 1;  // Logic, String: bytes between elements
    bool two_valued = false;   // Logic: bit or boolean bytes (0 or not 0) instead of std_logic
    bool is_time = false;      // Physical
    std::string unit{};        // Physical: name of the primary unit
    std::shared_ptr<const std::vector<std::string>> literals{};  // Enumeration
};

// (start, length) of the bytes an element is read from.
std::pair<std::uint64_t, std::uint64_t> element_extent(const RecordedElement& element);

enum class SignalRecordKind : std::uint8_t { NotRecorded, Whole, Parts };

// How a whole value becomes one trace's value.
enum class WholeEncoding : std::uint8_t {
    Logic = 0,    // every byte is one std_logic element
    Integer = 1,  // one signed 64-bit integer, as text
    Raw = 2,      // anything else: the text "{} bytes"
};

struct RecordedSignal {
    SignalRecordKind kind = SignalRecordKind::NotRecorded;
    std::uint32_t trace = 0;                        // Whole
    WholeEncoding encoding = WholeEncoding::Logic;  // Whole
    std::vector<RecordedElement> elements;          // Parts
    std::vector<std::uint8_t> previous;             // Parts: bytes last recorded
};

// A byte range [start, end) of a signal's value copied to `dest` in an assembled value.
struct CompositePart {
    std::uint32_t signal = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t dest = 0;
};

// A recorded object whose value is assembled from byte ranges of several signals.
struct CompositeView {
    std::vector<CompositePart> parts;
    std::vector<std::uint8_t> assembled;  // fixed length
    std::vector<RecordedElement> elements;
    std::vector<std::uint8_t> previous;
    bool has_previous = false;
};

// The per-signal tables of a recording.
struct RecordTables {
    std::vector<RecordedSignal> signals;  // by signal number
    std::vector<CompositeView> composites;
    // Signal -> the composites that take bytes from it, in order.
    platform::HashMap<std::uint32_t, std::vector<std::uint32_t>> composite_index;
};

// Buffers reused by every recording call.
struct RecordScratch {
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> packed;
    std::string text;
};

// Told about every recorded element or whole value, after the push; a database writer cuts the
// trace's full pages here.
class TraceFlush {
public:
    virtual void trace_recorded(std::uint32_t trace, std::uint64_t time) = 0;

protected:
    ~TraceFlush() = default;
};

// Waveform code of a value byte: two-valued 0 -> '0', else '1'; otherwise the std_logic
// position 0..8, which is the code itself (above 8 is an internal error).
std::uint8_t logic_wave_code(std::uint8_t byte, bool two_valued);

// Decimal text, "-" before a negative number.
std::string int_text(std::int64_t value);

// Records one element of `value` at `time`; whether the trace changed. With delta recording the
// change is noted in the open delta cycle.
bool record_value(WaveModel& model, RecordScratch& scratch, const RecordedElement& element,
                  std::span<const std::uint8_t> value, std::uint64_t time);

// Records a signal's whole value into one trace; whether the trace changed.
bool record_whole_value(WaveModel& model, RecordScratch& scratch, std::uint32_t trace,
                        WholeEncoding encoding, std::span<const std::uint8_t> value,
                        std::uint64_t time);

// A signal has a new value: records the composites that take bytes from it, then the signal's
// own traces. Only elements whose bytes changed are recorded. `flush` may be null.
void record_signal_change(WaveModel& model, RecordTables& tables, RecordScratch& scratch,
                          std::uint64_t time, std::uint32_t signal,
                          std::span<const std::uint8_t> value, TraceFlush* flush);

}  // namespace vexa::wave
