#pragma once
// Texts and paths of the language server: paths shown as text, ASCII case, lexical path steps,
// file reads as text, and checked writes to the standard streams.

#include <cstdint>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::lsp {

// A path shown to people: its bytes as UTF-8, each invalid sequence as U+FFFD.
std::string display_path(std::string_view path);

// Only 'A' to 'Z' change.
std::string ascii_lower(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// White space in the Unicode sense removed at both ends.
std::string_view trim_white(std::string_view text);

// The path's non-empty components; an absolute path starts with the component "/".
std::vector<std::string_view> path_components(std::string_view path);

// Path order: component by component, each compared as bytes, so "a/x" sorts before "a.vhd".
bool path_less(std::string_view a, std::string_view b);
bool same_path(std::string_view a, std::string_view b);

// `path` joined to `folder`; an absolute path stands alone and an empty folder adds nothing.
std::string join_path(std::string_view folder, std::string_view path);

// The folder part: "a/b" -> "a", "b" -> "", "/b" -> "/"; none for "/" and "".
std::optional<std::string> parent_path(std::string_view path);

// The last component ("" for "/" and for a path ending in "..").
std::string_view file_name(std::string_view path);

// The path joined to the current folder when relative (lexically: no link is resolved); the
// path unchanged when the current folder is unknown.
std::string absolute_path(std::string_view path);

// `path` with the components of `base` removed from its front when it begins with them, else
// the whole path.
std::string strip_base(std::string_view path, std::string_view base);

// The text of a file, or the system's reason; a text that is not UTF-8 is refused with
// "stream did not contain valid UTF-8".
std::expected<std::string, std::string> read_text_file(const std::string& path);

// Standard output and error written through checked writes: a failed write (a closed pipe
// included; SIGPIPE is ignored) is remembered, and the program then ends with status 1.
// ---- File URIs

// The file URI of a path: a relative path is made absolute first; bytes other than ASCII
// letters, digits, '-', '.', '_', '~' and '/' are written as %XX.
std::string path_to_uri(std::string_view path);

// The path of a file URI: "file://" with an empty or "localhost" authority, %XX decoded; none
// for any other URI, another authority or a decoded text that is not UTF-8.
std::optional<std::string> uri_to_path(std::string_view uri);

// The key under which a document is found: the lexically normalised path, letter case kept.
std::string path_key(std::string_view path);

// The path with "." steps dropped and ".." steps taken lexically; an absolute path never climbs
// above "/". No link is resolved.
std::string normalize_path(std::string_view path);

// ---- Positions

struct Position {
    uint32_t line = 0;
    uint32_t character = 0;
};

// The line starts of one text; characters count UTF-16 code units or bytes.
struct LineIndex {
    std::vector<uint32_t> line_offsets;
    std::string_view text;
    bool utf16 = true;
};

LineIndex build_line_index(std::string_view text, bool utf16);
// Offsets past the text are clamped to its end.
Position offset_to_position(const LineIndex& index, uint32_t offset);
// Lines past the last give the text's end; characters past a line's end give the next line's start.
uint32_t position_to_offset(const LineIndex& index, Position position);

class Console {
public:
    explicit Console(std::FILE* out = stdout, std::FILE* err = stderr) : out_(out), err_(err) {}
    void out(std::string_view text);
    void err(std::string_view text);
    bool failed() const { return failed_; }

private:
    std::FILE* out_;
    std::FILE* err_;
    bool failed_ = false;
};

}  // namespace vexa::lsp
