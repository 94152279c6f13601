/*
 * Turns StValue trees into a compact text and reads such text back. The small builders make the
 * nodes, and the Writer walks a finished tree depth first into one string. The Reader is a
 * recursive descent parser over a byte position; it takes attribute lines first, then exactly one
 * value, and gives the tree together with the extensions found. The st_as and st_check functions
 * then interpret single nodes of that tree, which is where number spellings are finally converted
 * and ranges checked. Failures travel as messages in std::expected, and several results point into
 * the tree, so it must outlive them.
 */
#include "gui/state_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "gui/unicode.h"

namespace vexa::gui {

// A linear search that relies on field_names and items running in parallel. The result is null for
// an unknown name and for a value without named fields; otherwise it points into items and dies
// with them.
const StValue* StValue::field(std::string_view name) const {
    for (size_t i = 0; i < field_names.size(); ++i)
        if (field_names[i] == name) return &items[i];
    return nullptr;
}

StValue st_text(std::string_view text) {
    StValue v;
    v.kind = StValue::Kind::Text;
    v.text = text;
    return v;
}

StValue st_name(std::string_view name) {
    StValue v;
    v.kind = StValue::Kind::Name;
    v.text = name;
    return v;
}

StValue st_bool(bool b) { return st_name(b ? "true" : "false"); }

// A number is stored as its spelling, not in binary, so the whole uint64_t range passes through
// without rounding.
StValue st_uint(uint64_t x) {
    StValue v;
    v.kind = StValue::Kind::Number;
    v.text = fmt::format("{}", x);
    return v;
}

StValue st_int(int64_t x) {
    StValue v;
    v.kind = StValue::Kind::Number;
    v.text = fmt::format("{}", x);
    return v;
}

namespace {

// A template so that to_chars sees the real type: 0.1f gives "0.1", where the same value widened
// to double would give "0.10000000149011612".
template <typename F>
std::string float_text(F x) {
    if (std::isnan(x)) return std::signbit(x) ? "-NaN" : "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buf[512];
    // Fixed form without a precision gives the fewest digits that read back to the same value.
    // Even the longest double stays well under 512 characters this way, so the conversion cannot
    // run out of room.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // Whole numbers come out of to_chars without a point, so 5 becomes "5.0" and stays
    // recognisable as a float; -0.0 becomes "-0.0".
    if (std::fmod(x, F(1)) == 0) s += ".0";
    return s;
}

}  // namespace

StValue st_float(double x) {
    StValue v;
    v.kind = StValue::Kind::Number;
    v.text = float_text(x);
    return v;
}

// Kept apart from st_float, since a conversion to double would bring in digits the float never
// had.
StValue st_float32(float x) {
    StValue v;
    v.kind = StValue::Kind::Number;
    v.text = float_text(x);
    return v;
}

StValue st_none() { return st_name("None"); }

StValue st_some(StValue inner) { return st_member("Some", {std::move(inner)}); }

StValue st_list(std::vector<StValue> items) {
    StValue v;
    v.kind = StValue::Kind::List;
    v.items = std::move(items);
    return v;
}

// A tuple is a Record with neither a name nor field names; only its brackets set it apart from a
// list in the text.
StValue st_tuple(std::vector<StValue> items) {
    StValue v;
    v.kind = StValue::Kind::Record;
    v.items = std::move(items);
    return v;
}

// Fills both vectors in step, which field() and the Writer depend on. Names are not checked here:
// one that is no identifier fails on writing, and one given twice is refused on reading.
StValue st_record(std::vector<std::pair<std::string, StValue>> fields) {
    StValue v;
    v.kind = StValue::Kind::Record;
    for (auto& [name, value] : fields) {
        v.field_names.push_back(std::move(name));
        v.items.push_back(std::move(value));
    }
    return v;
}

// A named record with unnamed items, written as `Some(5)`. With empty data it is written `Name()`,
// which reads back as a Record and not as a Name.
StValue st_member(std::string_view name, std::vector<StValue> data) {
    StValue v;
    v.kind = StValue::Kind::Record;
    v.text = name;
    v.items = std::move(data);
    return v;
}

// ---- writing ----

namespace {

// ASCII only and independent of the locale, so the writer and the reader agree on what an
// identifier is.
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

bool is_identifier(std::string_view s) {
    if (s.empty() || !is_ident_start(s[0])) return false;
    for (char c : s)
        if (!is_ident_char(c)) return false;
    return true;
}

// Appends to `out` while descending. A false return means `error` is set and `out` holds a partial
// text that must be dropped.
struct Writer {
    std::string out;
    std::string error;

    bool text(std::string_view s) {
        out += '"';
        size_t pos = 0;
        while (pos < s.size()) {
            uint32_t c = decode_utf8(s, pos);
            switch (c) {
                case 0xFFFFFFFF: error = "a text is not UTF-8"; return false;
                case 0: out += "\\0"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                case '\n': out += "\\n"; break;
                case '\\': out += "\\\\"; break;
                case '\'': out += "\\'"; break;
                case '"': out += "\\\""; break;
                default:
                    if (is_printable(c))
                        append_utf8(out, c);
                    else
                        out += fmt::format("\\u{{{:x}}}", c);
            }
        }
        out += '"';
        return true;
    }

    bool name(std::string_view s) {
        if (!is_identifier(s)) {
            error = fmt::format("`{}` is not an identifier", s);
            return false;
        }
        out += s;
        return true;
    }

    bool value(const StValue& v, int depth) {
        using K = StValue::Kind;
        switch (v.kind) {
            case K::Text: return text(v.text);
            case K::Name: return name(v.text);
            // The spelling goes out untouched, so 0x1F read from a text is written as 0x1F again
            // and not as 31.
            case K::Number: out += v.text; return true;
            case K::Record:
            case K::List:
            case K::Map: break;
        }
        // The root has depth 0, so at most kStateNestingLimit containers may lie inside one
        // another. The Reader applies the same test, so the depth of a written text never stops it
        // from being read.
        if (depth + 1 > kStateNestingLimit) {
            error = "nested too deeply";
            return false;
        }
        char open = '(', close = ')';
        if (v.kind == K::List) open = '[', close = ']';
        if (v.kind == K::Map) open = '{', close = '}';
        if (v.kind == K::Record && !v.text.empty() && !name(v.text)) return false;
        out += open;
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i > 0) out += ',';
            if (v.kind == K::Map) {
                // Map items alternate key, value, key, value; an even index is a key.
                if (i % 2 == 0) {
                    if (!value(v.items[i], depth + 1)) return false;
                    out += ':';
                    continue;
                }
                // For {a:1,b:2} the loop has produced "{a:," when it reaches the first value;
                // dropping the comma leaves "{a:" for the 1. The comma before b, at index 2,
                // stays.
                out.pop_back();  // the ',' written before a map value
                if (!value(v.items[i], depth + 1)) return false;
                continue;
            }
            if (v.has_named_fields()) {
                if (!name(v.field_names[i])) return false;
                out += ':';
            }
            if (!value(v.items[i], depth + 1)) return false;
        }
        out += close;
        return true;
    }
};

}  // namespace

// The output has no blanks or comments, so equal trees give equal text; st_map_pairs uses this to
// compare keys.
std::expected<std::string, std::string> write_state_text(const StValue& value) {
    Writer w;
    if (!w.value(value, 0)) return std::unexpected(w.error);
    return std::move(w.out);
}

// ---- reading ----

namespace {

// `pos` is a byte offset that only moves back where a lookahead is undone. Its parsing methods
// return false after fail(), and callers must pass that on at once.
struct Reader {
    std::string_view s;
    size_t pos = 0;
    std::string error;

    bool fail(std::string msg) {
        // The first message wins, so the innermost cause and its position survive while the calls
        // unwind.
        if (error.empty()) error = fmt::format("at byte {}: {}", pos, msg);
        return false;
    }

    bool at_end() const { return pos >= s.size(); }
    // Gives '\0' at the end, so a comparison with an expected character simply fails there without
    // a separate test.
    char peek() const { return pos < s.size() ? s[pos] : '\0'; }

    // Blanks and comments.
    bool skip() {
        while (pos < s.size()) {
            char c = s[pos];
            if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '/') {
                while (pos < s.size() && s[pos] != '\n') ++pos;
                continue;
            }
            if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '*') {
                pos += 2;
                int level = 1;
                while (level > 0) {
                    if (pos + 1 >= s.size()) {
                        pos = s.size();
                        return fail("unclosed comment");
                    }
                    if (s[pos] == '/' && s[pos + 1] == '*') {
                        ++level, pos += 2;
                    } else if (s[pos] == '*' && s[pos + 1] == '/') {
                        --level, pos += 2;
                    } else {
                        ++pos;
                    }
                }
                continue;
            }
            size_t at = pos;
            uint32_t code = decode_utf8(s, at);
            if (!is_white_space(code)) break;
            pos = at;
        }
        return true;
    }

    std::string_view identifier() {
        size_t start = pos;
        if (pos < s.size() && is_ident_start(s[pos])) {
            while (pos < s.size() && is_ident_char(s[pos])) ++pos;
        }
        return s.substr(start, pos - start);
    }

    // Attribute lines: #![enable(a, b)]
    bool attributes(StExtensions& ext) {
        // Takes any number of attribute lines, also none. Extensions are only ever switched on, so
        // repeating one changes nothing.
        for (;;) {
            if (!skip()) return false;
            if (!s.substr(pos).starts_with("#![")) return true;
            pos += 3;
            if (!skip()) return false;
            if (identifier() != "enable") return fail("unknown attribute");
            if (!skip()) return false;
            if (peek() != '(') return fail("expected (");
            ++pos;
            for (;;) {
                if (!skip()) return false;
                if (peek() == ')') break;
                std::string_view name = identifier();
                if (name == "implicit_some")
                    ext.implicit_some = true;
                else if (name == "unwrap_newtypes")
                    ext.unwrap_newtypes = true;
                else if (name == "explicit_struct_names")
                    ext.explicit_struct_names = true;
                else
                    return fail(fmt::format("unknown extension `{}`", name));
                if (!skip()) return false;
                // The comma is stepped over before the next test for ')', which lets a list end
                // with a comma.
                if (peek() == ',') ++pos;
            }
            ++pos;
            if (!skip()) return false;
            if (peek() != ']') return fail("expected ]");
            ++pos;
        }
    }

    int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool text(std::string& out) {
        ++pos;  // the opening quote
        for (;;) {
            if (at_end()) return fail("unclosed text");
            char c = s[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c != '\\') {
                // Copied byte by byte, so multi-byte characters and raw line breaks pass through
                // unchanged.
                out += c;
                ++pos;
                continue;
            }
            ++pos;
            if (at_end()) return fail("unclosed text");
            char e = s[pos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\'': out += '\''; break;
                case '\\': out += '\\'; break;
                case '0': out += '\0'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'x': {
                    if (pos + 2 > s.size()) return fail("short \\x escape");
                    int a = hex(s[pos]), b = hex(s[pos + 1]);
                    if (a < 0 || b < 0 || a * 16 + b > 0x7F) return fail("bad \\x escape");
                    out += static_cast<char>(a * 16 + b);
                    pos += 2;
                    break;
                }
                case 'u': {
                    if (peek() != '{') return fail("bad \\u escape");
                    ++pos;
                    uint32_t code = 0;
                    int digits = 0;
                    while (!at_end() && hex(s[pos]) >= 0) {
                        code = code * 16 + static_cast<uint32_t>(hex(s[pos]));
                        ++pos;
                        // A seventh digit is refused right after it is added; seven hex digits are
                        // 28 bits, so `code` cannot overflow before this test.
                        if (++digits > 6) return fail("bad \\u escape");
                    }
                    if (digits == 0 || peek() != '}') return fail("bad \\u escape");
                    ++pos;
                    // Surrogates and values past 10FFFF have no UTF-8 form.
                    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                        return fail("\\u escape is no Unicode scalar value");
                    append_utf8(out, code);
                    break;
                }
                default: return fail("unknown escape");
            }
        }
    }

    // Only finds where the number ends and keeps its spelling, sign included. Whether it is a
    // valid integer or float is decided later by the st_as functions, which know the wanted type.
    bool number(StValue& v) {
        size_t start = pos;
        if (peek() == '+' || peek() == '-') ++pos;
        if (s.substr(pos).starts_with("inf")) {
            pos += 3;
        } else if (s.substr(pos).starts_with("NaN")) {
            pos += 3;
        } else {
            size_t digits = pos;
            // A sign belongs to the number only after an exponent's e, and never in hex, where e
            // is a digit: "1e-5" is taken whole, but "0x1e-5" ends at "0x1e".
            while (!at_end() && (is_ident_char(s[pos]) || s[pos] == '.' ||
                                 ((s[pos] == '+' || s[pos] == '-') &&
                                  (s[pos - 1] == 'e' || s[pos - 1] == 'E') &&
                                  !s.substr(digits).starts_with("0x"))))
                ++pos;
            if (pos == digits) return fail("expected a value");
        }
        // Matters for signed inf and NaN, as in "-info"; the loop above has already taken every
        // identifier character.
        if (!at_end() && is_ident_char(s[pos])) return fail("bad number");
        v.kind = StValue::Kind::Number;
        v.text = s.substr(start, pos - start);
        return true;
    }

    // Starts on the opening bracket and ends just past `close`. For a map it appends key and value
    // one after the other, so items always has an even length on success.
    bool elements(StValue& v, char close, int depth, bool record) {
        std::string_view kind_name = close == ']' ? "list" : close == '}' ? "map" : "record";
        ++pos;
        bool first = true;
        for (;;) {
            if (!skip()) return false;
            if (peek() == close) {
                ++pos;
                return true;
            }
            // A comma may be followed directly by the closing bracket, so "[1,2,]" has two items,
            // while "[,]" fails for want of a value.
            if (!first) {
                if (peek() != ',') return fail(fmt::format("expected , in {}", kind_name));
                ++pos;
                if (!skip()) return false;
                if (peek() == close) {
                    ++pos;
                    return true;
                }
            }
            // Reached at the end of the text only after the opening bracket or a comma; "[1" has
            // already failed above with "expected , in list".
            if (at_end()) return fail(fmt::format("unclosed {}", kind_name));
            if (record) {
                // A named field is an identifier followed by ':'.
                size_t save = pos;
                std::string_view name = identifier();
                bool named = false;
                if (!name.empty()) {
                    size_t after = pos;
                    if (!skip()) return false;
                    if (peek() == ':') {
                        named = true;
                        ++pos;
                    } else {
                        pos = after;
                    }
                }
                // The identifier was the start of a value, such as `true` or `Some(1)`, and must
                // be read again by value().
                if (!named) pos = save;
                if (first) {
                    if (named) v.field_names.reserve(4);
                } else if (named != v.has_named_fields()) {
                    return fail("named and unnamed fields mixed");
                }
                if (named) {
                    for (const std::string& f : v.field_names)
                        if (f == name) return fail(fmt::format("field `{}` given twice", name));
                    v.field_names.emplace_back(name);
                }
            }
            StValue item;
            if (!value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
            if (close == '}') {
                if (!skip()) return false;
                if (peek() != ':') return fail("expected : in map");
                ++pos;
                StValue mapped;
                if (!value(mapped, depth + 1)) return false;
                v.items.push_back(std::move(mapped));
            }
            first = false;
        }
    }

    bool value(StValue& v, int depth) {
        if (!skip()) return false;
        if (at_end()) return fail("expected a value");
        char c = peek();
        auto open = [&](StValue::Kind kind, char close) {
            // Tested before elements() recurses, which bounds the stack that a deeply nested text
            // can use.
            if (depth + 1 > kStateNestingLimit) return fail("nested too deeply");
            v.kind = kind;
            return elements(v, close, depth, kind == StValue::Kind::Record);
        };
        if (c == '(') return open(StValue::Kind::Record, ')');
        if (c == '[') return open(StValue::Kind::List, ']');
        if (c == '{') return open(StValue::Kind::Map, '}');
        if (c == '"') {
            v.kind = StValue::Kind::Text;
            return text(v.text);
        }
        if (is_ident_start(c)) {
            std::string name(identifier());
            // Unsigned inf and NaN look like identifiers and are caught here; with a sign they go
            // through number().
            if (name == "inf" || name == "NaN") {
                v.kind = StValue::Kind::Number;
                v.text = std::move(name);
                return true;
            }
            size_t after = pos;
            if (!skip()) return false;
            if (peek() == '(') {
                v.text = std::move(name);
                return open(StValue::Kind::Record, ')');
            }
            // Blanks were skipped only to look for '('. The position returns to the identifier's
            // end, and the caller skips them itself.
            pos = after;
            v.kind = StValue::Kind::Name;
            v.text = std::move(name);
            return true;
        }
        return number(v);
    }
};

std::string_view kind_word(StValue::Kind k) {
    switch (k) {
        case StValue::Kind::Record: return "a record";
        case StValue::Kind::List: return "a list";
        case StValue::Kind::Map: return "a map";
        case StValue::Kind::Name: return "a name";
        case StValue::Kind::Text: return "a text";
        case StValue::Kind::Number: return "a number";
    }
    return "a value";
}

std::unexpected<std::string> wrong(const StValue& v, std::string_view want) {
    return std::unexpected(fmt::format("expected {}, found {}", want, kind_word(v.kind)));
}

}  // namespace

std::expected<StDocument, std::string> read_state_text(std::string_view text) {
    Reader r;
    r.s = text;
    StDocument doc;
    if (!r.attributes(doc.ext) || !r.value(doc.root, 0) || !r.skip())
        return std::unexpected(r.error);
    // For "1 2" the value ends at byte 1, skip() moves to byte 2, and the error names byte 2.
    if (!r.at_end()) return std::unexpected(fmt::format("at byte {}: trailing characters", r.pos));
    return doc;
}

std::expected<std::string, std::string> st_as_text(const StValue& v) {
    if (v.kind != StValue::Kind::Text) return wrong(v, "a text");
    return v.text;
}

std::expected<bool, std::string> st_as_bool(const StValue& v) {
    if (v.kind == StValue::Kind::Name && v.text == "true") return true;
    if (v.kind == StValue::Kind::Name && v.text == "false") return false;
    return wrong(v, "true or false");
}

namespace {

// Magnitude of an integer spelling (sign already removed): base prefix, digits, '_' after the
// first digit.
std::expected<unsigned __int128, std::string> integer_magnitude(std::string_view s) {
    unsigned base = 10;
    if (s.starts_with("0b")) base = 2, s.remove_prefix(2);
    else if (s.starts_with("0o")) base = 8, s.remove_prefix(2);
    else if (s.starts_with("0x")) base = 16, s.remove_prefix(2);
    // An underscore may separate digits but not come first, also after a prefix: 1_000 is 1000,
    // 0x_1 is refused.
    if (s.empty() || s[0] == '_') return std::unexpected("bad integer");
    unsigned __int128 value = 0;
    for (char c : s) {
        if (c == '_') continue;
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::unexpected("bad integer");
        if (d >= base) return std::unexpected("bad integer digit");
        value = value * base + d;
        // Checked after each digit: from at most 2^65, one more hex digit stays below 2^70, so the
        // 128 bits never overflow however long the spelling is.
        if (value > (static_cast<unsigned __int128>(1) << 65)) return std::unexpected("integer too large");
    }
    return value;
}

}  // namespace

std::expected<uint64_t, std::string> st_as_uint(const StValue& v, uint64_t max) {
    if (v.kind != StValue::Kind::Number) return wrong(v, "an integer");
    std::string_view s = v.text;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', s.remove_prefix(1);
    auto m = integer_magnitude(s);
    if (!m) return std::unexpected(m.error());
    // "-0" is accepted as 0. The bound `max` is inclusive and tested before the narrowing cast.
    if (negative && *m != 0) return std::unexpected("negative value for an unsigned integer");
    if (*m > max) return std::unexpected("integer does not fit");
    return static_cast<uint64_t>(*m);
}

std::expected<int64_t, std::string> st_as_int(const StValue& v, int64_t min, int64_t max) {
    if (v.kind != StValue::Kind::Number) return wrong(v, "an integer");
    std::string_view s = v.text;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', s.remove_prefix(1);
    auto m = integer_magnitude(s);
    if (!m) return std::unexpected(m.error());
    // Negated in 128 bits because the magnitude of the lowest int64_t, 9223372036854775808, does
    // not fit in int64_t itself.
    __int128 value = negative ? -static_cast<__int128>(*m) : static_cast<__int128>(*m);
    if (value < min || value > max) return std::unexpected("integer does not fit");
    return static_cast<int64_t>(value);
}

std::expected<double, std::string> st_as_float(const StValue& v) {
    if (v.kind != StValue::Kind::Number) return wrong(v, "a number");
    std::string_view s = v.text;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[0] == '-', s.remove_prefix(1);
    double x;
    if (s == "inf") {
        x = INFINITY;
    } else if (s == "NaN") {
        x = NAN;
    } else {
        // Requiring a leading digit refuses ".5" and a second sign, and keeps from_chars from
        // accepting its own spellings of infinity and NaN. Integer spellings such as 5 are fine.
        if (s.empty() || !(s[0] >= '0' && s[0] <= '9') || s.find('_') != std::string_view::npos ||
            s.starts_with("0x") || s.starts_with("0b") || s.starts_with("0o"))
            return std::unexpected("bad number");
        auto r = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
        // The end pointer must reach the end of the text: for "1.2.3" from_chars stops after
        // "1.2". A value out of range, such as 1e999, fails through `ec`.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::unexpected("bad number");
    }
    return negative ? -x : x;
}

// Three outcomes: null for None, a pointer into `v` for a present value, or an error. Callers must
// test for the error before reading null as absent.
std::expected<const StValue*, std::string> st_as_optional(const StValue& v, const StExtensions& ext) {
    if (v.kind == StValue::Kind::Name && v.text == "None") return nullptr;
    if (v.kind == StValue::Kind::Record && v.text == "Some" && !v.has_named_fields() &&
        v.items.size() == 1)
        return &v.items[0];
    // Comes after the test for Some, so with implicit_some both `Some(1)` and a bare `1` give the
    // value 1.
    if (ext.implicit_some) return &v;
    return wrong(v, "None or Some(...)");
}

// Checks the shape only; which fields exist is left to the caller's field() lookups. A record
// without a name passes unless explicit_struct_names is on, and an empty one needs no field names.
std::expected<void, std::string> st_check_record(const StValue& v, std::string_view name,
                                                 const StExtensions& ext) {
    if (v.kind != StValue::Kind::Record) return wrong(v, fmt::format("a {} record", name));
    if (!v.text.empty() && v.text != name)
        return std::unexpected(fmt::format("record `{}` where `{}` was expected", v.text, name));
    if (v.text.empty() && ext.explicit_struct_names)
        return std::unexpected(fmt::format("record name `{}` missing", name));
    if (!v.items.empty() && !v.has_named_fields())
        return std::unexpected(fmt::format("the {} record's fields have no names", name));
    return {};
}

std::expected<std::vector<std::pair<const StValue*, const StValue*>>, std::string> st_map_pairs(const StValue& v) {
    if (v.kind != StValue::Kind::Map) return wrong(v, "a map");
    std::vector<std::pair<const StValue*, const StValue*>> out;
    std::vector<std::string> keys;
    for (size_t i = 0; i + 1 < v.items.size(); i += 2) {
        // Keys are compared by their written text, so blanks and comments in the source do not
        // matter, but the spelling of a number does: 1 and 0x1 are two keys.
        std::string key = write_state_text(v.items[i]).value_or("");
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it != keys.end()) {
            // A repeated key keeps its first place and takes the last value: {a:1,b:2,a:3} gives a
            // with 3, then b with 2.
            out[static_cast<size_t>(it - keys.begin())].second = &v.items[i + 1];
            continue;
        }
        keys.push_back(std::move(key));
        out.emplace_back(&v.items[i], &v.items[i + 1]);
    }
    return out;
}

std::expected<std::string_view, std::string> st_as_member(const StValue& v) {
    if (v.kind != StValue::Kind::Name) return wrong(v, "a member name");
    // A view into the node's own text, unlike the copy st_as_text gives, so it must not outlive
    // `v`.
    return std::string_view(v.text);
}

}  // namespace vexa::gui
