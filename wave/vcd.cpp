/*
 * Streams a VCD text dump into a wave database through a small buffer, so the file is not held in
 * memory. Bytes flow from fill_vcd_buffer to next_vcd_token, whose blank-separated words drive
 * VcdParser in three steps: header builds the model, end_header merges single bits into vectors
 * and opens the writer, and changes appends values to the traces and sends pages on. import_vcd
 * runs these in that order, because the writer is created from the finished model. The token is a
 * view into the reader's buffer, so code that reads on copies what it still needs first. Failures
 * travel as LoadError, parse errors with the reader's current line.
 */
#include "wave/vcd.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include <fmt/format.h>

#include "platform/hash_map.h"
#include "wave/writer.h"
#include "wave/zvw_format.h"

namespace vexa::wave {
namespace {

using platform::HashMap;

// Built at compile time, so the test for each input byte is one table load. The vertical tab is
// not in the set and counts as part of a word.
constexpr auto kBlanks = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\n'] = t['\f'] = t['\r'] = true;
    return t;
}();

// The cast matters: a plain char may be signed, and a byte of 0x80 or above would then index below
// the table.
inline bool blank(char c) { return kBlanks[static_cast<unsigned char>(c)]; }

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    // Reads bytes as unsigned so that the range tests below hold; i must be less than s.size().
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    // The range allowed for the second byte. Four lead bytes narrow it; later bytes use the full
    // 0x80 to 0xBF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Below 0xA0 the sequence would be an overlong form of a two-byte character; the next test
        // cuts off the surrogates U+D800 to U+DFFF.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // Below 0x90 would be overlong for four bytes, and after 0xF4 a second byte above 0x8F
        // would pass U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes, the overlong leads 0xC0 and 0xC1, and 0xF5 upwards land here.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this test also keeps the reads
    // below in range.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

// U+FFFD, the replacement character, in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string fmt_load_error(const LoadError& error) {
    switch (error.kind) {
        case LoadError::Kind::Io:
            return fmt::format("could not read the file: {}", error.message);
        case LoadError::Kind::Parse:
            return fmt::format("line {}: {}", error.line, error.message);
        case LoadError::Kind::Cancelled:
            break;
    }
    return "loading was cancelled";
}

// Makes arbitrary bytes valid UTF-8. Each byte that starts no valid sequence becomes one U+FFFD
// and the scan resumes at the next byte, so a lone 0xE2 0x82 gives two of them. The result can be
// longer than the input, since a bad byte grows to three.
std::string vcd_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = utf8_length(bytes, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Prepares file content for an error message: at most 60 characters, with control characters and
// invalid bytes replaced so that the message stays on one line.
std::string vcd_quote(std::string_view bytes) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // Tested before the next character is taken, so a text of exactly 60 characters comes back
        // whole and the ellipsis appears when a 61st exists.
        if (chars == 60) return out + "…";
        std::size_t n = utf8_length(bytes, i);
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            out += kReplacement;
            i += n == 0 ? 1 : n;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
        ++chars;
    }
    return out;
}

VcdReader vcd_reader_over(platform::ReadFile file, std::shared_ptr<LoadProgress> progress) {
    VcdReader r;
    r.file.emplace(std::move(file));
    r.progress = std::move(progress);
    return r;
}

// Reads from memory instead of a file. A nonzero piece caps the bytes handed over per fill, which
// makes words straddle fills even in a short text; 0 means no cap.
VcdReader vcd_reader_of_text(std::string_view text, std::shared_ptr<LoadProgress> progress,
                             std::size_t piece) {
    VcdReader r;
    r.progress = std::move(progress);
    r.memory = text;
    r.piece = piece;
    return r;
}

// Adds more input behind the unread bytes. True means that bytes arrived, false that the input has
// ended. It may move or reallocate the buffer, so views into it, r.token included, and saved
// positions are stale afterwards.
std::expected<bool, LoadError> fill_vcd_buffer(VcdReader& r) {
    if (r.eof) return false;
    // Cancellation is noticed once per fill, which keeps the atomic load out of the per-token
    // path. Relaxed order is enough, as no other data depends on the flag.
    if (r.progress && r.progress->cancel.load(std::memory_order_relaxed))
        return std::unexpected(LoadError::cancelled());
    // Slides the unread tail to the front, making room without growing. With pos 900 and end 1000,
    // the 100 bytes move to 0 and end becomes 100.
    if (r.pos > 0) {
        std::memmove(r.buffer.data(), r.buffer.data() + r.pos, r.end - r.pos);
        r.end -= r.pos;
        r.pos = 0;
    }
    // Still full after the slide means that one unfinished word fills the whole buffer, so it
    // doubles up to the limit. Doubling relies on the buffer having a nonzero size from the start.
    if (r.end == r.buffer.size()) {
        if (r.buffer.size() >= kVcdMaxToken)
            return std::unexpected(
                LoadError::parse("a word of more than 256 MiB: this is not a VCD file", r.line));
        r.buffer.resize(std::min(r.buffer.size() * 2, kVcdMaxToken));
    }
    std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(r.buffer.data()) + r.end,
                                 r.buffer.size() - r.end);
    std::size_t n = 0;
    if (r.file) {
        auto got = r.file->read_some_at(r.offset, room);
        if (!got) return std::unexpected(LoadError::io(got.error().message));
        n = *got;
    } else {
        // The inner min keeps the subtraction from wrapping if offset were past the end of the
        // text.
        n = std::min(room.size(), r.memory.size() - std::min<std::size_t>(r.offset, r.memory.size()));
        if (r.piece) n = std::min(n, r.piece);
        if (n) std::memcpy(room.data(), r.memory.data() + r.offset, n);
    }
    r.offset += n;
    r.end += n;
    if (r.progress) r.progress->bytes_read.fetch_add(n, std::memory_order_relaxed);
    // The room is not empty here, so a read of zero bytes means the end. The flag sticks, and
    // later calls return false at once.
    if (n == 0) r.eof = true;
    return n > 0;
}

// Puts the next blank-separated word in r.token and returns true, or clears it and returns false
// at the end of input. The view holds until the next call. A newline is counted when it is
// skipped, and the one behind a word is skipped by the following call, so r.line is still the
// word's own line when its caller reports an error.
std::expected<bool, LoadError> next_vcd_token(VcdReader& r) {
    while (true) {
        while (r.pos < r.end) {
            const char c = r.buffer[r.pos];
            if (!blank(c)) break;
            if (c == '\n') ++r.line;
            ++r.pos;
        }
        if (r.pos < r.end) break;
        auto got = fill_vcd_buffer(r);
        if (!got) return std::unexpected(std::move(got.error()));
        if (!*got) {
            r.token = {};
            return false;
        }
    }
    // From here pos stays on the word's first byte while scan looks for its end, so that a fill
    // keeps the whole unfinished word.
    std::size_t scan = r.pos;
    while (true) {
        // Fetched again each round, because a fill may have reallocated the buffer.
        const char* b = r.buffer.data();
        while (scan < r.end && !blank(b[scan])) ++scan;
        if (scan < r.end) break;
        // Remembers progress as a distance, since the fill changes pos. With pos 1000 and scan
        // 1005, done is 5; after the fill pos is 0 and scanning resumes at 5 without rereading the
        // word.
        const std::size_t done = scan - r.pos;
        auto got = fill_vcd_buffer(r);
        if (!got) return std::unexpected(std::move(got.error()));
        scan = r.pos + done;
        // The end of input also ends a word, so a last word with no newline behind it is still
        // returned; the call after that reports the end.
        if (!*got) break;
    }
    r.token = std::string_view(r.buffer.data() + r.pos, scan - r.pos);
    r.pos = scan;
    return true;
}

namespace {

// The raw words of a section; with `keep` false they are skipped and none is stored.
std::expected<std::vector<std::string>, LoadError> section_words(VcdReader& r,
                                                                 std::string_view keyword,
                                                                 bool keep) {
    // Saved now because an unclosed section is noticed at the end of the file, while the message
    // should point to where the section began.
    const std::uint64_t line = r.line;
    // Copied before reading on, so keyword may itself be a view of the reader's token.
    const std::string quoted = vcd_quote(keyword);
    std::vector<std::string> words;
    while (true) {
        auto got = next_vcd_token(r);
        if (!got) return std::unexpected(std::move(got.error()));
        if (!*got)
            return std::unexpected(LoadError::parse(
                fmt::format("`{}` is not closed: add `$end` after its contents", quoted), line));
        // The end mark counts only as a word of its own; a word that merely finishes with it is
        // taken as content.
        if (r.token == "$end") return words;
        if (keep) words.emplace_back(r.token);
    }
}

std::string join(const std::vector<std::string>& words, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += sep;
        out += words[i];
    }
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parses a whole string as a signed number. An empty text, trailing characters or a value outside
// 64 bits gives nullopt.
std::optional<std::int64_t> parse_i64(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // After the sign a digit must follow, which rejects forms such as "+-5" that from_chars would
    // otherwise take.
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    // The minus is put back before converting, so that the smallest 64-bit value, whose magnitude
    // does not fit as a positive number, still parses.
    std::string text = neg ? "-" + std::string(s) : std::string(s);
    std::int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

// Returns the section's words up to its end mark as valid UTF-8; the keyword itself must already
// have been read.
std::expected<std::vector<std::string>, LoadError> read_vcd_section(VcdReader& reader,
                                                                    std::string_view keyword) {
    auto words = section_words(reader, keyword, true);
    if (words)
        for (auto& w : *words) w = vcd_text(w);
    return words;
}

// Returns the femtoseconds in one time unit. For "10ns" the digits are "10" and the unit "ns",
// giving 10 * 1000000 = 10000000. The largest result, 100 s, is 10^17 and fits in 64 bits.
std::expected<std::uint64_t, std::string> parse_timescale(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::string_view number = text.substr(0, digits);
    const std::string shown = vcd_quote(text);
    std::uint64_t n;
    // Compared as text, so "01" or a missing number is refused along with other values.
    if (number == "1") {
        n = 1;
    } else if (number == "10") {
        n = 10;
    } else if (number == "100") {
        n = 100;
    } else {
        return std::unexpected(
            fmt::format("invalid `$timescale {}`: the number must be 1, 10 or 100", shown));
    }
    const std::string_view unit = trim(text.substr(digits));
    struct Unit {
        std::string_view name;
        std::uint64_t fs;
    };
    constexpr Unit kUnits[] = {{"s", 1000000000000000ull}, {"ms", 1000000000000ull},
                               {"us", 1000000000ull},      {"ns", 1000000ull},
                               {"ps", 1000ull},            {"fs", 1ull}};
    for (const Unit& u : kUnits)
        if (unit == u.name) return n * u.fs;
    if (unit == "as" || unit == "zs")
        return std::unexpected(
            fmt::format("`$timescale {}` is finer than 1 fs, which is not supported", shown));
    return std::unexpected(fmt::format(
        "invalid `$timescale {}`: the unit must be one of s, ms, us, ns, ps, fs", shown));
}

// Finds runs of one-bit logic variables such as d[3], d[2], d[1], d[0] in one scope and builds a
// model in which a single variable d[3:0] stands for them. The second part of the result tells,
// per old trace, which new vector traces it feeds and at which position. Returns nullopt when
// nothing merges, and the input model is left unchanged.
std::optional<BitMerge> merge_bit_vectors(const WaveModel& model) {
    struct Element {
        std::int64_t index;
        std::uint32_t var;
    };
    struct Group {
        std::string_view base;
        std::vector<Element> elements;
    };
    struct Vector {
        std::string name;
        std::vector<std::uint32_t> vars;
    };
    std::map<std::uint32_t, Vector> vectors;  // by the first element's variable
    // Marks elements after the first of a merged run; the first one's place in the variable order
    // goes to the vector.
    std::vector<bool> dropped(model.vars.size(), false);
    for (const WaveScope& scope : model.scopes) {
        std::vector<Group> groups;
        for (std::uint32_t v : scope.vars) {
            const WaveVar& var = model.vars[v];
            if (var.trace >= model.traces.size()) continue;
            const Trace& t = model.traces[var.trace];
            if (t.kind != TraceKind::Logic || t.width != 1) continue;
            std::string_view name = var.name;
            // The length test also keeps size() - 2 below from wrapping.
            if (name.size() < 2 || name.back() != ']') continue;
            // Takes the last bracket pair, so mem[2][0] has base mem[2] and index 0, and the bits
            // of each memory word form a group of their own.
            auto open = name.rfind('[', name.size() - 2);
            if (open == std::string_view::npos) continue;
            auto index = parse_i64(trim(name.substr(open + 1, name.size() - open - 2)));
            if (!index) continue;
            std::string_view base = name.substr(0, open);
            // Members need not be adjacent in the scope; they join their base's group in
            // declaration order, and that order decides the step below.
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return x.base == base; });
            if (g == groups.end()) {
                groups.push_back(Group{base, {}});
                g = groups.end() - 1;
            }
            g->elements.push_back(Element{*index, v});
        }
        for (const Group& g : groups) {
            if (g.elements.size() < 2) continue;
            // Widened to 128 bits because the difference of two 64-bit indices can overflow.
            const __int128 step = static_cast<__int128>(g.elements[1].index) - g.elements[0].index;
            // Indices must run up or down by one. A repeated index gives step 0 and a gap gives a
            // larger step, and either leaves those bits as separate variables.
            if (step != 1 && step != -1) continue;
            bool regular = true;
            // One irregular neighbour rejects the whole group: 3, 2, 0 has steps -1 and -2 and is
            // not merged even in part.
            for (std::size_t i = 2; i < g.elements.size() && regular; ++i)
                regular = static_cast<__int128>(g.elements[i].index) - g.elements[i - 1].index == step;
            if (!regular) continue;
            Vector vec;
            vec.name = fmt::format("{}[{}:{}]", g.base, g.elements.front().index,
                                   g.elements.back().index);
            for (const Element& e : g.elements) vec.vars.push_back(e.var);
            for (std::size_t i = 1; i < vec.vars.size(); ++i) dropped[vec.vars[i]] = true;
            vectors.emplace(vec.vars[0], std::move(vec));
        }
    }
    if (vectors.empty()) return std::nullopt;

    BitMerge out;
    WaveModel& m = out.model;
    m.date = model.date;
    m.version = model.version;
    m.time_unit = model.time_unit;
    // Scopes are added again in their old row order from row 1, which lets parent numbers and each
    // variable's scope be reused unchanged.
    for (std::size_t row = 1; row < model.scopes.size(); ++row) {
        const WaveScope& s = model.scopes[row];
        add_scope(m, s.parent.value_or(0), s.name, s.kind);
    }
    // The old traces come first and in the same order, so their numbers stay valid. The vector
    // traces follow, and a bit's own trace remains even when no variable shows it any more.
    for (const Trace& t : model.traces) add_trace(m, t.kind, t.width);
    out.merges.resize(model.traces.size());
    // Keyed by the ordered list of bit traces: the same signals seen again in another scope share
    // one vector trace instead of storing the values twice.
    std::map<std::vector<std::uint32_t>, std::uint32_t> made;
    for (std::uint32_t v = 0; v < model.vars.size(); ++v) {
        const WaveVar& var = model.vars[v];
        if (dropped[v]) continue;
        auto vec = vectors.find(v);
        if (vec == vectors.end()) {
            add_var(m, var.scope, var.name, var.type, var.trace);
            continue;
        }
        std::vector<std::uint32_t> traces;
        for (std::uint32_t e : vec->second.vars) traces.push_back(model.vars[e].trace);
        auto [it, fresh] = made.try_emplace(traces, 0);
        if (fresh) {
            it->second = add_trace(m, TraceKind::Logic, static_cast<std::uint32_t>(traces.size()));
            // Position 0 is the first declared bit, the leftmost digit. If one trace serves two
            // bits, it gets two entries for the same vector.
            for (std::uint32_t n = 0; n < traces.size(); ++n)
                out.merges[traces[n]].emplace_back(it->second, n);
        }
        add_var(m, var.scope, vec->second.name, var.type, it->second);
    }
    return out;
}

namespace {

// Maps a value character, in either case, to its logic code, or -1. The letters b, r, s and p and
// the signs # and $ are not among them, so changes can try this first.
std::int8_t code_of(char c) {
    switch (c) {
        case 'U': case 'u': return kLogicU;
        case 'X': case 'x': return kLogicX;
        case '0': return kLogic0;
        case '1': return kLogic1;
        case 'Z': case 'z': return kLogicZ;
        case 'W': case 'w': return kLogicW;
        case 'L': case 'l': return kLogicL;
        case 'H': case 'h': return kLogicH;
        case '-': return kLogicDash;
        default: return -1;
    }
}

// Holds the state of one import. The header fills the model and the identifier codes; afterwards
// time, the bit queue and the pending vectors describe the time step being read.
struct VcdParser {
    VcdReader& reader;
    std::optional<WaveWriter> writer;
    WaveModel model = new_wave_model();
    // Shared scratch holding one code per digit, leftmost first. push_logic_value takes its value
    // from here, so it must have exactly the trace's width by then.
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> pack_scratch;
    // Indexed by trace number: pairs of a vector trace and the bit's position in it. Stays empty
    // when no vectors were merged.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> merges;
    // Identifier codes: those of 1 to 4 printable characters by their number (as writers count
    // them, first character fastest) in a flat table; the others, and numbers past the table's
    // limit, in the map.
    static constexpr uint32_t kNoTrace = 0xFFFFFFFFu;
    std::vector<uint32_t> code_table;
    HashMap<std::string, std::uint32_t> identifiers;

    // Numbers the identifiers densely: "!" is 0, "~" is 93, "!!" is 94 and "!!!" is 8930. The
    // branches for one and two characters give the same numbers as the loop, without its cost.
    // Four characters stay below 79 million, so a real number cannot collide with kNoTrace.
    static std::uint32_t code_number(std::string_view id) {
        auto printable = [](unsigned c) { return c >= 33 && c <= 126; };
        const auto c0 = static_cast<unsigned char>(id.empty() ? 0 : id[0]);
        if (id.size() == 1) return printable(c0) ? c0 - 33 : kNoTrace;
        if (id.size() == 2) {
            const auto c1 = static_cast<unsigned char>(id[1]);
            return printable(c0) && printable(c1) ? (c1 - 33 + 1) * 94 + (c0 - 33) : kNoTrace;
        }
        if (id.empty() || id.size() > 4) return kNoTrace;
        std::uint32_t v = 0;
        for (std::size_t i = id.size(); i-- > 0;) {
            const unsigned c = static_cast<unsigned char>(id[i]);
            if (c < 33 || c > 126) return kNoTrace;
            v = v * 94 + (c - 33) + 1;
        }
        return v - 1;
    }
    [[gnu::always_inline]] std::uint32_t known_code(std::string_view id) const {
        const std::uint32_t n = code_number(id);
        // An empty table slot does not settle it: a code may have gone to the map while the limit
        // was low, and the table may have grown past its number since. kNoTrace as n is beyond the
        // table's size and falls through too.
        if (n < code_table.size() && code_table[n] != kNoTrace) return code_table[n];
        if (identifiers.size() == 0) return kNoTrace;
        const std::uint32_t* t = identifiers.get(id);
        return t ? *t : kNoTrace;
    }
    void add_code(std::string_view id, std::uint32_t trace) {
        const std::uint32_t n = code_number(id);
        // Keeps the table in proportion to the trace count. With few traces the limit is 65536, so
        // "!!!!", number 839514, goes to the map; at 60000 traces the limit is 960000 and it fits
        // the table.
        const std::size_t limit = std::max<std::size_t>(std::size_t{1} << 16, 16 * model.traces.size());
        if (n != kNoTrace && n < limit) {
            // Grows by at least half, so codes that arrive in rising order do not cause a resize
            // each time.
            if (n >= code_table.size()) code_table.resize(std::max<std::size_t>(n + 1, code_table.size() * 3 / 2), kNoTrace);
            code_table[n] = trace;
        } else {
            identifiers.try_emplace(std::string(id), trace);
        }
    }

    // By trace: a merged vector's current value, packed two codes to a byte as the trace stores
    // it, so that a bit's change rewrites one nibble; empty for other traces.
    std::vector<std::vector<std::uint8_t>> vector_values;
    // Merged vectors whose bits changed at the current time: pushed once when the time moves on.
    std::vector<std::uint32_t> changed_vectors;
    std::vector<std::uint8_t> vector_changed;
    std::string value_text;  // a vector, real or string value while its identifier is read

    // Per trace: kListed when a variable shows it, kMerged when its bits feed merged vectors.
    // kBit: a one-bit logic trace, whose scalar changes go through the queue below.
    static constexpr std::uint8_t kListed = 1, kMerged = 2, kBit = 4;
    std::vector<std::uint8_t> trace_flags;
    std::uint64_t time = 0;
    std::uint32_t scope = 0;

    explicit VcdParser(VcdReader& r) : reader(r) {}

    std::unexpected<LoadError> fail(std::string message) const {
        return std::unexpected(LoadError::parse(std::move(message), reader.line));
    }

    // Declares one variable from the raw words type, size, identifier and name. An empty
    // declaration is ignored.
    std::expected<void, LoadError> var(const std::vector<std::string>& w) {
        if (w.empty()) return {};
        if (w.size() < 3)
            return fail("incomplete `$var`: expected `$var <type> <size> <identifier> <name> $end`");
        if (w.size() == 3)
            return fail(fmt::format("`$var` with identifier `{}` has no name", vcd_quote(w[2])));
        std::string_view size_text = w[1];
        if (!size_text.empty() && size_text[0] == '+') size_text.remove_prefix(1);
        std::uint32_t size = 0;
        auto res = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
        const bool digits_only = !size_text.empty() && size_text.find_first_not_of("0123456789") ==
                                                           std::string_view::npos;
        if (!digits_only || res.ec != std::errc{} || res.ptr != size_text.data() + size_text.size())
            return fail(fmt::format("`$var {} {} ...`: the size `{}` is not a whole number",
                                    vcd_quote(w[0]), vcd_quote(w[1]), vcd_quote(w[1])));
        if (size > kVcdMaxWidth)
            return fail(fmt::format("`$var {} {} ...`: the size `{}` is more than {} elements",
                                    vcd_quote(w[0]), vcd_quote(w[1]), vcd_quote(w[1]),
                                    kVcdMaxWidth));
        const std::string& type = w[0];
        TraceKind kind = TraceKind::Logic;
        if (type == "real" || type == "realtime" || type == "shortreal" || type == "real_parameter")
            kind = TraceKind::Real;
        else if (type == "string")
            kind = TraceKind::Text;
        else if (type == "event")
            kind = TraceKind::Event;
        std::string name;
        // The remaining words are joined without blanks, so "data [3]" becomes data[3], the form
        // merge_bit_vectors looks for.
        for (std::size_t i = 3; i < w.size(); ++i) name += w[i];
        std::uint32_t trace;
        // An identifier declared before means another name for the same signal. The new variable
        // shares that trace, which keeps the kind and width of its first declaration.
        if (const std::uint32_t known = known_code(w[2]); known != kNoTrace) {
            trace = known;
        } else {
            // A logic size of 0 is stored as width 1, so a logic trace declared here has at least
            // one digit and codes.back() is valid for it. Other kinds get width 0.
            trace = add_trace(model, kind, kind == TraceKind::Logic ? std::max<std::uint32_t>(size, 1) : 0);
            add_code(w[2], trace);
        }
        add_var(model, scope, vcd_text(name), vcd_text(type), trace);
        return {};
    }

    // Reads sections until $enddefinitions and its end mark. A file that stops earlier, between
    // sections, is accepted too, and changes then finds no values.
    std::expected<void, LoadError> header() {
        while (true) {
            auto got = next_vcd_token(reader);
            if (!got) return std::unexpected(std::move(got.error()));
            if (!*got) return {};
            // A copy, because reading the section replaces the reader's token.
            const std::string tok(reader.token);
            if (tok.empty() || tok[0] != '$')
                return fail(fmt::format("unexpected `{}` in the header: expected a `$` keyword "
                                        "such as `$var` or `$enddefinitions`",
                                        vcd_quote(tok)));
            // Other sections, such as comments, are read through to their end mark without storing
            // their words, so a huge one costs no memory for its words.
            const bool keep = tok == "$var" || tok == "$scope" || tok == "$date" ||
                              tok == "$version" || tok == "$timescale";
            auto words = section_words(reader, tok, keep);
            if (!words) return std::unexpected(std::move(words.error()));
            if (tok == "$var") {
                if (auto r = var(*words); !r) return r;
            } else if (tok == "$scope") {
                std::string kind, name = "(unnamed)";
                // A single word is taken as the name, with the kind left empty.
                if (words->size() == 1) name = vcd_text((*words)[0]);
                if (words->size() >= 2) {
                    kind = vcd_text((*words)[0]);
                    name = vcd_text((*words)[1]);
                }
                // The new scope becomes the current one, to which later variables are added;
                // $upscope returns to its parent. Number 0 is the top.
                scope = add_scope(model, scope, name, kind);
            } else if (tok == "$upscope") {
                if (scope == 0)
                    return fail("`$upscope` without a matching `$scope`: remove it or add the "
                                "missing `$scope`");
                scope = model.scopes[scope].parent.value_or(0);
            } else if (tok == "$date") {
                model.date = vcd_text(join(*words, " "));
            } else if (tok == "$version") {
                model.version = vcd_text(join(*words, " "));
            } else if (tok == "$timescale") {
                // An empty section keeps the unit the model already has.
                if (words->empty()) continue;
                auto fs = parse_timescale(join(*words, ""));
                if (!fs) return fail(fs.error());
                model.time_unit = *fs;
            } else if (tok == "$enddefinitions") {
                return {};
            }
        }
    }

    // Fixes the final set of traces, sets up the per-trace state and only then creates the writer.
    // Merging must come first, because it adds traces that the flags and the writer have to cover.
    std::expected<void, LoadError> end_header(const std::string& db_path) {
        if (auto merged = merge_bit_vectors(model)) {
            model = std::move(merged->model);
            merges = std::move(merged->merges);
        }
        if (!merges.empty()) {
            // The merge result covers only the old traces; this extends it to the new vector
            // traces, so one trace number indexes all of these tables.
            merges.resize(model.traces.size());
            vector_values.resize(model.traces.size());
            vector_changed.assign(model.traces.size(), 0);
        }
        for (const auto& list : merges)
            for (auto [vec, pos] : list)
                if (vector_values[vec].empty()) {
                    // A vector starts as all X, so bits not yet given a value read as unknown. The
                    // emptiness test above makes this happen once, although several bits lead to
                    // the same vector.
                    codes.assign(model.traces[vec].width, kLogicX);
                    pack_logic_codes(codes, vector_values[vec]);
                }
        trace_flags.assign(model.traces.size(), 0);
        // A bit absorbed by a vector may have no variable left. Without this flag its own changes
        // are not stored and only feed the vector.
        for (const WaveVar& v : model.vars) trace_flags[v.trace] |= kListed;
        for (std::size_t t = 0; t < merges.size(); ++t)
            if (!merges[t].empty()) trace_flags[t] |= kMerged;
        // Few traces stay in the cache: there the queue would only cost.
        if (model.traces.size() >= kQueuedTraces)
            for (std::size_t t = 0; t < model.traces.size(); ++t)
                if (model.traces[t].kind == TraceKind::Logic && model.traces[t].width == 1) trace_flags[t] |= kBit;
        auto w = create_wave_writer(db_path, model);
        if (!w) return std::unexpected(LoadError::io(w.error().message));
        writer.emplace(std::move(*w));
        return {};
    }

    // Pages the writer thread may have queued before the import waits for it, beyond the pages
    // of the last send of every trace's changes (while the thread works through those).
    static constexpr int64_t kMaxQueuedPages = 64;
    // Bytes of open change storage the traces may hold before every trace's changes are sent:
    // the import's memory stays the same however long the file is, and a trace of few changes
    // makes few pages.
    std::size_t open_budget = kVcdOpenBudget;
    std::uint32_t flushes = 0;
    // Counts reserved capacity, not used entries, plus the bytes of string values. Set back to 0
    // when every trace is sent.
    std::size_t open_bytes = 0;
    // Pages queued by the last send of all traces; flush lowers it as the writer catches up.
    int64_t burst_pages = 0;

    // Room for one more change, growing from 4 (the many short traces of a wide file hold a
    // few changes each), counted against the budget.
    void make_room(Trace& t) {
        const std::size_t n = t.times.size(), cap = t.times.capacity();
        if (n != cap) [[likely]]
            return;
        const std::size_t room = n < 32 ? std::max<std::size_t>(4, 2 * n) : 2 * n;
        const std::size_t s = value_size(t);
        t.times.reserve(room);
        t.values.reserve(room * s);
        open_bytes += (room - cap) * (8 + s);
    }

    void wait_for_writer(int64_t allowed) { wait_for_wave_writer(*writer, allowed); }

    // Called after each push. It hands over full pages, sends everything when the budget is used
    // up, and now and then makes the import wait for the writer thread.
    void flush(std::uint32_t trace) {
        // The import's traces have no paged part: the open part alone tells when a page is full
        // (without reading the far end of the trace).
        if (model.traces[trace].times.size() >= kPageCutChanges) [[unlikely]]
            cut_full_page(*writer, model, trace);
        if (open_bytes >= open_budget) [[unlikely]] {
            // The last send is written first, so that at most two budgets' worth are held.
            wait_for_writer(kMaxQueuedPages);
            const int64_t before = wave_writer_queued_pages(*writer);
            flush_all_pages(*writer, model, time);
            // The writer works on while pages are queued, so the difference can come out negative
            // and is held at 0.
            burst_pages = std::max<int64_t>(0, wave_writer_queued_pages(*writer) - before);
            open_bytes = 0;
        }
        // Looking at the queue on one call in 1024 keeps that cost off the common path.
        if (++flushes % 1024 != 0) return;
        // The allowance shrinks with the queue and does not grow back until the next big send.
        // After a send of 500 pages up to 564 may wait; once the queue is seen at 200, the limit
        // is 264.
        burst_pages = std::min(burst_pages, wave_writer_queued_pages(*writer));
        wait_for_writer(kMaxQueuedPages + burst_pages);
    }

    // Records the value in codes for a trace. Storing and merging are independent: a bit may be
    // shown by a variable, feed vectors, or both. Merged traces are one bit wide, so the last code
    // is the whole value.
    void push_logic_value(std::uint32_t trace) {
        if (trace_flags[trace] & kListed) {
            Trace& t = model.traces[trace];
            make_room(t);
            push_logic_change(t, time, codes, pack_scratch);
            flush(trace);
        }
        if (trace_flags[trace] & kMerged) merge_bit(trace, codes.back());
    }

    // A one-bit trace's new code, without the codes buffer.
    void push_bit(std::uint32_t trace, std::uint8_t code) {
        if (trace_flags[trace] & kListed) {
            Trace& t = model.traces[trace];
            make_room(t);
            push_logic_change(t, time, std::span<const std::uint8_t>(&code, 1), pack_scratch);
            flush(trace);
        }
        if (trace_flags[trace] & kMerged) merge_bit(trace, code);
    }

    // One-bit changes of the current time wait in a short queue so that their traces, and then
    // the ends of their lists, are fetched from memory while the next changes are read (a file
    // of many signals touches a different trace at every change). Emptied in order before any
    // other change, a time or a keyword.
    struct Ahead {
        std::uint32_t trace;
        std::uint8_t code;
    };
    static constexpr std::size_t kAhead = 16;
    static constexpr std::size_t kQueuedTraces = std::size_t{1} << 14;
    Ahead ahead[kAhead] = {};
    std::size_t ahead_head = 0, ahead_count = 0;

    // Entries pass through in arrival order. The trace's record is requested on entry, the ends of
    // its lists eight entries later, when the record should have arrived, and the change itself is
    // applied once 16 are waiting and another comes.
    void queue_bit(std::uint32_t trace, std::uint8_t code) {
        const char* at = reinterpret_cast<const char*>(&model.traces[trace]);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
        if (ahead_count == kAhead) {
            const Ahead a = ahead[ahead_head];
            ahead_head = (ahead_head + 1) % kAhead;
            --ahead_count;
            push_bit(a.trace, a.code);
        }
        // The array is a ring: with the head at 14 and 5 waiting, the new entry goes to (14 + 5) %
        // 16 = 3.
        ahead[(ahead_head + ahead_count) % kAhead] = Ahead{trace, code};
        ++ahead_count;
        if (ahead_count > kAhead / 2) {
            // Picks the entry eight before the newest. With 9 waiting that is the oldest; with 16
            // it is the eighth. Its list ends are requested for writing, hence the 1.
            const Trace& t = model.traces[ahead[(ahead_head + ahead_count - 1 - kAhead / 2) % kAhead].trace];
            __builtin_prefetch(t.times.data() + t.times.size(), 1);
            __builtin_prefetch(t.values.data() + t.values.size(), 1);
        }
    }

    void drain_bits() {
        while (ahead_count) {
            const Ahead a = ahead[ahead_head];
            ahead_head = (ahead_head + 1) % kAhead;
            --ahead_count;
            push_bit(a.trace, a.code);
        }
    }

    // The bit's place in each vector it feeds; the vectors are pushed when the time moves on.
    void merge_bit(std::uint32_t trace, std::uint8_t code) {
        for (auto [vec, pos] : merges[trace]) {
            std::uint8_t& byte = vector_values[vec][pos / 2];
            // Even positions use the high half of the byte: position 5 is the low half of byte 2.
            // The other half, a neighbouring bit, is kept.
            byte = pos % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (code << 4))
                                : static_cast<std::uint8_t>((byte & 0xF0) | code);
            // The flag lets a vector enter the list once per time step, however many of its bits
            // change.
            if (!vector_changed[vec]) {
                vector_changed[vec] = 1;
                changed_vectors.push_back(vec);
            }
        }
    }

    // The merged vectors' values at the end of the current time step.
    void push_changed_vectors() {
        for (std::uint32_t vec : changed_vectors) {
            make_room(model.traces[vec]);
            push_change(model.traces[vec], time, vector_values[vec]);
            flush(vec);
            vector_changed[vec] = 0;
        }
        changed_vectors.clear();
    }

    std::expected<std::uint32_t, LoadError> lookup(std::string_view id) const {
        if (const std::uint32_t t = known_code(id); t != kNoTrace) return t;
        return fail(fmt::format("value change for unknown identifier `{}`: it was not declared "
                                "with `$var` in the header",
                                vcd_quote(id)));
    }

    // Reads the identifier that follows a value in a word of its own. This replaces the token and
    // may move the buffer, so callers copy the value out beforehand.
    std::expected<std::uint32_t, LoadError> read_identifier(std::string_view form) {
        auto got = next_vcd_token(reader);
        if (!got) return std::unexpected(std::move(got.error()));
        if (!*got)
            return fail(fmt::format("the file ends after a {}: expected a signal identifier", form));
        return lookup(reader.token);
    }

    // Quotes the reader's token, so it is meant for use after read_identifier, when the token is
    // the identifier.
    std::unexpected<LoadError> wrong_kind(std::string_view form) const {
        return fail(fmt::format("{} is assigned to identifier `{}`, which was declared with a "
                                "different type",
                                form, vcd_quote(reader.token)));
    }

    // A scalar value change of any trace but a queued one-bit trace.
    std::expected<void, LoadError> scalar(std::uint32_t trace, std::uint8_t code) {
        Trace& t = model.traces[trace];
        if (t.kind == TraceKind::Logic && t.width == 1) {
            push_bit(trace, code);
        } else if (t.kind == TraceKind::Logic) {
            // Widens a single digit to the vector: in four bits, 1 becomes 0001, while x becomes
            // xxxx.
            codes.assign(t.width, code == kLogic1 ? kLogic0 : code);
            codes.back() = code;
            push_logic_value(trace);
        } else if (t.kind == TraceKind::Event) {
            // An event has no value, so the digit is ignored and just the time is recorded. A
            // trigger whose time equals the last one in the list adds nothing.
            if (t.times.empty() || t.times.back() != time) {
                make_room(t);
                push_change(t, time, {});
                flush(trace);
            }
        } else {
            return fail(fmt::format("a scalar value is assigned to identifier `{}`, which was "
                                    "declared with a different type",
                                    vcd_quote(reader.token.substr(1))));
        }
        return {};
    }

    // Reads words until the input ends and dispatches on the first character. Values before the
    // first time mark belong to time 0.
    std::expected<void, LoadError> changes() {
        while (true) {
            auto got = next_vcd_token(reader);
            if (!got) return std::unexpected(std::move(got.error()));
            if (!*got) {
                // This order matters: the queued bits may change vectors, which are then pushed
                // for the last time step.
                drain_bits();
                push_changed_vectors();
                return {};
            }
            const std::string_view tok = reader.token;
            const char c = tok[0];
            if (const std::int8_t code = code_of(c); code >= 0) {
                auto trace = lookup(tok.substr(1));
                if (!trace) return std::unexpected(std::move(trace.error()));
                // Queued traces go around the drain below, so a run of one-bit changes keeps the
                // queue filled.
                if (trace_flags[*trace] & kBit) {
                    queue_bit(*trace, static_cast<std::uint8_t>(code));
                    continue;
                }
                drain_bits();
                if (auto r = scalar(*trace, static_cast<std::uint8_t>(code)); !r) return r;
                continue;
            }
            // Whatever follows may change the time or write traces directly, so the waiting bits
            // are applied first to keep the file's order.
            drain_bits();
            if (c == '#') {
                std::uint64_t t = 0;
                auto res = std::from_chars(tok.data() + 1, tok.data() + tok.size(), t);
                const bool digits = tok.size() > 1 &&
                                    tok.find_first_not_of("0123456789", 1) == std::string_view::npos;
                if (!digits || res.ec != std::errc{} || res.ptr != tok.data() + tok.size())
                    return fail(fmt::format("`{}` is not a valid time: expected `#` followed by "
                                            "digits",
                                            vcd_quote(tok)));
                // An equal time is allowed and continues the same step; the vectors then stay
                // pending until the time really moves.
                if (t < time)
                    return fail(fmt::format("time goes backwards from #{} to #{}: times in a VCD "
                                            "file must not decrease",
                                            time, t));
                if (t != time) push_changed_vectors();
                time = t;
                continue;
            }
            if (c == '$') {
                // These only frame ordinary value changes, which the loop reads as usual, so the
                // words themselves need no action.
                if (tok == "$end" || tok == "$dumpon" || tok == "$dumpall" || tok == "$dumpvars")
                    continue;
                if (tok == "$dumpoff") {
                    // While dumping is off the logic values are unknown, so logic traces go to X
                    // in full width. Real, string and event traces keep what they have. Values
                    // listed after the keyword are then read as normal changes.
                    for (std::uint32_t t = 0; t < model.traces.size(); ++t) {
                        if (model.traces[t].kind != TraceKind::Logic) continue;
                        codes.assign(model.traces[t].width, kLogicX);
                        push_logic_value(t);
                    }
                    continue;
                }
                // Copied because the token's view goes stale as the section is skipped.
                const std::string keyword(tok);
                if (auto r = section_words(reader, keyword, false); !r)
                    return std::unexpected(std::move(r.error()));
                continue;
            }
            if (c == 'b' || c == 'B') {
                // The digits' codes straight from the token, checked in one pass (the text is
                // kept only for the message of a wrong digit), then fitted to the width.
                const std::string_view digits = tok.substr(1);
                const std::size_t n = digits.size();
                codes.resize(n);
                bool wrong_digit = false;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::int8_t code = code_of(digits[i]);
                    // Errors are gathered without a branch per digit. A wrong digit is stored as
                    // 255, but the change fails below before the codes are used.
                    wrong_digit |= code < 0;
                    codes[i] = static_cast<std::uint8_t>(code);
                }
                // Saved before the identifier is read, as digits points into the buffer.
                if (wrong_digit) value_text.assign(digits);
                auto trace = read_identifier("binary value");
                if (!trace) return std::unexpected(std::move(trace.error()));
                Trace& t = model.traces[*trace];
                if (t.kind != TraceKind::Logic) return wrong_kind("a binary value");
                if (wrong_digit)
                    return fail(fmt::format("`{}` is not a valid binary value: use only 0, 1, x, z "
                                            "(or the std_ulogic characters U W L H -)",
                                            vcd_quote(value_text)));
                const std::size_t w = t.width;
                // Room for the longer of the two lengths, so either move below stays inside the
                // vector.
                codes.resize(std::max(w, n));
                // Must come before the widening, which would otherwise read codes[w], one past the
                // end.
                if (n == 0) return fail("empty binary value: expected digits after `b`");
                // Too many digits: the rightmost are kept, so 001010 for four bits becomes 1010.
                if (n > w) {
                    std::memmove(codes.data(), codes.data() + (n - w), w);
                } else if (n < w) {
                    // Too few digits: they move to the right end and the left is filled from the
                    // first digit, with 1 filled as 0. For eight bits, 101 becomes 00000101 and
                    // x01 becomes xxxxxx01. The ranges can overlap, hence memmove.
                    std::memmove(codes.data() + (w - n), codes.data(), n);
                    const std::uint8_t first = codes[w - n];
                    std::fill(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(w - n),
                              first == kLogic1 ? kLogic0 : first);
                }
                codes.resize(w);
                push_logic_value(*trace);
                continue;
            }
            if (c == 'r' || c == 'R') {
                value_text.assign(tok.substr(1));
                auto trace = read_identifier("real value");
                if (!trace) return std::unexpected(std::move(trace.error()));
                std::string_view num = value_text;
                // from_chars accepts no plus sign, so it is dropped here; the check below still
                // refuses "+-1".
                if (!num.empty() && num[0] == '+') num.remove_prefix(1);
                double x = 0;
                auto res = std::from_chars(num.data(), num.data() + num.size(), x);
                // The length comparison tells whether a plus was removed. The search for a
                // parenthesis refuses the form nan(...), which from_chars may accept. Trailing
                // characters and out-of-range values fail as well.
                const bool bad = num.empty() || (num.size() < value_text.size() && num[0] == '-') ||
                                 res.ec != std::errc{} || res.ptr != num.data() + num.size() ||
                                 num.find('(') != std::string_view::npos;
                if (bad)
                    return fail(fmt::format("`r{}` is not a valid real number", vcd_quote(value_text)));
                Trace& t = model.traces[*trace];
                if (t.kind != TraceKind::Real) return wrong_kind("a real value");
                // The value is stored as the double's eight bytes in the machine's own order.
                std::uint8_t bytes[8];
                std::memcpy(bytes, &x, 8);
                make_room(t);
                push_change(t, time, bytes);
                flush(*trace);
                continue;
            }
            if (c == 's' || c == 'S') {
                value_text.assign(tok.substr(1));
                auto trace = read_identifier("string value");
                if (!trace) return std::unexpected(std::move(trace.error()));
                Trace& t = model.traces[*trace];
                if (t.kind != TraceKind::Text) return wrong_kind("a string value");
                make_room(t);
                // make_room counts just the fixed part of each change, so the text's length is
                // added here; otherwise long strings would escape the budget.
                open_bytes += value_text.size();
                push_text_change(t, time, vcd_text(value_text));
                flush(*trace);
                continue;
            }
            if (c == 'p')
                return fail("this is an extended VCD file (`$dumpports`, IEEE 1800-2023 21.7.3), "
                            "which is not supported yet: dump with `$dumpvars` (a 4-state VCD "
                            "file) instead");
            return fail(fmt::format("unexpected `{}`: expected a value change (such as `1!` or "
                                    "`b1010 !`) or a time (`#100`)",
                                    vcd_quote(tok)));
        }
    }
};

}  // namespace

// Runs the whole import and returns the finished model. The reader must stand at the start of the
// VCD text, and the first failing step ends the import with its error.
std::expected<WaveModel, LoadError> import_vcd(VcdReader& reader, const std::string& db_path,
                                               std::size_t open_budget) {
    VcdParser p{reader};
    p.open_budget = open_budget;
    if (auto r = p.header(); !r) return std::unexpected(std::move(r.error()));
    if (auto r = p.end_header(db_path); !r) return std::unexpected(std::move(r.error()));
    if (auto r = p.changes(); !r) return std::unexpected(std::move(r.error()));
    // The last time mark read is the end, even if no value changed there.
    p.model.end_time = p.time;
    // The last changes go in one batch, which the writer codes on the cores left free.
    send_all_trace_changes(*p.writer, p.model);
    auto done = finish_wave_writer(*p.writer, p.model, p.time);
    if (!done) return std::unexpected(LoadError::io(done.error().message));
    // The model is a member of p, not a local variable, so it would be copied without the explicit
    // move.
    return std::move(p.model);
}

std::expected<void, LoadError> open_waveform_file(const std::string& vcd_path,
                                                  const std::string& db_path,
                                                  std::shared_ptr<LoadProgress> progress) {
    auto file = platform::ReadFile::open(vcd_path);
    if (!file) return std::unexpected(LoadError::io(file.error().message));
    // The size just feeds the progress display, so failing to get it does not stop the load. This
    // has to happen before progress is moved into the reader.
    if (auto size = file->size(); size && progress) progress->total.store(*size);
    VcdReader reader = vcd_reader_over(std::move(*file), std::move(progress));
    auto model = import_vcd(reader, db_path);
    // On success the returned model is dropped; the caller gets no data back, and the result is
    // what was written at db_path.
    if (!model) return std::unexpected(std::move(model.error()));
    return {};
}

}  // namespace vexa::wave
