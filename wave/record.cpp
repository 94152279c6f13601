#include "wave/record.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "platform/check.h"
#include "wave/delta.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"
#include "wave/wave_model.h"

namespace vexa::wave {

namespace {

// The 8 bytes at `at` as a little-endian signed integer; 0 unless all lie inside the value.
std::int64_t read_i64(std::span<const std::uint8_t> value, std::uint64_t at) {
    if (at > value.size() || value.size() - at < 8) return 0;
    std::int64_t v;
    std::memcpy(&v, value.data() + at, 8);
    return v;
}

void set_int_text(std::string& out, std::int64_t value) {
    fmt::format_int text(value);
    out.assign(text.data(), text.size());
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool printable_code_point(std::uint32_t cp) {
    if (cp < 32 || (cp >= 127 && cp <= 159)) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    return cp <= 0x10FFFF;
}

// Pushes into a trace through `push`, telling the delta recorder what the trace loses.
template <typename Push>
bool push_noted(WaveModel& model, std::uint32_t trace_index, Push&& push) {
    VEXA_CHECK(trace_index < model.traces.size(), "recorded trace index past the traces");
    Trace& trace = model.traces[trace_index];
    DeltaRecorder* deltas = model.deltas.get();
    if (deltas == nullptr) return push(trace);
    bool seen = changed_in_step(*deltas, trace_index);
    if (seen) {
        deltas->scratch.clear();
        if (std::uint64_t n = trace_len(trace); n > 0)
            put_value(trace_value_at(trace, n - 1), deltas->scratch);
    }
    bool changed = push(trace);
    if (changed) note_change(*deltas, trace_index, seen);
    return changed;
}

bool push_text_noted(WaveModel& model, std::uint32_t trace, std::uint64_t time,
                     std::string_view text) {
    return push_noted(model, trace, [&](Trace& t) { return push_text_change(t, time, text); });
}

bool push_codes_noted(WaveModel& model, RecordScratch& scratch, std::uint32_t trace,
                      std::uint64_t time) {
    return push_noted(model, trace, [&](Trace& t) {
        return push_logic_change(t, time, scratch.codes, scratch.packed);
    });
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> element_extent(const RecordedElement& e) {
    switch (e.kind) {
        case ElementKind::Logic:
        case ElementKind::String: {
            std::uint64_t count = std::max<std::uint32_t>(e.count, 1);
            return {e.offset, (count - 1) * e.stride + 1};
        }
        case ElementKind::Integer:
        case ElementKind::Real:
        case ElementKind::Enumeration:
        case ElementKind::Physical:
            return {e.offset, 8};
        case ElementKind::Composite:
            return {0, 0};
    }
    return {0, 0};
}

std::uint8_t logic_wave_code(std::uint8_t byte, bool two_valued) {
    if (two_valued) return byte == 0 ? kLogic0 : kLogic1;
    VEXA_CHECK(byte <= 8, "std_logic position above 8 in a recorded value");
    return byte;
}

std::string int_text(std::int64_t value) {
    std::string text;
    set_int_text(text, value);
    return text;
}

bool record_value(WaveModel& model, RecordScratch& scratch, const RecordedElement& e,
                  std::span<const std::uint8_t> value, std::uint64_t time) {
    switch (e.kind) {
        case ElementKind::Logic: {
            scratch.codes.resize(e.count);
            for (std::uint32_t i = 0; i < e.count; ++i) {
                std::uint64_t at = e.offset + std::uint64_t{i} * e.stride;
                std::uint8_t byte = at < value.size() ? value[at] : 0;
                scratch.codes[i] = logic_wave_code(byte, e.two_valued);
            }
            return push_codes_noted(model, scratch, e.trace, time);
        }
        case ElementKind::Real: {
            std::uint8_t bytes[8] = {};
            if (e.offset <= value.size() && value.size() - e.offset >= 8)
                std::memcpy(bytes, value.data() + e.offset, 8);
            return push_noted(model, e.trace,
                              [&](Trace& t) { return push_change(t, time, bytes); });
        }
        case ElementKind::Integer:
            set_int_text(scratch.text, read_i64(value, e.offset));
            return push_text_noted(model, e.trace, time, scratch.text);
        case ElementKind::Enumeration: {
            std::int64_t pos = read_i64(value, e.offset);
            if (e.literals && pos >= 0 && static_cast<std::uint64_t>(pos) < e.literals->size())
                scratch.text.assign((*e.literals)[static_cast<std::size_t>(pos)]);
            else
                set_int_text(scratch.text, pos);
            return push_text_noted(model, e.trace, time, scratch.text);
        }
        case ElementKind::Physical: {
            std::int64_t v = read_i64(value, e.offset);
            if (e.is_time) {
                if (v >= 0) {
                    scratch.text = format_time(static_cast<std::uint64_t>(v));
                } else {
                    // The magnitude of the most negative value does not fit a signed number.
                    std::uint64_t magnitude = static_cast<std::uint64_t>(-(v + 1)) + 1;
                    scratch.text.assign("-");
                    scratch.text += format_time(magnitude);
                }
            } else {
                set_int_text(scratch.text, v);
                scratch.text.push_back(' ');
                scratch.text += e.unit;
            }
            return push_text_noted(model, e.trace, time, scratch.text);
        }
        case ElementKind::String: {
            scratch.text.assign("\"");
            for (std::uint32_t i = 0; i < e.count; ++i) {
                std::uint64_t at = e.offset + std::uint64_t{i} * e.stride;
                if (at > value.size() || value.size() - at < 8) {
                    scratch.text.push_back('?');
                    continue;
                }
                std::uint32_t cp;
                std::memcpy(&cp, value.data() + at, 4);
                if (printable_code_point(cp))
                    append_utf8(scratch.text, cp);
                else
                    scratch.text.push_back('?');
            }
            scratch.text.push_back('"');
            return push_text_noted(model, e.trace, time, scratch.text);
        }
        case ElementKind::Composite:
            return false;
    }
    return false;
}

bool record_whole_value(WaveModel& model, RecordScratch& scratch, std::uint32_t trace,
                        WholeEncoding encoding, std::span<const std::uint8_t> value,
                        std::uint64_t time) {
    switch (encoding) {
        case WholeEncoding::Logic:
            scratch.codes.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i)
                scratch.codes[i] = logic_wave_code(value[i], false);
            return push_codes_noted(model, scratch, trace, time);
        case WholeEncoding::Integer:
            set_int_text(scratch.text, read_i64(value, 0));
            return push_text_noted(model, trace, time, scratch.text);
        case WholeEncoding::Raw:
            set_int_text(scratch.text, static_cast<std::int64_t>(value.size()));
            scratch.text += " bytes";
            return push_text_noted(model, trace, time, scratch.text);
    }
    return false;
}

namespace {

void record_element(WaveModel& model, RecordScratch& scratch, const RecordedElement& e,
                    std::span<const std::uint8_t> value, std::uint64_t time, TraceFlush* flush) {
    if (e.kind == ElementKind::Composite) return;
    record_value(model, scratch, e, value, time);
    if (flush) flush->trace_recorded(e.trace, time);
}

// Whether the element's bytes, clipped to `value`, equal those of `previous`.
bool same_bytes(const RecordedElement& e, std::span<const std::uint8_t> value,
                std::span<const std::uint8_t> previous) {
    auto [start, length] = element_extent(e);
    std::uint64_t end = std::min<std::uint64_t>(start + length, value.size());
    if (end <= start) return true;
    if (previous.size() < end) return false;
    return std::memcmp(value.data() + start, previous.data() + start, end - start) == 0;
}

void record_composite(WaveModel& model, RecordScratch& scratch, CompositeView& view,
                      std::uint64_t time, std::uint32_t signal, std::span<const std::uint8_t> value,
                      TraceFlush* flush) {
    for (const CompositePart& part : view.parts) {
        if (part.signal != signal || part.start > part.end || part.end > value.size()) continue;
        std::uint64_t length = part.end - part.start;
        VEXA_CHECK(
            part.dest <= view.assembled.size() && view.assembled.size() - part.dest >= length,
            "composite part lands past its assembled value");
        std::memcpy(view.assembled.data() + part.dest, value.data() + part.start, length);
    }
    for (const RecordedElement& e : view.elements) {
        if (view.has_previous) {
            if (view.assembled.size() < element_extent(e).first) continue;
            if (same_bytes(e, view.assembled, view.previous)) continue;
        }
        record_element(model, scratch, e, view.assembled, time, flush);
    }
    view.previous.assign(view.assembled.begin(), view.assembled.end());
    view.has_previous = true;
}

}  // namespace

void record_signal_change(WaveModel& model, RecordTables& tables, RecordScratch& scratch,
                          std::uint64_t time, std::uint32_t signal,
                          std::span<const std::uint8_t> value, TraceFlush* flush) {
    if (!tables.composite_index.empty()) {
        if (auto it = tables.composite_index.find(signal); it != tables.composite_index.end()) {
            for (std::uint32_t index : it->second) {
                VEXA_CHECK(index < tables.composites.size(), "composite index past the list");
                record_composite(model, scratch, tables.composites[index], time, signal, value,
                                 flush);
            }
        }
    }

    VEXA_CHECK(signal < tables.signals.size(), "recorded signal past the signal table");
    RecordedSignal& entry = tables.signals[signal];
    switch (entry.kind) {
        case SignalRecordKind::NotRecorded:
            return;
        case SignalRecordKind::Whole:
            record_whole_value(model, scratch, entry.trace, entry.encoding, value, time);
            if (flush) flush->trace_recorded(entry.trace, time);
            return;
        case SignalRecordKind::Parts: {
            if (entry.elements.size() == 1) {
                // One leaf: its trace drops a repeated value itself, no copy to compare with.
                record_element(model, scratch, entry.elements.front(), value, time, flush);
                return;
            }
            const bool all = value.size() != entry.previous.size();
            for (const RecordedElement& e : entry.elements) {
                if (!all) {
                    if (element_extent(e).first >= value.size()) continue;
                    if (same_bytes(e, value, entry.previous)) continue;
                }
                record_element(model, scratch, e, value, time, flush);
            }
            entry.previous.assign(value.begin(), value.end());
            return;
        }
    }
}

}  // namespace vexa::wave
