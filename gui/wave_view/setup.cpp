/*
 * Turns wave setups into line-based text and back, and carries them out of and into a WaveView.
 * Loading goes through parse_wave_setup, which hands the attribute words of signal and expression
 * lines to parse_setup_line; apply_wave_setup then builds the view's rows from the result. Saving
 * runs the other way, from capture_wave_setup through write_wave_setup. A setup keeps its rows as
 * one flat list in which depth tells what belongs to a group, while in the view a closed group
 * holds its members itself. The writer and the parser rely on each other's quoting and word order,
 * so they must change together.
 */
#include "gui/wave_view/setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "gui/unicode.h"
#include "gui/wave_view/menu.h"
#include "platform/file.h"
#include "wave/paths.h"


namespace vexa::gui {

namespace {

// All 128 bits set. Times saturate here when they come from a double, and parsing refuses a larger
// number.
constexpr SetupTime kMaxSetupTime = ~static_cast<SetupTime>(0);

// The length of the white space (Unicode White_Space) at `pos`, 0 when there is none.
size_t space_at(std::string_view s, size_t pos) {
    // decode_utf8 moves p past the character, so p - pos is the length in bytes of a space that
    // may take several.
    size_t p = pos;
    const uint32_t c = decode_utf8(s, p);
    return c != 0xFFFFFFFF && is_white_space(c) ? p - pos : 0;
}

// The words are views into s and live no longer than its text. `word` holds the start of the word
// being read, or npos between words, so runs of white space give no empty words. Quotes mean
// nothing here: callers take a quoted text off first.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0, word = std::string_view::npos;
    while (i < s.size()) {
        const size_t n = space_at(s, i);
        if (n > 0) {
            if (word != std::string_view::npos) out.push_back(s.substr(word, i - word));
            word = std::string_view::npos;
            i += n;
        } else {
            if (word == std::string_view::npos) word = i;
            ++i;
        }
    }
    if (word != std::string_view::npos) out.push_back(s.substr(word));
    return out;
}

// An optional '+', then decimal digits only, at most `max`.
template <class T>
std::optional<T> read_decimal(std::string_view s, T max) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const T d = static_cast<T>(c - '0');
        // Tests for overflow before multiplying, so v never wraps. With max 255, "256" reaches v =
        // 25 and d = 6, and 25 > (255 - 6) / 10 = 24 refuses it; "255" passes, as 25 is not above
        // 25.
        if (v > (max - d) / 10) return std::nullopt;
        v = static_cast<T>(v * 10 + d);
    }
    return v;
}

std::optional<double> read_double(std::string_view s) {
    // from_chars takes no leading plus, so one is removed here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: "1.5x" parses as 1.5 but leaves the x, and is refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        // from_chars gives out-of-range for a decimal beyond the doubles: still a number.
        if (r.ec == std::errc::result_out_of_range && r.ptr == s.data() + s.size()) return v;
        return std::nullopt;
    }
    return v;
}

std::string double_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Without a precision to_chars writes the fewest digits that read back as the same double,
    // here with no exponent. The longest such text stays below 350 characters, so the buffer
    // cannot run out.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// C0 controls (a pasted line break) would end the line early: a space stands for each.
std::string one_line(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// A path that the reader's word split would cut, or that reads as a quoted text.
bool path_needs_quotes(std::string_view path) {
    // An empty path needs its quotes because the reader would otherwise take the next word, such
    // as "radix=hex", for the path.
    if (path.empty() || path.front() == '"') return true;
    for (size_t i = 0; i < path.size(); ++i)
        if (space_at(path, i) > 0) return true;
    return false;
}

std::string line_error(size_t line, std::string_view message, std::string_view text) {
    return fmt::format("line {}: {}: `{}`", line, message, text);
}

}  // namespace

std::string setup_time_text(SetupTime t) {
    // The loop below would give no digits for zero.
    if (t == 0) return "0";
    // The largest 128-bit number has 39 digits. They come out lowest first and are reversed at the
    // end.
    char buf[48];
    size_t n = 0;
    while (t > 0) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(t % 10));
        t /= 10;
    }
    std::string out(buf, n);
    std::reverse(out.begin(), out.end());
    return out;
}

std::string quote_setup_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Only these two characters are escaped. A line break would pass through and split the
        // line, which is why write_wave_setup runs one_line on the text first.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// The second part of the result is a view into s. From `"a\"b" bit=3` come the text `a"b` and the
// rest ` bit=3`. A text with no closing quote, or one that ends in a lone backslash, gives
// nothing.
std::optional<std::pair<std::string, std::string_view>> read_quoted_text(std::string_view s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string text;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            if (++i >= s.size()) return std::nullopt;
            // Whatever follows a backslash is taken as it stands, so `\n` gives the letter n and
            // not a line break.
            text += s[i];
        } else if (s[i] == '"') {
            return std::pair(std::move(text), s.substr(i + 1));
        } else {
            text += s[i];
        }
    }
    return std::nullopt;
}

std::optional<SetupTime> parse_setup_time(std::string_view number, std::string_view unit) {
    if (unit != "fs") return std::nullopt;
    return read_decimal<SetupTime>(number, kMaxSetupTime);
}

// Goes through the words in any order, and a repeated key takes its last value. Unknown keys, and
// words without '=' other than "expanded", are skipped without an error, while a bad value for a
// known key fails the whole line.
std::expected<SetupAttributes, std::string> parse_setup_line(const std::vector<std::string_view>& words) {
    SetupAttributes a;
    // Style and range are collected apart because either word may come first; they are joined
    // after the loop.
    std::optional<AnalogStyle> style;
    std::optional<AnalogSettings> range;  // the range part only
    for (std::string_view w : words) {
        const size_t eq = w.find('=');
        if (eq == std::string_view::npos) {
            if (w == "expanded") a.expanded = true;
            continue;
        }
        const std::string_view key = w.substr(0, eq), value = w.substr(eq + 1);
        if (key == "radix") {
            auto r = wave::parse_radix_keyword(value);
            if (!r) return std::unexpected("unknown radix");
            a.radix = *r;
        } else if (key == "color") {
            std::optional<std::array<uint8_t, 3>> c;
            for (const NamedColor& n : named_colors())
                if (value == n.name) c = n.rgb;
            // Exactly '#' and six hex digits: "#0a80ff" gives 10, 128, 255.
            if (!c && value.size() == 7 && value.front() == '#') {
                std::array<uint8_t, 3> rgb{};
                bool ok = true;
                for (int i = 0; i < 3 && ok; ++i) {
                    unsigned v = 0;
                    std::string_view hex = value.substr(1 + 2 * i, 2);
                    auto r = std::from_chars(hex.data(), hex.data() + 2, v, 16);
                    // Both digits must be used up. "1g" stops after the 1 and is refused.
                    ok = r.ec == std::errc() && r.ptr == hex.data() + 2;
                    rgb[i] = static_cast<uint8_t>(v);
                }
                if (ok) c = rgb;
            }
            if (!c) return std::unexpected("a color is a name (red, green, ...) or #rrggbb");
            a.color = c;
        } else if (key == "bit") {
            auto b = read_decimal<uint32_t>(value, std::numeric_limits<uint32_t>::max());
            if (!b) return std::unexpected("a bit is a number");
            a.bit = b;
        } else if (key == "depth") {
            auto d = read_decimal<uint8_t>(value, 255);
            if (!d) return std::unexpected("a depth is a number");
            a.depth = *d;
        } else if (key == "analog") {
            if (value == "step") style = AnalogStyle::Steps;
            else if (value == "linear") style = AnalogStyle::Lines;
            else return std::unexpected("analog is `step` or `linear`");
        } else if (key == "range") {
            AnalogSettings r;
            if (value == "view") {
                r.range = AnalogRange::Shown;
            } else {
                // Split at the first colon, so "0:3.3" gives 0 and 3.3. Without a colon both ends
                // stay empty and the check below refuses the value.
                const size_t colon = value.find(':');
                std::optional<double> lo, hi;
                if (colon != std::string_view::npos) {
                    lo = read_double(value.substr(0, colon));
                    hi = read_double(value.substr(colon + 1));
                }
                if (!lo || !hi) return std::unexpected("a range is `view` or `MIN:MAX`");
                r.range = AnalogRange::Fixed;
                r.min = *lo;
                r.max = *hi;
            }
            range = r;
        } else if (key == "height") {
            auto h = read_decimal<uint8_t>(value, 255);
            // Zero and 13 fail here; anything above 255 has already failed in read_decimal.
            if (!h || *h < 1 || *h > 12) return std::unexpected("a height is 1 to 12 rows");
            a.height = *h;
        }
    }
    // A range without an analog word is dropped, and an analog word without a range keeps the
    // default one. "range=0:5 analog=linear" gives lines with a fixed range from 0 to 5.
    if (style) {
        AnalogSettings s = range.value_or(AnalogSettings{});
        s.style = *style;
        a.analog = s;
    }
    return a;
}

// Reads line by line and returns at the first error, so a caller gets a full setup or a message.
// The version number is checked but not kept: the lines after the header are read the same way for
// each version.
std::expected<WaveSetup, std::string> parse_wave_setup(std::string_view text) {
    WaveSetup setup;
    bool header = false;
    std::vector<std::string_view> lines;
    // The piece after the last line break is added too, so even an empty text gives one line.
    for (size_t pos = 0;;) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    // Blank lines and comments count as well, which keeps the number in an error message equal to
    // the line's place in the file.
    for (size_t number = 1; number <= lines.size(); ++number) {
        std::string_view raw = lines[number - 1];
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = trim_white_space(raw);
        if (line.empty() || line.front() == '#') continue;
        // The first line that is neither blank nor a comment must be the header. An empty
        // `version` stands for both a missing keyword and a missing number.
        if (!header) {
            constexpr std::string_view kWord = "vexa-wave-setup";
            const std::string_view version = line.starts_with(kWord) ? trim_white_space(line.substr(kWord.size())) : std::string_view();
            if (version.empty())
                return std::unexpected(fmt::format("not a wave setup (the first line must be `{} {}`)", kWord, kNewestSetupVersion));
            auto v = read_decimal<uint32_t>(version, std::numeric_limits<uint32_t>::max());
            if (!v || *v < 1 || *v > kNewestSetupVersion)
                return std::unexpected(fmt::format("this wave setup has format version {}; this build reads versions 1 to {}",
                                                   version, kNewestSetupVersion));
            header = true;
            continue;
        }
        const std::vector<std::string_view> words = split_words(line);
        // A trimmed line that is not empty has at least one word. A keyword that no branch below
        // knows is skipped without an error.
        const std::string_view key = words.front();
        auto fail = [&](std::string_view message) { return std::unexpected(line_error(number, message, line)); };
        // The rest after the keyword, trimmed.
        const std::string_view rest = trim_white_space(line.substr(key.size()));
        if (key == "signal" || key == "expr") {
            SetupRow row;
            std::vector<std::string_view> attrs;
            if (key == "signal") {
                row.kind = SetupRow::Kind::Signal;
                if (words.size() < 2) return fail("a signal needs its path");
                // A quoted path holds blanks; a plain one is the second word.
                if (auto q = rest.starts_with('"') ? read_quoted_text(rest) : std::nullopt) {
                    row.text = std::move(q->first);
                    attrs = split_words(q->second);
                } else {
                    row.text = std::string(words[1]);
                    attrs.assign(words.begin() + 2, words.end());
                }
            } else {
                row.kind = SetupRow::Kind::Expression;
                auto q = read_quoted_text(rest);
                if (!q) return fail("an expression is in quotes");
                row.text = std::move(q->first);
                attrs = split_words(q->second);
            }
            auto a = parse_setup_line(attrs);
            if (!a) return fail(a.error());
            row.attributes = *a;
            // Bit and expanded do not apply to expressions. They are cleared only after parsing,
            // so a malformed bit is still an error on an expression line.
            if (row.kind == SetupRow::Kind::Expression) {
                row.attributes.bit.reset();
                row.attributes.expanded = false;
            }
            setup.rows.push_back(std::move(row));
        } else if (key == "divider") {
            SetupRow row;
            row.kind = SetupRow::Kind::Divider;
            // The depth counts only as the first thing after the keyword, since the rest of the
            // line is the label. "divider depth=2 Clock lines" gives depth 2 and the label "Clock
            // lines".
            if (rest.size() >= 6 && rest.starts_with("depth=")) {
                const size_t space = rest.find(' ');
                const std::string_view d = rest.substr(6, space == std::string_view::npos ? std::string_view::npos : space - 6);
                auto depth = read_decimal<uint8_t>(d, 255);
                if (!depth) return fail("a depth is a number");
                row.attributes.depth = *depth;
                row.text = space == std::string_view::npos ? std::string() : std::string(trim_white_space(rest.substr(space + 1)));
            } else {
                row.text = std::string(rest);
            }
            setup.rows.push_back(std::move(row));
        } else if (key == "group") {
            auto q = read_quoted_text(rest);
            if (!q) return fail("a group's name is in quotes");
            SetupRow row;
            row.kind = SetupRow::Kind::Group;
            row.text = std::move(q->first);
            // The order of these words is free, and others are skipped. Without "closed" the group
            // stays open, the default of SetupRow.
            for (std::string_view w : split_words(q->second)) {
                if (w == "closed") row.open = false;
                if (w.starts_with("depth=")) {
                    auto depth = read_decimal<uint8_t>(w.substr(6), 255);
                    if (!depth) return fail("a depth is a number");
                    row.attributes.depth = *depth;
                }
            }
            setup.rows.push_back(std::move(row));
        } else if (key == "cursor" || key == "cursor2" || key == "marker") {
            // The size test comes first so that words[1] and words[2] exist.
            const auto t = words.size() >= 3 ? parse_setup_time(words[1], words[2]) : std::nullopt;
            if (!t) return fail(fmt::format("expected `{} N fs{}`", key, key == "marker" ? " NAME" : ""));
            if (key == "cursor") {
                setup.cursor = t;
            } else if (key == "cursor2") {
                setup.cursor2 = t;
            } else {
                SetupMarker m{*t, {}};
                // The name is joined again from its words, so a run of white space inside it
                // becomes one space. It may be empty.
                for (size_t i = 3; i < words.size(); ++i) {
                    if (i > 3) m.name += ' ';
                    m.name += words[i];
                }
                setup.markers.push_back(std::move(m));
            }
        } else if (key == "view") {
            const auto a = words.size() >= 3 ? parse_setup_time(words[1], words[2]) : std::nullopt;
            const auto b = words.size() >= 5 ? parse_setup_time(words[3], words[4]) : std::nullopt;
            if (!a || !b) return fail("expected `view N fs M fs`");
            // An empty or reversed window is refused, so b - a in apply_wave_setup cannot wrap
            // below zero for a parsed setup.
            if (*a >= *b) return fail("the view must end after it starts");
            setup.view = std::pair(*a, *b);
        }
    }
    if (!header)
        return std::unexpected(fmt::format("not a wave setup (the first line must be `vexa-wave-setup {}`)", kNewestSetupVersion));
    return setup;
}

// Returns 3 as soon as something needs it. A radix that needs version 2 is only noted in `two`,
// because a later row may still ask for 3.
uint32_t setup_version(const WaveSetup& s) {
    if (s.cursor2 || !s.markers.empty()) return 3;
    bool two = false;
    for (const SetupRow& r : s.rows) {
        switch (r.kind) {
            case SetupRow::Kind::Group: return 3;
            case SetupRow::Kind::Divider:
                if (r.attributes.depth != 0) return 3;
                break;
            case SetupRow::Kind::Signal: {
                if (r.attributes.analog || r.attributes.height >= 2) return 3;
                const wave::RadixKind k = r.attributes.radix.kind;
                using K = wave::RadixKind;
                if (k != K::Binary && k != K::Hex && k != K::Unsigned && k != K::Signed) two = true;
                break;
            }
            case SetupRow::Kind::Expression: break;
        }
    }
    return two ? 2 : 1;
}

// Ends the row's line. The radix is written each time; a depth of 0 and a height of 1 are left out
// because parse_setup_line starts from those values.
void write_setup_attributes(const SetupAttributes& a, bool expression, std::string& out) {
    out += " radix=";
    out += wave::radix_keyword(a.radix);
    if (a.color) {
        // A color that matches a named one is written by name, any other as lowercase hex, so 10,
        // 128, 255 becomes "#0a80ff".
        if (auto i = named_color_index(a.color)) {
            out += " color=";
            out += named_colors()[*i].name;
        } else {
            out += fmt::format(" color=#{:02x}{:02x}{:02x}", (*a.color)[0], (*a.color)[1], (*a.color)[2]);
        }
    }
    if (a.bit && !expression) out += fmt::format(" bit={}", *a.bit);
    if (a.depth != 0) out += fmt::format(" depth={}", a.depth);
    if (a.expanded && !expression) out += " expanded";
    if (a.analog) {
        out += a.analog->style == AnalogStyle::Lines ? " analog=linear" : " analog=step";
        // Any other range setting gets no word, and reading the line back then leaves the default
        // range.
        if (a.analog->range == AnalogRange::Shown) out += " range=view";
        if (a.analog->range == AnalogRange::Fixed)
            out += fmt::format(" range={}:{}", double_text(a.analog->min), double_text(a.analog->max));
    }
    if (a.height >= 2) out += fmt::format(" height={}", a.height);
    out += '\n';
}

std::string write_wave_setup(const WaveSetup& s) {
    std::string out = fmt::format("vexa-wave-setup {}\n# Wave setup written by Vexara; see docs/wave-setup.md.\n", setup_version(s));
    for (const SetupRow& r : s.rows) {
        // Done before quoting and for each kind of row, as every row must stay on one line.
        const std::string text = one_line(r.text);
        switch (r.kind) {
            case SetupRow::Kind::Signal:
                out += "signal ";
                out += path_needs_quotes(text) ? quote_setup_text(text) : text;
                write_setup_attributes(r.attributes, false, out);
                break;
            case SetupRow::Kind::Expression:
                out += "expr " + quote_setup_text(text);
                write_setup_attributes(r.attributes, true, out);
                break;
            case SetupRow::Kind::Divider:
                out += "divider";
                // The depth has to come before the label, where the parser looks for it.
                if (r.attributes.depth != 0) out += fmt::format(" depth={}", r.attributes.depth);
                if (!text.empty()) out += " " + text;
                out += '\n';
                break;
            case SetupRow::Kind::Group:
                out += "group " + quote_setup_text(text);
                if (r.attributes.depth != 0) out += fmt::format(" depth={}", r.attributes.depth);
                // A closed group's members are not marked in the text: they follow as ordinary
                // lines, and their depth ties them to the group.
                if (!r.open) out += " closed";
                out += '\n';
                break;
        }
    }
    if (s.cursor) out += "cursor " + setup_time_text(*s.cursor) + " fs\n";
    if (s.cursor2) out += "cursor2 " + setup_time_text(*s.cursor2) + " fs\n";
    for (const SetupMarker& m : s.markers) out += "marker " + setup_time_text(m.time) + " fs " + one_line(m.name) + "\n";
    if (s.view) out += "view " + setup_time_text(s.view->first) + " fs " + setup_time_text(s.view->second) + " fs\n";
    return out;
}

namespace {

SetupTime to_setup_time(double v) {
    // Written as a negated test so that NaN, for which each comparison is false, also gives 0.
    if (!(v > 0)) return 0;  // negative or NaN
    // The constant is 2^128, one more than kMaxSetupTime. Converting a double that large to the
    // integer type would be undefined.
    if (v >= 3.4028236692093846e38) return kMaxSetupTime;
    return static_cast<SetupTime>(v);
}

// Flattens the rows depth first and leaves each depth as it is, which lets apply_wave_setup fold
// the groups again.
void capture_rows(const std::vector<WaveRow>& rows, std::vector<SetupRow>& out) {
    for (const WaveRow& r : rows) {
        SetupRow s;
        s.text = r.label;
        s.attributes.depth = r.depth;
        if (r.is_divider) {
            s.kind = SetupRow::Kind::Divider;
        } else if (r.is_group) {
            s.kind = SetupRow::Kind::Group;
            s.open = r.open;
        } else {
            s.kind = r.is_expression ? SetupRow::Kind::Expression : SetupRow::Kind::Signal;
            s.attributes.analog = r.analog;
            s.attributes.color = r.color;
            s.attributes.radix = r.radix;
            // A height of 0 in the view counts as 1, so both give the same setup.
            s.attributes.height = std::max<uint8_t>(r.height, 1);
            if (!r.is_expression) {
                s.attributes.bit = r.bit;
                // For a group `open` says whether it is unfolded; for a signal row the same field
                // becomes the expanded attribute.
                s.attributes.expanded = r.open;
            }
        }
        out.push_back(std::move(s));
        // A closed group's members follow it, an inner closed group's after that group.
        if (r.is_group && !r.open) capture_rows(r.folded_rows, out);
    }
}

// Rounds down to whole ticks and stops at the largest 64-bit tick: 2500 fs at 1000 fs a tick is
// tick 2. The unit must not be 0, which apply_wave_setup sees to.
uint64_t setup_ticks(SetupTime t, uint64_t unit) {
    const SetupTime q = t / unit;
    return q > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(q);
}

}  // namespace

WaveSetup capture_wave_setup(const WaveView& view, uint64_t unit) {
    if (unit == 0) unit = 1;
    WaveSetup s;
    capture_rows(view.rows, s.rows);
    // Widened before multiplying: the product of two 64-bit numbers always fits in 128 bits but
    // may not fit in 64.
    if (view.cursor) s.cursor = static_cast<SetupTime>(*view.cursor) * unit;
    if (view.cursor2) s.cursor2 = static_cast<SetupTime>(*view.cursor2) * unit;
    for (const Marker& m : view.markers) s.markers.push_back({static_cast<SetupTime>(m.time) * unit, m.name});
    // A window still waiting for the canvas is the one the user will see.
    double start = view.view_start, span = view.ticks_per_pixel * view.canvas_width;
    if (view.pending_window) std::tie(start, span) = *view.pending_window;
    const double u = static_cast<double>(unit);
    // Each end is clamped at zero on its own, so a window that starts before time zero loses that
    // part. Start -5, span 20 and unit 10 give 0 to 150 fs.
    SetupTime a = to_setup_time(std::max(start, 0.0) * u), b = to_setup_time(std::max(start + span, 0.0) * u);
    // A tiny or wholly negative window can end up with equal ends, which the parser would refuse,
    // so it is widened to 1 fs. At the largest time `a` steps back first, or a + 1 would wrap to
    // 0.
    if (b <= a) {
        if (a == kMaxSetupTime) --a;
        b = a + 1;
    }
    s.view = std::pair(a, b);
    return s;
}

void apply_pending_setup_window(WaveView& view) {
    if (!view.pending_window) return;
    // The pair is copied, not referenced, because the reset on the next line destroys the
    // original.
    const auto [start, span] = *view.pending_window;
    view.pending_window.reset();
    view.view_start = start;
    // A span of 2000 ticks on a canvas 800 wide gives 2.5 ticks a pixel. The lower bound keeps the
    // scale above zero.
    view.ticks_per_pixel = std::max(span / static_cast<double>(view.canvas_width), 0.0001);
    view.fit_pending = false;
    view.fitted_view.reset();
}

// Builds the new rows aside, folds the closed groups, then replaces the view's state. A signal
// path the model does not have is no error: its row stays, with its label but neither var nor
// scope.
void apply_wave_setup(WaveView& view, const wave::WaveModel& model, const WaveSetup& setup) {
    const uint64_t unit = model.time_unit == 0 ? 1 : model.time_unit;
    std::vector<WaveRow> rows;
    rows.reserve(setup.rows.size());
    for (const SetupRow& s : setup.rows) {
        WaveRow r;
        r.label = s.text;
        r.depth = s.attributes.depth;
        switch (s.kind) {
            case SetupRow::Kind::Signal:
                // A variable is tried before a scope, and a scope is taken only when it is
                // composite.
                if (auto v = wave::find_signal_by_path(model, s.text)) {
                    r.var = v;
                } else if (auto sc = wave::find_scope_by_path(model, s.text); sc && wave::scope_is_composite(model, *sc)) {
                    r.scope = sc;
                }
                r.bit = s.attributes.bit;
                r.open = s.attributes.expanded;
                // Signals take the display attributes below as well; only the lookup, the bit and
                // the expanded state are their own.
                [[fallthrough]];
            case SetupRow::Kind::Expression:
                r.is_expression = s.kind == SetupRow::Kind::Expression;
                r.color = s.attributes.color;
                r.radix = s.attributes.radix;
                r.analog = s.attributes.analog;
                r.height = std::max<uint8_t>(s.attributes.height, 1);
                break;
            case SetupRow::Kind::Divider: r.is_divider = true; break;
            case SetupRow::Kind::Group:
                r.is_group = true;
                r.open = s.open;
                break;
        }
        rows.push_back(std::move(r));
    }
    // Closed groups fold from the last: an inner one travels inside its outer one.
    for (uint64_t i = rows.size(); i-- > 0;) {
        if (!rows[i].is_group || rows[i].open) continue;
        const uint64_t e = subtree_end(rows, i);
        rows[i].folded_rows.assign(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                                   std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(e)));
        // The members were moved out above, so only empty shells are erased. Everything erased
        // lies after i, so the indexes still to be visited stay valid.
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i + 1), rows.begin() + static_cast<std::ptrdiff_t>(e));
    }
    view.rows = std::move(rows);
    view.derived_traces.clear();
    // focus_row is an index into the old rows and would point at an unrelated new one.
    view.focus_row.reset();
    view.picked.clear();
    view.dragged_row.reset();
    view.cursor = setup.cursor ? std::optional(setup_ticks(*setup.cursor, unit)) : std::nullopt;
    view.cursor2 = setup.cursor2 ? std::optional(setup_ticks(*setup.cursor2, unit)) : std::nullopt;
    view.markers.clear();
    for (const SetupMarker& m : setup.markers) view.markers.push_back({m.name, setup_ticks(m.time, unit)});
    if (setup.view) {
        const auto [a, b] = *setup.view;
        // The start is rounded down to a whole tick, while the span keeps its fraction: 1500 to
        // 4000 fs at 1000 fs a tick gives start 1 and span 2.5.
        view.pending_window = std::pair(static_cast<double>(a / unit),
                                        static_cast<double>(b - a) / static_cast<double>(unit));
        view.fit_pending = false;
        view.fitted_view.reset();
        // The end time is only ever raised here, so that it covers the window.
        view.end_time = std::max(view.end_time, setup_ticks(b, unit));
        // Scaling needs the canvas width. Until that is known the window stays in pending_window,
        // where capture_wave_setup also looks for it.
        if (view.canvas_known) apply_pending_setup_window(view);
    }
}

SetupLoad read_wave_setup_file(const std::string& path) {
    SetupLoad out;
    auto text = platform::read_file(path);
    // A failed read and a failed parse both end up as the error text of one result, so a single
    // message format serves both. Either the setup or the message is set, not both.
    std::expected<WaveSetup, std::string> parsed =
        text ? parse_wave_setup(*text) : std::unexpected(text.error().message);
    if (!parsed) {
        out.message = fmt::format("Could not open {}: {}", lossy_utf8(path), parsed.error());
        return out;
    }
    out.setup = std::move(*parsed);
    return out;
}

std::optional<std::string> save_wave_setup_file(const std::string& path, const WaveSetup& setup) {
    // The whole text is built before the file is touched.
    auto w = platform::write_file_replacing(path, write_wave_setup(setup));
    if (!w) return fmt::format("Could not save {}: {}", lossy_utf8(path), w.error().message);
    return std::nullopt;
}

}  // namespace vexa::gui
