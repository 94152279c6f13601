// Strings and texts: the conversions between UTF-8 texts and STRING values.

#include "sim/text.h"

#include <algorithm>

namespace vexa::sim {

namespace {

bool all_ascii(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

bool valid_utf8(std::string_view t) {
    while (!t.empty()) {
        size_t n = decode_utf8(t).second;
        if (n == 0) return false;
        t.remove_prefix(n);
    }
    return true;
}

}  // namespace

std::pair<uint32_t, size_t> decode_utf8(std::string_view t) {
    auto b = [&](size_t i) { return static_cast<uint8_t>(t[i]); };
    const uint8_t c = b(0);
    if (c < 0x80) return {c, 1};
    const size_t len = c >= 0xF0 && c < 0xF5   ? 4
                       : c >= 0xE0 && c < 0xF0 ? 3
                       : c >= 0xC2 && c < 0xE0 ? 2
                                               : 0;
    if (len == 0 || t.size() < len) return {0, 0};
    uint32_t cp = c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, len};
}

std::string utf8_lossy_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const size_t n = decode_utf8(bytes).second;
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    }
    return out;
}

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Value string_value(std::string_view text) {
    std::vector<uint8_t> bytes;
    if (all_ascii(text)) {
        bytes.assign(text.begin(), text.end());
        return array_from_bytes(std::move(bytes), 1, Dir::To);
    }
    bytes.reserve(text.size());
    while (!text.empty()) {
        auto [cp, len] = decode_utf8(text);
        if (len == 0) {
            len = 1;  // a stray byte keeps its value
            bytes.push_back(static_cast<uint8_t>(text[0]));
        } else if (cp < 256) {
            bytes.push_back(static_cast<uint8_t>(cp));
        } else {
            bytes.insert(bytes.end(), text.begin(), text.begin() + len);
        }
        text.remove_prefix(len);
    }
    return array_from_bytes(std::move(bytes), 1, Dir::To);
}

std::string value_bytes(const Value& v) {
    if (!v.is_array()) return debug_text(v);
    const Array& a = v.array();
    std::string raw;
    if (a.elems.is_bytes()) {
        raw.assign(a.elems.bytes.begin(), a.elems.bytes.end());
    } else {
        raw.reserve(a.length());
        for (uint64_t i = 0; i < a.length(); ++i) raw += static_cast<char>(as_int(array_get(a, i)) & 0xFF);
    }
    if (all_ascii(raw) || valid_utf8(raw)) return raw;
    std::string latin1;
    latin1.reserve(raw.size() * 2);
    for (char c : raw) append_utf8(latin1, static_cast<uint8_t>(c));
    return latin1;
}

}  // namespace vexa::sim
