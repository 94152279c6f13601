#pragma once
// The description of a simulation model before a kernel exists, and the small value types that
// the whole kernel shares: values, signal representations, signal parts, triggers, processes.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/path_tree.h"
#include "kernel/recording_layout.h"
#include "platform/check.h"
#include "platform/hash_map.h"

namespace vexa::kernel {

// ---------------------------------------------------------------------------------------------
// Identifiers and small helpers

inline constexpr uint32_t idx(SignalId id) {
    return id.value;
}
inline constexpr uint32_t idx(ProcessId id) {
    return id.value;
}

// A driver: its index in the design's and the kernel's driver tables.
struct DriverTag;
using DriverId = platform::Id32<DriverTag>;
inline constexpr uint32_t idx(DriverId id) {
    return id.value;
}

// A stamp or time that never comes.
inline constexpr uint64_t kNever = UINT64_MAX;
// TIME'HIGH in femtoseconds: work due later never comes.
inline constexpr uint64_t kTimeHigh = uint64_t(INT64_MAX);
// The owner of a driver that the kernel itself owns; also "no process".
inline constexpr uint32_t kKernelOwner = UINT32_MAX;
inline constexpr ProcessId kNoProcess = ProcessId{UINT32_MAX};

// Times saturate instead of wrapping.
inline constexpr uint64_t saturating_add(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}
inline constexpr uint64_t saturating_sub(uint64_t a, uint64_t b) {
    return a > b ? a - b : 0;
}

// A half-open byte range [lo, hi) of a value.
struct ByteRange {
    uint32_t lo = 0;
    uint32_t hi = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// ---------------------------------------------------------------------------------------------
// Byte copies and comparisons with fast paths for the common sizes (one element, one integer).

inline void copy_value_bytes(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n == 1)
        *dst = *src;
    else if (n == 8)
        std::memmove(dst, src, 8);
    else if (n != 0)
        std::memmove(dst, src, n);
}

inline bool value_bytes_equal(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n == 1) return *a == *b;
    if (n == 8) return std::memcmp(a, b, 8) == 0;
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// ---------------------------------------------------------------------------------------------
// ValueBuf: the bytes of a signal, driver, transaction or forced value; inline up to 32 bytes.
// Inline bytes beyond the length are always zero, so two inline values compare as 33 bytes.

class ValueBuf {
public:
    static constexpr size_t kInline = 32;

    ValueBuf() { clear_inline(); }
    explicit ValueBuf(std::span<const uint8_t> bytes) {
        if (bytes.size() <= kInline) {
            clear_inline();
            copy_value_bytes(inline_, bytes.data(), bytes.size());
            inline_len_ = static_cast<uint8_t>(bytes.size());
        } else {
            init(bytes.data(), bytes.size());
        }
    }
    ValueBuf(const ValueBuf& other) {
        if (other.heap_) {
            copy_heap(other);
        } else {
            std::memcpy(inline_, other.inline_, kInline);
            inline_len_ = other.inline_len_;
            heap_ = false;
        }
    }
    ValueBuf(ValueBuf&& other) noexcept {
        std::memcpy(inline_, other.inline_, kInline);  // also moves a heap pointer and length
        inline_len_ = other.inline_len_;
        heap_ = other.heap_;
        other.clear_inline();
    }
    ValueBuf& operator=(const ValueBuf& other) {
        if (!heap_ && !other.heap_) {
            std::memcpy(inline_, other.inline_, kInline);
            inline_len_ = other.inline_len_;
            return *this;
        }
        return assign_slow(other);
    }
    ValueBuf& operator=(ValueBuf&& other) noexcept {
        if (this == &other) return *this;
        release();
        std::memcpy(inline_, other.inline_, kInline);
        inline_len_ = other.inline_len_;
        heap_ = other.heap_;
        other.clear_inline();
        return *this;
    }
    ~ValueBuf() { release(); }

    // Exchanges the contents, heap storage included, without touching the bytes.
    void swap(ValueBuf& other) noexcept {
        alignas(ValueBuf) unsigned char tmp[sizeof(ValueBuf)];
        std::memcpy(tmp, static_cast<void*>(this), sizeof(ValueBuf));
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(ValueBuf));
        std::memcpy(static_cast<void*>(&other), tmp, sizeof(ValueBuf));
    }
    friend void swap(ValueBuf& a, ValueBuf& b) noexcept { a.swap(b); }

    static ValueBuf zeros(size_t size);
    static ValueBuf from_int(int64_t value);  // 8 bytes, little-endian
    static ValueBuf from_bytes(std::initializer_list<uint8_t> bytes);

    size_t size() const { return heap_ ? heap_len_ : inline_len_; }
    bool empty() const { return size() == 0; }
    bool is_inline() const { return !heap_; }
    const uint8_t* data() const { return heap_ ? heap_ptr_ : inline_; }
    uint8_t* data() { return heap_ ? heap_ptr_ : inline_; }
    std::span<const uint8_t> bytes() const { return {data(), size()}; }
    std::span<uint8_t> mutable_bytes() { return {data(), size()}; }
    uint8_t operator[](size_t i) const { return data()[i]; }

    // The 8-byte little-endian integer; any other length is a broken invariant.
    int64_t as_int() const;

    // Replaces the bytes; the storage is reused when the lengths agree.
    void assign(std::span<const uint8_t> bytes);
    void assign(const ValueBuf& other) { assign(other.bytes()); }
    // Overwrites [offset, offset + bytes.size()); a range beyond the value is a broken invariant.
    void write(size_t offset, std::span<const uint8_t> bytes) {
        const size_t n = size();
        if (offset > n || bytes.size() > n - offset) [[unlikely]]
            write_outside();
        if (bytes.size() == 1)
            data()[offset] = bytes[0];
        else if (!bytes.empty())
            std::memmove(data() + offset, bytes.data(), bytes.size());
    }

    friend bool operator==(const ValueBuf& a, const ValueBuf& b) {
        if (!a.heap_ && !b.heap_)
            return a.inline_len_ == b.inline_len_ &&
                   std::memcmp(a.inline_, b.inline_, kInline) == 0;
        return equal_slow(a, b);
    }

private:
    void init(const uint8_t* bytes, size_t size);
    void copy_heap(const ValueBuf& other);
    ValueBuf& assign_slow(const ValueBuf& other);
    [[noreturn]] static void write_outside();
    void release() {
        if (heap_) release_heap();
    }
    void release_heap();
    static bool equal_slow(const ValueBuf& a, const ValueBuf& b);
    void clear_inline() {
        std::memset(inline_, 0, kInline);
        inline_len_ = 0;
        heap_ = false;
    }

    union {
        uint8_t inline_[kInline];
        struct {
            uint8_t* heap_ptr_;
            uint64_t heap_len_;
        };
    };
    uint8_t inline_len_ = 0;
    bool heap_ = false;
};

bool bytes_equal(std::span<const uint8_t> a, std::span<const uint8_t> b);

// ---------------------------------------------------------------------------------------------
// SignalRepr: how a signal's value is stored.

enum class ReprKind : uint8_t { Logic = 0, Int = 1, Bytes = 2 };

struct SignalRepr {
    ReprKind kind = ReprKind::Int;
    bool resolved = false;  // Logic: resolved by the built-in std_logic resolution
    uint32_t count = 0;     // Logic: width in elements; Bytes: length in bytes

    static SignalRepr logic(uint32_t width, bool resolved = false) {
        return {ReprKind::Logic, resolved, width};
    }
    static SignalRepr integer() { return {ReprKind::Int, false, 0}; }
    static SignalRepr bytes(uint32_t len) { return {ReprKind::Bytes, false, len}; }

    uint32_t byte_size() const { return kind == ReprKind::Int ? 8u : count; }
    bool is_resolved_logic() const { return kind == ReprKind::Logic && resolved; }

    friend bool operator==(const SignalRepr&, const SignalRepr&) = default;
};

// std_ulogic positions as the kernel stores them, one byte per element.
namespace std_logic {
inline constexpr uint8_t U = 0, X = 1, L0 = 2, L1 = 3, Z = 4, W = 5, L = 6, H = 7, DC = 8;
}

// ---------------------------------------------------------------------------------------------
// SignalPart: a whole signal or a byte range of it.

struct SignalPart {
    SignalId signal{};
    uint32_t range_flag = 0;  // 1: the byte range [lo, hi); anything else: the whole signal
    uint32_t lo = 0;
    uint32_t hi = 0;

    static SignalPart whole(SignalId s) { return {s, 0, 0, 0}; }
    static SignalPart range(SignalId s, uint32_t lo, uint32_t hi) { return {s, 1, lo, hi}; }
    bool is_range() const { return range_flag == 1; }
};

// Equal: same signal and both whole, or both ranges with equal bounds.
bool same_part(const SignalPart& a, const SignalPart& b);
// The sort order of sensitivity sets: by signal, whole before range, then lo, then hi.
bool part_less(const SignalPart& a, const SignalPart& b);
bool same_parts(std::span<const SignalPart> a, std::span<const SignalPart> b);
uint64_t hash_parts(std::span<const SignalPart> parts);

// A sorted part list as a hash key.
struct PartSetKey {
    std::vector<SignalPart> parts;

    uint64_t hash() const { return hash_parts(parts); }
    friend bool operator==(const PartSetKey& a, const PartSetKey& b) {
        return same_parts(a.parts, b.parts);
    }
};

// ---------------------------------------------------------------------------------------------
// Trigger: a wake-up condition.

enum class TriggerKind : uint8_t { Edge = 0, Level = 1, AnyOf = 2, Match = 3 };

struct Trigger {
    TriggerKind kind = TriggerKind::AnyOf;
    SignalId signal{};
    bool rising = false;  // Edge
    uint8_t value = 0;    // Level: the std_ulogic position the signal's first element must equal;
                          // Match: the position `?=` must find it matching
    std::vector<Trigger> any_of;

    static Trigger edge(SignalId s, bool rising);
    static Trigger level(SignalId s, uint8_t value);
    static Trigger match(SignalId s, uint8_t value);
    static Trigger any(std::vector<Trigger> triggers);
};

bool operator==(const Trigger& a, const Trigger& b);
uint64_t trigger_hash(const Trigger& t);

// ---------------------------------------------------------------------------------------------
// Implicit signals

enum class ImplicitKind : uint64_t { Transaction = 0, Stable = 1, Quiet = 2, Delayed = 3 };

// ---------------------------------------------------------------------------------------------
// Processes (the kernel runs them through this interface)

struct KernelState;

// Sensitivity has the value of an absent index: see ProcessOutcome::head.
enum class OutcomeKind : uint32_t {
    Sensitivity = UINT32_MAX,  // wait on a sensitivity set
    Time = 1,                  // wait for a time
    SensitivityAndTime = 2,    // both
    Forever = 3,               // no wake-up
};

// A set id a process hands back that can name no set, kept out of line.
[[noreturn, gnu::cold]] void outcome_set_error();

// What a process run gives back when the process suspends.
struct ProcessOutcome {
    uint32_t set = 0;  // Sensitivity, SensitivityAndTime
    OutcomeKind kind = OutcomeKind::Forever;
    uint64_t timeout = 0;  // Time, SensitivityAndTime: femtoseconds

    static ProcessOutcome on(uint32_t set) {
        if (set == UINT32_MAX) [[unlikely]]
            outcome_set_error();
        return {set, OutcomeKind::Sensitivity, 0};
    }
    static ProcessOutcome after(uint64_t fs) { return {0, OutcomeKind::Time, fs}; }
    static ProcessOutcome on_for(uint32_t set, uint64_t fs) {
        return {set, OutcomeKind::SensitivityAndTime, fs};
    }
    static ProcessOutcome forever() { return {0, OutcomeKind::Forever, 0}; }

    bool sensitive() const {
        return kind == OutcomeKind::Sensitivity || kind == OutcomeKind::SensitivityAndTime;
    }
    bool timed() const {
        return kind == OutcomeKind::Time || kind == OutcomeKind::SensitivityAndTime;
    }
    // The set and the kind as one word, set in the low half. A wait on `set` gives the word of
    // the pair (set, no index), so the kernel tells "the static set again, nothing else
    // registered" by comparing it with its (static set, other set) pair.
    uint64_t head() const { return uint64_t{set} | uint64_t{static_cast<uint32_t>(kind)} << 32; }
};

class KernelProcess {
public:
    virtual ~KernelProcess() = default;
    // Runs until the process suspends; the process reaches the kernel only through `state`.
    virtual ProcessOutcome run(KernelState& state) = 0;
    // The concrete object, for owners that reach a process's own state; kernel processes give none.
    virtual KernelProcess* concrete() { return nullptr; }
};

// A user resolution function: the values of the connected drivers, in driver order, give the
// resolved value of the signal's size or a failure text. An empty text: a report of the function
// stopped the run, the signal keeps its value.
class Resolver {
public:
    virtual ~Resolver() = default;
    virtual std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf> drivers) = 0;
};

// ---------------------------------------------------------------------------------------------
// KernelDesign

// A signal as the design keeps it: its name is in signal_paths, its initial value in
// init_values (design_signal_name, design_signal_init).
struct DesignSignal {
    SignalRepr repr;
    uint32_t init_at = 0;
    bool hidden = false;
    bool element_history = false;
    uint8_t guard_kind = 0;  // 0 ordinary, 1 bus, 2 register
};

struct DesignProcess {
    std::string name;  // its whole name, unless `path` is set
    std::optional<uint32_t> unit_key;
    std::unique_ptr<KernelProcess> body;
    uint16_t order_key = 0;
    bool postponed = false;
    bool immediate = false;
    std::optional<PathId> path;  // the node of its name in the design's `names`
};

// A process as the design keeps it: its name is in process_paths, its body in process_bodies.
struct DesignProcessRecord {
    uint32_t unit_key = UINT32_MAX;  // UINT32_MAX: none
    uint16_t order_key = 0;
    bool postponed = false;
    bool immediate = false;
};

struct DesignDriver {
    ProcessId process{};
    SignalId signal{};
    platform::SmallVec<ByteRange, 1> parts;  // sorted by lo, none overlapping or touching
};

struct DesignImplicit {
    ImplicitKind kind = ImplicitKind::Transaction;
    uint64_t param = 0;
    std::vector<SignalPart> prefix;
    SignalId signal{};
};

struct StaticSensitivity {
    ProcessId process{};
    uint32_t set = 0;
};

struct ProcessTrigger {
    ProcessId process{};
    uint32_t trigger = 0;
};

// The initial value given for a driver: the bytes [lo, lo + bytes.size()) of its signal's value,
// the span of the driven parts only; the rest of the driver's window starts from the signal's
// initial value.
struct DriverInitValue {
    uint32_t lo = 0;
    ValueBuf bytes;

    friend bool operator==(const DriverInitValue&, const DriverInitValue&) = default;
};

struct KernelDesign {
    std::vector<DesignSignal> signals;                    // index = SignalId
    std::vector<uint8_t> init_values;        // the initial values of all signals
    PathTree names;                          // the names of signals and processes
    std::vector<PathId> signal_paths;        // index = SignalId: its name
    std::vector<DesignProcessRecord> processes;           // index = ProcessId
    std::vector<std::unique_ptr<KernelProcess>> process_bodies;  // index = ProcessId
    std::vector<PathId> process_paths;       // index = ProcessId: its name
    std::vector<DesignDriver> drivers;                    // index = driver index
    platform::HashMap<uint64_t, DriverInitValue> driver_inits;  // driver index -> its value
    std::vector<std::vector<SignalPart>> sens_sets;
    std::vector<StaticSensitivity> static_sensitivity;
    std::vector<Trigger> triggers;  // append only through intern_trigger
    std::vector<ProcessTrigger> process_triggers;
    std::vector<DesignImplicit> implicits;
    platform::HashMap<SignalId, std::shared_ptr<Resolver>> resolvers;
    std::vector<PortBinding> port_bindings;
    std::vector<PortAlias> port_aliases;

    // Lookups kept beside the vectors: (process << 32 | signal) -> driver index, and
    // trigger hash -> trigger indices.
    platform::HashMap<uint64_t, uint32_t> driver_index;
    std::unordered_multimap<uint64_t, uint32_t> trigger_index;
};

KernelDesign new_kernel_design();

// Appends a signal; the initial value must have the representation's byte size.
SignalId add_signal(KernelDesign& design, std::string_view name, SignalRepr repr, ValueBuf init);
// The same named `segment` below the node `parent` of `design.names`: a deep hierarchy's names
// cost their segments, not their whole texts.
SignalId add_signal(KernelDesign& design, PathId parent, std::string_view segment, SignalRepr repr,
                    ValueBuf init);
// Whether the initial values of the design's signals still fit with `bytes` more.
inline bool design_values_fit(const KernelDesign& design, size_t bytes) {
    return bytes <= UINT32_MAX - design.init_values.size();
}
// add_signal with the hidden flag; `init` has the representation's byte size.
SignalId append_design_signal(KernelDesign& design, std::string_view name, SignalRepr repr,
                              std::span<const uint8_t> init, bool hidden);
SignalId append_design_signal(KernelDesign& design, PathId name, SignalRepr repr,
                              std::span<const uint8_t> init, bool hidden);

std::string design_signal_name(const KernelDesign& design, SignalId id);
// A port that shares the signal of its actual, recorded under its own path too.
void add_port_alias(KernelDesign& design, std::string_view path, SignalId signal);
void add_port_alias(KernelDesign& design, PathId parent, std::string_view segment, SignalId signal);
std::span<const uint8_t> design_signal_init(const KernelDesign& design, SignalId id);

// Appends [lo, hi) to a sorted list of ranges and merges overlapping or touching ranges.
void insert_range(std::vector<ByteRange>& ranges, uint32_t lo, uint32_t hi);
void insert_range(platform::SmallVec<ByteRange, 1>& ranges, uint32_t lo, uint32_t hi);

// The handle through which one process's drivers, sets and trigger are declared. Its process is
// the one that is appended next, so everything is declared before `append_process`.
class ProcessDrivers {
public:
    ProcessDrivers(KernelDesign& design, ProcessId process) : design_(design), process_(process) {}

    ProcessId process() const { return process_; }

    DriverId add_driver_part(SignalId signal, uint32_t lo, uint32_t hi);
    // The driver's initial value from an image of the whole signal (ignored unless it has the
    // signal's size); the driver keeps the span of its parts declared so far, or the whole image
    // for a signal with a resolution function.
    void set_driver_init(SignalId signal, ValueBuf value);
    // The same from the bytes [lo, lo + bytes.size()) of the signal's value alone.
    void set_driver_init_part(SignalId signal, uint32_t lo, std::span<const uint8_t> bytes);
    uint32_t intern_trigger(Trigger trigger);
    uint32_t add_sensitivity_set(std::span<const SignalPart> parts);

    // The process's static sensitivity set and wake-up trigger.
    void set_static_sensitivity(uint32_t set);
    void set_process_trigger(uint32_t trigger);

private:
    KernelDesign& design_;
    ProcessId process_;
};

// The handle for the process that `append_process` appends next.
ProcessDrivers next_process_drivers(KernelDesign& design);
// Appends the process; its id is the current number of processes.
ProcessId append_process(KernelDesign& design, DesignProcess process);
// The name of a process of the design.
std::string design_process_name(const KernelDesign& design, ProcessId id);

// The implicit signal of a kind and parameter over a prefix, created once (design time).
SignalId design_implicit_signal(KernelDesign& design, ImplicitKind kind, uint64_t param,
                                std::vector<SignalPart> prefix);

}  // namespace vexa::kernel
