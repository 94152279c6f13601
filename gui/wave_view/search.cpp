#include "gui/wave_view/search.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "gui/unicode.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/lookups.h"
#include "gui/wave_view/marks.h"
#include "wave/format.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// An optional sign and at least one digit of the radix, fitting a signed 128-bit integer.
std::optional<i128> read_i128(std::string_view d, unsigned radix) {
    bool negative = false;
    if (!d.empty() && (d.front() == '+' || d.front() == '-')) {
        negative = d.front() == '-';
        d.remove_prefix(1);
    }
    if (d.empty()) return std::nullopt;
    const u128 limit = negative ? (static_cast<u128>(1) << 127) : (static_cast<u128>(1) << 127) - 1;
    u128 v = 0;
    for (char c : d) {
        unsigned digit = 99;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        if (digit >= radix) return std::nullopt;
        if (v > (limit - digit) / radix) return std::nullopt;
        v = v * radix + digit;
    }
    return negative ? static_cast<i128>(0 - v) : static_cast<i128>(v);
}

// The unsigned number of a logic vector of 0/1/L/H elements, or none.
std::optional<u128> vector_number(const wave::TraceValue& v, bool& top_bit) {
    if (v.kind != wave::TraceValueKind::Bytes || v.width > 127) return std::nullopt;
    u128 n = 0;
    for (uint32_t e = 0; e < v.width; ++e) {
        const uint8_t code = wave::logic_code_at(v.bytes, e);
        uint8_t bit;
        if (code == wave::kLogic0 || code == wave::kLogicL) bit = 0;
        else if (code == wave::kLogic1 || code == wave::kLogicH) bit = 1;
        else return std::nullopt;
        if (e == 0) top_bit = bit;
        n = (n << 1) | bit;
    }
    return n;
}

// Whether a stored page can be passed over on its summary.
bool page_skippable(const wave::PageSummary& page, const SearchQuery& q, uint32_t width) {
    using Q = SearchQuery::Kind;
    if (q.kind == Q::Unknown || q.kind == Q::HighImpedance) return page.flag == 0;
    if (q.kind != Q::Number || page.summary.kind != wave::ValueSummary::Kind::Integer || width > 64) return false;
    const wave::ValueSummary& s = page.summary;
    if (q.is_signed) return q.value < static_cast<i128>(s.signed_min) || q.value > static_cast<i128>(s.signed_max);
    return q.value < static_cast<i128>(s.unsigned_min) || q.value > static_cast<i128>(s.unsigned_max);
}

uint64_t stored_len(const wave::Trace& t) { return t.paged ? wave::paged_len(*t.paged) : 0; }

// Two packed elements as two bits (0/L 0, 1/H 1), or 0xFF when either is no bit; the second
// table reads the high element only (the last byte of an odd width).
struct BitTables {
    uint8_t pair[256], high[256];
    uint8_t strict_pair[256], strict_high[256];  // the same for 0 and 1 elements alone
    BitTables() {
        auto bit = [](unsigned code) -> int {
            if (code == wave::kLogic0 || code == wave::kLogicL) return 0;
            if (code == wave::kLogic1 || code == wave::kLogicH) return 1;
            return -1;
        };
        for (unsigned b = 0; b < 256; ++b) {
            const int h = bit(b >> 4), l = bit(b & 15);
            pair[b] = h < 0 || l < 0 ? 0xFF : static_cast<uint8_t>(h << 1 | l);
            high[b] = h < 0 ? 0xFF : static_cast<uint8_t>(h);
            auto strict = [](unsigned code) { return code == wave::kLogic0 ? 0 : code == wave::kLogic1 ? 1 : -1; };
            const int sh = strict(b >> 4), sl = strict(b & 15);
            strict_pair[b] = sh < 0 || sl < 0 ? 0xFF : static_cast<uint8_t>(sh << 1 | sl);
            strict_high[b] = sh < 0 ? 0xFF : static_cast<uint8_t>(sh);
        }
    }
};
const BitTables kBits;

// A quick test of a logic change for the common queries: a Number compared two elements a byte,
// and a Pattern in a binary, octal or hex row over a value of 0 and 1 elements. `test` gives 1
// or 0, or -1 where the general test must decide.
struct FastMatch {
    enum class Mode : uint8_t { None, Number, Digits };
    Mode mode = Mode::None;
    uint32_t width = 0;
    bool possible = true;          // Number: some vector of this width has the value
    std::vector<uint8_t> target;   // Number: the two-bit chunk of each byte
    bool first_ok[256] = {};       // Number: the first bytes that agree with the target's
    unsigned digit_bits = 4;       // Digits
    std::string pattern, digits;   // Digits: the pattern and a buffer

    FastMatch(const SearchJob& job, const wave::Trace& t) {
        if (t.kind != wave::TraceKind::Logic) return;
        width = t.width;
        using R = wave::RadixKind;
        if (job.query.kind == SearchQuery::Kind::Number) {
            mode = Mode::Number;
            if (width > 127) {
                possible = false;
                return;
            }
            // The vector's unsigned reading that equals the value, if any.
            const i128 v = job.query.value;
            const u128 span = static_cast<u128>(1) << width;
            if (job.query.is_signed) {
                const i128 half = static_cast<i128>(span / 2);
                possible = width == 0 ? v == 0 : v >= -half && v <= half - 1;
            } else {
                possible = v >= 0 && static_cast<u128>(v) < span;
            }
            const u128 n = static_cast<u128>(v) & (span - 1);
            target.assign((width + 1) / 2, 0);
            for (uint32_t e = 0; e < width; ++e) {
                const uint8_t b = static_cast<uint8_t>((n >> (width - 1 - e)) & 1);
                if (width % 2 == 1 && e == width - 1) target[e / 2] = b;  // compared by the high table
                else target[e / 2] |= e % 2 ? b : static_cast<uint8_t>(b << 1);
            }
            if (possible && width > 0)
                for (unsigned b = 0; b < 256; ++b)
                    first_ok[b] = (width == 1 ? kBits.high[b] : kBits.pair[b]) == target[0];
        } else if (job.query.kind == SearchQuery::Kind::Pattern &&
                   (job.radix.kind == R::Binary || job.radix.kind == R::Octal || job.radix.kind == R::Hex)) {
            mode = Mode::Digits;
            digit_bits = job.radix.kind == R::Binary ? 1 : job.radix.kind == R::Octal ? 3 : 4;
            pattern = job.query.text;
        }
    }

    // Digits of a vector of at most 64 elements, read as one word: the value's significant digits
    // (at least one) against the pattern, most significant first.
    int test_word(std::span<const uint8_t> bytes) const {
        uint64_t x = 0;
        const size_t full = width / 2;
        for (size_t k = 0; k < full; ++k) {
            const uint8_t b = kBits.strict_pair[bytes[k]];
            if (b == 0xFF) return -1;
            x = x << 2 | b;
        }
        if (width % 2) {
            const uint8_t b = kBits.strict_high[bytes[full]];
            if (b == 0xFF) return -1;
            x = x << 1 | b;
        }
        const unsigned bits = x ? 64 - static_cast<unsigned>(__builtin_clzll(x)) : 1;
        const size_t len = (bits + digit_bits - 1) / digit_bits;
        if (len != pattern.size()) return 0;
        const uint64_t mask = (uint64_t{1} << digit_bits) - 1;
        for (size_t k = 0; k < len; ++k) {
            const char want = pattern[k];
            if (want != '?' && want != "0123456789abcdef"[(x >> (digit_bits * (len - 1 - k))) & mask]) return 0;
        }
        return 1;
    }

    // The first (forward) or last match of `count` packed values of `size` bytes from `base`,
    // read in place: most changes are rejected on their first byte.
    std::optional<uint64_t> scan_numbers(const uint8_t* base, size_t size, uint64_t count, bool forward) {
        if (!possible || size != target.size()) return std::nullopt;
        if (size == 0) return count == 0 ? std::nullopt : std::optional<uint64_t>(forward ? 0 : count - 1);
        auto whole = [&](uint64_t k) { return test(std::span<const uint8_t>(base + k * size, size)) == 1; };
        if (forward) {
            for (uint64_t k = 0; k < count; ++k)
                if (first_ok[base[k * size]] && whole(k)) return k;
        } else {
            for (uint64_t k = count; k-- > 0;)
                if (first_ok[base[k * size]] && whole(k)) return k;
        }
        return std::nullopt;
    }

    int test(std::span<const uint8_t> bytes) {
        if (mode == Mode::Number) {
            if (!possible || bytes.size() != target.size()) return 0;
            const size_t full = width / 2;
            for (size_t k = 0; k < full; ++k)
                if (kBits.pair[bytes[k]] != target[k]) return 0;
            if (width % 2 && kBits.high[bytes[full]] != target[full]) return 0;
            return 1;
        }
        if (mode != Mode::Digits || width == 0) return -1;
        if (width <= 64) return test_word(bytes);
        // The digits of a value of 0 and 1 elements only, leading zeros dropped.
        digits.clear();
        unsigned acc = 0, have = 0;
        for (uint32_t e = width; e-- > 0;) {
            const uint8_t code = e % 2 ? (bytes[e / 2] & 15) : (bytes[e / 2] >> 4);
            if (code != wave::kLogic0 && code != wave::kLogic1) return -1;
            acc |= static_cast<unsigned>(code == wave::kLogic1) << have;
            if (++have == digit_bits || e == 0) {
                digits += "0123456789abcdef"[acc];
                acc = have = 0;
            }
        }
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        if (digits.size() != pattern.size()) return 0;
        for (size_t k = 0; k < pattern.size(); ++k)
            if (pattern[k] != '?' && pattern[k] != digits[digits.size() - 1 - k]) return 0;
        return 1;
    }
};

bool matches(FastMatch& fast, const wave::TraceValue& v, const SearchJob& job) {
    if (v.kind == wave::TraceValueKind::Bytes) {
        const int r = fast.test(v.bytes);
        if (r >= 0) return r == 1;
    }
    return search_matches_value(v, job.radix, job.query);
}

// The first (or last) matching change of [a, b): its index.
std::optional<uint64_t> scan_piece(const wave::Trace& t, uint64_t a, uint64_t b, const SearchJob& job, FastMatch& fast) {
    std::optional<uint64_t> hit;
    const uint64_t stored = stored_len(t);
    uint64_t i = a;
    if (a < stored) {
        const uint64_t e = std::min(b, stored);
        wave::for_each_change(*t.paged, a, e, [&](uint64_t, const wave::TraceValue& v) {
            if ((job.forward && hit) || !matches(fast, v, job)) {
                ++i;
                return;
            }
            hit = i++;
        });
        i = e;
        if (job.forward && hit) return hit;
    }
    if (i < b && t.kind == wave::TraceKind::Logic && fast.mode == FastMatch::Mode::Number) {
        // The open part read in place.
        const size_t s = (t.width + 1) / 2;
        if (auto k = fast.scan_numbers(t.values.data() + (i - stored) * s, s, b - i, job.forward)) return i + *k;
        return hit;
    }
    for (; i < b; ++i)
        if (matches(fast, wave::trace_value_at(t, i), job)) {
            hit = i;
            if (job.forward) return hit;
        }
    return hit;
}

}  // namespace

SearchQuery read_search_query(std::string_view t, const wave::Radix& radix) {
    using Q = SearchQuery::Kind;
    SearchQuery q;
    std::string s(t);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (s == "unknown" || s == "u" || s == "x") return {Q::Unknown, 0, false, {}};
    if (s == "z") return {Q::HighImpedance, 0, false, {}};
    std::string d;
    for (char c : s)
        if (c != '_') d += c;
    unsigned base = 0;
    std::string digits;
    const std::pair<char, unsigned> prefixes[] = {{'x', 16}, {'b', 2}, {'o', 8}};
    for (auto [letter, b] : prefixes) {
        if (d.size() >= 2 && d[0] == '0' && d[1] == letter) {
            base = b;
            digits = d.substr(2);
            break;
        }
        if (d.size() > 2 && d[0] == letter && d[1] == '"' && d.back() == '"') {
            base = b;
            digits = d.substr(2, d.size() - 3);
            break;
        }
    }
    if (base == 0) {
        digits = d;
        using R = wave::RadixKind;
        switch (radix.kind) {
            case R::Binary: base = 2; break;
            case R::Octal: base = 8; break;
            case R::Hex: base = 16; break;
            case R::Unsigned: case R::Signed: base = 10; break;
            default: break;
        }
    }
    auto pattern = [&] { return SearchQuery{Q::Pattern, 0, false, normalize_value_text(t)}; };
    if (base == 0 || digits.empty() || digits.find('?') != std::string::npos) return pattern();
    bool decimal_minus = false;
    if (base == 10 && digits.front() == '-') {
        decimal_minus = true;
        digits.erase(0, 1);
    }
    auto v = read_i128(digits, base);
    if (!v) return pattern();
    q.kind = Q::Number;
    q.value = decimal_minus ? -*v : *v;
    q.is_signed = radix.kind == wave::RadixKind::Signed || decimal_minus;
    return q;
}

bool search_matches_value(const wave::TraceValue& v, const wave::Radix& radix, const SearchQuery& q) {
    using Q = SearchQuery::Kind;
    switch (q.kind) {
        case Q::Unknown: return v.kind == wave::TraceValueKind::Bytes && value_class(v) == 1;
        case Q::HighImpedance: return value_class(v) == 2;
        case Q::Number: {
            bool top = false;
            const auto n = vector_number(v, top);
            if (!n) return false;
            u128 x = *n;
            if (q.is_signed && top && v.width < 128) x |= ~static_cast<u128>(0) << v.width;
            return static_cast<i128>(x) == q.value;
        }
        case Q::Pattern:
            if (v.kind == wave::TraceValueKind::Real) {
                double d = 0;
                std::string_view p = q.text;
                if (!p.empty() && p.front() == '+') p.remove_prefix(1);
                auto r = std::from_chars(p.data(), p.data() + p.size(), d);
                if (!p.empty() && r.ec == std::errc() && r.ptr == p.data() + p.size() && d == v.real) return true;
            }
            return value_text_matches(wave::format_value(v, radix), q.text);
    }
    return false;
}

void search_value(WaveView& view, const wave::WaveModel& model, bool forward) {
    if (!view.focus_row || *view.focus_row >= view.rows.size()) {
        view.search_message = "Select a signal to search in.";
        return;
    }
    const std::string t = std::string(trim_white_space(view.search_text));
    if (t.empty()) {
        view.search_open = true;
        view.search_focus = true;
        return;
    }
    const uint64_t r = *view.focus_row;
    const WaveRow& row = view.rows[r];
    SearchJob job{read_search_query(t, row.radix), 0, row.label, row.bit, row.radix, forward, view.cursor.value_or(0)};
    ensure_row_traces(view, model, r, r + 1);
    if (!row_trace(view, model, r)) return;
    view.search_job = std::move(job);
    view.search_message.reset();
    search_step(view, model);
}

bool search_step(WaveView& view, const wave::WaveModel& model) {
    if (!view.search_job) return false;
    SearchJob job = std::move(*view.search_job);
    view.search_job.reset();
    std::optional<uint64_t> r;
    for (uint64_t i = 0; i < view.rows.size() && !r; ++i)
        if (view.rows[i].label == job.label && view.rows[i].bit == job.bit) r = i;
    if (!r) return false;
    // A derived row's list grows by one step first; the search ends only once it is whole.
    const bool growing = ensure_row_traces(view, model, *r, *r + 1);
    const wave::Trace* t = row_trace(view, model, *r);
    if (!t) return false;
    const uint64_t n = wave::trace_len(*t);
    if (job.wait_from) {
        // The start: after the last change at or before the cursor (forward), or before the cursor.
        const uint64_t c = *job.wait_from;
        const uint64_t last = n > 0 ? wave::trace_time_at(*t, n - 1) : 0;
        const bool reaches = n > 0 && (job.forward ? last > c : last >= c);
        if (growing && !reaches) {
            view.search_message = "Searching… 0 %";
            view.search_job = std::move(job);
            return true;
        }
        job.wait_from.reset();
        job.next_change = 0;
        if (job.forward) {
            auto at = wave::trace_index_at(*t, c);
            job.next_change = at ? *at + 1 : 0;
        } else if (c > 0) {
            auto at = wave::trace_index_at(*t, c - 1);
            job.next_change = at ? *at + 1 : 0;
        }
    }
    uint64_t p = std::min(job.next_change, n), work = 0;
    FastMatch fast(job, *t);
    // A change costs what its test costs: a number's bytes 1 unit, a pattern's digits 8, a
    // value's display text 32, so that a pattern step takes about as long as a number step.
    const uint64_t weight = fast.mode == FastMatch::Mode::Number ? 1 : fast.mode == FastMatch::Mode::Digits ? 8
                            : job.query.kind == SearchQuery::Kind::Pattern                              ? 32
                                                                                                           : 1;
    std::optional<uint64_t> found;
    bool ended = false;
    while (!found && !ended) {
        if (work >= kSearchStepWork) break;
        if (job.forward) {
            if (p >= n) {
                ended = true;
                break;
            }
            uint64_t end = std::min(p + kSearchOpenPiece, n);
            if (auto page = wave::page_summary_at(*t, p)) {
                if (page_skippable(*page, job.query, t->width)) {
                    p = page->end_index;
                    work += kSearchPageSkipCost;
                    continue;
                }
                end = page->end_index;
            }
            found = scan_piece(*t, p, end, job, fast);
            work += (end - p) * weight;
            p = end;
        } else {
            if (p == 0) {
                ended = true;
                break;
            }
            uint64_t begin = p - std::min(p, kSearchOpenPiece);
            if (auto page = wave::page_summary_at(*t, p - 1)) {
                if (page_skippable(*page, job.query, t->width)) {
                    p = page->first_index;
                    work += kSearchPageSkipCost;
                    continue;
                }
                begin = page->first_index;
            }
            found = scan_piece(*t, begin, p, job, fast);
            work += (p - begin) * weight;
            p = begin;
        }
    }
    if (found) {
        const uint64_t time = wave::trace_time_at(*t, *found);
        view.cursor = time;
        view.search_message.reset();
        centre_on(view, time);
        return false;
    }
    if (ended && !(growing && job.forward)) {
        const std::string text = std::string(trim_white_space(view.search_text));
        const unsigned __int128 at = static_cast<unsigned __int128>(view.cursor.value_or(0)) * model.time_unit;
        view.search_message = fmt::format("No change to {} {} {}", text, job.forward ? "after" : "before", wave::format_time(at));
        return false;
    }
    // Unfinished, or a derived list that is still growing: on in the next frame.
    job.next_change = p;
    const double share = static_cast<double>(p) / static_cast<double>(std::max<uint64_t>(n, 1));
    const double done = std::nearbyint(100.0 * (job.forward ? share : 1.0 - share));
    view.search_message = fmt::format("Searching… {} %", static_cast<int64_t>(done));
    view.search_job = std::move(job);
    return true;
}

}  // namespace vexa::gui
