// The design's structure as a recording keeps it: processes, the signals they drive and read,
// and the traces that record each signal.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hash_map.h"
#include "wave/bytes.h"

namespace vexa::wave {

struct WaveModel;

enum class ProcessKind : std::uint8_t {
    Process = 0,
    ConcurrentAssignment = 1,
    ConcurrentAssertion = 2,
    ConcurrentProcedureCall = 3,
    PortConnection = 4,
    PortDefault = 5,
    PslDirective = 6,
    ConcurrentStatement = 7,
};

// How a viewer names a process kind ("process", "concurrent assignment", ...).
std::string_view process_kind_text(ProcessKind kind);

// A stored kind byte; 7 and above read as ConcurrentStatement.
ProcessKind process_kind_from_byte(std::uint8_t byte);

struct SourcePos {
    std::uint32_t file = 0;  // index into DesignStructure::files
    std::uint32_t line = 0;  // counted from 1

    friend bool operator==(const SourcePos&, const SourcePos&) = default;
};

struct DriveEntry {
    std::vector<SourcePos> positions;  // assignment places, in assignment order, no repeats
    std::uint32_t signal = 0;

    friend bool operator==(const DriveEntry&, const DriveEntry&) = default;
};

struct ReadEntry {
    std::uint32_t signal = 0;
    bool wakes = false;  // a change of the signal wakes the process

    friend bool operator==(const ReadEntry&, const ReadEntry&) = default;
};

struct StructureProcess {
    std::string name;         // empty when withheld
    std::string second_text;  // passed through as the export gives it
    std::vector<DriveEntry> drives;
    std::vector<ReadEntry> reads;
    std::optional<SourcePos> position;
    ProcessKind kind = ProcessKind::Process;

    friend bool operator==(const StructureProcess&, const StructureProcess&) = default;
};

struct StructureSignal {
    std::string name;                   // empty when withheld
    std::vector<std::uint32_t> traces;  // traces recording this signal

    friend bool operator==(const StructureSignal&, const StructureSignal&) = default;
};

struct DesignStructure {
    std::vector<std::string> files;
    std::vector<StructureProcess> processes;  // by kernel process number
    std::vector<StructureSignal> signals;     // by kernel signal number
    // Derived by index_design_structure:
    std::vector<std::vector<std::uint32_t>> drivers;  // per signal, ascending process indexes
    std::vector<std::vector<std::uint32_t>> readers;  // per signal, ascending process indexes
    platform::HashMap<std::uint32_t, std::uint32_t> trace_signal;  // trace -> first signal
};

// Takes the three lists as they are and builds the derived tables.
DesignStructure new_design_structure(std::vector<std::string> files,
                                     std::vector<StructureProcess> processes,
                                     std::vector<StructureSignal> signals);

// Rebuilds drivers, readers and trace_signal from the lists; entries naming a signal beyond
// the signal list are ignored.
void index_design_structure(DesignStructure& structure);

// Indexes the structure and stores it in the model, replacing any structure held before.
void set_design_structure(WaveModel& model, DesignStructure structure);

// Appends the uncoded content of a Structure block (files, signals, processes).
void encode_structure_content(const DesignStructure& structure, std::vector<std::uint8_t>& out);

// Decodes the uncoded content of a Structure block; trace indexes must be below trace_count.
// Every error is "the design in the waveform database is damaged".
std::expected<DesignStructure, WaveError> decode_structure_content(ByteSpan content,
                                                                   std::uint32_t trace_count);

// Decodes a Structure record payload (raw length, codec, coded bytes) against the model's traces
// and stores the result with set_design_structure. On error the model keeps what it had.
std::expected<void, WaveError> read_structure_record(WaveModel& model, ByteSpan payload);

}  // namespace vexa::wave
