/*
 * Moves text between files on disk and Document objects. Incoming bytes pass through
 * read_whole_file and decode_document, which settles encoding and line ending and leaves only "\n"
 * breaks, before open_document splits them into lines. On the way out encode_document restores
 * both choices, and write_whole_file stores the result. A reload takes the reading path again but
 * swaps the text in through the undo history, so the old text can be brought back. Failures travel
 * as returned text, not exceptions.
 */
#include "gui/editor/doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "gui/editor/cursor.h"
#include "gui/editor/edit.h"
#include "gui/editor/fold.h"
#include "gui/unicode.h"

namespace vexa::gui {

namespace {

constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;

// Yields one more line than there are line feeds, so the result is never empty: "" gives one empty
// line and "a\n" gives "a" and "". encode_document depends on this to restore a final line break.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        size_t nl = text.find('\n', at);
        lines.emplace_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return lines;
}

bool blank(std::string_view l) {
    size_t i = 0;
    while (i < l.size()) {
        size_t p = i;
        if (!is_white_space(decode_utf8(l, p))) return false;
        i = p;
    }
    return true;
}

std::string errno_text(int e) { return std::strerror(e); }

}  // namespace

DecodedText decode_document(std::string_view bytes) {
    DecodedText out;
    // The mark is stripped only if the rest is valid UTF-8. Otherwise the whole input falls
    // through to Latin-1, where the three mark bytes become ordinary characters and are written
    // back as such.
    if (bytes.starts_with("\xEF\xBB\xBF") && is_valid_utf8(bytes.substr(3))) {
        out.text = bytes.substr(3);
        out.encoding = TextEncoding::Utf8Bom;
    } else if (is_valid_utf8(bytes)) {
        out.text = bytes;
        out.encoding = TextEncoding::Utf8;
    } else {
        // Each Latin-1 byte equals its code point, so this branch accepts any input. Bytes from
        // 0x80 up take two bytes in UTF-8, hence the extra room.
        out.text.reserve(bytes.size() + bytes.size() / 8);
        for (unsigned char c : bytes) append_utf8(out.text, c);
        out.encoding = TextEncoding::Latin1;
    }
    size_t nl = out.text.find('\n');
    if (nl == std::string::npos)
        // No line feed at all: a lone CR keeps Crlf, a text without any break takes Linux's Lf.
        out.line_ending = out.text.find('\r') != std::string::npos ? LineEnding::Crlf : LineEnding::Lf;
    else
        out.line_ending = nl > 0 && out.text[nl - 1] == '\r' ? LineEnding::Crlf : LineEnding::Lf;
    // CR LF and a lone CR both become one line feed: "a\r\nb\rc" turns into "a\nb\nc". This must
    // follow the line ending test above, which needs the original CRs.
    if (out.text.find('\r') != std::string::npos) {
        std::string t;
        t.reserve(out.text.size());
        for (size_t i = 0; i < out.text.size(); ++i) {
            if (out.text[i] == '\r') {
                t += '\n';
                if (i + 1 < out.text.size() && out.text[i + 1] == '\n') ++i;
            } else {
                t += out.text[i];
            }
        }
        out.text = std::move(t);
    }
    return out;
}

// Counts how far the indentation grows from one space-indented line to the next and picks the most
// frequent growth. Depths 0, 2, 4, 2, 4 give three steps of 2, so the width is 2. Tabs win only
// when more lines start with a tab than with a space; without any evidence the default applies, at
// least 1.
Indentation guess_indentation(const std::vector<std::string>& lines, uint64_t default_width) {
    uint64_t prev = 0, spaced = 0, tabbed = 0;
    uint64_t steps[9] = {};
    size_t n = std::min<size_t>(lines.size(), 5000);
    for (size_t i = 0; i < n; ++i) {
        const std::string& l = lines[i];
        if (blank(l)) continue;
        if (l[0] == '\t') {
            ++tabbed;
            continue;
        }
        uint64_t k = 0;
        while (k < l.size() && l[k] == ' ') ++k;
        if (k > 0) ++spaced;
        // Growth outside 2 to 8 is ignored, which also keeps the index inside `steps`. Shrinking
        // indentation is not counted but still becomes the new reference.
        if (k >= prev + 2 && k <= prev + 8) ++steps[k - prev];
        prev = k;
    }
    if (tabbed > spaced) return {true, std::max<uint64_t>(default_width, 1)};
    uint64_t best = 0, count = 0;
    // The strict comparison lets the smaller width win a tie.
    for (uint64_t s = 2; s <= 8; ++s)
        if (steps[s] > count) {
            best = s;
            count = steps[s];
        }
    return {false, count ? best : std::max<uint64_t>(default_width, 1)};
}

// Looks only at the last path component and ignores ASCII case, so "src/top.VHD" matches. A name
// such as ".vhd" does not, as its only dot comes first.
bool is_vhdl_path(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!is_valid_utf8(name) || name == "..") return false;
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == "vhd" || ext == "vhdl" || ext == "vht" || ext == "vho";
}

// Expects text with "\n" breaks only, as decode_document delivers; a CR would remain inside a
// line.
Document open_document(uint64_t id, std::string path, std::string_view text, LineEnding ending, TextEncoding encoding,
                       uint64_t default_indent_width) {
    Document d;
    d.id = id;
    d.view.id = id;
    d.lines = split_lines(text);
    d.indentation = guess_indentation(d.lines, default_indent_width);
    // Must be read before `path` is moved from on the next line.
    d.is_vhdl = is_vhdl_path(path);
    d.path = std::move(path);
    d.line_ending = ending;
    d.encoding = encoding;
    relex_document(d);
    return d;
}

std::string encoding_refusal(uint32_t code) {
    std::string ch;
    append_utf8(ch, code);
    return fmt::format(
        "the file is ISO 8859-1 (Latin-1), which has no `{}`; remove the characters outside it, or save the text as "
        "UTF-8 from another editor",
        ch);
}

std::expected<std::string, std::string> encode_document(const Document& d) {
    size_t total = 0;
    for (const std::string& l : d.lines) total += l.size() + 2;
    std::string_view eol = d.line_ending == LineEnding::Crlf ? "\r\n" : "\n";
    std::string out;
    out.reserve(total + 3);
    if (d.encoding == TextEncoding::Utf8Bom) out += "\xEF\xBB\xBF";
    for (size_t i = 0; i < d.lines.size(); ++i) {
        // The break goes between lines, not after each, so a file without a final line break does
        // not gain one.
        if (i) out += eol;
        const std::string& l = d.lines[i];
        if (d.encoding != TextEncoding::Latin1) {
            out += l;
            continue;
        }
        size_t p = 0;
        while (p < l.size()) {
            uint32_t c = decode_utf8(l, p);
            // Refuses the whole document at the first character that does not fit in one byte, so
            // no partly converted text reaches the caller.
            if (c > 0xFF) return std::unexpected(encoding_refusal(c));
            out += char(c);
        }
    }
    return out;
}

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the file type test below
    // then turns such files away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(errno_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        return std::unexpected(errno_text(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(std::string("not a regular file"));
    }
    if (uint64_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return std::unexpected(std::string("the file is larger than 256 MiB"));
    }
    std::string bytes;
    bytes.reserve(size_t(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return std::unexpected(errno_text(e));
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
        // Checked again while reading, since a file can grow after fstat or report a size smaller
        // than its content.
        if (bytes.size() > kMaxFileBytes) {
            ::close(fd);
            return std::unexpected(std::string("the file is larger than 256 MiB"));
        }
    }
    ::close(fd);
    return bytes;
}

std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(errno_text(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return std::unexpected(errno_text(e));
        }
        done += size_t(n);
    }
    // EINVAL and EROFS mean that this kind of file does not support syncing, which is not treated
    // as a failed write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        int e = errno;
        ::close(fd);
        return std::unexpected(errno_text(e));
    }
    // Some file systems report a delayed write error only at close, so its result counts too.
    if (::close(fd) != 0) return std::unexpected(errno_text(errno));
    return {};
}

std::optional<FileStamp> read_file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{uint64_t(st.st_size), FileTime{int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)}};
}

// Returns a message on failure and nullopt on success. A failed read returns before the document
// is touched.
std::optional<std::string> reload_document(Document& d, double now) {
    auto bytes = read_whole_file(d.path);
    if (!bytes) return fmt::format("Could not read {}: {}", d.path, bytes.error());
    DecodedText t = decode_document(*bytes);
    d.line_ending = t.line_ending;
    d.encoding = t.encoding;
    // Caret lines are noted before the text changes, because replacing the whole text would carry
    // the stored positions to one of its ends.
    uint64_t active_line = d.view.cursors.cursors.empty() ? 0 : d.view.cursors.main().head.line;
    std::vector<uint64_t> other_lines;
    for (const ViewState& v : d.other_views) other_lines.push_back(v.cursors.cursors.empty() ? 0 : v.cursors.main().head.line);
    std::string current;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        if (i) current += '\n';
        current += d.lines[i];
    }
    if (current != t.text && !d.read_only) {
        TextPos end = end_of_text(d.lines);
        std::vector<UndoEdit> edits{UndoEdit{std::move(current), t.text, TextPos{0, 0}}};
        CursorSet before = d.view.cursors;
        EditMap map = build_edit_map({RangeEdit{t.text, {0, 0}, end}});
        splice_text(d.lines, {0, 0}, end, t.text);
        CursorSet after{{Cursor::caret({0, 0})}, 0};
        d.view.cursors = after;
        // EditKind::Other never merges with a neighbouring record, so one undo brings back the
        // text from before the reload.
        push_undo(d, std::move(edits), std::move(before), std::move(after), EditKind::Other, now);
        after_edit(d, 0, map, now);
    }
    auto place = [&](ViewState& v, uint64_t line) {
        TextPos p = line < d.lines.size() ? TextPos{line, 0} : end_of_text(d.lines);
        v.cursors.cursors.assign(1, Cursor::caret(p));
        v.cursors.primary = 0;
    };
    place(d.view, active_line);
    for (size_t i = 0; i < d.other_views.size(); ++i) place(d.other_views[i], other_lines[i]);
    d.disk_stamp = read_file_stamp(d.path);
    mark_saved(d);
    return std::nullopt;
}

}  // namespace vexa::gui
