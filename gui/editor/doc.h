#pragma once
// Files and documents: decoding bytes into text (encoding, line ending), building a document,
// encoding it back byte for byte, reloading it, and the file reads and writes behind them.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "gui/editor/buffer.h"

namespace vexa::gui {

struct DecodedText {
    std::string text;  // "\n" only
    LineEnding line_ending = LineEnding::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
};

DecodedText decode_document(std::string_view bytes);
Document open_document(uint64_t id, std::string path, std::string_view text, LineEnding ending, TextEncoding encoding,
                       uint64_t default_indent_width);
Indentation guess_indentation(const std::vector<std::string>& lines, uint64_t default_width);
bool is_vhdl_path(std::string_view path);
// The bytes that saving writes, or why the text cannot be written in the document's encoding.
std::expected<std::string, std::string> encode_document(const Document& d);
std::string encoding_refusal(uint32_t code);

// The whole file; refuses what is not a regular file and files over 256 MiB. The error is the
// reason alone (the system's text or ours), for the caller's message.
std::expected<std::string, std::string> read_whole_file(const std::string& path);
// Writes in place (links, owner and mode stay), looping over short writes, then fsync.
std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view bytes);
std::optional<FileStamp> read_file_stamp(const std::string& path);

// Reads the file again; the text is replaced as one undo step when it differs.
std::optional<std::string> reload_document(Document& d, double now);

}  // namespace vexa::gui
