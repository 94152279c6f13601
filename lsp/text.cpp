/*
 * Converts between the forms in which paths and text positions reach a language server: raw paths,
 * file URIs, document keys, byte offsets and line/character pairs. Comparing, ordering and
 * stripping paths all work on the output of path_components, so repeated or trailing slashes make
 * no difference there. URI decoding and UTF-16 counting share utf8_length, which decides what one
 * character is. Positions need an index from build_line_index first, and that index refers to the
 * text without copying it.
 */
#include "lsp/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "api/project.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-syntax/diag.h"

namespace vexa::lsp {

std::string display_path(std::string_view path) { return syntax::utf8_lossy(path); }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) { return api::same_name(a, b); }

std::string_view trim_white(std::string_view text) { return api::trim_unicode(text); }

// The views point into `path`, so its bytes must outlive the result. Empty steps are dropped:
// "/a//b/" gives "/", "a", "b".
std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    if (!path.empty() && path.front() == '/') out.push_back(path.substr(0, 1));
    size_t i = 0;
    while (i < path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        if (end > i) out.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

// Compared as plain bytes, '.' (0x2E) would sort before '/' (0x2F). Split into components, "a" is
// a prefix of "a.vhd" and therefore comes first.
bool path_less(std::string_view a, std::string_view b) {
    std::vector<std::string_view> x = path_components(a);
    std::vector<std::string_view> y = path_components(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

std::string join_path(std::string_view folder, std::string_view path) { return api::join_path(folder, path); }

std::optional<std::string> parent_path(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.empty() || path == "/") return std::nullopt;
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    // For "/b" the slash is at 0 and the head is empty, which the return below turns into "/". For
    // "a//b" the head "a/" still has to lose its extra slash.
    std::string_view head = path.substr(0, slash);
    while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
    return std::string(head.empty() ? std::string_view("/") : head);
}

std::string_view file_name(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == ".." ? std::string_view() : name;
}

std::string absolute_path(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::optional<std::string> here = platform::current_folder();
    if (!here || here->empty()) return std::string(path);
    if (path.empty()) return *here;
    return join_path(*here, path);
}

std::string strip_base(std::string_view path, std::string_view base) {
    std::vector<std::string_view> b = path_components(base);
    if (b.empty()) return std::string(path);
    std::vector<std::string_view> p = path_components(path);
    // A path equal to `base` also comes back whole, since nothing would be left of it. Whole
    // components must match: with base "/a", "/a/b/c" gives "b/c" but "/ab/c" is unchanged.
    if (p.size() <= b.size() || !std::equal(b.begin(), b.end(), p.begin())) return std::string(path);
    std::string out;
    for (size_t i = b.size(); i < p.size(); ++i) {
        if (i > b.size()) out += '/';
        out += p[i];
    }
    return out;
}

std::expected<std::string, std::string> read_text_file(const std::string& path) {
    std::expected<std::string, platform::Error> bytes = platform::read_file(path);
    if (!bytes) return std::unexpected(bytes.error().message);
    // The lossy conversion alters invalid bytes, so an equal result means the file was valid
    // UTF-8. A U+FFFD properly encoded in the file passes.
    if (syntax::utf8_lossy(*bytes) != *bytes) return std::unexpected("stream did not contain valid UTF-8");
    return std::move(*bytes);
}

namespace {

bool write_stream(std::FILE* stream, std::string_view text) {
    if (text.empty()) return true;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    // Flushing at once makes an error in buffered output show up in this call rather than in a
    // later one.
    return std::fflush(stream) == 0;
}

}  // namespace

void Console::out(std::string_view text) {
    // The flag is set but not cleared on success, so one failed write stays visible after later
    // good ones.
    if (!write_stream(out_, text)) failed_ = true;
}

void Console::err(std::string_view text) {
    if (!write_stream(err_, text)) failed_ = true;
}

}  // namespace vexa::lsp

namespace vexa::lsp {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// Returns -1 for a character that is no hex digit, which uri_to_path also uses for a missing one.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t utf8_length(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    // The bound is tested before the byte is read, so a sequence cut off by the end of `s` gives 0
    // instead of a read past it.
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        // A second byte below A0 would be an overlong form of a code point under U+0800.
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
        // ED followed by A0 or more would encode a surrogate, U+D800 to U+DFFF, which UTF-8 does
        // not allow.
        if (c == 0xED && b(i + 1) > 0x9F) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;
        // F4 followed by 90 or more would lie above U+10FFFF, the last code point.
        if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string normalize_path(std::string_view path) {
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> steps;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view step = path.substr(i, j - i);
        if (step.empty() || step == ".") {
        } else if (step == "..") {
            // A ".." removes the step before it, so "a/b/../c" gives "a/c". With nothing to
            // remove, a relative path keeps it ("../x" stays), while an absolute one drops it
            // ("/../x" gives "/x").
            if (!steps.empty() && steps.back() != "..") steps.pop_back();
            else if (!absolute) steps.push_back(step);
        } else {
            steps.push_back(step);
        }
        i = j + 1;
    }
    // A relative path whose steps cancel out, such as "a/..", or an empty path, names the current
    // folder.
    if (!absolute && steps.empty()) return std::string(".");
    std::string out;
    if (absolute) out.push_back('/');
    for (size_t k = 0; k < steps.size(); ++k) {
        if (k > 0) out.push_back('/');
        out.append(steps[k]);
    }
    return out;
}

std::string path_key(std::string_view path) { return normalize_path(display_path(path)); }

std::string path_to_uri(std::string_view path) {
    std::string text = display_path(absolute_path(path));
    std::string out = "file://";
    // The text can still be relative when the current folder is unknown; the slash keeps its first
    // step from being read as the authority.
    if (text.empty() || text.front() != '/') out += '/';
    // Bytes are taken as unsigned so that those from 0x80 up print as two hex digits: "é" becomes
    // %C3%A9.
    for (unsigned char c : text) {
        if (unreserved(c)) out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::optional<std::string> uri_to_path(std::string_view uri) {
    if (!uri.starts_with("file://")) return std::nullopt;
    std::string_view rest = uri.substr(7);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && authority != "localhost") return std::nullopt;
    if (slash == std::string_view::npos) return std::nullopt;
    rest = rest.substr(slash);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // A '%' without two hex digits after it is kept literally. "%41" gives 4 * 16 + 1 =
            // 65, the letter 'A'.
            int hi = i + 1 < rest.size() ? hex_value(rest[i + 1]) : -1;
            int lo = i + 2 < rest.size() ? hex_value(rest[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += rest[i];
    }
    // Checked only after decoding, because one character may be spread over several escapes.
    if (!valid_utf8(out)) return std::nullopt;
    return out;
}

LineIndex build_line_index(std::string_view text, bool utf16) {
    LineIndex index;
    index.text = text;
    index.utf16 = utf16;
    index.line_offsets.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') index.line_offsets.push_back(static_cast<uint32_t>(i + 1));
    return index;
}

Position offset_to_position(const LineIndex& index, uint32_t offset) {
    offset = std::min<uint32_t>(offset, static_cast<uint32_t>(index.text.size()));
    auto it = std::upper_bound(index.line_offsets.begin(), index.line_offsets.end(), offset);
    uint32_t line = static_cast<uint32_t>(it - index.line_offsets.begin()) - 1;
    uint32_t start = index.line_offsets[line];
    if (!index.utf16) return {line, offset - start};
    // Each ill-formed sequence, a cut character included, counts as one U+FFFD.
    std::string_view slice = index.text.substr(start, offset - start);
    uint32_t units = 0;
    for (size_t i = 0; i < slice.size();) {
        size_t n = utf8_length(slice, i);
        if (n == 0) {
            units += 1;
            ++i;
            while (i < slice.size() && (static_cast<unsigned char>(slice[i]) & 0xC0) == 0x80 &&
                   utf8_length(slice, i) == 0)
                ++i;
            continue;
        }
        // Only four-byte sequences lie above U+FFFF and need a surrogate pair, so they count as
        // two units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return {line, units};
}

uint32_t position_to_offset(const LineIndex& index, Position position) {
    const uint32_t size = static_cast<uint32_t>(index.text.size());
    if (position.line >= index.line_offsets.size()) return size;
    uint32_t s = index.line_offsets[position.line];
    // The line's range includes its line break, so the largest result is the start of the next
    // line.
    uint32_t e = position.line + 1 < index.line_offsets.size() ? index.line_offsets[position.line + 1] : size;
    if (!index.utf16) return s + std::min<uint32_t>(position.character, e - s);
    std::string_view slice = index.text.substr(s, e - s);
    uint32_t u = 0;
    size_t b = 0;
    while (b < slice.size()) {
        // A character in the middle of a surrogate pair moves to the end of that character: for a
        // four-byte one at the line start, character 1 gives byte 4.
        if (u >= position.character) return s + static_cast<uint32_t>(b);
        size_t n = utf8_length(slice, b);
        if (n == 0) n = 1;
        u += n == 4 ? 2 : 1;
        b += n;
    }
    return e;
}

}  // namespace vexa::lsp
