#include "gui/wave_view/analog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "gui/look/theme.h"
#include "wave/format.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {

using u128 = unsigned __int128;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t kBlockCacheLimit = 50000;
constexpr uint64_t kOpenRun = 4096;

double to_double(u128 v) { return static_cast<double>(v); }

void take(double& mn, double& mx, double v) {
    mn = std::min(mn, v);
    mx = std::max(mx, v);
}

}  // namespace

std::optional<double> analog_value(const wave::TraceValue& value, const wave::Radix& radix) {
    if (value.kind == wave::TraceValueKind::Real) {
        if (!std::isfinite(value.real)) return std::nullopt;
        return value.real;
    }
    if (value.kind != wave::TraceValueKind::Bytes) return std::nullopt;
    const uint32_t n = value.width;
    if (n < 1 || n > 127) return std::nullopt;
    u128 bits = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = wave::logic_code_at(value.bytes, i);
        uint8_t b = 0;
        if (c == wave::kLogic1 || c == wave::kLogicH)
            b = 1;
        else if (c != wave::kLogic0 && c != wave::kLogicL)
            return std::nullopt;
        bits = bits << 1 | b;
    }
    const u128 top = static_cast<u128>(1) << (n - 1);
    auto as_signed = [&]() -> double {
        if (bits & top) return -to_double((static_cast<u128>(1) << n) - bits);
        return to_double(bits);
    };
    switch (radix.kind) {
        case wave::RadixKind::Signed: return as_signed();
        case wave::RadixKind::Fixed:
            return (radix.is_signed ? as_signed() : to_double(bits)) * std::ldexp(1.0, -radix.fraction_bits);
        case wave::RadixKind::Float: {
            const uint32_t e = radix.exponent_bits;
            if (e < 1 || n < e + 2) return std::nullopt;
            const uint32_t f = n - 1 - e;
            const bool s = (bits >> (n - 1)) & 1;
            const u128 ef = (bits >> f) & ((static_cast<u128>(1) << e) - 1);
            const u128 m = bits & ((static_cast<u128>(1) << f) - 1);
            if (ef == (static_cast<u128>(1) << e) - 1) return std::nullopt;
            const double bias = std::ldexp(1.0, static_cast<int>(e) - 1);
            const double frac = std::ldexp(to_double(m), -static_cast<int>(f));
            double v = ef != 0 ? (1 + frac) * std::exp2(to_double(ef) + 1 - bias) : frac * std::exp2(2 - bias);
            return s ? -v : v;
        }
        case wave::RadixKind::Gray: {
            u128 out = bits;
            for (u128 shift = bits >> 1; shift; shift >>= 1) out ^= shift;
            return to_double(out);
        }
        case wave::RadixKind::Bcd: {
            double v = 0, place = 1;
            for (uint32_t g = 0; g < (n + 3) / 4; ++g) {
                const unsigned digit = static_cast<unsigned>((bits >> (4 * g)) & 0xF);
                if (digit > 9) return std::nullopt;
                v += digit * place;
                place *= 10;
            }
            return v;
        }
        default: return to_double(bits);
    }
}

std::string format_range_label(double x) {
    const double a = std::fabs(x);
    if (a >= 100000 || (x != 0 && a < 0.001)) {
        int exp = static_cast<int>(std::floor(std::log10(a)));
        double mant = x / std::pow(10.0, exp);
        // Rounding to three decimals may carry into the next power of ten.
        if (std::fabs(std::round(mant * 1000) / 1000) >= 10) mant /= 10, ++exp;
        return fmt::format("{:.3f}e{}", mant, exp);
    }
    std::string s = fmt::format("{:.3f}", x);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

void fold_range(const wave::Radix& radix, double& min, double& max, const wave::TraceValue& value) {
    if (auto v = analog_value(value, radix)) take(min, max, *v);
}

namespace {

void fold_number(ColumnWindow w, std::span<AnalogColumn> cols, AnalogCarry& carry, uint64_t time,
                 std::optional<double> v) {
    const double c = (static_cast<double>(time) - w.start) / w.ticks_per_pixel;
    size_t k = cols.size() - 1;
    if (c < static_cast<double>(cols.size())) k = c < 0 ? 0 : static_cast<size_t>(c);
    AnalogColumn& col = cols[k];
    if (col.state == 2) col = AnalogColumn{kInf, -kInf, col.last, 0, 0};
    if (carry.numeric && !col.has_sample) take(col.min, col.max, carry.value);
    col.has_sample = 1;
    if (v) {
        take(col.min, col.max, *v);
        col.last = *v;
    } else {
        col.state = 1;
        col.last = kNaN;
    }
    carry = {v.has_value(), v.value_or(0)};
}

}  // namespace

void fold_column(const wave::Radix& radix, ColumnWindow window, std::span<AnalogColumn> columns, AnalogCarry& carry,
                 uint64_t time, const wave::TraceValue& value) {
    if (columns.empty()) return;
    fold_number(window, columns, carry, time, analog_value(value, radix));
}

void fold_block(const wave::Radix& radix, uint64_t& counter, std::vector<AnalogBlock>& blocks, uint64_t time,
                const wave::TraceValue& value) {
    if (counter % 64 == 0) blocks.push_back({time, time, kInf, -kInf, kNaN, 0});
    AnalogBlock& b = blocks.back();
    b.last_time = time;
    if (auto v = analog_value(value, radix)) {
        take(b.min, b.max, *v);
        b.last = *v;
    } else {
        b.non_number = 1;
        b.last = kNaN;
    }
    ++counter;
}

namespace {

// A page's summary as two numbers under the row's radix, when it can be used.
std::optional<std::pair<double, double>> summary_numbers(const wave::PageSummary& s, const wave::Radix& r) {
    using K = wave::ValueSummary::Kind;
    if (s.summary.kind == K::None) return std::nullopt;
    if (s.summary.kind == K::Real) return std::pair(s.summary.real_min, s.summary.real_max);
    if (r.kind == wave::RadixKind::Float || r.kind == wave::RadixKind::Gray || r.kind == wave::RadixKind::Bcd)
        return std::nullopt;
    const bool sig = r.kind == wave::RadixKind::Signed || (r.kind == wave::RadixKind::Fixed && r.is_signed);
    double lo = sig ? static_cast<double>(s.summary.signed_min) : static_cast<double>(s.summary.unsigned_min);
    double hi = sig ? static_cast<double>(s.summary.signed_max) : static_cast<double>(s.summary.unsigned_max);
    if (r.kind == wave::RadixKind::Fixed) {
        lo *= std::ldexp(1.0, -r.fraction_bits);
        hi *= std::ldexp(1.0, -r.fraction_bits);
    }
    return std::pair(lo, hi);
}

struct Binner {
    const wave::Radix& radix;
    ColumnWindow w;
    std::vector<AnalogColumn>& cols;
    AnalogCarry carry;

    size_t column_of(uint64_t t) const {
        const double c = (static_cast<double>(t) - w.start) / w.ticks_per_pixel;
        if (!(c < static_cast<double>(cols.size()))) return cols.size() - 1;
        return c < 0 ? 0 : static_cast<size_t>(c);
    }
    void change(uint64_t t, const wave::TraceValue& v) { fold_number(w, cols, carry, t, analog_value(v, radix)); }
    // A page or a block narrower than a pixel, folded from its extremes.
    void whole(uint64_t t0, uint64_t t1, double mn, double mx, bool has_numbers, bool non_number,
               std::optional<double> last, uint64_t last_time) {
        const size_t c0 = column_of(t0), c1 = column_of(t1);
        for (size_t c = c0; c <= c1; ++c) {
            AnalogColumn& col = cols[c];
            if (col.state == 2) col = AnalogColumn{kInf, -kInf, col.last, 0, 0};
            if (carry.numeric && !col.has_sample) take(col.min, col.max, carry.value);
            col.has_sample = 1;
            if (has_numbers) {
                take(col.min, col.max, mn);
                take(col.min, col.max, mx);
                col.last = mx;
                carry = {true, mx};
            }
            if (non_number) {
                col.state = 1;
                col.last = kNaN;
                carry = {false, 0};
            }
        }
        fold_number(w, cols, carry, last_time, last);
    }
};

}  // namespace

void draw_analog(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& p,
                 const ThemePalette& pal, const AnalogRow& ar) {
    const wave::Trace& t = ar.trace;
    const WaveRow& row = ar.row;
    const wave::Radix& radix = row.radix;
    const uint64_t len = wave::trace_len(t);
    const float drawn_end = std::min(time_x(view, g, static_cast<double>(model.end_time)), g.right);
    const double ncols_d = std::ceil(drawn_end - g.canvas_edge);
    if (len == 0 || !(ncols_d >= 1)) return;
    const size_t n = static_cast<size_t>(std::min(ncols_d, 1e6));
    std::vector<AnalogColumn> cols(n);
    Binner bin{radix, {view.view_start, view.ticks_per_pixel}, cols, {}};
    const double tpp = view.ticks_per_pixel;
    auto at = [&](double td) { return wave::trace_index_at(t, static_cast<uint64_t>(std::max(td, 0.0))); };
    uint64_t i = at(view.view_start).value_or(0);
    uint64_t e = 0;
    if (auto last = at(view.view_start + static_cast<double>(n) * tpp)) e = std::min(*last + 1, len);
    const std::string radix_word = wave::radix_keyword(radix);
    const uint64_t stored = t.paged ? wave::paged_len(*t.paged) : 0;
    // Changes first..end-1 in order, stored ones page by page, open ones directly.
    auto visit = [&](uint64_t first, uint64_t end, auto&& f) {
        if (first < std::min(end, stored))
            wave::for_each_change(*t.paged, first, std::min(end, stored),
                                  [&](uint64_t time, const wave::TraceValue& v) { f(time, v); });
        for (uint64_t k = std::max(first, stored); k < end; ++k) f(wave::trace_time_at(t, k), wave::trace_value_at(t, k));
    };
    // The changes of a unit (a stored page, or a final run of the open part) from i to `stop`, block
    // by block: blocks narrower than a pixel are folded from their summaries, built once per unit.
    auto fold_unit = [&](uint64_t first, uint64_t end, uint64_t stop) {
        AnalogCacheKey key{row.label, radix_word, row.bit, first, end - first};
        auto it = view.analog_block_cache.find(key);
        // Entries of changes that moved (an open part whose carried first change went) are made again.
        if (it != view.analog_block_cache.end() &&
            (it->second.empty() || it->second.front().first_time != wave::trace_time_at(t, first) ||
             it->second.back().last_time != wave::trace_time_at(t, end - 1))) {
            view.analog_block_cache.erase(it);
            it = view.analog_block_cache.end();
        }
        if (it == view.analog_block_cache.end()) {
            if (view.analog_block_cache.size() > kBlockCacheLimit) view.analog_block_cache.clear();
            std::vector<AnalogBlock> blocks;
            uint64_t counter = 0;
            visit(first, end, [&](uint64_t time, const wave::TraceValue& v) { fold_block(radix, counter, blocks, time, v); });
            it = view.analog_block_cache.emplace(std::move(key), std::move(blocks)).first;
        }
        const std::vector<AnalogBlock>& blocks = it->second;
        while (i < stop) {
            const uint64_t k = (i - first) / 64;
            const uint64_t b0 = first + 64 * k, b1 = std::min(b0 + 64, end);
            const AnalogBlock& blk = blocks[k];
            if (i == b0 && b1 <= stop && static_cast<double>(blk.last_time - blk.first_time) / tpp < 1) {
                const bool nums_in = blk.min <= blk.max;
                if (nums_in || blk.non_number)
                    bin.whole(blk.first_time, blk.last_time, blk.min, blk.max, nums_in, blk.non_number,
                              std::isnan(blk.last) ? std::nullopt : std::optional<double>(blk.last), blk.last_time);
                i = b1;
                continue;
            }
            const uint64_t to = std::min(b1, stop);
            visit(i, to, [&](uint64_t time, const wave::TraceValue& v) { bin.change(time, v); });
            i = to;
        }
    };
    while (i < e) {
        auto page = wave::page_summary_at(t, i);
        if (!page) {
            // The open part in runs of 4,096 changes; only runs that end before the last change,
            // which a recording may still replace, are summarised.
            const uint64_t run = stored + (i - stored) / kOpenRun * kOpenRun;
            if (run + kOpenRun < len) {
                fold_unit(run, run + kOpenRun, std::min(e, run + kOpenRun));
                continue;
            }
            visit(i, e, [&](uint64_t time, const wave::TraceValue& v) { bin.change(time, v); });
            break;
        }
        const auto nums = summary_numbers(*page, radix);
        if (i == page->first_index && static_cast<double>(page->last_time - page->first_time) / tpp < 1 && nums) {
            if (static_cast<double>(page->first_time) <= view.view_start + static_cast<double>(n) * tpp) {
                const uint64_t li = page->end_index - 1;
                bin.whole(page->first_time, page->last_time, nums->first, nums->second, true, page->flag != 0,
                          analog_value(wave::trace_value_at(t, li), radix), page->last_time);
            }
            i = page->end_index;
            continue;
        }
        fold_unit(page->first_index, page->end_index, std::min(e, page->end_index));
    }
    // Gap fill: untouched columns after the first touched one hold its level.
    bool seen = false;
    for (size_t c = 0; c < n; ++c) {
        if (cols[c].state != 2) {
            seen = true;
            continue;
        }
        if (!seen) continue;
        const double l = cols[c - 1].last;
        cols[c] = AnalogColumn{l, l, l, 0, static_cast<uint8_t>(std::isnan(l) ? 1 : 0)};
    }
    // The range.
    double mn = kInf, mx = -kInf;
    const AnalogSettings s = *row.analog;
    if (s.range == AnalogRange::Fixed) {
        mn = s.min;
        mx = s.max;
    } else if (s.range == AnalogRange::Shown) {
        for (const AnalogColumn& c : cols)
            if (c.state != 2 && std::isfinite(c.min)) mn = std::min(mn, c.min), mx = std::max(mx, c.max);
    } else {
        AnalogCacheKey key{row.label, radix_word, row.bit, 0, 0};
        auto it = view.analog_range_cache.find(key);
        if (it != view.analog_range_cache.end() && it->second.count == len) {
            mn = it->second.min;
            mx = it->second.max;
        } else {
            uint64_t j = 0;
            while (j < len) {
                auto page = wave::page_summary_at(t, j);
                if (!page) {
                    for (; j < len; ++j) fold_range(radix, mn, mx, wave::trace_value_at(t, j));
                    break;
                }
                if (auto nums = summary_numbers(*page, radix)) {
                    take(mn, mx, nums->first);
                    take(mn, mx, nums->second);
                } else {
                    wave::for_each_change(*t.paged, page->first_index, page->end_index,
                                          [&](uint64_t, const wave::TraceValue& v) { fold_range(radix, mn, mx, v); });
                }
                j = page->end_index;
            }
            view.analog_range_cache[key] = {len, mn, mx};
        }
    }
    if (s.range != AnalogRange::Fixed && (!std::isfinite(mn) || !std::isfinite(mx))) mn = 0, mx = 1;
    // Plotting.
    const float ptop = ar.top + 7, pbot = ar.bottom - 7, h = pbot - ptop, pc = (ptop + pbot) / 2;
    auto y_of = [&](double v) -> float {
        if (!(mn < mx)) return pc;
        return pbot - h * static_cast<float>(std::clamp((v - mn) / (mx - mn), -0.05, 1.05));
    };
    const PackedColor shade = packed(pal.colors[20]);
    for (size_t c = 0; c < n;) {
        if (cols[c].state != 1) {
            ++c;
            continue;
        }
        size_t d = c;
        while (d < n && cols[d].state == 1) ++d;
        p.rect_filled({g.canvas_edge + static_cast<float>(c), ptop}, {g.canvas_edge + static_cast<float>(d), pbot}, shade);
        c = d;
    }
    std::vector<Vec2> line;
    auto emit = [&] {
        if (line.size() >= 2 && color_alpha(ar.curve) != 0) p.polyline(line, ar.curve, 1.5f, false);
        line.clear();
    };
    for (size_t c = 0; c < n; ++c) {
        const AnalogColumn& col = cols[c];
        if (col.state == 2) continue;
        const float x = g.canvas_edge + static_cast<float>(c);
        if (std::isfinite(col.min) && col.min < col.max)
            p.line({x + 0.5f, y_of(col.max)}, {x + 0.5f, y_of(col.min)}, ar.curve, 1.5f);
        if (std::isnan(col.last)) {
            emit();
            continue;
        }
        const float y = y_of(col.last);
        if (s.style == AnalogStyle::Lines) {
            if (col.has_sample || c + 1 == n || line.empty()) line.push_back({x + 0.5f, y});
        } else {
            if (line.empty() || line.back().y != y) line.push_back({x, y});
            line.push_back({x + 1, y});
        }
    }
    emit();
    const PackedColor label_c = packed(pal.colors[11]);
    p.text({g.canvas_edge + 3, ptop}, kRangeFont, label_c, format_range_label(mx));
    const std::string lo = format_range_label(mn);
    p.text({g.canvas_edge + 3, pbot - p.text_size(kRangeFont, lo).y}, kRangeFont, label_c, lo);
}

}  // namespace vexa::gui
