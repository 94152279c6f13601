#include "wave/wave_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/check.h"
#include "wave/structure.h"
#include "wave/trace_pages.h"

namespace vexa::wave {

static_assert(std::endian::native == std::endian::little, "trace values are little-endian");

// ---- StringTable

std::string_view StringTable::operator[](std::size_t i) const {
    VEXA_CHECK(i < ends_.size(), "string table index out of range");
    std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}

void StringTable::push_back(std::string_view text) {
    const char* base = bytes_.data();
    if (!text.empty() && text.data() >= base && text.data() < base + bytes_.size()) {
        // The text lies in our own buffer, which may move while it grows.
        std::size_t offset = static_cast<std::size_t>(text.data() - base);
        std::size_t length = text.size();
        bytes_.reserve(bytes_.size() + length);
        bytes_.append(bytes_, offset, length);
    } else {
        bytes_.append(text);
    }
    ends_.push_back(bytes_.size());
}

void StringTable::pop_back() {
    VEXA_CHECK(!ends_.empty(), "pop_back on an empty string table");
    ends_.pop_back();
    bytes_.resize(ends_.empty() ? 0 : ends_.back());
}

void StringTable::clear() {
    bytes_.clear();
    ends_.clear();
}

void StringTable::keep_only_last() {
    if (ends_.size() <= 1) return;
    std::size_t begin = ends_[ends_.size() - 2];
    bytes_.erase(0, begin);
    ends_.clear();
    ends_.push_back(bytes_.size());
}

void StringTable::reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    bytes_.reserve(bytes);
}

// ---- Trace, WaveModel

Trace::Trace() = default;
Trace::Trace(TraceKind k, std::uint32_t w) : kind(k), width(w) {}
Trace::~Trace() = default;
Trace::Trace(Trace&&) noexcept = default;
Trace& Trace::operator=(Trace&&) noexcept = default;

WaveModel::WaveModel() {
    scopes.push_back(WaveScope{});
}
WaveModel::~WaveModel() = default;
WaveModel::WaveModel(WaveModel&&) noexcept = default;
WaveModel& WaveModel::operator=(WaveModel&&) noexcept = default;

bool TraceValue::operator==(const TraceValue& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case TraceValueKind::Bytes:
            return width == other.width && bytes.size() == other.bytes.size() &&
                   (bytes.empty() ||
                    std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) == 0);
        case TraceValueKind::Real:
            return std::bit_cast<std::uint64_t>(real) == std::bit_cast<std::uint64_t>(other.real);
        case TraceValueKind::Text:
            return text == other.text;
        case TraceValueKind::None:
            return true;
    }
    return false;
}

WaveModel new_wave_model() {
    return WaveModel{};
}

std::uint32_t add_scope(WaveModel& model, std::uint32_t parent, std::string_view name,
                        std::string_view kind) {
    VEXA_CHECK(parent < model.scopes.size(), "add_scope: parent scope does not exist");
    auto row = static_cast<std::uint32_t>(model.scopes.size());
    WaveScope scope;
    scope.name = name;
    scope.kind = kind;
    scope.parent = parent;
    model.scopes.push_back(std::move(scope));
    model.scopes[parent].children.push_back(row);
    return row;
}

std::uint32_t add_var(WaveModel& model, std::uint32_t scope, std::string_view name,
                      std::string_view type, std::uint32_t trace) {
    VEXA_CHECK(scope < model.scopes.size(), "add_var: scope does not exist");
    auto index = static_cast<std::uint32_t>(model.vars.size());
    model.vars.push_back(WaveVar{std::string(name), std::string(type), scope, trace});
    model.scopes[scope].vars.push_back(index);
    return index;
}

std::uint32_t add_trace(WaveModel& model, TraceKind kind, std::uint32_t width) {
    auto index = static_cast<std::uint32_t>(model.traces.size());
    model.traces.emplace_back(kind, width);
    return index;
}

// ---- Appending changes

namespace {

// A value of at most 8 bytes as a little-endian number, zero-padded.
inline std::uint64_t small_value(const std::uint8_t* bytes, std::size_t s) {
    switch (s) {
        case 1:
            return bytes[0];
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, bytes, 2);
            return v;
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, bytes, 4);
            return v;
        }
        case 8: {
            std::uint64_t v;
            std::memcpy(&v, bytes, 8);
            return v;
        }
        default: {
            std::uint64_t v = 0;
            for (std::size_t i = 0; i < s && i < 8; ++i) v |= std::uint64_t{bytes[i]} << (8 * i);
            return v;
        }
    }
}

inline bool same_value(const std::uint8_t* a, const std::uint8_t* b, std::size_t s) {
    if (s <= 8) return small_value(a, s) == small_value(b, s);
    return std::memcmp(a, b, s) == 0;
}

// Sets the tail copy from the lists.
void take_tail(Trace& trace, std::size_t s) {
    const std::size_t n = trace.times.size();
    trace.tail_count = n;
    if (n == 0) return;
    trace.tail_time = trace.times.back();
    trace.tail_value = s <= 8 ? small_value(trace.values.data() + (n - 1) * s, s) : 0;
}

// Room for the next change: 32 at once, then doubling, so that the many short traces of a wide
// design, emptied at every page cut, do not grow one change at a time.
inline void make_room(Trace& trace, std::size_t n, std::size_t s) {
    if (n != trace.times.capacity()) [[likely]]
        return;
    const std::size_t room = std::max<std::size_t>(32, 2 * n);
    trace.times.reserve(room);
    trace.values.reserve(room * s);
}

// The general form, reading the lists; keeps the tail copy.
bool push_change_slow(Trace& trace, std::uint64_t time, std::span<const std::uint8_t> value,
                      std::size_t s) {
    const std::size_t n = trace.times.size();
    if (n > 0) {
        std::uint8_t* last = trace.values.data() + (n - 1) * s;
        if (same_value(last, value.data(), s)) return false;
        if (trace.times.back() == time) {
            if (n >= 2 && same_value(last - s, value.data(), s)) {
                // The value came back within one time step: no change at this time.
                trace.times.pop_back();
                trace.values.resize(trace.values.size() - s);
            } else {
                std::memcpy(last, value.data(), s);
            }
            take_tail(trace, s);
            return true;
        }
    }
    make_room(trace, n, s);
    trace.times.push_back(time);
    trace.values.insert(trace.values.end(), value.begin(), value.end());
    take_tail(trace, s);
    return true;
}

}  // namespace

bool push_change(Trace& trace, std::uint64_t time, std::span<const std::uint8_t> value) {
    const std::size_t n = trace.times.size();
    const bool tail = n != 0 && n == trace.tail_count;

    if (trace.kind == TraceKind::Event) {
        VEXA_CHECK(value.empty(), "push_change: an event has no value bytes");
        // Every event is a change; one at the time of the previous one merges with it.
        if (n > 0 && (tail ? trace.tail_time : trace.times.back()) == time) return true;
        trace.times.push_back(time);
        trace.tail_time = time;
        trace.tail_count = n + 1;
        return true;
    }

    const std::size_t s = value_size(trace);
    VEXA_CHECK(value.size() == s, "push_change: value of the wrong size");
    if (s == 0) {
        if (n > 0) return false;  // every value equals the last one
        return push_change_slow(trace, time, value, s);
    }
    if (s > 8 || !tail) return push_change_slow(trace, time, value, s);

    // The common case: the tail copy answers the comparisons.
    const std::uint64_t v = small_value(value.data(), s);
    if (v == trace.tail_value) return false;
    if (trace.tail_time == time) return push_change_slow(trace, time, value, s);
    make_room(trace, n, s);
    trace.times.push_back(time);
    if (s == 1)
        trace.values.push_back(static_cast<std::uint8_t>(v));
    else
        trace.values.insert(trace.values.end(), value.begin(), value.end());
    trace.tail_time = time;
    trace.tail_value = v;
    trace.tail_count = n + 1;
    return true;
}

void pack_logic_codes(std::span<const std::uint8_t> codes, std::vector<std::uint8_t>& out) {
    out.resize(codes.size() / 2 + codes.size() % 2);
    std::size_t i = 0;
    for (; i + 1 < codes.size(); i += 2)
        out[i / 2] = static_cast<std::uint8_t>((codes[i] << 4) | (codes[i + 1] & 0x0F));
    if (i < codes.size()) out[i / 2] = static_cast<std::uint8_t>(codes[i] << 4);
}

bool push_logic_change(Trace& trace, std::uint64_t time, std::span<const std::uint8_t> codes,
                       std::vector<std::uint8_t>& scratch) {
    if (codes.size() <= 16) {
        // Packed in place: at most 8 bytes.
        std::uint8_t packed[8] = {};
        for (std::size_t i = 0; i < codes.size(); ++i)
            packed[i / 2] |=
                static_cast<std::uint8_t>(i % 2 == 0 ? codes[i] << 4 : codes[i] & 0x0F);
        return push_change(trace, time,
                           std::span<const std::uint8_t>(packed, (codes.size() + 1) / 2));
    }
    pack_logic_codes(codes, scratch);
    return push_change(trace, time, scratch);
}

bool push_text_change(Trace& trace, std::uint64_t time, std::string_view text) {
    if (trace.strings.empty() || trace.strings.back() != text) trace.strings.push_back(text);
    auto index = static_cast<std::uint32_t>(trace.strings.size() - 1);
    std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
        static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(index >> 24)};
    return push_change(trace, time, bytes);
}

// ---- Lookups

std::uint64_t trace_len(const Trace& trace) {
    std::uint64_t paged = trace.paged ? paged_len(*trace.paged) : 0;
    return paged + trace.times.size();
}

std::uint64_t trace_time_at(const Trace& trace, std::uint64_t i) {
    std::uint64_t p = trace.paged ? paged_len(*trace.paged) : 0;
    if (i < p) return paged_time_at(*trace.paged, i);
    std::uint64_t j = i - p;
    VEXA_CHECK(j < trace.times.size(), "trace_time_at: change index past the end");
    return trace.times[j];
}

TraceValue trace_value_at(const Trace& trace, std::uint64_t i) {
    std::uint64_t p = trace.paged ? paged_len(*trace.paged) : 0;
    if (i < p) return paged_value_at(*trace.paged, i);
    std::uint64_t j = i - p;
    VEXA_CHECK(j < trace.times.size(), "trace_value_at: change index past the end");
    const std::size_t s = value_size(trace);
    std::span<const std::uint8_t> bytes(trace.values.data() + j * s, s);
    switch (trace.kind) {
        case TraceKind::Logic:
            return TraceValue::of_bytes(bytes, trace.width);
        case TraceKind::Real: {
            double d;
            std::memcpy(&d, bytes.data(), 8);
            return TraceValue::of_real(d);
        }
        case TraceKind::Text: {
            std::uint32_t index = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                  std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
            VEXA_CHECK(index < trace.strings.size(), "trace_value_at: text index past the strings");
            return TraceValue::of_text(trace.strings[index]);
        }
        case TraceKind::Event:
            return TraceValue::none();
    }
    return TraceValue::none();
}

}  // namespace vexa::wave
