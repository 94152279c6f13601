#include "sim/elab/generic_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/elab/scratch.h"
#include "sim/image.h"
#include "sim/interp/value_text.h"
#include "sim/interp/protected.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/literal_values.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::Db;
using sema::TypeId;
using sema::TypeKind;

constexpr uint64_t kMostNegativeMagnitude = uint64_t{1} << 63;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

// The bytes of the UTF-8 character that `s` begins with (one for a malformed lead byte).
size_t utf8_length(std::string_view s) {
    const auto b = static_cast<unsigned char>(s.front());
    const size_t n = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 1;
    return std::min(n, s.size());
}

const sema::TypeDef& base_def(const Db& db, TypeId t) {
    return db.types[sema::base_type(db, t)];
}

// A leading '+' or '-' taken off `s`; true for '-'.
bool take_sign(std::string_view& s) {
    if (s.empty() || (s.front() != '+' && s.front() != '-')) return false;
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
}

std::optional<int64_t> signed_magnitude(__int128 magnitude, bool negative) {
    const __int128 v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int64_t>::min() || v > std::numeric_limits<int64_t>::max())
        return std::nullopt;
    return static_cast<int64_t>(v);
}

// A real count of primary units to a whole count: the nearest one when it lies within a
// billionth, else the floor; saturated at the 64-bit bounds (NaN gives 0).
int64_t whole_units(double x) {
    const double nearest = std::round(x);
    const double v =
        std::fabs(x - nearest) <= std::max(std::fabs(x), 1.0) * 1e-9 ? nearest : std::floor(x);
    if (std::isnan(v)) return 0;
    if (v >= 9.223372036854775e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.223372036854775e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// [sign] digits [. digits] [(e|E) [sign] digits], nothing else.
bool plain_decimal(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < t.size() && is_digit(t[i])) ++i;
        return i > start;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

std::optional<Value> parse_enumeration(const Db& db, const sema::EnumerationDef& e,
                                       std::string_view text) {
    const std::string_view s = trim_white_space(text);
    for (size_t pos = 0; pos < e.literals.size(); ++pos) {
        const std::string_view literal = db.text(e.literals[pos]);
        const bool exact = !literal.empty() && (literal.front() == '\\' || literal.front() == '\'');
        if (exact ? literal == s : equal_ignoring_case(literal, s))
            return Value::of_int(static_cast<int64_t>(pos));
    }
    if (!s.empty() && utf8_length(s) == s.size()) {
        const std::string quoted = fmt::format("'{}'", s);
        for (size_t pos = 0; pos < e.literals.size(); ++pos)
            if (db.text(e.literals[pos]) == quoted) return Value::of_int(static_cast<int64_t>(pos));
    }
    return std::nullopt;
}

std::optional<Value> parse_integer(std::string_view text) {
    std::string_view s = trim_white_space(text);
    const bool negative = take_sign(s);
    const AbstractLiteral lit = parse_abstract_literal_text(s);
    if (lit.kind != AbstractLiteral::Kind::Integer) return std::nullopt;
    if (std::optional<int64_t> v = signed_magnitude(lit.integer, negative))
        return Value::of_int(*v);
    return std::nullopt;
}

std::optional<Value> parse_real(std::string_view text) {
    const std::string_view t = trim_white_space(text);
    std::string_view s = t;
    const bool negative = take_sign(s);
    const AbstractLiteral lit = parse_abstract_literal_text(s);
    if (lit.kind != AbstractLiteral::Kind::None) {
        const double v = lit.kind == AbstractLiteral::Kind::Integer
                             ? static_cast<double>(lit.integer)
                             : lit.real;
        return Value::of_real(negative ? -v : v);
    }
    if (!plain_decimal(t)) return std::nullopt;
    const std::string copy(t);  // strtod rounds correctly and gives inf past the range
    return Value::of_real(std::strtod(copy.c_str(), nullptr));
}

std::optional<Value> parse_physical(const Db& db, const sema::PhysicalDef& p,
                                    std::string_view text) {
    std::string_view s = trim_white_space(text);
    const bool negative = take_sign(s);
    s = trim_white_space(s);
    const std::string lowered = lower_ascii(s);
    struct Unit {
        std::string_view name;
        int64_t value;
    };
    std::vector<Unit> units;
    for (const sema::PhysicalUnit& u : p.units) units.push_back({db.text(u.name), u.value});
    const auto named = [&](std::string_view n) {
        return std::find_if(units.begin(), units.end(), [&](const Unit& u) { return u.name == n; });
    };
    if (named("s") == units.end())
        if (auto sec = named("sec"); sec != units.end()) units.push_back({"s", sec->value});
    const Unit* unit = nullptr;
    for (const Unit& u : units) {
        if (!lowered.ends_with(u.name)) continue;
        const size_t before = lowered.size() - u.name.size();
        if (before > 0 && (is_letter(lowered[before - 1]) || lowered[before - 1] == '_')) continue;
        if (!unit || u.name.size() > unit->name.size()) unit = &u;
    }
    if (!unit) return std::nullopt;
    const std::string_view number = trim_white_space(s.substr(0, s.size() - unit->name.size()));
    __int128 magnitude = unit->value;
    if (!number.empty()) {
        const AbstractLiteral lit = parse_abstract_literal_text(number);
        if (lit.kind == AbstractLiteral::Kind::None) return std::nullopt;
        if (lit.kind == AbstractLiteral::Kind::Real) {
            const int64_t count = whole_units(lit.real * static_cast<double>(unit->value));
            return Value::of_int(negative ? -count : count);
        }
        magnitude = static_cast<__int128>(lit.integer) * unit->value;  // below 2^127
    }
    if (std::optional<int64_t> v = signed_magnitude(magnitude, negative)) return Value::of_int(*v);
    return std::nullopt;
}

// The position of the literal 'c' of the character `s` begins with, and the bytes it takes.
std::optional<std::pair<int64_t, size_t>> next_char_literal_position(const Db& db,
                                                                     const sema::EnumerationDef& e,
                                                                     std::string_view s) {
    const size_t n = utf8_length(s);
    const std::string quoted = fmt::format("'{}'", s.substr(0, n));
    for (size_t pos = 0; pos < e.literals.size(); ++pos)
        if (db.text(e.literals[pos]) == quoted) return std::pair{static_cast<int64_t>(pos), n};
    return std::nullopt;
}

bool has_character_literal(const Db& db, const sema::EnumerationDef& e) {
    return std::any_of(e.literals.begin(), e.literals.end(),
                       [&](sema::Symbol l) { return db.text(l).starts_with('\''); });
}

bool has_literal(const Db& db, const sema::EnumerationDef& e, std::string_view text) {
    return std::any_of(e.literals.begin(), e.literals.end(),
                       [&](sema::Symbol l) { return db.text(l) == text; });
}

// The characters of a string form: a bit string literal, a text in double quotes (quotes
// doubled inside) or the bare text.
std::optional<std::string> string_form_characters(std::string_view text) {
    const size_t q = text.find('"');
    if (q != std::string_view::npos && q > 0 && text.size() > q + 1 && text.back() == '"' &&
        text.find('"', q + 1) == text.size() - 1) {
        std::string base = lower_ascii(text.substr(0, q));
        base.erase(0, base.find_first_not_of("0123456789"));
        static constexpr std::string_view kBases[] = {"b",  "o",  "x",  "d",  "ub",
                                                      "uo", "ux", "sb", "so", "sx"};
        if (std::find(std::begin(kBases), std::end(kBases), base) != std::end(kBases)) {
            auto expanded = sema::expand_bit_string(text);
            if (!expanded) return std::nullopt;
            return std::move(*expanded);
        }
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string out;
        const std::string_view inside = text.substr(1, text.size() - 2);
        for (size_t i = 0; i < inside.size(); ++i) {
            out += inside[i];
            if (inside[i] == '"' && i + 1 < inside.size() && inside[i + 1] == '"') ++i;
        }
        return out;
    }
    return std::string(text);
}

std::optional<Value> parse_array(const Db& db, TypeId ty, const sema::ArrayDef& a,
                                 std::string_view text, const IndexStartFn& index_start) {
    if (a.indexes.size() != 1) return std::nullopt;
    std::vector<Value> elements;
    const auto* chars = base_def(db, a.element).get_if<sema::EnumerationDef>();
    if (chars && has_character_literal(db, *chars)) {
        std::optional<std::string> characters = string_form_characters(text);
        if (!characters) return std::nullopt;
        for (std::string_view rest = *characters; !rest.empty();) {
            auto next = next_char_literal_position(db, *chars, rest);
            if (!next) return std::nullopt;
            elements.push_back(Value::of_int(next->first));
            rest.remove_prefix(next->second);
        }
    } else {
        // "()" is no value here: an aggregate has at least one element.
        std::optional<std::vector<std::string_view>> parts = parse_value_text(text);
        if (!parts || parts->empty()) return std::nullopt;
        for (std::string_view part : *parts) {
            std::optional<Value> v = parse_generic_value_inner(db, a.element, part, index_start);
            if (!v) return std::nullopt;
            elements.push_back(std::move(*v));
        }
    }
    std::optional<std::pair<int64_t, Dir>> start = index_start ? index_start(ty) : std::nullopt;
    const auto [left, dir] = start.value_or(std::pair<int64_t, Dir>{0, Dir::To});
    return array_from_values(std::move(elements), left, dir);
}

std::optional<Value> parse_record(const Db& db, const sema::RecordDef& r, std::string_view text,
                                  const IndexStartFn& index_start) {
    std::optional<std::vector<std::string_view>> parts = parse_value_text(text);
    if (!parts || parts->size() != r.elements.size()) return std::nullopt;
    std::vector<Value> fields;
    for (size_t i = 0; i < parts->size(); ++i) {
        std::optional<Value> v =
            parse_generic_value_inner(db, r.elements[i].type, (*parts)[i], index_start);
        if (!v) return std::nullopt;
        fields.push_back(std::move(*v));
    }
    return Value::record(std::move(fields));
}

std::string join_literals(const Db& db, const sema::EnumerationDef& e, size_t count) {
    std::string out;
    for (size_t i = 0; i < std::min(count, e.literals.size()); ++i) {
        if (i) out += ", ";
        out += db.text(e.literals[i]);
    }
    return out;
}

std::string element_kind_text(const Db& db, TypeId element) {
    switch (base_def(db, element).kind()) {
        case TypeKind::Enumeration:
            return "a literal of its type";
        case TypeKind::Integer:
        case TypeKind::UniversalInteger:
            return "an integer";
        case TypeKind::Floating:
        case TypeKind::UniversalReal:
            return "a number";
        case TypeKind::Physical:
            return "a number and a unit";
        default:
            return "a value of its type";
    }
}

// What to write instead, by the kind of the type.
std::string value_hint(const Db& db, TypeId ty) {
    const sema::TypeDef& def = base_def(db, ty);
    if (const auto* e = def.get_if<sema::EnumerationDef>()) {
        const std::string_view bare =
            has_character_literal(db, *e) ? " (a character literal also without its quotes)" : "";
        if (e->literals.size() <= 12)
            return fmt::format("give one of {}{}", join_literals(db, *e, e->literals.size()), bare);
        return fmt::format("give one of its literals, such as {}{}", join_literals(db, *e, 3),
                           bare);
    }
    if (const auto* p = def.get_if<sema::PhysicalDef>()) {
        std::string names;
        for (const sema::PhysicalUnit& u : p->units) {
            if (!names.empty()) names += ", ";
            names += db.text(u.name);
        }
        const bool ns =
            std::any_of(p->units.begin(), p->units.end(),
                        [&](const sema::PhysicalUnit& u) { return db.text(u.name) == "ns"; });
        const std::string_view first =
            p->units.empty() ? std::string_view("unit") : db.text(p->units.front().name);
        const std::string example = ns ? std::string("20 ns, 20ns or 1.5 us")
                                       : fmt::format("10 {}, 10{} or 1.5 {}", first, first, first);
        return fmt::format("give a number and a unit, such as {} (the units: {})", example, names);
    }
    if (const auto* a = def.get_if<sema::ArrayDef>()) {
        if (a->indexes.size() != 1)
            return "a generic of a multidimensional array type cannot be set on the command line; "
                   "give it "
                   "a default value in the design";
        const auto* chars = base_def(db, a->element).get_if<sema::EnumerationDef>();
        if (chars && has_character_literal(db, *chars)) {
            if (has_literal(db, *chars, "'0'") && has_literal(db, *chars, "'1'"))
                return "give its elements as they are (0101) or in double quotes (\"0101\"), or a "
                       "bit string "
                       "literal (x\"A5\", b\"0101\", o\"17\", 8x\"F\")";
            return "give its characters as they are (hello) or in double quotes (\"hello\")";
        }
        return fmt::format(
            "give a positional aggregate of its elements, such as (a, b, c), each {}",
            element_kind_text(db, a->element));
    }
    switch (def.kind()) {
        case TypeKind::Integer:
        case TypeKind::UniversalInteger:
            return "give an integer, such as 42, -7, 1_000, 1e3 or 16#FF#";
        case TypeKind::Floating:
        case TypeKind::UniversalReal:
            return "give a number, such as 1.5, -0.25, 2.0e-3, 16#F.8# or 2";
        case TypeKind::Record:
            return "give a positional aggregate with a value for each field, in order, such as (1, "
                   "'0')";
        default:
            return "a generic of this type cannot be set on the command line; give it a default "
                   "value in the "
                   "design";
    }
}

}  // namespace

IndexStartFn elab_index_start(Interp& interp, const Rc<DeclScope>& scope) {
    return [&interp, scope](TypeId t) {
        return run_in_scratch(interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame&) {
            return array_index_start(ctx, t);
        });
    };
}

AbstractLiteral parse_abstract_literal_text(std::string_view text) {
    if (text.empty() || !is_digit(text.front())) return {};
    // Literals are ASCII: a blank or any wider character is no part of one.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F;
        }))
        return {};
    for (size_t i = 0; i < text.size(); ++i)  // an underline stands between two digits
        if (text[i] == '_' &&
            (i + 1 == text.size() || !is_hex_digit(text[i - 1]) || !is_hex_digit(text[i + 1])))
            return {};
    if (const size_t point = text.find('.'); point != std::string_view::npos) {
        // A digit on both sides of the point; in a decimal literal 'e' after it is no digit (1.e3).
        const bool based = text.find_first_of("#:") != std::string_view::npos;
        const auto digit = [&](char c) { return based ? is_hex_digit(c) : is_digit(c); };
        if (point == 0 || point + 1 >= text.size() || !digit(text[point - 1]) ||
            !digit(text[point + 1]))
            return {};
        const sema::AbstractValue v = sema::abstract_literal_value(text);
        if (!v.is_real()) return {};
        return AbstractLiteral{AbstractLiteral::Kind::Real, 0, v.real};
    }
    if (std::optional<uint64_t> magnitude = sema::integer_literal_magnitude(text))
        return AbstractLiteral{AbstractLiteral::Kind::Integer, *magnitude, 0};
    return {};
}

std::optional<Value> parse_generic_value_inner(const Db& db, TypeId ty, std::string_view text,
                                               const IndexStartFn& index_start) {
    const sema::TypeDef& def = base_def(db, ty);
    switch (def.kind()) {
        case TypeKind::Enumeration:
            return parse_enumeration(db, def.as<sema::EnumerationDef>(), text);
        case TypeKind::Integer:
        case TypeKind::UniversalInteger:
            return parse_integer(text);
        case TypeKind::Floating:
        case TypeKind::UniversalReal:
            return parse_real(text);
        case TypeKind::Physical:
            return parse_physical(db, def.as<sema::PhysicalDef>(), text);
        case TypeKind::Array:
            return parse_array(db, ty, def.as<sema::ArrayDef>(), text, index_start);
        case TypeKind::Record:
            return parse_record(db, def.as<sema::RecordDef>(), text, index_start);
        default:
            return std::nullopt;
    }
}

std::expected<Value, std::string> parse_generic_value(const Db& db, TypeId ty,
                                                      std::string_view text,
                                                      const IndexStartFn& index_start) {
    if (std::optional<Value> v = parse_generic_value_inner(db, ty, text, index_start))
        return std::move(*v);
    return std::unexpected(fmt::format("`{}` is not a value of type {}: {}", text,
                                       sema::type_display_name(db, ty), value_hint(db, ty)));
}

}  // namespace vexa::sim
