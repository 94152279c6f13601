#pragma once
// The in-memory waveform model: scopes, variables and one trace per recorded value history.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wave/delta.h"

namespace vexa::wave {

struct DesignStructure;  // wave/structure.h
struct PagedTrace;       // wave/trace_pages.h

// A list of texts stored back to back in one buffer: appending allocates only when it grows.
class StringTable {
public:
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const;
    std::string_view back() const { return (*this)[ends_.size() - 1]; }
    // Total bytes of all texts.
    std::size_t byte_size() const { return bytes_.size(); }

    // `text` may point into this table.
    void push_back(std::string_view text);
    void pop_back();
    void clear();  // keeps the capacity
    // Drops every text but the last one, which becomes text 0.
    void keep_only_last();
    void reserve(std::size_t count, std::size_t bytes);

    bool operator==(const StringTable& other) const = default;

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// Stored as one byte in the database.
enum class TraceKind : std::uint8_t { Logic = 0, Real = 1, Text = 2, Event = 3 };

// Logic element codes, in the order of "UX01ZWLH-".
inline constexpr char kLogicCodeChars[] = "UX01ZWLH-";
inline constexpr std::uint8_t kLogicU = 0, kLogicX = 1, kLogic0 = 2, kLogic1 = 3, kLogicZ = 4,
                              kLogicW = 5, kLogicL = 6, kLogicH = 7, kLogicDash = 8;

struct WaveScope {
    std::string name;
    std::string kind;
    std::optional<std::uint32_t> parent;  // absent only for the root, row 0
    std::vector<std::uint32_t> children;
    std::vector<std::uint32_t> vars;
};

struct WaveVar {
    std::string name;
    std::string type;
    std::uint32_t scope = 0;
    std::uint32_t trace = 0;
};

// One recorded value history. The open part holds the newest changes; older ones may sit in
// cut pages (sent to a database) or in a paged part read lazily from a database.
struct Trace {
    TraceKind kind = TraceKind::Logic;
    // The first open change repeats the last change of a page already cut away.
    bool carried_first = false;
    std::uint32_t width = 0;  // Logic: element count
    // A copy of the last open change for push_change, so that a push reads neither list: its
    // time and, for values of at most 8 bytes, its value (little-endian, zero-padded). Trusted
    // only while the open part holds exactly tail_count changes; code that rewrites the lists
    // in place without changing their length sets tail_count to 0.
    std::uint64_t tail_time = 0;
    std::uint64_t tail_value = 0;
    std::size_t tail_count = 0;
    std::vector<std::uint64_t> times;   // open changes, non-decreasing
    std::vector<std::uint8_t> values;   // open changes, value_size bytes each
    StringTable strings;                // Text: the texts that values index
    std::unique_ptr<PagedTrace> paged;  // changes before the open part, if any

    Trace();
    Trace(TraceKind kind, std::uint32_t width);
    ~Trace();
    Trace(Trace&&) noexcept;
    Trace& operator=(Trace&&) noexcept;
};

enum class TraceValueKind : std::uint8_t { Bytes, Real, Text, None };

// The value of one change as readers see it. Bytes and Text view the storage of the trace (or
// of its page) and stay valid until the trace is changed.
struct TraceValue {
    TraceValueKind kind = TraceValueKind::None;
    std::span<const std::uint8_t> bytes;  // Bytes: packed logic codes
    std::uint32_t width = 0;              // Bytes: element count
    double real = 0.0;
    std::string_view text;

    static TraceValue of_bytes(std::span<const std::uint8_t> bytes, std::uint32_t width) {
        TraceValue v;
        v.kind = TraceValueKind::Bytes;
        v.bytes = bytes;
        v.width = width;
        return v;
    }
    static TraceValue of_real(double r) {
        TraceValue v;
        v.kind = TraceValueKind::Real;
        v.real = r;
        return v;
    }
    static TraceValue of_text(std::string_view t) {
        TraceValue v;
        v.kind = TraceValueKind::Text;
        v.text = t;
        return v;
    }
    static TraceValue none() { return TraceValue{}; }

    // Same kind and same content; reals compare by bits.
    bool operator==(const TraceValue& other) const;
};

// Owned by one recorder or one reader at a time.
struct WaveModel {
    std::string date;
    std::string version;
    std::vector<WaveScope> scopes;  // row 0 is the root
    std::vector<WaveVar> vars;
    std::vector<Trace> traces;
    DeltaIndex delta_index;
    std::uint64_t time_unit = 1000000;  // femtoseconds per time unit
    std::uint64_t end_time = 0;
    std::unique_ptr<DesignStructure> structure;
    std::unique_ptr<DeltaRecorder> deltas;  // present while delta cycles are recorded

    WaveModel();  // holds the root scope
    ~WaveModel();
    WaveModel(WaveModel&&) noexcept;
    WaveModel& operator=(WaveModel&&) noexcept;
};

WaveModel new_wave_model();

// Appends a scope under `parent` (which must exist) and returns its row.
std::uint32_t add_scope(WaveModel& model, std::uint32_t parent, std::string_view name,
                        std::string_view kind);
// Appends a variable to `scope` (which must exist) and returns its index.
std::uint32_t add_var(WaveModel& model, std::uint32_t scope, std::string_view name,
                      std::string_view type, std::uint32_t trace);
// Appends an empty trace and returns its index.
std::uint32_t add_trace(WaveModel& model, TraceKind kind, std::uint32_t width);

// Bytes per value of a trace of this kind and width.
inline std::uint32_t value_size(TraceKind kind, std::uint32_t width) {
    switch (kind) {
        case TraceKind::Logic:
            return width / 2 + width % 2;
        case TraceKind::Real:
            return 8;
        case TraceKind::Text:
            return 4;
        case TraceKind::Event:
            return 0;
    }
    return 0;
}
inline std::uint32_t value_size(const Trace& trace) {
    return value_size(trace.kind, trace.width);
}

// Appends a change; false when it was dropped (the trace already holds that value). A second
// change at the same time replaces the first; a value that comes back within one time step
// leaves no change. An event at the time of the previous event merges with it.
bool push_change(Trace& trace, std::uint64_t time, std::span<const std::uint8_t> value);
// Packs 4-bit codes two to a byte (first in the high nibble), then pushes. Values of more than 16
// codes are packed into `scratch`.
bool push_logic_change(Trace& trace, std::uint64_t time, std::span<const std::uint8_t> codes,
                       std::vector<std::uint8_t>& scratch);
// Pushes the index of `text`, storing the text unless it equals the last stored one.
bool push_text_change(Trace& trace, std::uint64_t time, std::string_view text);

// Packs codes into `out` (replacing its content).
void pack_logic_codes(std::span<const std::uint8_t> codes, std::vector<std::uint8_t>& out);
// Code of element i of a packed logic value.
inline std::uint8_t logic_code_at(std::span<const std::uint8_t> packed, std::size_t i) {
    std::uint8_t b = packed[i / 2];
    return (i % 2 == 0) ? static_cast<std::uint8_t>(b >> 4) : static_cast<std::uint8_t>(b & 0x0F);
}

// Number of changes: the paged part's and the open part's.
std::uint64_t trace_len(const Trace& trace);
std::uint64_t trace_time_at(const Trace& trace, std::uint64_t i);
TraceValue trace_value_at(const Trace& trace, std::uint64_t i);

}  // namespace vexa::wave
