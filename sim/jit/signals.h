#pragma once
// Signals in compiled code: the driven-signal records a unit keeps, the tables of the process
// that runs it (signal entries and kernel drivers), the translation of signal assignments, and
// the drive runtime functions (`Drive8`, `DriveInt`).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jit/ir.h"
#include "jit/rt_context.h"
#include "sim/code.h"

namespace vexa::sim {

struct ExecCtx;
struct FlatLayout;
struct Frame;
struct ProcessUnit;
class ProcessState;
class SignalHost;

// One signal that compiled code drives, the same for every process that runs the unit: the
// process's kernel driver for it lives in the process's driver table at the record's position.
struct DrivenSignal {
    uint32_t row = 0;       // the signal's row in the process
    // 0 a one-byte scalar, 1 an 8-byte scalar, 2 the whole value, 3 one element at a position
    // computed at run time (`extent` its width), 4 a byte range, 5 the window of a port over
    // part of its actual (its first byte is the process's), 6 a byte range of such a window
    // (`size` the window's bytes), 7 a byte range of such a window at a position computed at
    // run time (as 3 within the window)
    int8_t layout = -1;
    uint8_t mechanism = 0;  // 0 inertial, 2 transport
    uint32_t start = 0;     // layouts 4 and 6: the range's first byte; 3: in the element
    uint32_t stride = 0;    // layout 3: the bytes from one element's position to the next (0: `extent`)
    uint64_t extent = 0;    // layouts 2, 4, 5 and 6: the byte count
    int64_t lo = 0, hi = 0;  // layouts 0 and 1: the target subtype's bounds
    uint64_t size = 0;      // the signal's size in bytes when the unit was made
    uint32_t ty = 0;        // the target's type (a `TypeId`), for the general drive
    bool record = false;    // layout 2 of a record: the interpreter performs the general drive
    bool operator==(const DrivenSignal&) const = default;
};

// A signal entry's length when the process's signal in that row is not one compiled code reads
// directly (a port's view, a composite of several signals): every inline read gives up.
inline constexpr uint64_t kNoDirectSignal = UINT64_MAX;

// The tables of one process for the unit it runs: built at its first compiled entry, the signal
// entries' value addresses renewed at each entry (an event moves the current value's slot).
struct ProcessTables {
    const ProcessUnit* unit = nullptr;
    const ProcessState* process = nullptr;
    std::vector<jit::SigEntry> signals;
    std::vector<uint32_t> signal_ids;  // the kernel signal of each entry (UINT32_MAX: none)
    // A port's window over its actual: the entry's first byte in the actual's value and its
    // length (0: the whole signal).
    std::vector<uint32_t> signal_offsets, signal_windows;
    // The entries that name a kernel signal, whose value addresses each entry renews: the
    // entry, its kernel signal and the first byte in the signal's value.
    struct Renewed {
        uint32_t entry = 0, signal = 0, offset = 0;
    };
    std::vector<Renewed> renewed;
    // One row per driven record: the kernel driver (UINT32_MAX: none), for a port's window its
    // first byte in the actual, and the record's checks of the common scalar drive.
    std::vector<jit::DriveRow> drivers;
    // The words of the entries whose rows hold a generate parameter's value (its entry reads it).
    std::vector<int64_t> row_words;
    // Whether every entry has the length the unit's inline reads take (`entries_fit`).
    bool fits = true;
};

// Whether the signal entries of `t` have the lengths the inline reads of `u` take (`SigAddr` its
// length, `SigEdge` one element, `SigLoad8`/`SigLoad64` their bytes): a process whose signals
// differ from those the unit was made for runs interpreted, so no read gives up after an effect.
bool entries_fit(const ProcessUnit& u, const ProcessTables& t);

// The element count of the process's signal in `row` when it is a port over part of a std_ulogic
// actual, of two elements or more, whose bytes compiled code reads through its signal entry
// (the entry then has no edge: its stamp is the whole actual's); none for another row.
std::optional<uint64_t> window_read_length(const ExecCtx& ctx, uint32_t row);

// The element count and the bytes of one element of the process's signal in `row` when it is a
// whole one-dimensional array signal of std_ulogic vectors of one length; none otherwise.
std::optional<std::pair<uint32_t, uint32_t>> signal_element_shape(const ExecCtx& ctx, uint32_t row);

// A part of a whole record or array signal of the process at places known at translation
// (fields, static indexes and slices): its bytes in the signal's value, one per std_ulogic
// element of a std_ulogic signal, eight per scalar of another.
struct SignalPartBytes {
    uint32_t row = 0;
    uint32_t first = 0, bytes = 0;
    uint32_t size = 0;  // the whole signal's bytes, or the window's of a port over part of its actual
    bool logic = false;
    bool window = false;  // `first` counts from the process's window
    // Elements of arrays at positions computed at run time, root-most first: each index
    // expression, its array's element count, left bound and direction, and the bytes of one
    // element; `first` then counts as if each were the array's first element. A slice at bounds
    // that differ between processes sharing the code (a generate parameter's, a generic's) is
    // one too: `index` its left bound, `right` its right one and `span` its element count in the
    // running process, which compiled code checks against the bounds it computes.
    struct RunTimeIndex {
        const Lx* index = nullptr;
        const Lx* right = nullptr;
        uint32_t count = 0, stride = 0;
        uint32_t span = 0;  // 0: one element
        int64_t left = 0;
        bool ascending = true;
    };
    static constexpr uint32_t kRunTimeIndexes = 4;
    std::array<RunTimeIndex, kRunTimeIndexes> runs{};
    uint32_t run_count = 0;
    bool root_index = false;  // one run-time index, at the signal's own elements
    Value shape;  // the part's value (the first element's at run-time indexes)
};
// The longest std_ulogic vector in a signal of words that compiled code reads or drives (its
// words fill the scratch area).
inline constexpr uint32_t kWordVectorMax = 512;
std::optional<SignalPartBytes> signal_static_part(ExecCtx& ctx, Frame& frame, const Lx& e);
// The bytes the run-time places of `part` skip from its signal's first byte, into block b: each
// position checked first, an index outside its array, a slice outside it or of another length
// than the running process's leaving to the interpreter before any effect. None (the index not
// translated) with `why` set to the reason.
std::optional<uint32_t> emit_run_time_skip(SignalHost& h, uint32_t b, const SignalPartBytes& part, std::string& why);
// Whether the layout of signal `e` (an `lx::Signal`) is the same in every process that shares
// the unit: a declared signal, or a port of a static subtype.
bool fixed_layout(ExecCtx& ctx, const Lx& e);
// Whether `e` selects a field somewhere between its signal (or object) and itself, an element of
// a multi-dimensional array, or a part of an element or of a slice.
bool nested_part(const Lx& e);

// Builds the tables of `p` for unit `u`.
void build_process_tables(ProcessTables& t, const ProcessUnit& u, const ProcessState& p, const ExecCtx& ctx);
// Points the signal entries at the current and previous values of now.
void refresh_signal_table(ProcessTables& t, const ExecCtx& ctx);
// The internal error of running `u` for `p` with tables built for another unit or process.
std::optional<std::string> tables_mismatch(const ProcessTables& t, const ProcessUnit& u, const ProcessState& p);

// What the translation of a signal assignment asks of the translator.
class SignalHost {
public:
    virtual ExecCtx& sig_exec() = 0;
    virtual Frame& sig_frame() = 0;
    virtual uint32_t sig_new_var() = 0;
    virtual void sig_emit(uint32_t b, jit::JitInst i) = 0;
    // An integer-word expression in a new variable, emitted into block b; none when not compiled.
    virtual std::optional<uint32_t> sig_expr(uint32_t b, const Lx& e) = 0;
    virtual std::optional<std::pair<int64_t, int64_t>> sig_static_range(TypeId t) = 0;
    // The unit's signal entry of row `row` (one per row).
    virtual uint32_t sig_entry(uint32_t row) = 0;
    // Appends a driven-signal record; its position.
    virtual uint32_t sig_driven(const DrivenSignal& d) = 0;
    // A byte-array expression into block b (its bytes and length); none, with nothing emitted,
    // when it is not translated.
    virtual std::optional<std::pair<uint32_t, uint32_t>> sig_bytes(uint32_t b, const Lx& e) = 0;
    // `n` bytes of the unit's scratch area; none past 4096 bytes in all.
    virtual std::optional<uint32_t> sig_area(uint32_t n) = 0;
    // Whether `VEXA_JIT_WHY=2` names handed-over operations (with `sig_why`).
    virtual void sig_why(const std::string& reason) = 0;
    // The REAL word of `e` into block b, checked against REAL subtype `t`; none, with nothing
    // emitted that matters, when it is not translated.
    virtual std::optional<uint32_t> sig_real(uint32_t b, const Lx& e, TypeId t) {
        (void)b;
        (void)e;
        (void)t;
        return std::nullopt;
    }
    // The declared subtype of local `slot` when its value lives in the frame (a record, an
    // array); none for a local held in a word.
    virtual std::optional<TypeId> sig_frame_local(uint32_t slot) {
        (void)slot;
        return std::nullopt;
    }
    // The flat image (records.h) of record expression `e` as a value of record subtype `t`, built
    // into block b (a local of the frame, a constant, an aggregate of such parts), with its layout;
    // none, with nothing emitted, when it is not built.
    virtual std::optional<std::pair<uint32_t, std::shared_ptr<const FlatLayout>>> sig_record_image(uint32_t b,
                                                                                                  const Lx& e,
                                                                                                  TypeId t) {
        (void)b;
        (void)e;
        (void)t;
        return std::nullopt;
    }

protected:
    ~SignalHost() = default;
};

// A signal assignment into block b; false (b cut back, the reason told) when the interpreter
// performs it.
bool translate_signal_assign(SignalHost& h, uint32_t b, const op::SigAssign& a);

// The drive runtime functions: driven-signal record `s`, the value (`n` bytes at `p`, or the
// scalar `v`) and the delay `d` in femtoseconds; for layout 3 the element's position `pos`.
uint64_t drive_bytes(jit::RtContext* ctx, uint64_t s, uint64_t p, uint64_t n, int64_t d, uint64_t pos = 0);
uint64_t drive_int(jit::RtContext* ctx, uint64_t s, int64_t v, int64_t d);
// A null waveform element: the driver of record `s` turns off after `d` fs.
uint64_t drive_null(jit::RtContext* ctx, uint64_t s, int64_t d);
// The value of frame slot `slot` (with `indexed`, its array's element at index `index`) written
// at `p` in a signal's form (`logic`: a byte per scalar, else an 8-byte word), `n` bytes in all
// (`SigImage`); an index outside the array, a value of another size or one the form cannot hold
// (a REAL or an access value among bytes, a reference) leaves to the interpreter.
uint64_t signal_image(jit::RtContext* ctx, uint64_t slot, uint64_t p, uint64_t n, uint64_t logic, int64_t index = 0,
                      bool indexed = false);

}  // namespace vexa::sim
