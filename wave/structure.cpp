/*
 * Turns a design's structure into the content of a Structure block and back, and derives the
 * lookup tables over it. Encoder and decoder walk one order, files, signals, then processes, so a
 * change to either layout needs the same change in the other. On reading, the payload is unpacked,
 * its content is decoded with every index checked, and the result is indexed before the model
 * takes it over. The derived tables are not part of the stored content; they are rebuilt from the
 * lists each time a structure is installed.
 */
#include "wave/structure.h"

#include <array>
#include <limits>
#include <memory>
#include <utility>

#include "wave/codec.h"
#include "wave/reader.h"
#include "wave/wave_model.h"
#include "wave/zvw_format.h"

namespace vexa::wave {

namespace {

// Indexed by the numeric value of ProcessKind, so the order here must follow the enum, and a new
// kind needs an entry at its own number.
constexpr std::array<std::string_view, 8> kProcessKindTexts = {
    "process",         "concurrent assignment", "concurrent assertion", "concurrent procedure call",
    "port connection", "port default",          "PSL directive",        "concurrent statement",
};

WaveError damaged() {
    return invalid_data(std::string(kWaveDamagedDesign));
}

// Reads inside a Structure block: every failure becomes the damaged-design error.
class StructureReader {
public:
    explicit StructureReader(ByteSpan content) : in_(content) {}

    std::expected<uint64_t, WaveError> varint() {
        auto v = in_.get_varint();
        if (!v) return std::unexpected(damaged());
        return *v;
    }
    // A count of items, each at least one byte: never more than the bytes left.
    std::expected<uint64_t, WaveError> count() {
        auto v = in_.get_count();
        if (!v) return std::unexpected(damaged());
        return *v;
    }
    std::expected<std::string, WaveError> text() {
        auto v = in_.get_string();
        if (!v) return std::unexpected(damaged());
        return std::move(*v);
    }
    std::expected<uint8_t, WaveError> byte() {
        auto v = in_.get_u8();
        if (!v) return std::unexpected(damaged());
        return *v;
    }
    // A varint that must be below `limit`.
    std::expected<uint32_t, WaveError> index_below(uint64_t limit) {
        auto v = varint();
        if (!v) return std::unexpected(v.error());
        // Checked at 64 bits before narrowing. The cast keeps the value as long as `limit` is at
        // most 2^32; a limit of 0 refuses every value.
        if (*v >= limit) return std::unexpected(damaged());
        return static_cast<uint32_t>(*v);
    }
    // Varint f (0: none), then varint line; the file is f - 1 and must be below file_count.
    std::expected<std::optional<SourcePos>, WaveError> position(uint64_t file_count) {
        auto f = varint();
        if (!f) return std::unexpected(f.error());
        // No line varint follows a 0, so returning here keeps the reader in step. An empty
        // optional is a success, distinct from the error.
        if (*f == 0) return std::optional<SourcePos>{};
        auto line = varint();
        if (!line) return std::unexpected(line.error());
        // `*f - 1` cannot wrap because 0 has already returned. With two files, 1 and 2 name files
        // 0 and 1, and 3 is refused.
        if (*line > std::numeric_limits<uint32_t>::max() || *f - 1 >= file_count)
            return std::unexpected(damaged());
        return SourcePos{static_cast<uint32_t>(*f - 1), static_cast<uint32_t>(*line)};
    }

private:
    ByteReader in_;
};

}  // namespace

// Goes through process_kind_from_byte so that an enum value outside the named ones still indexes
// inside the table: 9 becomes 7 and gives "concurrent statement".
std::string_view process_kind_text(ProcessKind kind) {
    return kProcessKindTexts[static_cast<uint8_t>(
        process_kind_from_byte(static_cast<uint8_t>(kind)))];
}

ProcessKind process_kind_from_byte(std::uint8_t byte) {
    return byte >= 7 ? ProcessKind::ConcurrentStatement : static_cast<ProcessKind>(byte);
}

DesignStructure new_design_structure(std::vector<std::string> files,
                                     std::vector<StructureProcess> processes,
                                     std::vector<StructureSignal> signals) {
    DesignStructure s;
    s.files = std::move(files);
    s.processes = std::move(processes);
    s.signals = std::move(signals);
    index_design_structure(s);
    return s;
}

void index_design_structure(DesignStructure& s) {
    // Needed when a structure is indexed again: try_emplace leaves an existing entry alone, so old
    // mappings would otherwise survive.
    s.trace_signal.clear();
    const auto signal_count = static_cast<uint32_t>(s.signals.size());
    // The first signal listing a trace wins: if signals 0 and 3 both list trace 5, it maps to 0.
    for (uint32_t sig = 0; sig < signal_count; ++sig)
        for (uint32_t t : s.signals[sig].traces) s.trace_signal.try_emplace(t, sig);

    // resize keeps the lists already there, so they are emptied afterwards; without that, a second
    // call would append to the old process indexes.
    s.drivers.resize(signal_count);
    s.readers.resize(signal_count);
    for (auto& list : s.drivers) list.clear();
    for (auto& list : s.readers) list.clear();

    // Processes are visited in ascending order, so a list holds p already iff it ends with p.
    auto add = [](std::vector<uint32_t>& list, uint32_t p) {
        if (list.empty() || list.back() != p) list.push_back(p);
    };
    for (uint32_t p = 0; p < s.processes.size(); ++p) {
        // A process with two drive entries for signal 2 appears once in drivers[2]. A process that
        // both drives and reads a signal is entered in both tables, since each list is checked on
        // its own.
        for (const DriveEntry& d : s.processes[p].drives)
            if (d.signal < signal_count) add(s.drivers[d.signal], p);
        for (const ReadEntry& r : s.processes[p].reads)
            if (r.signal < signal_count) add(s.readers[r.signal], p);
    }
}

void set_design_structure(WaveModel& model, DesignStructure structure) {
    // Indexing comes before the move, so the model never holds a structure with stale tables. The
    // assignment destroys the previous structure, which ends any reference into it.
    index_design_structure(structure);
    model.structure = std::make_unique<DesignStructure>(std::move(structure));
}

// Lists carry a count in front and strings a length. One file "ab", one signal "s" on trace 3 and
// no processes give 01 02 61 62, then 01 01 73 01 03, then 00.
void encode_structure_content(const DesignStructure& s, ByteBuf& out) {
    put_varint(out, s.files.size());
    for (const std::string& f : s.files) put_bytes(out, f);

    put_varint(out, s.signals.size());
    for (const StructureSignal& sig : s.signals) {
        put_bytes(out, sig.name);
        put_varint(out, sig.traces.size());
        for (uint32_t t : sig.traces) put_varint(out, t);
    }

    put_varint(out, s.processes.size());
    for (const StructureProcess& p : s.processes) {
        put_bytes(out, p.name);
        put_bytes(out, p.second_text);
        put_u8(out, static_cast<uint8_t>(p.kind));
        // An absent position is written as a single 0, a present one as file + 1 and then the
        // line, which is the form StructureReader::position reads.
        std::optional<std::pair<uint32_t, uint32_t>> pos;
        if (p.position) pos = std::pair{p.position->file, p.position->line};
        put_opt_pair(out, pos);
        put_varint(out, p.drives.size());
        for (const DriveEntry& d : p.drives) {
            put_varint(out, d.signal);
            put_varint(out, d.positions.size());
            for (const SourcePos& sp : d.positions) {
                // Same form as the process position, but always present. Widening before the + 1
                // keeps the largest file index from wrapping to 0, which would read back as no
                // position.
                put_varint(out, uint64_t{sp.file} + 1);
                put_varint(out, sp.line);
            }
        }
        put_varint(out, p.reads.size());
        // Signal and wake flag share one varint, the flag in the lowest bit: signal 5 that wakes
        // is 5 * 2 + 1 = 11. The 64-bit product cannot overflow.
        for (const ReadEntry& r : p.reads)
            put_varint(out, uint64_t{r.signal} * 2 + (r.wakes ? 1 : 0));
    }
}

// The section order matters here: the file count bounds every later position, and the signal count
// bounds the drives and reads. The result has empty derived tables until it is passed through
// index_design_structure.
std::expected<DesignStructure, WaveError> decode_structure_content(ByteSpan content,
                                                                   uint32_t trace_count) {
    StructureReader in(content);
    DesignStructure s;

    auto file_count = in.count();
    if (!file_count) return std::unexpected(file_count.error());
    // A count never exceeds the bytes left, so a corrupt one fails in count() and memory reserved
    // here stays proportional to the size of the content.
    s.files.reserve(*file_count);
    for (uint64_t i = 0; i < *file_count; ++i) {
        auto f = in.text();
        if (!f) return std::unexpected(f.error());
        s.files.push_back(std::move(*f));
    }

    auto signal_count = in.count();
    if (!signal_count) return std::unexpected(signal_count.error());
    s.signals.resize(*signal_count);
    // The elements already exist and are filled in place; an error part way through drops the
    // whole local structure, so no caller sees a half-read one.
    for (StructureSignal& sig : s.signals) {
        auto name = in.text();
        if (!name) return std::unexpected(name.error());
        sig.name = std::move(*name);
        auto k = in.count();
        if (!k) return std::unexpected(k.error());
        sig.traces.reserve(*k);
        for (uint64_t i = 0; i < *k; ++i) {
            auto t = in.index_below(trace_count);
            if (!t) return std::unexpected(t.error());
            sig.traces.push_back(*t);
        }
    }

    auto process_count = in.count();
    if (!process_count) return std::unexpected(process_count.error());
    s.processes.resize(*process_count);
    for (StructureProcess& p : s.processes) {
        auto name = in.text();
        if (!name) return std::unexpected(name.error());
        p.name = std::move(*name);
        auto second = in.text();
        if (!second) return std::unexpected(second.error());
        p.second_text = std::move(*second);
        auto kind = in.byte();
        if (!kind) return std::unexpected(kind.error());
        p.kind = process_kind_from_byte(*kind);
        auto pos = in.position(*file_count);
        if (!pos) return std::unexpected(pos.error());
        p.position = *pos;

        auto d = in.count();
        if (!d) return std::unexpected(d.error());
        p.drives.resize(*d);
        for (DriveEntry& drive : p.drives) {
            auto sig = in.index_below(*signal_count);
            if (!sig) return std::unexpected(sig.error());
            drive.signal = *sig;
            auto n = in.count();
            if (!n) return std::unexpected(n.error());
            drive.positions.reserve(*n);
            for (uint64_t i = 0; i < *n; ++i) {
                auto at = in.position(*file_count);
                if (!at) return std::unexpected(at.error());
                // A stored 0 is accepted but adds nothing, so the list may end up shorter than
                // `n`. The encoder does not write one here.
                if (*at) drive.positions.push_back(**at);
            }
        }

        auto r = in.count();
        if (!r) return std::unexpected(r.error());
        p.reads.reserve(*r);
        for (uint64_t i = 0; i < *r; ++i) {
            auto v = in.varint();
            if (!v) return std::unexpected(v.error());
            // Halving removes the wake flag before the range check: with three signals the largest
            // accepted value is 5, signal 2 with the flag set, while 6 would name signal 3.
            if (*v / 2 >= *signal_count) return std::unexpected(damaged());
            p.reads.push_back(ReadEntry{static_cast<uint32_t>(*v / 2), (*v & 1) != 0});
        }
    }
    return s;
}

// Errors in the raw length, the codec byte or the unpacking are returned as they come; only errors
// in the unpacked content become the damaged-design error.
std::expected<void, WaveError> read_structure_record(WaveModel& model, ByteSpan payload) {
    ByteReader in(payload);
    auto raw_len = in.get_varint();
    if (!raw_len) return std::unexpected(raw_len.error());
    auto codec = in.get_u8();
    if (!codec) return std::unexpected(codec.error());
    BlockDecompressor decompressor;
    ByteBuf content;
    auto unpacked = unpack_checked_block(decompressor, *codec, in.rest(), *raw_len, content);
    if (!unpacked) return std::unexpected(unpacked.error());

    // Trace indexes are checked against the traces the model holds now, so these must be loaded
    // before this record. With four traces, an index of 4 is refused.
    auto s = decode_structure_content(content, static_cast<uint32_t>(model.traces.size()));
    if (!s) return std::unexpected(s.error());
    set_design_structure(model, std::move(*s));
    return {};
}

}  // namespace vexa::wave
