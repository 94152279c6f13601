/*
 * Implements the byte values, signal parts and triggers, and the functions that fill a
 * KernelDesign with signals, drivers, sensitivity sets and processes. Ids are positions in the
 * design's vectors, so vectors indexed by the same id must grow together. Signals come first,
 * because sensitivity sets and driver initial values look up their sizes. A process is then
 * declared through ProcessDrivers under the id it is going to get, and append_process takes that
 * id. Two hash indexes kept beside the vectors let repeated driver parts and equal triggers find
 * their existing entry.
 */
#include "kernel/kernel_design.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "platform/check.h"
#include "platform/hash_map.h"

namespace vexa::kernel {

// ---------------------------------------------------------------------------------------------
// ValueBuf

void ValueBuf::init(const uint8_t* bytes, size_t size) {
    // Overwrites the storage without freeing it, so the object must not own heap memory here. A
    // value of 32 bytes is still inline, one of 33 goes to the heap.
    if (size <= kInline) {
        clear_inline();
        // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
        if (size != 0) std::memcpy(inline_, bytes, size);
        inline_len_ = static_cast<uint8_t>(size);
    } else {
        heap_ptr_ = new uint8_t[size];
        heap_len_ = size;
        std::memcpy(heap_ptr_, bytes, size);
        inline_len_ = 0;
        heap_ = true;
    }
}

// Leaves the dangling pointer in the union, so the caller must overwrite the storage at once or be
// the destructor.
void ValueBuf::release_heap() {
    delete[] heap_ptr_;
    heap_ = false;
}

// Makes a deep copy and frees nothing: it serves the copy constructor, where no earlier storage
// exists.
void ValueBuf::copy_heap(const ValueBuf& other) {
    heap_ptr_ = new uint8_t[other.heap_len_];
    heap_len_ = other.heap_len_;
    std::memcpy(heap_ptr_, other.heap_ptr_, heap_len_);
    inline_len_ = 0;
    heap_ = true;
}

// Reached when at least one side is on the heap. Equal heap lengths reuse the allocation.
ValueBuf& ValueBuf::assign_slow(const ValueBuf& other) {
    if (this == &other) return *this;
    if (heap_ && other.heap_ && heap_len_ == other.heap_len_) {
        std::memcpy(heap_ptr_, other.heap_ptr_, heap_len_);
        return *this;
    }
    // The copy is complete before the old storage is released, so a failing allocation leaves this
    // value unchanged.
    ValueBuf copy(other);
    *this = std::move(copy);
    return *this;
}

// Reached when at least one side is on the heap. An inline and a heap value already differ in
// length, since the heap holds only sizes above kInline.
bool ValueBuf::equal_slow(const ValueBuf& a, const ValueBuf& b) {
    return bytes_equal(a.bytes(), b.bytes());
}

// The default constructor has already zeroed the inline bytes, so a short value needs just its
// length; the heap branch gets its zeros from the parentheses after new[].
ValueBuf ValueBuf::zeros(size_t size) {
    ValueBuf v;
    if (size <= kInline) {
        v.inline_len_ = static_cast<uint8_t>(size);
    } else {
        v.heap_ptr_ = new uint8_t[size]();
        v.heap_len_ = size;
        v.heap_ = true;
    }
    return v;
}

ValueBuf ValueBuf::from_int(int64_t value) {
    uint8_t bytes[8];
    auto u = static_cast<uint64_t>(value);
    // Shifting the unsigned copy gives the same byte order on any host: 258 becomes 02 01 followed
    // by six zero bytes, and -1 becomes eight FF bytes.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    return ValueBuf(std::span<const uint8_t>(bytes, 8));
}

ValueBuf ValueBuf::from_bytes(std::initializer_list<uint8_t> bytes) {
    return ValueBuf(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

int64_t ValueBuf::as_int() const {
    VEXA_CHECK(size() == 8, "not an integer value");
    uint64_t u = 0;
    const uint8_t* p = data();
    // Each byte is widened to 64 bits before the shift; as a plain int, a shift by 32 or more
    // would be undefined.
    for (int i = 0; i < 8; ++i) u |= uint64_t{p[i]} << (8 * i);
    return static_cast<int64_t>(u);
}

void ValueBuf::assign(std::span<const uint8_t> bytes) {
    if (bytes.size() == size()) {
        // The source may be a view of this value's own bytes, hence memmove.
        if (!bytes.empty()) std::memmove(data(), bytes.data(), bytes.size());
        return;
    }
    // The new value is built before the old storage goes, which keeps a source that points into
    // this value readable until it is copied.
    ValueBuf fresh(bytes);
    *this = std::move(fresh);
}

void outcome_set_error() {
    internal_error(__FILE__, __LINE__, "a process waits on a sensitivity set that cannot exist");
}

void ValueBuf::write_outside() {
    VEXA_CHECK(false, "a write beyond the end of a value");
    // Keeps the noreturn promise of the declaration whatever the check macro does.
    std::abort();
}

// The length test comes first, and empty spans never reach memcmp, where their pointers might be
// null.
bool bytes_equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// ---------------------------------------------------------------------------------------------
// Signal parts

bool same_part(const SignalPart& a, const SignalPart& b) {
    if (a.signal != b.signal || a.is_range() != b.is_range()) return false;
    // The bounds of a whole part carry no meaning and are ignored; hash_parts and part_less do the
    // same.
    return !a.is_range() || (a.lo == b.lo && a.hi == b.hi);
}

bool part_less(const SignalPart& a, const SignalPart& b) {
    if (a.signal != b.signal) return idx(a.signal) < idx(b.signal);
    if (a.is_range() != b.is_range()) return !a.is_range();
    // Two whole parts of one signal are equivalent, as in same_part, so neither sorts before the
    // other.
    if (!a.is_range()) return false;
    if (a.lo != b.lo) return a.lo < b.lo;
    return a.hi < b.hi;
}

// Compares position by position, so two lists with the same parts in another order are unequal.
// Keys must be sorted first.
bool same_parts(std::span<const SignalPart> a, std::span<const SignalPart> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_part(a[i], b[i])) return false;
    return true;
}

namespace {

// Folds one word into a running hash with the shared hash function.
inline uint64_t mix(uint64_t h, uint64_t v) {
    return platform::hash_combine(h, platform::hash_word(v));
}

}  // namespace

uint64_t hash_parts(std::span<const SignalPart> parts) {
    uint64_t h = platform::hash_word(parts.size());
    for (const SignalPart& p : parts) {
        h = mix(h, idx(p.signal));
        // A range packs its bounds into one word, so [4, 8) gives 0x0000000400000008, and a whole
        // part gives all ones. A clash between the two costs just a comparison, because same_parts
        // decides equality.
        h = mix(h, p.is_range() ? (uint64_t{p.lo} << 32 | p.hi) : ~0ull);
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// Triggers

Trigger Trigger::edge(SignalId s, bool rising) {
    Trigger t;
    t.kind = TriggerKind::Edge;
    t.signal = s;
    t.rising = rising;
    return t;
}

Trigger Trigger::level(SignalId s, uint8_t value) {
    Trigger t;
    t.kind = TriggerKind::Level;
    t.signal = s;
    t.value = value;
    return t;
}

// Level and Match use the same fields and differ in kind alone, which is enough to make them
// unequal.
Trigger Trigger::match(SignalId s, uint8_t value) {
    Trigger t = level(s, value);
    t.kind = TriggerKind::Match;
    return t;
}

Trigger Trigger::any(std::vector<Trigger> triggers) {
    Trigger t;
    t.kind = TriggerKind::AnyOf;
    t.any_of = std::move(triggers);
    return t;
}

bool operator==(const Trigger& a, const Trigger& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case TriggerKind::Edge:
            return a.signal == b.signal && a.rising == b.rising;
        case TriggerKind::Level:
        case TriggerKind::Match:
            return a.signal == b.signal && a.value == b.value;
        case TriggerKind::AnyOf:
            if (a.any_of.size() != b.any_of.size()) return false;
            // Alternatives are compared in order, so the same triggers listed differently count as
            // two triggers.
            for (size_t i = 0; i < a.any_of.size(); ++i)
                if (!(a.any_of[i] == b.any_of[i])) return false;
            return true;
    }
    return false;
}

// Must cover no field that operator== ignores: equal triggers with different hashes would be
// missed by intern_trigger and stored twice.
uint64_t trigger_hash(const Trigger& t) {
    uint64_t h = mix(0, static_cast<uint64_t>(t.kind) + 1);
    switch (t.kind) {
        case TriggerKind::Edge:
            return mix(mix(h, idx(t.signal)), t.rising ? 1 : 0);
        case TriggerKind::Level:
        case TriggerKind::Match:
            return mix(mix(h, idx(t.signal)), t.value);
        case TriggerKind::AnyOf:
            h = mix(h, t.any_of.size());
            for (const Trigger& e : t.any_of) h = mix(h, trigger_hash(e));
            return h;
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// KernelDesign

KernelDesign new_kernel_design() {
    return KernelDesign{};
}

SignalId add_signal(KernelDesign& design, std::string_view name, SignalRepr repr, ValueBuf init) {
    // The plain test in front means the message is formatted only on failure.
    if (init.size() != repr.byte_size())
        VEXA_CHECK(false, fmt::format("initial value of {} has the wrong size", name));
    return append_design_signal(design, design.names.intern(name), repr, init.bytes(), false);
}

SignalId add_signal(KernelDesign& design, PathId parent, std::string_view segment, SignalRepr repr,
                    ValueBuf init) {
    if (init.size() != repr.byte_size())
        VEXA_CHECK(false, fmt::format("initial value of {} has the wrong size", segment));
    return append_design_signal(design, design.names.below(parent, segment), repr, init.bytes(),
                                false);
}

SignalId append_design_signal(KernelDesign& design, std::string_view name, SignalRepr repr,
                              std::span<const uint8_t> init, bool hidden) {
    return append_design_signal(design, design.names.intern(name), repr, init, hidden);
}

// Does not compare the size of `init` with the representation; callers guarantee it, and
// design_signal_init relies on it. `init` must not be a view into design.init_values, which the
// insert below may reallocate.
SignalId append_design_signal(KernelDesign& design, PathId name, SignalRepr repr,
                              std::span<const uint8_t> init, bool hidden) {
    VEXA_CHECK(design.signals.size() < UINT32_MAX, "too many signals");
    // Offsets into init_values are 32 bits wide, so the total size is bounded as well as the
    // number of signals.
    VEXA_CHECK(design.init_values.size() + init.size() <= UINT32_MAX,
               "the design's signals are too large");
    auto id = SignalId{static_cast<uint32_t>(design.signals.size())};
    DesignSignal s;
    s.repr = repr;
    // The offset is the length before the insert: after signals of 8 and 1 bytes, the next one
    // starts at 9.
    s.init_at = static_cast<uint32_t>(design.init_values.size());
    s.hidden = hidden;
    design.init_values.insert(design.init_values.end(), init.begin(), init.end());
    design.signal_paths.push_back(name);
    design.signals.push_back(s);
    return id;
}

std::string design_signal_name(const KernelDesign& design, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), design.signal_paths.size(), "signal");
    return design.names.text(design.signal_paths[idx(id)]);
}

// An alias creates no signal; it gives an existing id a second name, while design_signal_name
// keeps returning the first.
void add_port_alias(KernelDesign& design, std::string_view path, SignalId signal) {
    design.port_aliases.push_back(PortAlias{design.names.intern(path), signal});
}

void add_port_alias(KernelDesign& design, PathId parent, std::string_view segment, SignalId signal) {
    design.port_aliases.push_back(PortAlias{design.names.below(parent, segment), signal});
}

// The span points into init_values and is invalidated when a further signal makes that vector
// grow.
std::span<const uint8_t> design_signal_init(const KernelDesign& design, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), design.signals.size(), "signal");
    const DesignSignal& s = design.signals[idx(id)];
    return std::span<const uint8_t>(design.init_values).subspan(s.init_at, s.repr.byte_size());
}

namespace {

// For example, inserting [4, 8) into [0, 4), [8, 12) finds `pos` at index 1. The left neighbour
// ends at 4 and is absorbed, giving [0, 8); the right one starts at 8 and is absorbed too, leaving
// the single range [0, 12).
template <class Ranges>
void insert_range_in(Ranges& ranges, uint32_t lo, uint32_t hi) {
    // The list is kept sorted and merged, so the new range lands at its place and absorbs its
    // neighbours; the result is the one a stable sort and merge pass would give.
    auto pos = std::upper_bound(ranges.begin(), ranges.end(), lo,
                                [](uint32_t v, const ByteRange& r) { return v < r.lo; });
    // Ranges before `pos` have lo <= new lo; the one just before may absorb the new range.
    auto first = static_cast<uint32_t>(pos - ranges.begin());
    ByteRange merged{lo, hi};
    // The comparison includes equality so that touching ranges merge, not just overlapping ones.
    if (first > 0 && lo <= ranges[first - 1].hi) {
        --first;
        merged.lo = ranges[first].lo;
        merged.hi = std::max(ranges[first].hi, hi);
    }
    auto last = static_cast<uint32_t>(pos - ranges.begin());  // first range not yet absorbed
    // The end of the merged range can grow with each absorbed neighbour, so it is compared afresh
    // every time.
    while (last < ranges.size() && ranges[last].lo <= merged.hi) {
        merged.hi = std::max(merged.hi, ranges[last].hi);
        ++last;
    }
    // Nothing was absorbed, so the range is a new entry; otherwise it replaces the entries from
    // `first` up to `last`.
    if (first == last) {
        ranges.insert(ranges.begin() + first, merged);
    } else {
        ranges[first] = merged;
        std::copy(ranges.begin() + last, ranges.end(), ranges.begin() + first + 1);
        ranges.resize(static_cast<uint32_t>(ranges.size() - (last - first - 1)));
    }
}

}  // namespace

void insert_range(std::vector<ByteRange>& ranges, uint32_t lo, uint32_t hi) {
    insert_range_in(ranges, lo, hi);
}

void insert_range(platform::SmallVec<ByteRange, 1>& ranges, uint32_t lo, uint32_t hi) {
    insert_range_in(ranges, lo, hi);
}

namespace {

// The two 32-bit ids fill separate halves, so distinct pairs never share a key: process 2 with
// signal 5 gives 0x0000000200000005.
uint64_t driver_key(ProcessId p, SignalId s) {
    return uint64_t{idx(p)} << 32 | idx(s);
}

}  // namespace

DriverId ProcessDrivers::add_driver_part(SignalId signal, uint32_t lo, uint32_t hi) {
    // One lookup both finds an existing driver and reserves the next index for a new one. The
    // index is right only because the push_back below follows with nothing appended in between.
    auto [it, fresh] = design_.driver_index.try_emplace(
        driver_key(process_, signal), static_cast<uint32_t>(design_.drivers.size()));
    if (!fresh) {
        insert_range(design_.drivers[it->second].parts, lo, hi);
        return DriverId{it->second};
    }
    VEXA_CHECK(design_.drivers.size() < UINT32_MAX, "too many drivers");
    DesignDriver d;
    d.process = process_;
    d.signal = signal;
    d.parts.push_back(ByteRange{lo, hi});
    design_.drivers.push_back(std::move(d));
    return DriverId{it->second};
}

void ProcessDrivers::set_driver_init(SignalId signal, ValueBuf value) {
    auto it = design_.driver_index.find(driver_key(process_, signal));
    // Without a declared driver the value is dropped silently, so add_driver_part has to come
    // first.
    if (it == design_.driver_index.end()) return;
    VEXA_CHECK(idx(signal) < design_.signals.size(), "a driver's signal exists");
    if (value.size() != design_.signals[idx(signal)].repr.byte_size()) {
        // An image of the wrong size also removes a value set earlier, and the driver falls back
        // to the signal's initial value.
        design_.driver_inits.erase(uint64_t{it->second});
        return;
    }
    const DesignDriver& d = design_.drivers[it->second];
    if ((!design_.resolvers.empty() && design_.resolvers.get(signal) != nullptr) ||
        d.parts.empty()) {
        design_.driver_inits.insert_or_assign(uint64_t{it->second},
                                              DriverInitValue{0, std::move(value)});
        return;
    }
    // Parts are sorted and disjoint, so the first and last bound the span, gaps included: parts
    // [2, 4) and [8, 10) of a 16-byte value store the 8 bytes from 2 to 10. Clamping both ends
    // keeps the subspan inside the value. Parts added later do not widen what is stored here.
    const uint32_t hi = std::min<uint32_t>(d.parts.back().hi, static_cast<uint32_t>(value.size()));
    const uint32_t lo = std::min(d.parts[0].lo, hi);
    design_.driver_inits.insert_or_assign(
        uint64_t{it->second}, DriverInitValue{lo, ValueBuf(value.bytes().subspan(lo, hi - lo))});
}

void ProcessDrivers::set_driver_init_part(SignalId signal, uint32_t lo,
                                          std::span<const uint8_t> bytes) {
    auto it = design_.driver_index.find(driver_key(process_, signal));
    if (it == design_.driver_index.end()) return;
    VEXA_CHECK(idx(signal) < design_.signals.size(), "a driver's signal exists");
    const uint32_t size = design_.signals[idx(signal)].repr.byte_size();
    // Subtracting after the first test avoids the overflow that lo + bytes.size() could have. With
    // a size of 8 and lo at 6, at most 2 bytes fit.
    if (lo > size || bytes.size() > size - lo) {
        design_.driver_inits.erase(uint64_t{it->second});
        return;
    }
    design_.driver_inits.insert_or_assign(uint64_t{it->second},
                                          DriverInitValue{lo, ValueBuf(bytes)});
}

uint32_t ProcessDrivers::intern_trigger(Trigger trigger) {
    // The hash is taken while the trigger is intact, before it is moved into the vector.
    uint64_t h = trigger_hash(trigger);
    auto [begin, end] = design_.trigger_index.equal_range(h);
    // The lowest equal index wins, as a search in index order would find it.
    std::optional<uint32_t> found;
    for (auto it = begin; it != end; ++it)
        if (design_.triggers[it->second] == trigger && (!found || it->second < *found))
            found = it->second;
    if (found) return *found;
    auto index = static_cast<uint32_t>(design_.triggers.size());
    design_.triggers.push_back(std::move(trigger));
    design_.trigger_index.emplace(h, index);
    return index;
}

// Appends a new set on every call, keeping the order and any duplicates of the parts; equal sets
// are not merged here.
uint32_t ProcessDrivers::add_sensitivity_set(std::span<const SignalPart> parts) {
    std::vector<SignalPart> set;
    set.reserve(parts.size());
    for (const SignalPart& p : parts) {
        VEXA_CHECK(idx(p.signal) < design_.signals.size(),
                   "a sensitivity set names a signal that does not exist");
        size_t size = design_.signals[idx(p.signal)].repr.byte_size();
        // A range that covers the whole signal is stored as a whole part, so both spellings
        // compare equal afterwards. For an 8-byte signal, [0, 8) becomes whole and [0, 4) stays a
        // range.
        if (p.is_range() && (p.lo != 0 || p.hi < size))
            set.push_back(SignalPart::range(p.signal, p.lo, p.hi));
        else
            set.push_back(SignalPart::whole(p.signal));
    }
    auto index = static_cast<uint32_t>(design_.sens_sets.size());
    design_.sens_sets.push_back(std::move(set));
    return index;
}

void ProcessDrivers::set_static_sensitivity(uint32_t set) {
    design_.static_sensitivity.push_back(StaticSensitivity{process_, set});
}

void ProcessDrivers::set_process_trigger(uint32_t trigger) {
    design_.process_triggers.push_back(ProcessTrigger{process_, trigger});
}

ProcessDrivers next_process_drivers(KernelDesign& design) {
    // The id is the present process count and nothing reserves it: another process appended first
    // would take over these declarations. The handle also refers to the design, which must outlive
    // it.
    return ProcessDrivers(design, ProcessId{static_cast<uint32_t>(design.processes.size())});
}

ProcessId append_process(KernelDesign& design, DesignProcess process) {
    VEXA_CHECK(design.processes.size() < UINT32_MAX, "too many processes");
    VEXA_CHECK(process.body != nullptr, "a process has a body");
    // UINT32_MAX marks a record without a unit key, so it cannot be a real one. An empty optional
    // passes this check.
    VEXA_CHECK(process.unit_key != UINT32_MAX, "a unit key is below UINT32_MAX");
    auto id = ProcessId{static_cast<uint32_t>(design.processes.size())};
    // Record, body and path are pushed together, so that one id indexes all three vectors.
    design.processes.push_back(DesignProcessRecord{process.unit_key.value_or(UINT32_MAX),
                                                   process.order_key, process.postponed,
                                                   process.immediate});
    design.process_bodies.push_back(std::move(process.body));
    // A given path wins and `name` is then ignored; otherwise the name is interned as a whole.
    design.process_paths.push_back(process.path ? *process.path : design.names.intern(process.name));
    return id;
}

std::string design_process_name(const KernelDesign& design, ProcessId id) {
    VEXA_CHECK_INDEX(idx(id), design.process_paths.size(), "process");
    return design.names.text(design.process_paths[idx(id)]);
}

}  // namespace vexa::kernel
