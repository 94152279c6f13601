// TEXTIO lines, the READ and WRITE families on them, and JUSTIFY.

#include "sim/interp/textio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "kernel/kernel_error.h"
#include "sim/image.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/statements.h"
#include "sim/interp/std_dispatch.h"
#include "sim/predefined.h"
#include "sim/text.h"
#include "sim/text_forms.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

bool same_base(const sema::Db& db, sema::TypeId base, const std::optional<sema::TypeId>& std_type) {
    return std_type && sema::base_type(db, *std_type) == base;
}

bool is_ascii_letter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
uint8_t byte_at(std::string_view s, size_t i) {
    return static_cast<uint8_t>(s[i]);
}

size_t skip_space(std::string_view text, size_t i = 0) {
    while (i < text.size() && is_textio_space(byte_at(text, i))) ++i;
    return i;
}

// A run of digits and underscores after a first digit at `i`: its end.
size_t digit_run(std::string_view text, size_t i) {
    if (i >= text.size() || !is_digit(byte_at(text, i))) return i;
    ++i;
    while (i < text.size() && (is_digit(byte_at(text, i)) || text[i] == '_')) ++i;
    return i;
}

// The array that VALUE's slot holds, for its length and bounds.
struct Shape {
    uint64_t length = 0;
    int64_t left = 0;
    Dir dir = Dir::To;
};
Shape shape_of(const Value& v) {
    if (!v.is_array()) return {};
    const Array& a = v.array();
    return {a.length(), a.left, a.dir};
}

ReadParse failed_read() {
    return {};
}
ReadParse read_ok(Value v, size_t consumed) {
    return {std::move(v), consumed, std::nullopt};
}

// x as a 64-bit integer: truncated toward zero, saturated, NaN 0.
int64_t saturate(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

ReadParse read_bit_vector(std::string_view text, const Shape& shape) {
    size_t i = skip_space(text);
    if (shape.length == 0) return read_ok(array_from_bytes({}, shape.left, shape.dir), i);
    std::vector<uint8_t> bits;
    bits.reserve(shape.length);
    while (i < text.size() && bits.size() < shape.length) {
        const uint8_t c = byte_at(text, i);
        if (c == '0' || c == '1') {
            bits.push_back(c == '1');
        } else if (c != '_' || bits.empty()) {
            break;
        }
        ++i;
    }
    if (bits.size() < shape.length) return failed_read();
    return read_ok(array_from_bytes(std::move(bits), shape.left, shape.dir), i);
}

ReadParse read_time(std::string_view text, const UnitList& units) {
    const size_t start = skip_space(text);
    const ScannedNumber n = scan_number(text.substr(start));
    if (n.form == ScannedNumber::Form::NoNumber) return failed_read();
    size_t i = skip_space(text, start + n.length);
    const size_t unit_start = i;
    while (i < text.size() && is_ascii_letter(byte_at(text, i))) ++i;
    std::string unit(text.substr(unit_start, i - unit_start));
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto u = std::find_if(units.begin(), units.end(),
                                [&](const auto& p) { return !unit.empty() && p.first == unit; });
    if (u == units.end()) return failed_read();
    if (n.form == ScannedNumber::Form::IntegerForm) {
        int64_t fs = 0;
        if (__builtin_mul_overflow(n.integer, u->second, &fs)) return failed_read();
        return read_ok(Value::of_int(fs), i);
    }
    const double x = n.real * static_cast<double>(u->second);
    double r = std::nearbyint(x);
    if (std::fabs(r - x) > std::max(std::fabs(x), 1.0) * 1e-9) r = std::floor(x);
    return read_ok(Value::of_int(saturate(r)), i);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Classes and character codes

TextioClass textio_type_class(const sema::Db& db, sema::TypeId t) {
    const sema::StandardTypes& st = db.standard_types;
    const sema::TypeId base = sema::base_type(db, t);
    if (same_base(db, base, st.bit)) return TextioClass::Bit;
    if (same_base(db, base, st.boolean)) return TextioClass::Boolean;
    if (same_base(db, base, st.character)) return TextioClass::Character;
    if (same_base(db, base, st.string)) return TextioClass::String;
    if (same_base(db, base, st.bit_vector)) return TextioClass::BitVector;
    if (same_base(db, base, st.time)) return TextioClass::Time;
    if (sema::is_floating_class_type(db, t)) return TextioClass::Real;
    if (sema::is_integer_class_type(db, t)) return TextioClass::Integer;
    if (sema::is_character_array(db, t)) return TextioClass::String;
    return TextioClass::Other;
}

std::string value_to_bytes(const Value& v) {
    if (!v.is_array()) return {};
    const Array& a = v.array();
    if (a.elems.is_bytes()) return std::string(a.elems.bytes.begin(), a.elems.bytes.end());
    std::string out;
    out.reserve(a.length());
    for (uint64_t i = 0; i < a.length(); ++i) out += static_cast<char>(as_int(array_get(a, i)) & 0xFF);
    return out;
}

std::string text_to_char_codes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto [cp, n] = decode_utf8(text);
        if (n == 0) {
            out += text.front();
            n = 1;
        } else {
            out += cp < 256 ? static_cast<char>(cp) : '?';
        }
        text.remove_prefix(n);
    }
    return out;
}

std::string char_codes_text(std::string_view codes) {
    std::string_view rest = codes;
    bool valid = true;
    while (valid && !rest.empty()) {
        const size_t n = decode_utf8(rest).second;
        valid = n != 0;
        rest.remove_prefix(n == 0 ? 1 : n);
    }
    if (valid) return std::string(codes);
    std::string out;
    out.reserve(codes.size() * 2);
    for (char c : codes) append_utf8(out, static_cast<uint8_t>(c));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lines

LineText line_text(Interp& interp, const Value& line) {
    if (!line.is_access() || !line.access_id()) return {};
    const Value* obj = access_object_slot(interp, *line.access_key());
    if (!obj || !obj->is_array()) return {};
    return {value_to_bytes(*obj), obj->array().left};
}

void new_line_value(Interp& interp, Value& slot, std::string_view codes, int64_t left) {
    Value text = array_from_bytes(std::vector<uint8_t>(codes.begin(), codes.end()), left, Dir::To);
    if (slot.is_access() && slot.access_id()) {
        if (Value* obj = access_object_slot(interp, *slot.access_key())) {
            *obj = std::move(text);
            return;
        }
    }
    // A null LINE, or one whose object is gone: a new object.
    slot = new_access_value(interp, std::move(text));
}

void write_line_text(Interp& interp, Value& slot, std::string_view codes, int64_t justified,
                     int64_t field) {
    const uint64_t width = static_cast<uint64_t>(std::clamp<int64_t>(field, 0, kMaxTextWidth));
    const size_t pad = codes.size() >= width ? 0 : width - codes.size();
    auto append_placed = [&](std::vector<uint8_t>& bytes) {
        if (justified != 1) bytes.insert(bytes.end(), pad, ' ');
        bytes.insert(bytes.end(), codes.begin(), codes.end());
        if (justified == 1) bytes.insert(bytes.end(), pad, ' ');
    };
    Value* obj = slot.is_access() && slot.access_id()
                     ? access_object_slot(interp, *slot.access_key())
                     : nullptr;
    if (obj && obj->is_array()) {
        Array& a = array_make_mut(*obj);
        if (a.dir == Dir::To && a.elems.is_bytes()) {
            a.row.reset();
            append_placed(a.elems.bytes);
            return;
        }
        // A descending or value-form string: rebuilt ascending from the same left.
        std::string old = value_to_bytes(*obj);
        std::vector<uint8_t> bytes(old.begin(), old.end());
        append_placed(bytes);
        *obj = array_from_bytes(std::move(bytes), a.left, Dir::To);
        return;
    }
    // A spare array of the pool keeps its capacity.
    std::optional<Value> spare = take_spare_array(interp);
    Value text = spare ? std::move(*spare) : array_from_bytes({}, 1, Dir::To);
    append_placed(array_make_mut(text).elems.bytes);
    if (obj) {
        *obj = std::move(text);
        return;
    }
    slot = new_access_value(interp, std::move(text));
}

// ---------------------------------------------------------------------------------------------
// Parsing

ScannedNumber scan_number(std::string_view text) {
    ScannedNumber r;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t int_end = digit_run(text, i);
    if (int_end == i) return r;
    i = int_end;
    bool fraction = false, negative_exponent = false;
    if (i + 1 < text.size() && text[i] == '.' && is_digit(byte_at(text, i + 1))) {
        i = digit_run(text, i + 1);
        fraction = true;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool minus = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
        const size_t exp_end = digit_run(text, j);
        if (exp_end > j) {
            i = exp_end;
            negative_exponent = minus;
        }
    }
    r.length = i;
    std::string clean;
    clean.reserve(i);
    for (char c : text.substr(0, i))
        if (c != '_') clean += c;
    const char* first = clean.data();
    const char* last = clean.data() + clean.size();
    if (*first == '+') ++first;
    double real = 0;
    if (std::from_chars(first, last, real).ec == std::errc::result_out_of_range) {
        // Beyond the double range: strtod gives the infinity or zero.
        real = std::strtod(std::string(first, last).c_str(), nullptr);
    }
    r.real = real;
    if (fraction || negative_exponent) {
        r.form = ScannedNumber::Form::RealForm;
        return r;
    }
    r.form = ScannedNumber::Form::IntegerForm;
    int64_t n = 0;
    auto [ptr, ec] = std::from_chars(first, last, n);
    r.integer = ec == std::errc() && ptr == last ? n : saturate(real);
    return r;
}

UnitList physical_units(const sema::Db& db, sema::TypeId t) {
    UnitList units;
    if (const auto* p = db.types[sema::base_type(db, t)].get_if<sema::PhysicalDef>()) {
        for (const sema::PhysicalUnit& u : p->units) {
            std::string name(db.text(u.name));
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            units.emplace_back(std::move(name), u.value);
        }
    }
    return units;
}

ReadParse parse_read_value(TextioClass cls, std::string_view text, const Value& shape,
                           const UnitList& time_units) {
    switch (cls) {
        case TextioClass::Character:
            if (text.empty()) return failed_read();
            return read_ok(Value::of_int(byte_at(text, 0)), 1);
        case TextioClass::String: {
            const Shape s = shape_of(shape);
            if (text.size() < s.length) return failed_read();
            return read_ok(
                array_from_bytes(std::vector<uint8_t>(text.begin(), text.begin() + s.length),
                                 s.left, s.dir),
                s.length);
        }
        case TextioClass::Bit: {
            const size_t i = skip_space(text);
            if (i >= text.size() || (text[i] != '0' && text[i] != '1')) return failed_read();
            return read_ok(Value::of_int(text[i] == '1'), i + 1);
        }
        case TextioClass::BitVector:
            return read_bit_vector(text, shape_of(shape));
        case TextioClass::Boolean: {
            const size_t start = skip_space(text);
            size_t i = start;
            while (i < text.size() && is_ascii_letter(byte_at(text, i))) ++i;
            std::string word(text.substr(start, i - start));
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (word == "true") return read_ok(Value::of_int(1), i);
            if (word == "false") return read_ok(Value::of_int(0), i);
            return failed_read();
        }
        case TextioClass::Integer: {
            const size_t start = skip_space(text);
            const ScannedNumber n = scan_number(text.substr(start));
            if (n.form != ScannedNumber::Form::IntegerForm) return failed_read();
            return read_ok(Value::of_int(n.integer), start + n.length);
        }
        case TextioClass::Real: {
            const size_t start = skip_space(text);
            const ScannedNumber n = scan_number(text.substr(start));
            if (n.form == ScannedNumber::Form::NoNumber) return failed_read();
            // A literal cut short is no real literal, and nothing is read: a point after the
            // integer part without a digit ("5."), an exponent letter without one ("1.5e"), a
            // base ("16#F.8#", based literals are not read).
            const std::string_view digits = text.substr(start, n.length);
            const char next = start + n.length < text.size() ? text[start + n.length] : '\0';
            const bool has_exponent = digits.find_first_of("eE") != std::string_view::npos;
            if (next == '.' && digits.find('.') == std::string_view::npos && !has_exponent)
                return failed_read();
            if ((next == 'e' || next == 'E') && !has_exponent) return failed_read();
            if (next == '#' && digits.find_first_of(".eE") == std::string_view::npos)
                return failed_read();
            return read_ok(Value::of_real(n.real), start + n.length);
        }
        case TextioClass::Time:
            return read_time(text, time_units);
        case TextioClass::Other:
            return failed_read();
    }
    return failed_read();
}

ReadParse parse_radix_read(std::string_view text, const Value& shape, unsigned bits_per_digit) {
    const Shape s = shape_of(shape);
    size_t i = skip_space(text);
    if (s.length == 0) return read_ok(array_from_bytes({}, s.left, s.dir), i);
    const uint64_t digits = (s.length + bits_per_digit - 1) / bits_per_digit;
    std::vector<uint8_t> bits;
    bits.reserve(digits * bits_per_digit);
    ReadParse fail_at;
    while (bits.size() < digits * bits_per_digit) {
        if (i >= text.size()) {
            fail_at.cut_at = text.size();
            return fail_at;
        }
        const uint8_t c = byte_at(text, i);
        int d = -1;
        if (is_digit(c)) d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d >= 0 && d < (1 << bits_per_digit)) {
            for (int b = static_cast<int>(bits_per_digit) - 1; b >= 0; --b)
                bits.push_back(static_cast<uint8_t>((d >> b) & 1));
        } else if (!(c == '_' && !bits.empty() && text[i - 1] != '_')) {
            fail_at.cut_at = i;
            return fail_at;
        }
        ++i;
    }
    const size_t extra = bits.size() - s.length;
    if (std::any_of(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(extra),
                    [](uint8_t b) { return b != 0; })) {
        fail_at.cut_at = i;
        return fail_at;
    }
    bits.erase(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(extra));
    return read_ok(array_from_bytes(std::move(bits), s.left, s.dir), i);
}

ReadParse parse_sread(std::string_view text, const Value& shape, int64_t& strlen) {
    const Shape s = shape_of(shape);
    const size_t start = skip_space(text);
    size_t i = start;
    while (i < text.size() && i - start < s.length && !is_textio_space(byte_at(text, i))) ++i;
    std::vector<uint8_t> codes(text.begin() + start, text.begin() + i);
    strlen = static_cast<int64_t>(codes.size());
    codes.resize(s.length, ' ');
    return read_ok(array_from_bytes(std::move(codes), s.left, s.dir), i);
}

// ---------------------------------------------------------------------------------------------
// Formatting

std::string radix_write_text(const Value& v, unsigned bits_per_digit) {
    return bits_to_radix_string(v, bits_per_digit);
}

std::expected<std::string, std::string> write_value_codes(const sema::Db& db, TextioClass cls,
                                                         sema::TypeId type, const Value& v,
                                                         int64_t digits, int64_t time_unit) {
    switch (cls) {
        case TextioClass::Bit:
            return std::string(as_int(v) == 0 ? "0" : "1");
        case TextioClass::BitVector: {
            std::string text;
            for (uint8_t bit : array_bits(v)) text += bit ? '1' : '0';
            return text;
        }
        case TextioClass::Boolean:
            return std::string(as_int(v) == 0 ? "FALSE" : "TRUE");
        case TextioClass::Character:
            return std::string(1, static_cast<char>(as_int(v) & 0xFF));
        case TextioClass::String:
            return value_to_bytes(v);
        case TextioClass::Integer:
            return fmt::format("{}", as_int(v));
        case TextioClass::Real: {
            const double x = as_real(v);
            if (digits > 0)
                return format_real_fixed(
                    x, static_cast<uint64_t>(std::min<int64_t>(digits, kMaxTextWidth)));
            return format_real_digits(x, 6);
        }
        case TextioClass::Time:
            return format_time_text(db, type, as_int(v), time_unit);
        case TextioClass::Other:
            return text_to_char_codes(value_image(db, type, v));
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// The operations

namespace {

TextioClass value_class_of(const StdCall& call) {
    if (call.value_class) return static_cast<TextioClass>(*call.value_class);
    return textio_type_class(*call.ctx.interp.db, call.arg_types[1]);
}

bool name_starts_with_h(std::string_view name) {
    return !name.empty() && name.front() == 'h';
}

// The source position of the call being made from `frame`, for reports.
std::string call_location(const Interp& interp, const Frame& frame) {
    if (!frame.code || frame.pc == 0 || frame.pc > frame.code->ops.size()) return {};
    const std::optional<uint32_t> pos = statement_position(frame.code->ops[frame.pc - 1]);
    return pos ? location_text(interp, *frame.code, *pos) : std::string();
}

// A failed READ without GOOD: an error of the call, or under VHDL-2019 a report at the read
// severity after which the call goes on with VALUE and L unchanged.
EvalResult read_failure(StdCall& call, sema::TypeId type, std::string_view line) {
    const sema::Db& db = *call.ctx.interp.db;
    std::string message = fmt::format("READ of a {} value failed: the line holds \"{}\"",
                                      sema::type_display_name(db, type),
                                      utf8_lossy_text(line.substr(0, 40)));
    if (!call.ctx.interp.vhdl2019) return std::unexpected(std::move(message));
    const auto severity =
        static_cast<kernel::Severity>(std::min<uint8_t>(call.ctx.interp.asserts.read_severity, 3));
    emit_report(call.ctx, severity, std::move(message), call_location(call.ctx.interp, call.frame));
    return Value();
}

}  // namespace

EvalResult call_line_read(StdCall& call) {
    Interp& interp = call.ctx.interp;
    const sema::Db& db = *interp.db;
    if (call.args.size() < 2 || call.arg_types.size() < 2)
        return std::unexpected(not_supported_message(call.name));
    Value& line = call.args[0];
    const sema::TypeId type = call.arg_types[1];
    const LineText lt = line_text(interp, line);
    const std::string_view text = lt.codes;

    ReadParse parsed;
    bool has_good = call.arg_types.size() > 2 && call.args.size() > 2;
    std::optional<int64_t> strlen;
    if (call.name == "sread" || call.name == "string_read") {
        if (!call.args[1].is_array()) return std::unexpected(std::string("SREAD needs a string"));
        has_good = false;
        int64_t n = 0;
        parsed = parse_sread(text, call.args[1], n);
        strlen = n;
    } else if (call.name == "hread" || call.name == "oread" || call.name == "hex_read" ||
               call.name == "octal_read") {
        if (!call.args[1].is_array())
            return std::unexpected(std::string("HREAD and OREAD need a BIT_VECTOR"));
        parsed = parse_radix_read(text, call.args[1], name_starts_with_h(call.name) ? 4 : 3);
    } else {
        const TextioClass cls = value_class_of(call);
        parsed = parse_read_value(cls, text, call.args[1],
                                  cls == TextioClass::Time ? physical_units(db, type) : UnitList{});
    }

    if (!parsed.value) {
        if (!has_good) return read_failure(call, type, text);
        call.args[2] = Value::of_int(0);
        if (parsed.cut_at)
            new_line_value(interp, line, text.substr(*parsed.cut_at),
                           lt.left + static_cast<int64_t>(*parsed.cut_at));
        return Value();
    }
    call.args[1] = std::move(*parsed.value);
    if (strlen && call.args.size() > 2) call.args[2] = Value::of_int(*strlen);
    if (has_good) call.args[2] = Value::of_int(1);
    new_line_value(interp, line, text.substr(parsed.consumed),
                   lt.left + static_cast<int64_t>(parsed.consumed));
    return Value();
}

EvalResult call_line_write(StdCall& call) {
    Interp& interp = call.ctx.interp;
    const sema::Db& db = *interp.db;
    if (call.args.size() < 2 || call.arg_types.size() < 2)
        return std::unexpected(not_supported_message(call.name));
    const Value& value = call.args[1];
    const sema::TypeId type = call.arg_types[1];
    const TextioClass cls = value_class_of(call);
    const bool radix = call.name == "hwrite" || call.name == "owrite" ||
                       call.name == "hex_write" || call.name == "octal_write";

    if (!radix && cls == TextioClass::Real && call.arg_types.size() == 3 &&
        sema::is_character_array(db, call.arg_types[2])) {
        // WRITE (L, VALUE, FORMAT): the text as the format gives it, no field.
        const std::string format =
            call.args.size() > 2 ? utf8_lossy_text(value_to_bytes(call.args[2])) : std::string();
        write_line_text(interp, call.args[0], text_to_char_codes(format_real_text(as_real(value), format)),
                        0, 0);
        return Value();
    }

    std::string codes;
    if (radix) {
        if (!value.is_array())
            return std::unexpected(std::string("HWRITE and OWRITE need a BIT_VECTOR"));
        codes = radix_write_text(value, name_starts_with_h(call.name) ? 4 : 3);
    } else {
        const bool fifth = call.arg_types.size() > 4;
        auto text = write_value_codes(db, cls, type, value, fifth ? call.int_arg(4, 0) : 0,
                                      fifth ? call.int_arg(4, 1'000'000) : 1'000'000);
        if (!text) return std::unexpected(std::move(text.error()));
        codes = std::move(*text);
    }
    write_line_text(interp, call.args[0], codes, call.int_arg(2, 0), call.int_arg(3, 0));
    return Value();
}

EvalResult call_justify(StdCall& call) {
    const std::string codes = call.args.empty() ? std::string() : value_to_bytes(call.args[0]);
    const int64_t field = std::clamp<int64_t>(call.int_arg(2, 0), 0, kMaxTextWidth);
    const std::string placed =
        justify_text(codes, static_cast<uint64_t>(field), call.int_arg(1, 0) == 1);
    return array_from_bytes(std::vector<uint8_t>(placed.begin(), placed.end()), 1, Dir::To);
}

}  // namespace vexa::sim
