#include "wave/trace_pages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/check.h"
#include "wave/bytes.h"
#include "wave/zvw_format.h"

namespace vexa::wave {

static_assert(std::endian::native == std::endian::little, "trace values are little-endian");

namespace {

std::uint32_t read_index(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void write_index(std::uint8_t* at, std::uint32_t v) {
    std::memcpy(at, &v, 4);
}

double read_real(const std::uint8_t* at) {
    double d;
    std::memcpy(&d, at, 8);
    return d;
}

// Appends a fixed-size value (not Text) as stored in a trace.
template <class Bytes>
void append_fixed_value(const TraceValue& value, std::uint32_t size, Bytes& out) {
    switch (value.kind) {
        case TraceValueKind::Bytes:
            VEXA_CHECK(value.bytes.size() == size, "page value of the wrong size");
            for (std::uint8_t b : value.bytes) out.push_back(b);
            break;
        case TraceValueKind::Real: {
            VEXA_CHECK(size == 8, "a real value in a trace of another kind");
            auto bits = std::bit_cast<std::array<std::uint8_t, 8>>(value.real);
            for (std::uint8_t b : bits) out.push_back(b);
            break;
        }
        case TraceValueKind::None:
            VEXA_CHECK(size == 0, "an event value in a trace of another kind");
            break;
        case TraceValueKind::Text:
            VEXA_CHECK(false, "a text value for a trace of another kind");
    }
}

// Gives the moved Text values [0, n) of `values` a table of their own (by stored index, in
// order of first use) and rebuilds `strings` for the values from n on the same way.
void split_text_tables(std::vector<std::uint8_t>& values, std::size_t n, StringTable& strings,
                       StringTable& page_strings) {
    constexpr std::uint32_t kUnset = std::numeric_limits<std::uint32_t>::max();
    const std::size_t total = values.size() / 4;
    std::vector<std::uint32_t> remap(strings.size(), kUnset);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* at = values.data() + i * 4;
        std::uint32_t old = read_index(at);
        VEXA_CHECK(old < strings.size(), "text index past the trace's strings");
        if (remap[old] == kUnset) {
            remap[old] = static_cast<std::uint32_t>(page_strings.size());
            page_strings.push_back(strings[old]);
        }
        write_index(at, remap[old]);
    }
    if (total == n) {
        strings.clear();
        return;
    }
    // What stays open refers to the newest strings only; keep those.
    if (total - n == 1 && read_index(values.data() + n * 4) == strings.size() - 1) {
        strings.keep_only_last();  // the usual case: one change, on the last string
        write_index(values.data() + n * 4, 0);
        return;
    }
    std::fill(remap.begin(), remap.end(), kUnset);
    StringTable kept;
    for (std::size_t i = n; i < total; ++i) {
        std::uint8_t* at = values.data() + i * 4;
        std::uint32_t old = read_index(at);
        VEXA_CHECK(old < strings.size(), "text index past the trace's strings");
        if (remap[old] == kUnset) {
            remap[old] = static_cast<std::uint32_t>(kept.size());
            kept.push_back(strings[old]);
        }
        write_index(at, remap[old]);
    }
    strings = std::move(kept);
}

}  // namespace

// ---- Moving changes between the open part and pages

std::optional<TracePage> take_page(Trace& trace, std::size_t n) {
    const std::size_t open = trace.times.size();
    VEXA_CHECK(n <= open, "take_page: more changes than the open part holds");
    if (n == 0) return std::nullopt;
    const std::size_t s = value_size(trace);
    std::size_t skip = 0;
    if (trace.carried_first) {
        trace.carried_first = false;
        skip = 1;  // already sent with the previous page
        if (n == 1) {
            trace.times.erase(trace.times.begin());
            trace.values.erase(trace.values.begin(), trace.values.begin() + s);
            return std::nullopt;
        }
        n -= 1;
    }

    if (trace.kind == TraceKind::Text) {
        // Drop the carried value first so that the tables are built from the moved ones only.
        if (skip) trace.values.erase(trace.values.begin(), trace.values.begin() + 4);
        TracePage page;
        split_text_tables(trace.values, n, trace.strings, page.strings);
        page.times.assign(trace.times.begin() + skip, trace.times.begin() + skip + n);
        page.values.assign(trace.values.begin(), trace.values.begin() + n * 4);
        trace.times.erase(trace.times.begin(), trace.times.begin() + skip + n);
        trace.values.erase(trace.values.begin(), trace.values.begin() + n * 4);
        trace.tail_count = 0;  // the kept changes index a new table: the tail copy is stale
        return page;
    }

    TracePage page;
    if (skip + n == open) {
        // Everything goes: the lists move into the page.
        page.times = std::move(trace.times);
        page.values = std::move(trace.values);
        trace.times.clear();
        trace.values.clear();
        page.times.erase(page.times.begin(), page.times.begin() + skip);
        page.values.erase(page.values.begin(), page.values.begin() + skip * s);
        return page;
    }
    page.times.assign(trace.times.begin() + skip, trace.times.begin() + skip + n);
    auto vbegin = trace.values.begin() + skip * s;
    page.values.assign(vbegin, vbegin + n * s);
    trace.times.erase(trace.times.begin(), trace.times.begin() + skip + n);
    trace.values.erase(trace.values.begin(), trace.values.begin() + (skip + n) * s);
    return page;
}

std::optional<TracePage> take_overflow_page(Trace& trace) {
    if (trace.times.size() <= kMaxPageChanges) return std::nullopt;
    return take_page(trace, kMaxPageChanges);  // one fewer when the first change is carried
}

std::optional<TracePage> cut_page_before(Trace& trace, std::uint64_t t) {
    const std::size_t n = trace.times.size();
    if (n == 0) return std::nullopt;
    if (trace.times.back() < t) {
        // Only the carried copy is open: it stays as it is.
        if (n == 1 && trace.carried_first) return std::nullopt;
        std::optional<TracePage> page = take_page(trace, n);
        VEXA_CHECK(page.has_value() && !page->times.empty(), "cut_page_before: empty page");
        // Keep the last change open as the trace's current value.
        const std::size_t s = value_size(trace);
        const std::size_t last = page->times.size() - 1;
        trace.times.push_back(page->times[last]);
        if (trace.kind == TraceKind::Text) {
            std::uint32_t index = read_index(page->values.data() + last * 4);
            trace.strings.clear();
            trace.strings.push_back(index < page->strings.size() ? page->strings[index]
                                                                 : std::string_view());
            trace.values.resize(4);
            write_index(trace.values.data(), 0);
        } else {
            trace.values.insert(trace.values.end(), page->values.begin() + last * s,
                                page->values.begin() + (last + 1) * s);
        }
        trace.carried_first = true;
        trace.tail_count = 0;  // a text's carried index is renumbered
        return page;
    }
    if (n == 1) return std::nullopt;
    return take_page(trace, n - 1);
}

void append_page(Trace& trace, TracePage page) {
    if (trace.kind == TraceKind::Text) {
        VEXA_CHECK(page.values.size() % 4 == 0, "append_page: text values of the wrong size");
        auto shift = static_cast<std::uint32_t>(trace.strings.size());
        if (shift != 0) {
            for (std::size_t at = 0; at < page.values.size(); at += 4)
                write_index(page.values.data() + at, read_index(page.values.data() + at) + shift);
        }
        for (std::size_t i = 0; i < page.strings.size(); ++i)
            trace.strings.push_back(page.strings[i]);
    }
    if (trace.times.empty() && trace.values.empty()) {
        trace.times = std::move(page.times);
        trace.values = std::move(page.values);
        return;
    }
    trace.times.insert(trace.times.end(), page.times.begin(), page.times.end());
    trace.values.insert(trace.values.end(), page.values.begin(), page.values.end());
}

// ---- The paged part

std::unique_ptr<PagedTrace> make_paged_trace(TraceKind kind, std::uint32_t width,
                                             std::shared_ptr<PageSource> source) {
    auto paged = std::make_unique<PagedTrace>();
    paged->kind = kind;
    paged->width = width;
    paged->value_size = value_size(kind, width);
    if (kind == TraceKind::Text) paged->texts = std::make_unique<PagedTrace::Texts>();
    paged->source = std::move(source);
    return paged;
}

void add_paged_page(PagedTrace& paged, const PageLocation& location, std::uint64_t first_time,
                    std::uint64_t last_time, std::uint32_t count, const TraceValue& last_value) {
    VEXA_CHECK(count >= 1, "a page holds at least one change");
    VEXA_CHECK(!paged.starts.empty() && !paged.gap_offsets.empty(), "paged trace not prepared");
    VEXA_CHECK(!paged.last_page_trim, "no page follows a cut page");
    paged.starts.push_back(paged.starts.back() + count);
    paged.first_times.push_back(first_time);
    paged.last_times.push_back(last_time);
    paged.page_infos.push_back(location);
    if (paged.kind == TraceKind::Text) {
        VEXA_CHECK(last_value.kind == TraceValueKind::Text, "a text page needs a text value");
        paged.texts->last_texts.push_back(last_value.text);
    } else {
        append_fixed_value(last_value, paged.value_size, paged.last_values);
    }
    paged.gap_offsets.push_back(paged.gap_offsets.back());
    paged.slots.emplace_back();
    paged.flags.push_back(0);
    paged.gap_floors.push_back(std::numeric_limits<std::uint64_t>::max());
}

void set_last_page_summary(PagedTrace& paged, std::uint8_t flag, const ValueSummary& summary,
                           std::uint64_t gap_floor) {
    VEXA_CHECK(!paged.flags.empty(), "a page summary needs a page");
    paged.flags.back() = flag;
    const std::size_t pages = paged.page_infos.size();
    if (summary.kind != ValueSummary::Kind::None || paged.summaries.size() == pages) {
        paged.summaries.resize(pages);
        paged.summaries.back() = summary;
    }
    paged.gap_floors.back() = gap_floor;
}

void add_paged_gap(PagedTrace& paged, const GapEntry& gap, const TraceValue& value) {
    VEXA_CHECK(paged.gap_offsets.size() >= 2, "a gap entry needs a page");
    const std::size_t begin = paged.gap_offsets[paged.gap_offsets.size() - 2];
    VEXA_CHECK(paged.gaps.size() == begin || paged.gaps.back().index < gap.index,
               "gap entries of a page come by ascending index");
    paged.gaps.push_back(gap);
    paged.gap_offsets.back() += 1;
    if (paged.kind == TraceKind::Text) {
        VEXA_CHECK(value.kind == TraceValueKind::Text, "a text page needs a text value");
        paged.texts->gap_texts.push_back(value.text);
    } else {
        append_fixed_value(value, paged.value_size, paged.gap_values);
    }
}

namespace {

// Page p and change k within it of paged change i.
std::pair<std::size_t, std::uint64_t> locate(const PagedTrace& paged, std::uint64_t i) {
    VEXA_CHECK(!paged.starts.empty(), "paged trace without page starts");
    VEXA_CHECK(i < paged.starts.back(), "paged change index past the end");
    auto it = std::upper_bound(paged.starts.begin(), paged.starts.end(), i);
    std::size_t p = static_cast<std::size_t>(it - paged.starts.begin()) - 1;
    return {p, i - paged.starts[p]};
}

TraceValue fixed_value(const PagedTrace& paged, const PagedBytes& values, std::size_t at) {
    const std::size_t s = paged.value_size;
    VEXA_CHECK((at + 1) * s <= values.size(), "paged value past the end");
    switch (paged.kind) {
        case TraceKind::Logic:
            return TraceValue::of_bytes(std::span(values.data() + at * s, s), paged.width);
        case TraceKind::Real:
            return TraceValue::of_real(read_real(values.data() + at * 8));
        case TraceKind::Event:
            return TraceValue::none();
        case TraceKind::Text:
            break;
    }
    VEXA_CHECK(false, "text values are not fixed-size");
    return TraceValue::none();
}

}  // namespace

std::uint64_t paged_time_at(const PagedTrace& paged, std::uint64_t i) {
    auto [p, k] = locate(paged, i);
    VEXA_CHECK(p < paged.first_times.size() && p < paged.last_times.size(),
               "paged trace without page times");
    if (k == 0) return paged.first_times[p];
    if (i + 1 == paged.starts[p + 1]) return paged.last_times[p];
    auto k32 = static_cast<std::uint32_t>(k);
    if (auto [found, pos] = find_gap_entry(paged, p, k32); found) return paged.gaps[pos].time;
    if (auto [found, pos] = find_gap_entry(paged, p, k32 - 1); found)
        return paged.gaps[pos].next_time;
    const TracePage& page = touch_page(paged, p);
    VEXA_CHECK(k < page.times.size(), "decoded page shorter than its count");
    return page.times[k];
}

TraceValue paged_value_at(const PagedTrace& paged, std::uint64_t i) {
    auto [p, k] = locate(paged, i);
    if (i + 1 == paged.starts[p + 1]) {
        if (paged.kind == TraceKind::Text) return TraceValue::of_text(paged.texts->last_texts[p]);
        return fixed_value(paged, paged.last_values, p);
    }
    if (auto [found, pos] = find_gap_entry(paged, p, static_cast<std::uint32_t>(k)); found) {
        if (paged.kind == TraceKind::Text) return TraceValue::of_text(paged.texts->gap_texts[pos]);
        return fixed_value(paged, paged.gap_values, pos);
    }
    return page_value(paged.kind, paged.width, paged.value_size, touch_page(paged, p), k);
}

std::pair<bool, std::size_t> find_gap_entry(const PagedTrace& paged, std::size_t page,
                                            std::uint32_t k) {
    VEXA_CHECK(page + 1 < paged.gap_offsets.size(), "find_gap_entry: page index past the end");
    auto first = paged.gaps.begin() + paged.gap_offsets[page];
    auto last = paged.gaps.begin() + paged.gap_offsets[page + 1];
    if (first == last) return {false, 0};
    auto it = std::upper_bound(first, last, k,
                               [](std::uint32_t key, const GapEntry& e) { return key < e.index; });
    if (it == first) return {false, 0};
    --it;
    return {it->index == k, static_cast<std::size_t>(it - paged.gaps.begin())};
}

const TracePage& touch_page(const PagedTrace& paged, std::size_t page) {
    VEXA_CHECK(page < paged.slots.size(), "touch_page: page index past the end");
    std::uint32_t clock =
        paged.source ? paged.source->use_clock.load(std::memory_order_relaxed) : 0;
    std::lock_guard lock(paged.load_mutex);
    load_page_once(paged, page);
    PageSlot& slot = *paged.slots[page];
    slot.stamp.store(clock, std::memory_order_relaxed);
    return slot.page;
}

TracePage decode_paged_page(const PagedTrace& paged, std::size_t page) {
    VEXA_CHECK(paged.source && paged.source->load, "paged trace without a page loader");
    PageSource& source = *paged.source;
    std::uint64_t count = paged.starts[page + 1] - paged.starts[page];
    if (paged.last_page_trim && page + 1 == paged.page_infos.size()) {
        // The block holds more changes than the page keeps.
        const PagedTrace::BlockTrim& trim = *paged.last_page_trim;
        TracePage out = source.load(source, paged.kind, paged.width, paged.page_infos[page],
                                    paged.first_times[page], trim.block_last_time, trim.block_count);
        const std::size_t keep = std::min<std::size_t>(count, out.times.size());
        out.times.resize(keep);
        out.values.resize(std::min(out.values.size(), keep * paged.value_size));
        return out;
    }
    return source.load(source, paged.kind, paged.width, paged.page_infos[page],
                       paged.first_times[page], paged.last_times[page],
                       static_cast<std::uint32_t>(count));
}

void load_page_once(const PagedTrace& paged, std::size_t page) {
    VEXA_CHECK(page < paged.page_infos.size() && page < paged.first_times.size() &&
                   page < paged.last_times.size() && page + 1 < paged.starts.size() &&
                   page < paged.slots.size(),
               "load_page_once: page index past the end");
    if (paged.slots[page]) return;
    auto slot = std::make_unique<PageSlot>();
    slot->page = decode_paged_page(paged, page);
    PageSource& source = *paged.source;
    source.decoded_size.fetch_add(decoded_page_size(slot->page), std::memory_order_relaxed);
    paged.loaded_pages.fetch_add(1, std::memory_order_relaxed);
    paged.slots[page] = std::move(slot);
}

void cut_last_paged_page(PagedTrace& paged, std::uint64_t time) {
    if (paged.page_infos.empty()) return;
    const std::size_t p = paged.page_infos.size() - 1;
    if (paged.last_times[p] < time) return;
    VEXA_CHECK(paged.first_times[p] < time, "a cut page starts before the cut");
    VEXA_CHECK(!paged.last_page_trim, "a page is cut once");
    const std::uint64_t count = paged.starts[p + 1] - paged.starts[p];
    std::size_t keep = 0;
    std::uint64_t last_time = 0;
    std::vector<std::uint8_t> last_value;
    std::string last_text;
    {
        const TracePage& page = touch_page(paged, p);
        if (page.times.empty()) return;
        keep = static_cast<std::size_t>(
            std::lower_bound(page.times.begin(), page.times.end(), time) - page.times.begin());
        // A damaged page decodes to a placeholder: it keeps at least its first change.
        keep = std::clamp<std::size_t>(keep, 1, page.times.size());
        if (keep >= count) return;
        last_time = page.times[keep - 1];
        const TraceValue v = page_value(paged.kind, paged.width, paged.value_size, page, keep - 1);
        if (paged.kind == TraceKind::Text)
            last_text.assign(v.text);
        else
            append_fixed_value(v, paged.value_size, last_value);
    }
    unload_page(paged, p);  // loaded again with the cut
    paged.last_page_trim =
        PagedTrace::BlockTrim{static_cast<std::uint32_t>(count), paged.last_times[p]};
    paged.starts[p + 1] = paged.starts[p] + keep;
    paged.last_times[p] = last_time;
    if (paged.kind == TraceKind::Text) {
        paged.texts->last_texts.pop_back();
        paged.texts->last_texts.push_back(last_text);
    } else {
        std::copy(last_value.begin(), last_value.end(),
                  paged.last_values.end() - static_cast<std::ptrdiff_t>(paged.value_size));
    }
    // Gap entries whose next change is gone go too.
    std::size_t gaps_kept = paged.gap_offsets[p];
    while (gaps_kept < paged.gap_offsets[p + 1] && paged.gaps[gaps_kept].index + 1 < keep)
        ++gaps_kept;
    while (paged.gaps.size() > gaps_kept) {
        paged.gaps.pop_back();
        if (paged.kind == TraceKind::Text)
            paged.texts->gap_texts.pop_back();
        else
            paged.gap_values.resize(paged.gap_values.size() - paged.value_size);
    }
    paged.gap_offsets[p + 1] = static_cast<std::uint32_t>(gaps_kept);
}

void drop_last_paged_page(PagedTrace& paged) {
    if (paged.page_infos.empty()) return;
    const std::size_t p = paged.page_infos.size() - 1;
    unload_page(paged, p);
    paged.slots.pop_back();
    paged.starts.pop_back();
    paged.first_times.pop_back();
    paged.last_times.pop_back();
    paged.page_infos.pop_back();
    if (paged.kind == TraceKind::Text)
        paged.texts->last_texts.pop_back();
    else
        paged.last_values.resize(paged.last_values.size() - paged.value_size);
    const std::size_t gaps_kept = paged.gap_offsets[p];
    while (paged.gaps.size() > gaps_kept) {
        paged.gaps.pop_back();
        if (paged.kind == TraceKind::Text)
            paged.texts->gap_texts.pop_back();
        else
            paged.gap_values.resize(paged.gap_values.size() - paged.value_size);
    }
    paged.gap_offsets.pop_back();
    paged.flags.pop_back();
    if (paged.summaries.size() > paged.page_infos.size()) paged.summaries.pop_back();
    paged.gap_floors.pop_back();
    paged.last_page_trim.reset();
}

bool unload_page(PagedTrace& paged, std::size_t page) {
    VEXA_CHECK(page < paged.slots.size(), "unload_page: page index past the end");
    std::unique_ptr<PageSlot> slot = std::move(paged.slots[page]);
    if (!slot) return false;
    if (paged.source)
        paged.source->decoded_size.fetch_sub(decoded_page_size(slot->page),
                                             std::memory_order_relaxed);
    paged.loaded_pages.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void trim_page_cache(WaveModel& model, std::uint64_t budget) {
    std::vector<PageSource*> sources;
    for (const Trace& t : model.traces)
        if (t.paged && t.paged->source &&
            std::find(sources.begin(), sources.end(), t.paged->source.get()) == sources.end())
            sources.push_back(t.paged->source.get());
    std::uint64_t used = 0;
    for (PageSource* s : sources) {
        s->use_clock.fetch_add(1, std::memory_order_relaxed);
        used += s->decoded_size.load(std::memory_order_relaxed);
    }
    if (used <= budget) return;
    struct Loaded {
        std::uint32_t stamp;
        std::uint32_t trace;
        std::size_t page;
        bool operator<(const Loaded& o) const {
            return std::tie(stamp, trace, page) < std::tie(o.stamp, o.trace, o.page);
        }
    };
    std::vector<Loaded> loaded;
    for (std::uint32_t i = 0; i < model.traces.size(); ++i) {
        const PagedTrace* paged = model.traces[i].paged.get();
        if (!paged || paged->loaded_pages.load(std::memory_order_relaxed) == 0) continue;
        for (std::size_t p = 0; p < paged->slots.size(); ++p)
            if (paged->slots[p])
                loaded.push_back({paged->slots[p]->stamp.load(std::memory_order_relaxed), i, p});
    }
    std::sort(loaded.begin(), loaded.end());
    const std::uint64_t target = budget / 4 * 3;
    for (const Loaded& l : loaded) {
        if (used <= target) break;
        PagedTrace& paged = *model.traces[l.trace].paged;
        const std::uint64_t size = decoded_page_size(paged.slots[l.page]->page);
        if (unload_page(paged, l.page)) used -= std::min(used, size);
    }
}

std::uint64_t decoded_page_size(const TracePage& page) {
    std::uint64_t size = page.times.size() * 8 + page.values.size() + 64;
    size += page.strings.byte_size() + 24 * page.strings.size();
    return size;
}

TraceValue page_value(TraceKind kind, std::uint32_t width, std::uint32_t value_size,
                      const TracePage& page, std::size_t b) {
    const std::size_t s = value_size;
    VEXA_CHECK((b + 1) * s <= page.values.size(), "page_value: index past the page's values");
    const std::uint8_t* at = page.values.data() + b * s;
    switch (kind) {
        case TraceKind::Logic:
            return TraceValue::of_bytes(std::span(at, s), width);
        case TraceKind::Real:
            VEXA_CHECK(s == 8, "page_value: real values are 8 bytes");
            return TraceValue::of_real(read_real(at));
        case TraceKind::Text: {
            VEXA_CHECK(s == 4, "page_value: text values are 4 bytes");
            std::uint32_t index = read_index(at);
            return TraceValue::of_text(index < page.strings.size() ? page.strings[index]
                                                                   : std::string_view());
        }
        case TraceKind::Event:
            return TraceValue::none();
    }
    return TraceValue::none();
}

void put_value(const TraceValue& value, std::vector<std::uint8_t>& buffer) {
    switch (value.kind) {
        case TraceValueKind::Bytes:
            buffer.insert(buffer.end(), value.bytes.begin(), value.bytes.end());
            break;
        case TraceValueKind::Real:
            put_f64(buffer, value.real);
            break;
        case TraceValueKind::Text:
            put_bytes(buffer, value.text);
            break;
        case TraceValueKind::None:
            break;
    }
}

namespace {

// The last page whose first time is at or before `time`.
std::optional<std::size_t> page_at_or_before(const PagedTrace& paged, std::uint64_t time) {
    auto it = std::upper_bound(paged.first_times.begin(), paged.first_times.end(), time);
    if (it == paged.first_times.begin()) return std::nullopt;
    return static_cast<std::size_t>(it - paged.first_times.begin()) - 1;
}

bool in_open_part(const Trace& trace, std::uint64_t time) {
    return !trace.times.empty() && time >= trace.times.front();
}

std::size_t pages_of(const PagedTrace& paged) { return paged.page_infos.size(); }

PageSummary summary_of(const PagedTrace& paged, std::size_t p) {
    PageSummary s;
    if (p < paged.summaries.size()) s.summary = paged.summaries[p];
    s.first_time = paged.first_times[p];
    s.last_time = paged.last_times[p];
    s.first_index = paged.starts[p];
    s.end_index = paged.starts[p + 1];
    s.flag = p < paged.flags.size() ? paged.flags[p] : 0;
    return s;
}

std::uint64_t gap_floor_of(const PagedTrace& paged, std::size_t p) {
    return p < paged.gap_floors.size() ? paged.gap_floors[p]
                                       : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

std::optional<std::uint64_t> page_index_at(const PagedTrace& paged, std::uint64_t time) {
    if (pages_of(paged) == 0) return std::nullopt;
    auto a = page_at_or_before(paged, time);
    if (!a) return std::nullopt;
    if (time >= paged.last_times[*a]) return paged.starts[*a + 1] - 1;
    const TracePage& page = touch_page(paged, *a);
    const std::size_t n = static_cast<std::size_t>(
        std::upper_bound(page.times.begin(), page.times.end(), time) - page.times.begin());
    if (n == 0) return paged.starts[*a] == 0 ? std::nullopt : std::optional(paged.starts[*a] - 1);
    return paged.starts[*a] + n - 1;
}

std::optional<std::uint64_t> trace_index_at(const Trace& trace, std::uint64_t time) {
    if (in_open_part(trace, time)) {
        const std::uint64_t before = trace.paged ? paged_len(*trace.paged) : 0;
        const std::size_t n = static_cast<std::size_t>(
            std::upper_bound(trace.times.begin(), trace.times.end(), time) - trace.times.begin());
        return before + n - 1;
    }
    if (trace.paged) return page_index_at(*trace.paged, time);
    return std::nullopt;
}

ChangeLookup change_index_at(const Trace& trace, std::uint64_t time, double resolution) {
    auto at = [](std::uint64_t i) { return ChangeLookup{ChangeLookup::Kind::At, i}; };
    if (in_open_part(trace, time)) return at(*trace_index_at(trace, time));
    if (!trace.paged || pages_of(*trace.paged) == 0) return {};
    const PagedTrace& paged = *trace.paged;
    auto c = page_at_or_before(paged, time);
    if (!c) return {};
    if (time >= paged.last_times[*c]) return at(paged.starts[*c + 1] - 1);
    const std::size_t g0 = paged.gap_offsets[*c], g1 = paged.gap_offsets[*c + 1];
    std::size_t last = g1;
    for (std::size_t g = g0; g < g1 && paged.gaps[g].time <= time; ++g) last = g;
    if (last != g1 && time < paged.gaps[last].next_time)
        return at(paged.starts[*c] + paged.gaps[last].index);
    if (resolution > static_cast<double>(gap_floor_of(paged, *c))) return {ChangeLookup::Kind::Dense, 0};
    auto exact = page_index_at(paged, time);
    if (!exact) return {};
    return at(*exact);
}

std::optional<PageSummary> page_summary_at(const Trace& trace, std::uint64_t index) {
    if (!trace.paged || index >= paged_len(*trace.paged)) return std::nullopt;
    const PagedTrace& paged = *trace.paged;
    auto it = std::upper_bound(paged.starts.begin(), paged.starts.end(), index);
    const std::size_t b = static_cast<std::size_t>(it - paged.starts.begin()) - 1;
    return summary_of(paged, b);
}

std::vector<PageSummary> page_summaries_in(const Trace& trace, std::uint64_t start,
                                           std::uint64_t end) {
    std::vector<PageSummary> out;
    if (!trace.paged) return out;
    const PagedTrace& paged = *trace.paged;
    std::size_t p = page_at_or_before(paged, start).value_or(0);
    for (; p < pages_of(paged) && paged.first_times[p] <= end; ++p) out.push_back(summary_of(paged, p));
    return out;
}

void for_each_change(const PagedTrace& paged, std::uint64_t first, std::uint64_t end,
                     ChangeVisitor visit, void* context) {
    if (first >= end || pages_of(paged) == 0) return;
    auto it = std::upper_bound(paged.starts.begin(), paged.starts.end(), first);
    std::size_t c = static_cast<std::size_t>(it - paged.starts.begin()) - 1;
    for (; c < pages_of(paged) && paged.starts[c] < end; ++c) {
        TracePage scratch;
        const TracePage* page = nullptr;
        {
            std::lock_guard lock(paged.load_mutex);
            if (paged.slots[c]) page = &paged.slots[c]->page;
        }
        if (!page) {
            scratch = decode_paged_page(paged, c);
            page = &scratch;
        }
        const std::uint64_t lo = std::max(first, paged.starts[c]);
        const std::uint64_t hi = std::min(paged.starts[c + 1], end);
        for (std::uint64_t i = lo; i < hi; ++i) {
            const std::size_t k = static_cast<std::size_t>(i - paged.starts[c]);
            if (k >= page->times.size()) break;
            TraceValue v;
            if (paged.kind == TraceKind::Text) {
                std::uint32_t index = 0;
                std::memcpy(&index, page->values.data() + k * 4, 4);
                v = TraceValue::of_text(index < page->strings.size() ? page->strings[index]
                                                                      : std::string_view());
            } else {
                v = page_value(paged.kind, paged.width, paged.value_size, *page, k);
            }
            visit(context, page->times[k], v);
        }
    }
}

std::optional<std::uint64_t> page_end_at(const Trace& trace, std::uint64_t time) {
    if (in_open_part(trace, time) || !trace.paged || pages_of(*trace.paged) == 0) return std::nullopt;
    const PagedTrace& paged = *trace.paged;
    auto a = page_at_or_before(paged, time);
    if (!a || time >= paged.last_times[*a]) return std::nullopt;
    return paged.last_times[*a];
}

bool change_followed_closely(const Trace& trace, std::uint64_t index, double resolution) {
    if (!trace.paged || index >= paged_len(*trace.paged)) return false;
    const PagedTrace& paged = *trace.paged;
    auto it = std::upper_bound(paged.starts.begin(), paged.starts.end(), index);
    const std::size_t b = static_cast<std::size_t>(it - paged.starts.begin()) - 1;
    if (index + 1 == paged.starts[b + 1]) return false;
    const auto k = static_cast<std::uint32_t>(index - paged.starts[b]);
    if (auto [found, pos] = find_gap_entry(paged, b, k); found)
        return resolution > static_cast<double>(paged.gaps[pos].next_time - paged.gaps[pos].time);
    return resolution > static_cast<double>(gap_floor_of(paged, b));
}

std::uint64_t total_change_count(const WaveModel& model) {
    std::uint64_t n = 0;
    for (const Trace& t : model.traces) n += (t.paged ? paged_len(*t.paged) : 0) + t.times.size();
    return n;
}

}  // namespace vexa::wave
