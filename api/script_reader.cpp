/*
 * Splits script text into commands of words under one of two dialects and, as a separate step,
 * replaces the `$` and `[...]` parts of a single word. The splitting is one forward pass that
 * keeps a byte position and a line number in step and leaves Tcl escapes as written. The replacing
 * step resolves those escapes and asks the caller's `WordValues` for each value, so a caller
 * splits first and then substitutes the words it wants. Both steps share one lenient character
 * decoder, and the UTF-8 check adds its own range tests on top of it.
 */
#include "api/script_reader.h"

#include <locale.h>
#include <wctype.h>

namespace vexa::api {

namespace {

// `len` is at least 1, so a loop that steps by it moves forward even over malformed bytes.
struct Char {
    uint32_t cp;
    size_t len;
};

// The character at `at`; a byte that starts no valid sequence reads as itself, one byte long.
Char char_at(std::string_view s, size_t at) {
    // Plain `char` may be signed; without the cast a byte from 0x80 up could turn into a huge
    // value.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned c = b(at);
    if (c < 0x80) return {c, 1};
    // The lead byte gives the length; 0 marks a continuation byte (0x80 to 0xbf), which cannot
    // start a character.
    size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (len == 0 || at + len > s.size()) return {c, 1};
    // The mask keeps the lead byte's payload bits, 0x1f for two bytes and 0x0f for three. Bytes c3
    // a9 give 3, then (3 << 6) | 0x29 = 0xe9.
    uint32_t cp = c & (0x7f >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xc0) != 0x80) return {c, 1};
        cp = (cp << 6) | (b(at + i) & 0x3f);
    }
    return {cp, len};
}

bool is_white(uint32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool is_alphanumeric(uint32_t c) {
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both.
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    // Created on the first call and kept for the life of the process, so later calls pay only for
    // the lookup.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    // Without that locale, any non-ASCII character that is not white space counts as part of a
    // name.
    if (utf8 == locale_t(nullptr)) return !is_white(c);
    return iswalnum_l(wint_t(c), utf8) != 0;
}

// The colon lets names such as `a::b` through whole; it also means `$lib:x` asks for the variable
// `lib:x`.
bool is_name_char(uint32_t c) { return c == '_' || c == ':' || is_alphanumeric(c); }

// `at_` is the next unread byte and `line_` the line it is on, so code that steps over a line feed
// must also count it. A reader serves for one `read`, which moves the commands out, and the text
// must outlive it.
class Reader {
public:
    Reader(std::string_view text, ScriptDialect dialect, uint32_t line)
        : text_(text), tcl_(dialect == ScriptDialect::Tcl), line_(line) {}

    std::expected<std::vector<ScriptCommand>, std::string> read() {
        while (at_ < text_.size()) {
            if (size_t n = blank_at(at_)) {
                at_ += n;
                continue;
            }
            const char c = text_[at_];
            if (c == '\n' || c == ';') {
                if (c == '\n') ++line_;
                end_command();
                ++at_;
                continue;
            }
            // Elsewhere in a command `#` is ordinary text: `a #b` has the words `a` and `#b`.
            if (c == '#' && current_.words.empty()) {
                skip_comment();
                continue;
            }
            // Tested before a word is begun, or the backslash would start one; the next line's
            // words then join the current command.
            if (size_t n = continuation_at(at_)) {
                ++line_;
                at_ += n;
                continue;
            }
            ScriptWord word;
            // Taken before the text is read, because a quoted, braced or bracketed word can run
            // over several lines.
            word.line = line_;
            if (c == '"' || c == '{') {
                word.form = c == '"' ? WordForm::Quoted : WordForm::Braced;
                if (!enclosed(word.text, c)) return std::unexpected(std::string("missing close brace or quote"));
                // In `.pro` scripts `"a"b` is the single word `ab`, still marked as quoted; in Tcl
                // `b` becomes a word of its own on the next turn.
                if (!tcl_) bare(word.text);
            } else if (c == '[' && !tcl_) {
                // `enclosed` leaves out the outer brackets, so they are put back here. An unclosed
                // `[a b` therefore also ends up as `[a b]`.
                word.text = "[";
                enclosed(word.text, '[');
                word.text += ']';
                bare(word.text);
            } else {
                bare(word.text);
            }
            current_.words.push_back(std::move(word));
        }
        // The last command may end with the text instead of a line feed or `;`.
        end_command();
        return std::move(commands_);
    }

private:
    // The length of the blank at `i`: one that separates words within a command.
    size_t blank_at(size_t i) const {
        const char c = text_[i];
        if (!tcl_) return c == '\t' || c == '\r' || c == ' ' ? 1 : 0;
        // A line feed is white space to `is_white`, but here it ends a command and must not be
        // skipped as a blank.
        if (c == '\n') return 0;
        const Char ch = char_at(text_, i);
        return is_white(ch.cp) ? ch.len : 0;
    }

    // A backslash and the line end it continues: its length, or 0.
    size_t continuation_at(size_t i) const {
        if (text_[i] != '\\') return 0;
        if (i + 1 < text_.size() && text_[i + 1] == '\n') return 2;
        if (tcl_ && i + 2 < text_.size() && text_[i + 1] == '\r' && text_[i + 2] == '\n') return 3;
        return 0;
    }

    void end_command() {
        if (!current_.words.empty()) commands_.push_back(std::move(current_));
        // A moved-from command has no guaranteed content, so it is reset before the next one
        // begins.
        current_ = {};
    }

    void skip_comment() {
        // Tcl: to the next line feed that no backslash directly before it continues.
        size_t j = at_ + 1;
        while (j < text_.size() && !(text_[j] == '\n' && !(tcl_ && text_[j - 1] == '\\'))) {
            if (text_[j] == '\n') ++line_;
            ++j;
        }
        // Tcl steps over the line feed here and counts it; for `.pro` it is left to `read`, which
        // counts it there and finds no words to store.
        if (tcl_ && j < text_.size()) {
            ++line_;
            ++j;
        }
        at_ = j;
    }

    // A backslash sequence inside a word (Tcl): a continuation reads as a blank, any other pair
    // is kept as written. False when `at_` is at no backslash.
    bool escape(std::string& out) {
        if (!tcl_ || text_[at_] != '\\') return false;
        if (size_t n = continuation_at(at_)) {
            out += ' ';
            ++line_;
            at_ += n;
        } else if (at_ + 1 < text_.size()) {
            // The whole following character is copied, so a multi-byte one is not split. Since the
            // pair is consumed at once, an escaped brace or quote never reaches the depth count in
            // `enclosed`.
            const Char next = char_at(text_, at_ + 1);
            out.append(text_.substr(at_, 1 + next.len));
            at_ += 1 + next.len;
        } else {
            out += '\\';
            ++at_;
        }
        return true;
    }

    // The text up to the matching close of `open`; false when there is none (Tcl).
    bool enclosed(std::string& out, char open) {
        const char close = open == '"' ? '"' : open == '{' ? '}' : ']';
        // The opener at `at_` already counts as one level. In `{a {b} c}` the depth goes 1, 2, 1,
        // 0 and the text is `a {b} c`.
        int depth = 1;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (escape(out)) continue;
            if (tcl_ && c == '\r') {
                ++at_;
                continue;
            }
            // Must come before the test for `open`: a quote is its own closer and would otherwise
            // never end the word. An inner closer only lowers the depth and falls through to be
            // copied.
            if (c == close && --depth == 0) {
                ++at_;
                return true;
            }
            if (c == open && open != '"') ++depth;
            if (c == '\n') ++line_;
            out += c;
            ++at_;
        }
        return !tcl_;
    }

    // A bare word's text, to the first blank or command end outside brackets (`.pro`).
    void bare(std::string& out) {
        int depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (tcl_) {
                // Returns without consuming the separator, which `read` then handles. The
                // continuation test has to precede `escape`, which would turn it into a blank
                // inside the word.
                if (c == '\n' || c == ';' || blank_at(at_) || continuation_at(at_)) return;
                if (escape(out)) continue;
                if (c == '\r') {
                    ++at_;
                    continue;
                }
            } else {
                const bool separator = c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ';';
                // Inside brackets separators are text, so `a[b c]d` is one word. A stray `]` takes
                // the depth below 0, and blanks must still end the word then.
                if (separator && depth <= 0) return;
                if (c == '[') ++depth;
                else if (c == ']') --depth;
                if (c == '\n') ++line_;
            }
            out += c;
            ++at_;
        }
    }

    std::string_view text_;
    bool tcl_;
    uint32_t line_;
    size_t at_ = 0;
    ScriptCommand current_;
    std::vector<ScriptCommand> commands_;
};

}  // namespace

std::expected<std::vector<ScriptCommand>, std::string> read_script(std::string_view text, ScriptDialect dialect,
                                                                   uint32_t first_line) {
    return Reader(text, dialect, first_line).read();
}

std::expected<std::string, std::string> substitute_words(std::string_view raw, ScriptDialect dialect,
                                                         WordValues& values) {
    // Values are appended to the result and not scanned again, so a `$` inside a value stays as it
    // is. The first failed lookup returns its error and drops the text built so far.
    const bool tcl = dialect == ScriptDialect::Tcl;
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\\' && tcl) {
            if (i + 1 >= raw.size()) break;
            const Char next = char_at(raw, i + 1);
            // Any other escaped character stands for itself, so `\$` gives a plain `$` with no
            // lookup.
            if (next.cp == 'n') out += '\n';
            else if (next.cp == 't') out += '\t';
            else out.append(raw.substr(i + 1, next.len));
            i += 1 + next.len;
            continue;
        }
        if (c == '[') {
            const size_t close = raw.find(']', i + 1);
            std::string_view command;
            if (close != std::string_view::npos) {
                command = raw.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                // The last character stands for the missing `]`; a `[` at the very end opens an
                // empty command.
                command = i + 1 < raw.size() ? raw.substr(i + 1, raw.size() - i - 2) : std::string_view{};
                // For `[abc` the length is 4 - 0 - 2 = 2, which asks for the command `ab`, and the
                // loop ends here.
                i = raw.size();
            }
            auto value = values.command(command);
            if (!value) return std::unexpected(std::move(value.error()));
            out += *value;
            continue;
        }
        if (c != '$') {
            const Char ch = char_at(raw, i);
            out.append(raw.substr(i, ch.len));
            i += ch.len;
            continue;
        }
        std::string_view name;
        size_t next;
        if (i + 1 < raw.size() && raw[i + 1] == '{') {
            const size_t close = raw.find('}', i + 2);
            // Within braces any character may be part of the name; without a closing brace the
            // name takes the rest of the word.
            name = raw.substr(i + 2, close == std::string_view::npos ? std::string_view::npos : close - i - 2);
            next = close == std::string_view::npos ? raw.size() : close + 1;
        } else {
            size_t j = i + 1;
            while (j < raw.size()) {
                // An index belongs to the name and ends it: `$a(1)b` asks for `a(1)` and leaves
                // `b` as text. An unclosed index runs to the end of the word.
                if (raw[j] == '(') {
                    const size_t close = raw.find(')', j + 1);
                    j = close == std::string_view::npos ? raw.size() : close + 1;
                    break;
                }
                const Char ch = char_at(raw, j);
                if (!is_name_char(ch.cp)) break;
                j += ch.len;
            }
            // No name character followed the `$`. In a `.pro` script the lookup goes ahead with an
            // empty name, and `next` still moves past the `$`.
            if (j == i + 1 && tcl) {
                out += '$';
                ++i;
                continue;
            }
            name = raw.substr(i + 1, j - i - 1);
            next = j;
        }
        auto value = values.variable(name);
        if (!value) return std::unexpected(std::move(value.error()));
        out += *value;
        i = next;
    }
    return out;
}

bool is_utf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const unsigned c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            ++at;
            continue;
        }
        const Char ch = char_at(text, at);
        // The first byte is not ASCII, so a length of 1 means that `char_at` found no complete
        // sequence.
        if (ch.len == 1) return false;
        // The smallest code point that needs each length, indexed by length. Bytes c0 af decode to
        // 0x2f in two bytes, which is below 0x80 and so overlong.
        static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ch.cp < kLeast[ch.len] || ch.cp > 0x10ffff || (ch.cp >= 0xd800 && ch.cp <= 0xdfff)) return false;
        at += ch.len;
    }
    return true;
}

}  // namespace vexa::api
