// The debug-form writer and the forms of the shared small types and of run-time values.

#include "sim/debug_form.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>

#include "kernel/kernel.h"
#include "sim/text.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

// ---------------------------------------------------------------------------------------------
// Layout

void DebugWriter::raw(std::string_view text) {
    while (!text.empty()) {
        if (line_start_ && multi_line_) out_.append(size_t(depth_) * 4, ' ');
        size_t nl = text.find('\n');
        size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
        out_.append(text.substr(0, n));
        line_start_ = text[n - 1] == '\n';
        text.remove_prefix(n);
    }
}

void DebugWriter::open_record(std::string_view name) {
    raw(name);
    open_.push_back({Shape::Record, 0});
}

void DebugWriter::open_tuple(std::string_view name) {
    raw(name);
    raw("(");
    open_.push_back({Shape::Tuple, 0});
}

void DebugWriter::open_list() {
    raw("[");
    open_.push_back({Shape::List, 0});
}

void DebugWriter::open_map() {
    raw("{");
    open_.push_back({Shape::Map, 0});
}

void DebugWriter::next_part(bool record) {
    VEXA_CHECK(!open_.empty() && (open_.back().shape == Shape::Record) == record,
               "a debug form's part outside its composite");
    Open& o = open_.back();
    if (o.count++ == 0) {
        if (record) raw(multi_line_ ? " {" : " { ");
        if (multi_line_) {
            raw("\n");
            ++depth_;
        }
    } else {
        raw(multi_line_ ? ",\n" : ", ");
    }
}

void DebugWriter::field(std::string_view name) {
    next_part(true);
    raw(name);
    raw(": ");
}

void DebugWriter::item() {
    next_part(false);
}

void DebugWriter::map_value() {
    raw(": ");
}

void DebugWriter::close() {
    VEXA_CHECK(!open_.empty(), "a debug form closed twice");
    Open o = open_.back();
    open_.pop_back();
    if (o.count > 0 && multi_line_) {
        raw(",\n");
        --depth_;
    }
    switch (o.shape) {
        case Shape::Record:
            if (o.count > 0) raw(multi_line_ ? "}" : " }");
            break;
        case Shape::Tuple:
            raw(")");
            break;
        case Shape::List:
            raw("]");
            break;
        case Shape::Map:
            raw("}");
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Numbers and texts

void DebugWriter::write_int(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    raw(std::string_view(buf, r.ptr - buf));
}

void DebugWriter::write_uint(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    raw(std::string_view(buf, r.ptr - buf));
}

void DebugWriter::write_bool(bool v) {
    raw(v ? "true" : "false");
}

void DebugWriter::write_real(double v) {
    if (std::isnan(v)) return raw("NaN");
    if (std::isinf(v)) return raw(v < 0 ? "-inf" : "inf");
    std::string s;
    if (std::signbit(v)) s += '-';
    double mag = std::fabs(v);
    if (mag == 0) {
        s += "0.0";
        return raw(s);
    }
    // Shortest round-trip digits d.ddde±x, taken apart into digits and a decimal exponent.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific);
    std::string_view sci(buf, r.ptr - buf);
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exp = 0;
    std::string_view ex = sci.substr(e + 1);
    if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exp);

    if (mag >= 1e16 || mag < 1e-4) {
        s += digits[0];
        if (digits.size() > 1) {
            s += '.';
            s.append(digits, 1);
        }
        fmt::format_to(std::back_inserter(s), "e{}", exp);
        return raw(s);
    }
    int point = exp + 1;  // digits before the point
    int n = static_cast<int>(digits.size());
    if (point <= 0) {
        s += "0.";
        s.append(size_t(-point), '0');
        s += digits;
    } else if (point >= n) {
        s += digits;
        s.append(size_t(point - n), '0');
        s += ".0";
    } else {
        s.append(digits, 0, size_t(point));
        s += '.';
        s.append(digits, size_t(point));
    }
    raw(s);
}

namespace {

bool shown_as_is(uint32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0x2028 && cp != 0x2029 &&
           cp != 0xFEFF;
}

}  // namespace

void DebugWriter::write_text(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    while (!text.empty()) {
        auto [cp, len] = decode_utf8(text);
        if (len == 0) {
            // A byte that starts no valid sequence shows its value.
            fmt::format_to(std::back_inserter(s), "\\u{{{:x}}}", static_cast<uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        switch (cp) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\t':
                s += "\\t";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\n':
                s += "\\n";
                break;
            case 0:
                s += "\\0";
                break;
            default:
                if (shown_as_is(cp))
                    s.append(text.substr(0, len));
                else
                    fmt::format_to(std::back_inserter(s), "\\u{{{:x}}}", cp);
        }
        text.remove_prefix(len);
    }
    s += '"';
    raw(s);
}

std::string_view cut_to_chars(std::string_view text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == n) return text.substr(0, i);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Identifiers, spans, kernel types

namespace {
void write_id(DebugWriter& w, std::string_view name, uint32_t value) {
    w.open_tuple(name);
    w.item(value);
    w.close();
}
}  // namespace

void format_debug(DebugWriter& w, sema::DeclId id) {
    write_id(w, "DeclId", id.value);
}
void format_debug(DebugWriter& w, sema::TypeId id) {
    write_id(w, "TypeId", id.value);
}
void format_debug(DebugWriter& w, sema::RegionId id) {
    write_id(w, "RegionId", id.value);
}
void format_debug(DebugWriter& w, sema::FileId id) {
    write_id(w, "FileId", id.value);
}
void format_debug(DebugWriter& w, kernel::SignalId id) {
    write_id(w, "SignalId", id.value);
}

void format_debug(DebugWriter& w, const syntax::Span& s) {
    w.open_record("Span");
    w.field("start", s.start);
    w.field("end", s.end);
    w.close();
}

void format_debug(DebugWriter& w, const kernel::SignalRepr& r) {
    switch (r.kind) {
        case kernel::ReprKind::Logic:
            w.open_record("Logic");
            w.field("width", r.count);
            w.field("resolved", r.resolved);
            w.close();
            return;
        case kernel::ReprKind::Int:
            w.unit("Int");
            return;
        case kernel::ReprKind::Bytes:
            w.open_record("Bytes");
            w.field("len", r.count);
            w.close();
            return;
    }
}

void format_debug(DebugWriter& w, const kernel::Trigger& t) {
    switch (t.kind) {
        case kernel::TriggerKind::Edge:
            w.open_record("Edge");
            w.field("signal", t.signal);
            w.field("rising", t.rising);
            w.close();
            return;
        case kernel::TriggerKind::Level:
        case kernel::TriggerKind::Match:
            w.open_record(t.kind == kernel::TriggerKind::Level ? "Level" : "Match");
            w.field("signal", t.signal);
            w.field("value", t.value);
            w.close();
            return;
        case kernel::TriggerKind::AnyOf:
            w.open_tuple("AnyOf");
            w.item();
            w.open_list();
            for (const kernel::Trigger& e : t.any_of) {
                w.item();
                format_debug(w, e);
            }
            w.close();
            w.close();
            return;
    }
}

void format_debug(DebugWriter& w, const kernel::KernelError& e) {
    using E = kernel::KernelError;
    std::visit(
        [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, E::MultipleDrivers>) {
                w.open_record("MultipleDrivers");
                w.field("signal", d.signal);
                w.field("processes", d.processes);
            } else if constexpr (std::is_same_v<T, E::DeltaLimit>) {
                w.open_record("DeltaLimit");
                w.field("time", d.time);
                w.field("limit", d.limit);
                w.field("signals", d.signals);
                w.field("processes", d.processes);
            } else if constexpr (std::is_same_v<T, E::PostponedDelta>) {
                w.open_record("PostponedDelta");
                w.field("process", d.process);
            } else if constexpr (std::is_same_v<T, E::Resolution>) {
                w.open_record("Resolution");
                w.field("signal", d.signal);
                w.field("message", d.message);
            } else if constexpr (std::is_same_v<T, E::ValueArena>) {
                w.open_record("ValueArena");
                w.field("bytes", d.bytes);
            } else if constexpr (std::is_same_v<T, E::DriverQueue>) {
                w.open_record("DriverQueue");
                w.field("signal", d.signal);
                w.field("process", d.process);
                w.field("time", d.time);
                w.field("limit", d.limit);
            } else {
                static_assert(std::is_same_v<T, E::ValueSize>);
                w.open_record("ValueSize");
                w.field("signal", d.signal);
                w.field("given", d.given);
                w.field("size", d.size);
            }
            w.close();
        },
        e.detail);
}

// ---------------------------------------------------------------------------------------------
// Run-time values

void format_debug(DebugWriter& w, Dir d) {
    w.unit(d == Dir::To ? "To" : "Downto");
}

void format_debug(DebugWriter& w, const ArrayElems& e) {
    if (e.is_bytes())
        w.tuple("Bytes", e.bytes);
    else if (e.is_words())
        w.tuple("Words", e.words);
    else
        w.tuple("Vals", e.vals);
}

void format_debug(DebugWriter& w, const Array& a) {
    w.open_record("Array");
    w.field("left", a.left);
    w.field("dir", a.dir);
    w.field("elems", a.elems);
    w.field("row", a.row);
    w.close();
}

void format_debug(DebugWriter& w, const Place& p) {
    switch (p.kind) {
        case Place::Kind::Index:
            w.tuple("Index", p.left);
            return;
        case Place::Kind::Slice:
            w.tuple("Slice", p.left, p.dir, p.right);
            return;
        case Place::Kind::Field:
            w.tuple("Field", p.field);
            return;
    }
}

void format_debug(DebugWriter& w, const View& v) {
    w.open_record("View");
    w.field("offset", v.offset);
    w.field("shape", v.shape);
    w.close();
}

void format_debug(DebugWriter& w, const SignalPart& p) {
    w.open_tuple("");
    w.item(p.key);
    w.item(p.ref);
    w.close();
}

void format_debug(DebugWriter& w, const SignalRef& s) {
    w.open_record("SignalRef");
    w.field("id", s.id);
    w.field("ty", s.ty);
    w.field("left", s.left);
    w.field("dir", s.dir);
    w.field("shape", s.shape);
    w.field("view");
    w.optional(s.view.get());
    w.field("parts");
    w.optional(s.parts ? &s.parts->parts : nullptr);
    w.close();
}

void format_debug(DebugWriter& w, const Value& v) {
    switch (v.tag()) {
        case ValueTag::Int:
            w.tuple("Int", v.int_value());
            return;
        case ValueTag::Real:
            w.tuple("Real", v.real_value());
            return;
        case ValueTag::Array:
            w.tuple("Array", v.array());
            return;
        case ValueTag::Record:
            w.tuple("Record", v.fields());
            return;
        case ValueTag::Access:
            w.tuple("Access", v.access_id());
            return;
        case ValueTag::Signal:
            w.tuple("Signal", v.signal());
            return;
        case ValueTag::Protected:
            w.open_tuple("Protected");
            w.item();
            w.raw("protected object ");
            w.raw(v.protected_state().path_name());
            w.close();
            return;
        case ValueTag::ByRef:
            w.open_tuple("ByRef");
            w.item();
            w.raw("reference to a variable");
            w.close();
            return;
        case ValueTag::Uninit:
            w.unit("Uninit");
            return;
    }
}

std::string debug_text(const Value& v) {
    return debug_form(v);
}

}  // namespace vexa::sim
