#include "api/project.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/file.h"
#include "vhdl-sema/db.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

namespace {

// Length of the Unicode white-space character at the start of `s`, or 0.
size_t white_space_at(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    auto cp3 = [&](unsigned char b0, unsigned char b1, unsigned char b2) {
        return s.size() >= 3 && c == b0 && static_cast<unsigned char>(s[1]) == b1 &&
               static_cast<unsigned char>(s[2]) == b2;
    };
    if (c == 0xc2 && s.size() >= 2) {
        unsigned char d = static_cast<unsigned char>(s[1]);
        if (d == 0x85 || d == 0xa0) return 2;  // U+0085, U+00A0
    }
    if (cp3(0xe1, 0x9a, 0x80)) return 3;  // U+1680
    if (c == 0xe2 && s.size() >= 3) {
        unsigned char d = static_cast<unsigned char>(s[1]);
        unsigned char e = static_cast<unsigned char>(s[2]);
        if (d == 0x80 && ((e >= 0x80 && e <= 0x8a) || e == 0xa8 || e == 0xa9 || e == 0xaf)) return 3;
        if (d == 0x81 && e == 0x9f) return 3;  // U+205F
    }
    if (cp3(0xe3, 0x80, 0x80)) return 3;  // U+3000
    return 0;
}

// Length of the Unicode white-space character that ends `s`, or 0.
size_t white_space_before_end(std::string_view s) {
    for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
        if (white_space_at(s.substr(s.size() - len)) == len) return len;
    }
    return 0;
}

// utf8_lossy changes exactly the texts that are not valid UTF-8.
bool valid_utf8(std::string_view s) { return syntax::utf8_lossy(s) == s; }

std::string join_path(std::string_view folder, std::string_view path) {
    if (folder.empty() || (!path.empty() && path.front() == '/')) return std::string(path);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += path;
    return out;
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trim_unicode(std::string_view text) {
    while (size_t n = white_space_at(text)) text.remove_prefix(n);
    while (size_t n = white_space_before_end(text)) text.remove_suffix(n);
    return text;
}

std::vector<FileListEntry> parse_file_list(std::string_view text, std::string_view folder) {
    std::vector<FileListEntry> entries;
    std::string library = "work";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("library ")) {
            library = std::string(trim_unicode(line.substr(8)));
            continue;
        }
        entries.push_back({library, join_path(folder, line)});
    }
    return entries;
}

std::expected<std::vector<FileListEntry>, std::string> load_file_list(const std::string& path) {
    auto text = platform::read_file(path);
    if (!text) return std::unexpected(fmt::format("cannot read {}: {}", path, text.error()));
    if (!valid_utf8(*text)) {
        return std::unexpected(fmt::format("cannot read {}: the file is not valid UTF-8 text", path));
    }
    size_t slash = path.rfind('/');
    std::string_view folder = slash == std::string::npos ? std::string_view{}
                              : slash == 0                ? std::string_view("/")
                                                          : std::string_view(path).substr(0, slash);
    return parse_file_list(*text, folder);
}

bool is_project_file(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    static constexpr std::string_view kExt = ".vexaproj";
    if (name.size() <= kExt.size()) return false;
    std::string_view ext = name.substr(name.size() - kExt.size());
    for (size_t i = 0; i < kExt.size(); ++i) {
        if (lower_ascii(ext[i]) != kExt[i]) return false;
    }
    return true;
}

std::optional<uint64_t> parse_time(std::string_view text) {
    text = trim_unicode(text);
    size_t letter = 0;
    while (letter < text.size() && !((text[letter] >= 'a' && text[letter] <= 'z') ||
                                     (text[letter] >= 'A' && text[letter] <= 'Z'))) {
        ++letter;
    }
    if (letter == text.size()) return std::nullopt;
    std::string number(trim_unicode(text.substr(0, letter)));
    std::string unit(trim_unicode(text.substr(letter)));
    for (char& c : unit) c = lower_ascii(c);
    double factor;
    if (unit == "fs") factor = 1;
    else if (unit == "ps") factor = 1e3;
    else if (unit == "ns") factor = 1e6;
    else if (unit == "us") factor = 1e9;
    else if (unit == "ms") factor = 1e12;
    else if (unit == "s" || unit == "sec") factor = 1e15;
    else return std::nullopt;
    // A plain decimal number: digits with an optional fraction (the first letter ends it, so
    // no exponent can occur).
    if (number.empty()) return std::nullopt;
    size_t i = 0;
    if (number[0] == '+') i = 1;
    size_t digits = 0;
    bool point = false;
    for (; i < number.size(); ++i) {
        char c = number[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    double value = std::strtod(number.c_str(), nullptr);
    double fs = std::round(value * factor);
    if (!(fs < 18446744073709551616.0)) return UINT64_MAX;
    return static_cast<uint64_t>(fs);
}

std::optional<std::string> default_top(const sema::Db& db) {
    std::optional<sema::DeclId> best;
    sema::Symbol best_library;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        for (const auto& [name, decl] : lib.units) {
            if (db.decls[decl].kind() != sema::DeclKind::Entity) continue;
            if (!best || *best < decl) {
                best = decl;
                best_library = lib.name;
            }
        }
    }
    if (!best) return std::nullopt;
    return fmt::format("{}.{}", db.symbols.text(best_library), db.symbols.text(db.decls[*best].name));
}

}  // namespace vexa::api
