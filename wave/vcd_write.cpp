#include "wave/vcd_write.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "wave/reader.h"
#include "wave/trace_pages.h"
#include "wave/wave_model.h"

namespace vexa::wave {

namespace {

constexpr size_t kVcdBufferSize = 8192;

using LogicChars = std::array<char, 16>;
// VCD letter of each logic code (U X 0 1 Z W L H -), its own letter, lower case where the four
// states have one; anything above 8 prints as x.
constexpr LogicChars kNineStateChar = {'U', 'x', '0', '1', 'z', 'W', 'L', 'H',
                                       '-', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
// The same folded onto the four states of strict readers.
constexpr LogicChars kFourStateChar = {'x', 'x', '0', '1', 'z', 'x', '0', '1',
                                       'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};

const LogicChars& logic_chars(VcdStates states) {
    return states == VcdStates::Four ? kFourStateChar : kNineStateChar;
}

// Output through a fixed buffer, into a file or a string. After the first write error nothing
// more is written and the error number is kept.
class VcdOut {
public:
    explicit VcdOut(std::FILE* file, VcdStates states = VcdStates::Nine)
        : logic(&logic_chars(states)), file_(file) {}
    explicit VcdOut(std::string* text, VcdStates states = VcdStates::Nine)
        : logic(&logic_chars(states)), text_(text) {}

    const LogicChars* logic;  // the letters of the logic codes

    void put(std::string_view s) {
        if (len_ + s.size() > kVcdBufferSize) {
            flush();
            if (s.size() >= kVcdBufferSize) {
                write_out(s);
                return;
            }
        }
        std::memcpy(buf_.data() + len_, s.data(), s.size());
        len_ += s.size();
    }
    void put(char c) {
        if (len_ == kVcdBufferSize) flush();
        buf_[len_++] = c;
    }
    void put_u64(uint64_t v) {
        char digits[24];
        auto r = std::to_chars(digits, digits + sizeof digits, v);
        put(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
    }
    void flush() {
        write_out(std::string_view(buf_.data(), len_));
        len_ = 0;
    }
    int error() const { return error_; }

private:
    void write_out(std::string_view s) {
        if (s.empty() || error_ != 0) return;
        if (text_ != nullptr) {
            text_->append(s);
            return;
        }
        if (std::fwrite(s.data(), 1, s.size(), file_) != s.size())
            error_ = errno != 0 ? errno : EIO;
    }

    std::FILE* file_ = nullptr;
    std::string* text_ = nullptr;
    std::array<char, kVcdBufferSize> buf_;
    size_t len_ = 0;
    int error_ = 0;
};

// A name with every blank replaced by '_'.
// A VCD holds ASCII only: the micro sign of a time unit (U+00B5, as the viewer shows TIME values)
// is written `u`, and any other byte outside printable ASCII `?`.
void put_underscored(VcdOut& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ') {
            out.put('_');
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xB5) {
            out.put('u');
            ++i;
        } else if (c < 0x21 || c > 0x7E) {
            out.put('?');
        } else {
            out.put(static_cast<char>(c));
        }
    }
}

// Shortest round-trip digits, laid out without an exponent (1e20 gives 1 and 20 zeros); NaN, inf
// and -inf for the others.
void put_real(VcdOut& out, double d) {
    if (std::isnan(d)) return out.put("NaN");
    if (std::isinf(d)) return out.put(d < 0 ? "-inf" : "inf");
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    const std::string_view text(sci, static_cast<size_t>(r.ptr - sci));
    const size_t e_at = text.find('e');
    std::string_view mantissa = text.substr(0, e_at);
    if (mantissa.front() == '-') {
        out.put('-');
        mantissa.remove_prefix(1);
    }
    char digits[24];
    size_t n = 0;
    for (char c : mantissa)
        if (c != '.') digits[n++] = c;
    int exponent = 0;
    std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    const long point = long{exponent} + 1;  // digits before the decimal point
    const std::string_view all(digits, n);
    if (point <= 0) {
        out.put("0.");
        for (long i = 0; i < -point; ++i) out.put('0');
        out.put(all);
    } else if (static_cast<size_t>(point) >= n) {
        out.put(all);
        for (size_t i = n; i < static_cast<size_t>(point); ++i) out.put('0');
    } else {
        out.put(all.substr(0, static_cast<size_t>(point)));
        out.put('.');
        out.put(all.substr(static_cast<size_t>(point)));
    }
}

void put_value_line(VcdOut& out, const TraceValue& v, std::string_view id) {
    switch (v.kind) {
        case TraceValueKind::Bytes:
            if (v.width == 1) {
                out.put((*out.logic)[logic_code_at(v.bytes, 0)]);
            } else {
                out.put('b');
                for (uint32_t i = 0; i < v.width; ++i)
                    out.put((*out.logic)[logic_code_at(v.bytes, i)]);
                out.put(' ');
            }
            break;
        case TraceValueKind::Real:
            out.put('r');
            put_real(out, v.real);
            out.put(' ');
            break;
        case TraceValueKind::Text:
            out.put('s');
            put_underscored(out, v.text);
            out.put(' ');
            break;
        case TraceValueKind::None:
            out.put('1');
            break;
    }
    out.put(id);
    out.put('\n');
}

// Identifier codes of all traces, back to back.
struct IdTable {
    std::string chars;
    std::vector<uint32_t> ends;

    static IdTable of(size_t n) {
        IdTable ids;
        ids.ends.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            append_vcd_identifier(i, ids.chars);
            ids.ends.push_back(static_cast<uint32_t>(ids.chars.size()));
        }
        return ids;
    }

    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(chars).substr(begin, ends[i] - begin);
    }
};

// A variable that names no trace (possible only in a model built in memory) is declared as an
// event under its own code and never changes.
void write_var(VcdOut& out, const WaveModel& model, const WaveVar& var, std::string_view name,
               const IdTable& ids, std::string& scratch) {
    std::string_view kind = "event";
    uint32_t size = 1;
    std::string_view id;
    if (var.trace < model.traces.size()) {
        const Trace& trace = model.traces[var.trace];
        switch (trace.kind) {
            case TraceKind::Logic:
                kind = "wire", size = trace.width;
                break;
            case TraceKind::Real:
                kind = "real", size = 64;
                break;
            case TraceKind::Text:
                kind = "string", size = 1;
                break;
            case TraceKind::Event:
                kind = "event", size = 1;
                break;
        }
        id = ids[var.trace];
    } else {
        scratch.clear();
        append_vcd_identifier(var.trace, scratch);
        id = scratch;
    }
    out.put("$var ");
    out.put(kind);
    out.put(' ');
    out.put_u64(size);
    out.put(' ');
    out.put(id);
    out.put(' ');
    put_underscored(out, name);
    out.put(" $end\n");
}

// The record elements a variable's name goes through ("r.f.g" -> "r", "f"; "a(2).f" -> "a(2)"),
// leaving its own name in `leaf`. Points inside parentheses, brackets or an extended identifier
// separate nothing.
void split_elements(std::string_view name, std::vector<std::string_view>& elements,
                    std::string_view& leaf) {
    elements.clear();
    leaf = name;
    if (name.find('\\') != std::string_view::npos) return;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && depth > 0) --depth;
        else if (c == '.' && depth == 0 && i > start && i + 1 < name.size()) {
            elements.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    leaf = name.substr(start);
}

// The variables of one scope, those of record elements (signals made of one signal per element,
// and ports over them) in scopes of their records.
void write_scope_vars(VcdOut& out, const WaveModel& model, const WaveScope& scope,
                      const IdTable& ids, std::string& scratch) {
    std::vector<std::string_view> open;
    std::vector<std::string_view> elements;
    std::string_view leaf;
    for (uint32_t v : scope.vars) {
        if (v >= model.vars.size()) continue;
        const WaveVar& var = model.vars[v];
        split_elements(var.name, elements, leaf);
        size_t same = 0;
        while (same < open.size() && same < elements.size() && open[same] == elements[same])
            ++same;
        for (; open.size() > same; open.pop_back()) out.put("$upscope $end\n");
        for (size_t i = same; i < elements.size(); ++i) {
            out.put("$scope module ");
            put_underscored(out, elements[i]);
            out.put(" $end\n");
            open.push_back(elements[i]);
        }
        write_var(out, model, var, leaf, ids, scratch);
    }
    for (; !open.empty(); open.pop_back()) out.put("$upscope $end\n");
}

// Definitions of scope row 0 and, depth first, of every scope below it. Iterative, so that a
// deep scope tree read from a file cannot exhaust the stack.
void write_scopes(VcdOut& out, const WaveModel& model, const IdTable& ids) {
    struct Frame {
        uint32_t scope;
        size_t next_child;
    };
    std::vector<Frame> stack;
    std::string scratch;
    auto enter = [&](uint32_t row) {
        write_scope_vars(out, model, model.scopes[row], ids, scratch);
        stack.push_back(Frame{row, 0});
    };
    enter(0);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const WaveScope& scope = model.scopes[top.scope];
        if (top.next_child == scope.children.size()) {
            stack.pop_back();
            if (!stack.empty()) out.put("$upscope $end\n");
            continue;
        }
        const uint32_t child = scope.children[top.next_child++];
        if (child >= model.scopes.size()) continue;
        out.put("$scope module ");
        out.put(model.scopes[child].name);
        out.put(" $end\n");
        enter(child);
    }
}

// The header and the definitions.
void write_vcd_header(VcdOut& out, const WaveModel& model) {
    out.put("$date\n  ");
    out.put(model.date.empty() ? std::string_view("-") : std::string_view(model.date));
    out.put("\n$end\n$version\n  ");
    out.put(model.version.empty() ? std::string_view("Vexara") : std::string_view(model.version));
    out.put("\n$end\n$timescale ");
    out.put(format_timescale(model.time_unit));
    out.put(" $end\n");
    write_scopes(out, model, IdTable::of(model.traces.size()));
    out.put("$enddefinitions $end\n");
}

// Where the change lines stand: the last time line written.
struct VcdClock {
    bool wrote_time = false;
    uint64_t last_time = 0;
};

// Writes the changes of a set of change lists (a trace's changes each), merged by time, and at
// one time by list. `time_at(k, i)` and `value_at(k, i)` read change i of list k, `ids[k]` is
// its code.
template <typename TimeAt, typename ValueAt>
void write_changes(VcdOut& out, VcdClock& clock, std::span<const uint64_t> lens,
                   std::span<const std::string_view> ids, TimeAt time_at, ValueAt value_at) {
    // The next change of every list waits in a min-heap keyed by (time, list), so each distinct
    // time costs only the lists that change at it.
    using Entry = std::pair<uint64_t, uint32_t>;
    const size_t n = lens.size();
    std::vector<Entry> heap;
    std::vector<uint64_t> cursor(n, 0);
    for (uint32_t k = 0; k < n; ++k)
        if (lens[k] > 0) heap.emplace_back(time_at(k, 0), k);
    const auto later = std::greater<Entry>();
    std::make_heap(heap.begin(), heap.end(), later);

    std::vector<uint32_t> batch;
    while (!heap.empty()) {
        const uint64_t t = heap.front().first;
        if (!clock.wrote_time || clock.last_time != t) {
            out.put('#');
            out.put_u64(t);
            out.put('\n');
            clock.wrote_time = true;
            clock.last_time = t;
        }
        // One change per list and pass, in list order; a second change of a list at the same
        // time goes to the next pass.
        batch.clear();
        while (!heap.empty() && heap.front().first == t) {
            std::pop_heap(heap.begin(), heap.end(), later);
            batch.push_back(heap.back().second);
            heap.pop_back();
        }
        for (uint32_t k : batch) {
            put_value_line(out, value_at(k, cursor[k]), ids[k]);
            if (++cursor[k] < lens[k]) {
                heap.emplace_back(time_at(k, cursor[k]), k);
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
}

// The last time line, when the changes end before the recording does.
void write_end_time(VcdOut& out, const VcdClock& clock, uint64_t end_time) {
    if (!clock.wrote_time || clock.last_time < end_time) {
        out.put('#');
        out.put_u64(end_time);
        out.put('\n');
    }
}

void write_vcd_body(VcdOut& out, const WaveModel& model) {
    write_vcd_header(out, model);
    const size_t n = model.traces.size();
    const IdTable ids = IdTable::of(n);
    std::vector<uint64_t> lens(n);
    std::vector<std::string_view> codes(n);
    for (size_t i = 0; i < n; ++i) {
        lens[i] = trace_len(model.traces[i]);
        codes[i] = ids[i];
    }
    VcdClock clock;
    write_changes(
        out, clock, lens, codes,
        [&](uint32_t k, uint64_t i) { return trace_time_at(model.traces[k], i); },
        [&](uint32_t k, uint64_t i) { return trace_value_at(model.traces[k], i); });
    write_end_time(out, clock, model.end_time);
    out.flush();
}

WaveError cannot_access(const std::string& path, int err) {
    const std::string shown = std::filesystem::path(path).lexically_normal().string();
    return WaveError{WaveErrorKind::Io,
                     fmt::format("cannot access {}: {}", shown, std::strerror(err))};
}

}  // namespace

void append_vcd_identifier(uint64_t n, std::string& out) {
    out.push_back(static_cast<char>(n % 94 + 33));
    while (n >= 94) {
        n = n / 94 - 1;
        out.push_back(static_cast<char>(n % 94 + 33));
    }
}

std::string vcd_identifier(uint64_t n) {
    std::string s;
    append_vcd_identifier(n, s);
    return s;
}

std::string format_timescale(uint64_t u) {
    struct Unit {
        uint64_t fs;
        const char* name;
    };
    static constexpr Unit kUnits[] = {
        {1000000000000000ull, "s"}, {1000000000000ull, "ms"}, {1000000000ull, "us"},
        {1000000ull, "ns"},         {1000ull, "ps"},          {1ull, "fs"},
    };
    if (u == 0) return "1 fs";
    for (const Unit& unit : kUnits) {
        if (u % unit.fs != 0) continue;
        const uint64_t m = u / unit.fs;
        if (m == 1 || m == 10 || m == 100) return fmt::format("{} {}", m, unit.name);
        break;
    }
    return "1 fs";
}

void write_vcd_text(const WaveModel& model, std::string& out, VcdStates states) {
    VcdOut sink(&out, states);
    write_vcd_body(sink, model);
}

std::expected<void, WaveError> write_vcd(const std::string& path, const WaveModel& model,
                                         VcdStates states) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::unexpected(cannot_access(path, errno));
    std::setvbuf(file, nullptr, _IONBF, 0);  // VcdOut buffers
    VcdOut out(file, states);
    write_vcd_body(out, model);
    int err = out.error();
    errno = 0;
    if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (err != 0) return std::unexpected(cannot_access(path, err));
    return {};
}

std::expected<void, WaveError> write_vcd(const std::string& path, const WaveDb& db,
                                         VcdStates states) {
    return write_vcd(path, db.model, states);
}

// ---------------------------------------------------------------------------------------------
// Written as the recording goes

struct VcdStream::State {
    std::string path;
    std::FILE* file = nullptr;
    VcdOut out;
    IdTable ids;
    VcdClock clock;
    int close_error = 0;

    State(std::string p, std::FILE* f, size_t traces, VcdStates states)
        : path(std::move(p)), file(f), out(f, states), ids(IdTable::of(traces)) {}
    ~State() { close(); }

    void close() {
        if (file == nullptr) return;
        out.flush();
        errno = 0;
        if (std::fclose(file) != 0) close_error = errno != 0 ? errno : EIO;
        file = nullptr;
    }
};

VcdStream::VcdStream(std::unique_ptr<State> state, size_t traces)
    : state_(std::move(state)), touched_flags_(traces, 0) {}
VcdStream::VcdStream(VcdStream&&) noexcept = default;
VcdStream& VcdStream::operator=(VcdStream&&) noexcept = default;
VcdStream::~VcdStream() = default;

std::expected<VcdStream, WaveError> VcdStream::open(const std::string& path, const WaveModel& model,
                                                    VcdStates states) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::unexpected(cannot_access(path, errno));
    std::setvbuf(file, nullptr, _IONBF, 0);  // VcdOut buffers
    const size_t n = model.traces.size();
    auto state = std::make_unique<State>(path, file, n, states);
    write_vcd_header(state->out, model);
    state->out.flush();
    return VcdStream(std::move(state), n);
}

void VcdStream::write_before(WaveModel& model, uint64_t time) {
    pending_ = 0;
    if (!state_ || state_->file == nullptr) return;
    if (touched_.empty()) return;
    // Lists in trace order, so that changes at one time come out as the whole model gives them.
    std::sort(touched_.begin(), touched_.end());
    struct Cut {
        uint32_t trace;
        TracePage page;
    };
    std::vector<Cut> cuts;
    size_t kept = 0;
    for (uint32_t t : touched_) {
        Trace& trace = model.traces[t];
        if (std::optional<TracePage> page = cut_page_before(trace, time); page && page->size() > 0)
            cuts.push_back(Cut{t, std::move(*page)});
        // A trace with a change at `time` or later stays for the next write.
        if (!trace.times.empty() && trace.times.back() >= time) {
            touched_[kept++] = t;
        } else {
            touched_flags_[t] = 0;
        }
    }
    touched_.resize(kept);
    const size_t n = cuts.size();
    std::vector<uint64_t> lens(n);
    std::vector<std::string_view> codes(n);
    for (size_t k = 0; k < n; ++k) {
        lens[k] = cuts[k].page.size();
        codes[k] = state_->ids[cuts[k].trace];
    }
    write_changes(
        state_->out, state_->clock, lens, codes,
        [&](uint32_t k, uint64_t i) { return cuts[k].page.times[i]; },
        [&](uint32_t k, uint64_t i) {
            const Trace& trace = model.traces[cuts[k].trace];
            return page_value(trace.kind, trace.width, value_size(trace), cuts[k].page, i);
        });
    state_->out.flush();
}

std::expected<void, WaveError> VcdStream::finish(WaveModel& model, uint64_t end_time) {
    if (!state_) return {};
    write_before(model, ~uint64_t{0});
    if (state_->file != nullptr) {
        write_end_time(state_->out, state_->clock, end_time);
        state_->close();
    }
    int err = state_->out.error();
    if (err == 0) err = state_->close_error;
    const std::string path = state_->path;
    state_.reset();
    if (err != 0) return std::unexpected(cannot_access(path, err));
    return {};
}

}  // namespace vexa::wave
