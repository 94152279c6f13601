#pragma once
// Paged change storage: cutting pages off a trace's open part, appending decoded pages, and the
// paged part of a trace whose older changes stay in a database file until a lookup needs them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "wave/inline_vec.h"
#include "wave/wave_model.h"

namespace vexa::wave {

// A run of changes of one trace.
struct TracePage {
    std::vector<std::uint64_t> times;
    std::vector<std::uint8_t> values;  // value_size bytes each
    StringTable strings;               // Text: the page's own table that values index

    std::size_t size() const { return times.size(); }
};

// Cuts the first n open changes into a page. A carried first change is dropped first (it went
// out with the previous page). Absent when nothing is cut.
std::optional<TracePage> take_page(Trace& trace, std::size_t n);
// Cuts what can no longer change at time `t`: everything when the last change is before t (the
// last one then stays open as a carried copy), else everything but the last change.
std::optional<TracePage> cut_page_before(Trace& trace, std::uint64_t t);
// Cuts a page off the front while the open part holds more changes than one page may (a
// producer that did not cut as it pushed). Absent once the rest fits in a page.
std::optional<TracePage> take_overflow_page(Trace& trace);
// Appends a decoded page to the open part; Text indexes are shifted past the trace's strings.
void append_page(Trace& trace, TracePage page);

// Where a page's coded bytes lie in the database file and how they are coded.
struct PageLocation {
    std::uint64_t offset = 0;
    std::uint32_t stored_length = 0;
    std::uint32_t raw_length = 0;
    std::uint8_t codec = 0;  // BlockCodec
};

// A kept gap of a page: change `index` at `time`, and the next change at `next_time`.
struct GapEntry {
    std::uint64_t time = 0;
    std::uint64_t next_time = 0;
    std::uint32_t index = 0;
};

// Positional reads of an open database file; may be called from several threads at once.
class PageFile {
public:
    virtual ~PageFile() = default;
    // Fills `out` from `offset`; the error text when that is not possible (end of file included).
    virtual std::optional<std::string> read_at(std::uint64_t offset,
                                               std::span<std::uint8_t> out) const = 0;
    // The file's length now, through the open file; none when it cannot be had.
    virtual std::optional<std::uint64_t> length() const { return std::nullopt; }
};

struct PageSource;

// Reads and decodes one page. Never fails: a damaged page gives a placeholder page and the first
// error is kept in the source. The database reader provides it.
using PageLoader = TracePage (*)(PageSource& source, TraceKind kind, std::uint32_t width,
                                 const PageLocation& location, std::uint64_t first_time,
                                 std::uint64_t last_time, std::uint32_t count);

// Shared by all paged traces of one database.
struct PageSource {
    std::string label;  // names the database in the first error
    std::string path;   // the file's path, for messages
    bool delete_on_drop = false;  // the file was removed once it was open: it goes with the source
    std::unique_ptr<PageFile> file;
    PageLoader load = nullptr;
    std::mutex error_mutex;
    std::optional<std::string> first_error;      // guarded by error_mutex
    std::atomic<std::uint64_t> decoded_size{0};  // estimated bytes of decoded pages
    std::atomic<std::uint32_t> use_clock{0};     // advanced by the owner
};

// A decoded page, kept until the cache is trimmed.
struct PageSlot {
    TracePage page;
    std::atomic<std::uint32_t> stamp{0};  // use clock of the last use
};

// What a page header tells of the values of a page.
struct ValueSummary {
    enum class Kind : std::uint8_t { None, Integer, Real };
    Kind kind = Kind::None;
    std::uint64_t unsigned_min = 0, unsigned_max = 0;
    std::int64_t signed_min = 0, signed_max = 0;
    double real_min = 0, real_max = 0;
    bool operator==(const ValueSummary&) const = default;
};

// Values of a paged trace: one page's or a few gap entries' in place.
using PagedBytes = InlineVec<std::uint8_t, 16>;

// The changes of a database file held as pages; per-page data answers many lookups without
// decoding. Built by the viewer's reader with make_paged_trace and add_paged_page.
struct PagedTrace {
    TraceKind kind = TraceKind::Logic;
    std::uint32_t width = 0;
    std::uint32_t value_size = 0;
    // Per page, held in place for the first page or two: most traces of a large design have one.
    InlineVec<std::uint64_t, 2> starts{0};  // P + 1 change indexes
    InlineVec<std::uint64_t, 1> first_times;
    InlineVec<std::uint64_t, 1> last_times;
    InlineVec<PageLocation, 1> page_infos;
    PagedBytes last_values;                 // value_size bytes per page
    std::vector<GapEntry> gaps;
    InlineVec<std::uint32_t, 2> gap_offsets{0};  // P + 1 positions into gaps
    PagedBytes gap_values;                      // value_size bytes per gap entry
    // Text traces only: the last text of each page and the text of each gap entry.
    struct Texts {
        StringTable last_texts;
        StringTable gap_texts;
    };
    std::unique_ptr<Texts> texts;
    InlineVec<std::uint8_t, 8> flags;           // per page: bit 0 of the header flags
    // Per page up to the last page that has one; pages past its end have none.
    std::vector<ValueSummary> summaries;
    // Per page: the longest gap between two changes that no gap entry lists (the maximum when
    // the header tells none).
    InlineVec<std::uint64_t, 1> gap_floors;
    // Per page: the decoded page while it is loaded. Loads take load_mutex, so a page is
    // decoded once however many threads need it; unloading needs exclusive access.
    mutable InlineVec<std::unique_ptr<PageSlot>, 1> slots;
    mutable std::mutex load_mutex;
    std::shared_ptr<PageSource> source;
    mutable std::atomic<std::uint32_t> loaded_pages{0};
    // Set when the last page keeps only the first changes of its block (a page cut at the end
    // of an unfinished file): the block's own change count and last time, for decoding it.
    struct BlockTrim {
        std::uint32_t block_count = 0;
        std::uint64_t block_last_time = 0;
    };
    std::optional<BlockTrim> last_page_trim;
};

std::unique_ptr<PagedTrace> make_paged_trace(TraceKind kind, std::uint32_t width,
                                             std::shared_ptr<PageSource> source);
// Appends page data: `count` changes (at least 1) and the value of the last one.
void add_paged_page(PagedTrace& paged, const PageLocation& location, std::uint64_t first_time,
                    std::uint64_t last_time, std::uint32_t count, const TraceValue& last_value);
// The last page's flag, value summary and gap floor.
void set_last_page_summary(PagedTrace& paged, std::uint8_t flag, const ValueSummary& summary,
                           std::uint64_t gap_floor);
// Appends a gap entry to the last page added; entries of a page come by ascending index.
void add_paged_gap(PagedTrace& paged, const GapEntry& gap, const TraceValue& value);

// Cuts the last page to its changes before `time` (the page must start before it): decodes the
// page once to find them and keeps its block for later loads. Nothing changes when the page ends
// before `time`. No page may be added after a cut one.
void cut_last_paged_page(PagedTrace& paged, std::uint64_t time);

// Removes the last page (cut or not) with its decoded copy; needs exclusive access.
void drop_last_paged_page(PagedTrace& paged);

inline std::uint64_t paged_len(const PagedTrace& paged) {
    return paged.starts.empty() ? 0 : paged.starts.back();
}
std::uint64_t paged_time_at(const PagedTrace& paged, std::uint64_t i);
TraceValue paged_value_at(const PagedTrace& paged, std::uint64_t i);

// (found, position in the whole gap list) of change k of page p.
std::pair<bool, std::size_t> find_gap_entry(const PagedTrace& paged, std::size_t page,
                                            std::uint32_t k);
// The decoded page, loading it on first use; stamps it with the source's use clock.
const TracePage& touch_page(const PagedTrace& paged, std::size_t page);
// Reads and decodes page p without caching it.
TracePage decode_paged_page(const PagedTrace& paged, std::size_t page);
// Loads page p into its slot unless it is loaded; the caller holds load_mutex.
void load_page_once(const PagedTrace& paged, std::size_t page);
// Frees a loaded page and takes its size off the source's count; false when it was not loaded.
// Needs exclusive access: no reference into the page may be in use.
bool unload_page(PagedTrace& paged, std::size_t page);
// Advances the use clock of the model's paged traces; when their decoded pages take more than
// `budget` bytes, unloads the least recently used ones until three quarters of it remain.
void trim_page_cache(WaveModel& model, std::uint64_t budget);
// Estimated memory of a decoded page.
std::uint64_t decoded_page_size(const TracePage& page);

// Value b of a page.
TraceValue page_value(TraceKind kind, std::uint32_t width, std::uint32_t value_size,
                      const TracePage& page, std::size_t b);
// Appends a value in the delta value encoding: Bytes as is, Real 8 bytes little-endian, Text a
// varint length and the bytes, None nothing.
void put_value(const TraceValue& value, std::vector<std::uint8_t>& buffer);

// Reads over a trace's pages and open part. Times are searched by upper bound: a time equal to a
// change's time selects it, and among equal times the last one.

// The last change at or before `time`.
std::optional<std::uint64_t> trace_index_at(const Trace& trace, std::uint64_t time);
std::optional<std::uint64_t> page_index_at(const PagedTrace& paged, std::uint64_t time);

struct ChangeLookup {
    enum class Kind : std::uint8_t { None, At, Dense };
    Kind kind = Kind::None;
    std::uint64_t index = 0;  // At
    bool operator==(const ChangeLookup&) const = default;
};
// The change in effect at `time` for a caller that draws `resolution` time units as one: Dense
// where every gap left in the page is shorter, without reading the page.
ChangeLookup change_index_at(const Trace& trace, std::uint64_t time, double resolution);

struct PageSummary {
    ValueSummary summary;
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    std::uint64_t first_index = 0;
    std::uint64_t end_index = 0;  // one past the last change
    std::uint8_t flag = 0;
    bool operator==(const PageSummary&) const = default;
};
std::optional<PageSummary> page_summary_at(const Trace& trace, std::uint64_t index);
// From the page holding `start` (or the first) while pages begin at or before `end`.
std::vector<PageSummary> page_summaries_in(const Trace& trace, std::uint64_t start,
                                           std::uint64_t end);
// The visitor of for_each_change: called with each change's time and value.
using ChangeVisitor = void (*)(void* context, std::uint64_t time, const TraceValue& value);
// Visits the paged changes first <= i < end in order; pages not loaded are decoded for the visit
// only, so a long scan neither fills the cache nor changes any use stamp.
void for_each_change(const PagedTrace& paged, std::uint64_t first, std::uint64_t end,
                     ChangeVisitor visit, void* context);
template <class F>
void for_each_change(const PagedTrace& paged, std::uint64_t first, std::uint64_t end, F&& f) {
    for_each_change(
        paged, first, end,
        [](void* c, std::uint64_t t, const TraceValue& v) { (*static_cast<F*>(c))(t, v); },
        const_cast<void*>(static_cast<const void*>(&f)));
}
// The last time of the page whose span holds `time`; none past a page or in the open part.
std::optional<std::uint64_t> page_end_at(const Trace& trace, std::uint64_t time);
// Whether the next change comes sooner than `resolution`, as the summaries tell.
bool change_followed_closely(const Trace& trace, std::uint64_t index, double resolution);
// Changes of every trace, paged and open.
std::uint64_t total_change_count(const WaveModel& model);

}  // namespace vexa::wave
