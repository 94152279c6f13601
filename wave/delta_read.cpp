#include "wave/delta_read.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/check.h"
#include "platform/hash_map.h"
#include "wave/zvw_format.h"
#include "wave/codec.h"
#include "wave/reader.h"
#include "wave/trace_pages.h"
#include "wave/vcd.h"
#include "wave/wave_file.h"

namespace vexa::wave {

namespace {

constexpr std::string_view kDamaged = "a damaged block of delta cycles";

std::unexpected<WaveError> damaged() { return std::unexpected(invalid_data(std::string(kDamaged))); }

struct Cursor {
    ByteSpan bytes;
    std::size_t pos = 0;
    std::size_t left() const { return bytes.size() - pos; }
    bool varint(std::uint64_t& out) {
        out = 0;
        for (unsigned i = 0; i < 10; ++i) {
            if (pos >= bytes.size()) return false;
            const std::uint8_t b = bytes[pos++];
            if (i == 9) {
                if (b > 1) return false;
                out |= std::uint64_t{b} << 63;
                return true;
            }
            out |= std::uint64_t{b & 0x7Fu} << (7 * i);
            if (b < 0x80) return true;
        }
        return false;
    }
};

OwnedValue trace_value_owned(const Trace& t, std::uint64_t i) { return own_value(trace_value_at(t, i)); }

// The trace's value at `time`, owned; none before its first change.
std::optional<OwnedValue> value_at(const WaveModel& model, std::uint32_t trace, std::uint64_t time) {
    if (trace >= model.traces.size()) return std::nullopt;
    const Trace& t = model.traces[trace];
    auto i = trace_index_at(t, time);
    if (!i) return std::nullopt;
    return trace_value_owned(t, *i);
}

PageSource* source_of(const DeltaIndex& index) { return index.source.get(); }

}  // namespace

const DecodedCycle& cycle_of_ref(const CycleRef& ref) { return ref.block->steps[ref.step].cycles[ref.cycle]; }

std::optional<OwnedValue> decoded_value(const DecodedDeltaBlock& block, const DecodedChange& change,
                                        const WaveModel& model) {
    if (!change.has_value) return std::nullopt;
    OwnedValue v;
    const Trace& t = model.traces[change.trace];
    switch (t.kind) {
        case TraceKind::Logic: {
            v.kind = TraceValueKind::Bytes;
            v.width = t.width;
            const auto from = block.bytes.begin() + change.value;
            v.bytes.assign(from, from + static_cast<std::ptrdiff_t>(value_size(t)));
            break;
        }
        case TraceKind::Real: {
            v.kind = TraceValueKind::Real;
            std::uint64_t bits = 0;
            for (int b = 0; b < 8; ++b) bits |= std::uint64_t{block.bytes[change.value + b]} << (8 * b);
            v.real = std::bit_cast<double>(bits);
            break;
        }
        case TraceKind::Text:
            v.kind = TraceValueKind::Text;
            v.text = block.texts[change.value];
            break;
        case TraceKind::Event:
            break;
    }
    return v;
}

std::expected<DecodedDeltaBlock, WaveError> decode_delta_block(ByteSpan bytes, std::uint64_t first_time,
                                                               const WaveModel& model) {
    DecodedDeltaBlock out;
    Cursor in{bytes};
    std::uint64_t time = first_time;
    while (in.left() > 0) {
        std::uint64_t step_add = 0, cycles = 0;
        if (!in.varint(step_add) || __builtin_add_overflow(time, step_add, &time)) return damaged();
        if (!in.varint(cycles) || cycles > in.left()) return damaged();
        DecodedStep step;
        step.time = time;
        std::uint32_t delta = 0;
        for (std::uint64_t c = 0; c < cycles; ++c) {
            std::uint64_t delta_add = 0, changes = 0;
            if (!in.varint(delta_add) || delta_add > UINT32_MAX ||
                __builtin_add_overflow(delta, static_cast<std::uint32_t>(delta_add), &delta))
                return damaged();
            if (!in.varint(changes) || changes > in.left()) return damaged();
            DecodedCycle cycle;
            cycle.delta = delta;
            cycle.changes.reserve(changes);
            for (std::uint64_t k = 0; k < changes; ++k) {
                std::uint64_t key = 0;
                if (!in.varint(key) || key > (std::uint64_t{1} << 33) - 1) return damaged();
                const std::uint64_t trace = key / 2;
                if (trace >= model.traces.size()) return damaged();
                DecodedChange& change = cycle.changes.emplace_back();
                change.trace = static_cast<std::uint32_t>(trace);
                if (key % 2) {
                    const Trace& t = model.traces[trace];
                    change.has_value = true;
                    switch (t.kind) {
                        case TraceKind::Logic: {
                            const std::size_t n = value_size(t);
                            if (n > in.left() || out.bytes.size() > UINT32_MAX - n) return damaged();
                            change.value = static_cast<std::uint32_t>(out.bytes.size());
                            out.bytes.insert(out.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(in.pos),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(in.pos + n));
                            in.pos += n;
                            break;
                        }
                        case TraceKind::Real: {
                            if (in.left() < 8 || out.bytes.size() > UINT32_MAX - 8) return damaged();
                            change.value = static_cast<std::uint32_t>(out.bytes.size());
                            out.bytes.insert(out.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(in.pos),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(in.pos + 8));
                            in.pos += 8;
                            break;
                        }
                        case TraceKind::Text: {
                            std::uint64_t n = 0;
                            if (!in.varint(n) || n > in.left() || out.texts.size() >= UINT32_MAX) return damaged();
                            change.value = static_cast<std::uint32_t>(out.texts.size());
                            out.texts.push_back(
                                vcd_text(std::string_view(reinterpret_cast<const char*>(bytes.data()) + in.pos, n)));
                            in.pos += n;
                            break;
                        }
                        case TraceKind::Event:
                            break;
                    }
                }
            }
            std::uint64_t processes = 0;
            if (!in.varint(processes) || processes > in.left()) return damaged();
            cycle.processes.reserve(processes);
            for (std::uint64_t k = 0; k < processes; ++k) {
                std::uint64_t id = 0;
                if (!in.varint(id) || id > UINT32_MAX) return damaged();
                cycle.processes.push_back(static_cast<std::uint32_t>(id));
            }
            step.cycles.push_back(std::move(cycle));
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

std::shared_ptr<const DecodedDeltaBlock> delta_block(const DeltaIndex& index, std::size_t i,
                                                     const WaveModel& model) {
    VEXA_CHECK(i < index.blocks.size(), "delta block index past the blocks");
    DeltaBlockCache& cache = *index.cache;
    {
        std::lock_guard lock(cache.mutex);
        for (std::size_t k = 0; k < cache.blocks.size(); ++k)
            if (cache.blocks[k].first == i) {
                auto hit = cache.blocks[k];
                cache.blocks.erase(cache.blocks.begin() + static_cast<std::ptrdiff_t>(k));
                cache.blocks.insert(cache.blocks.begin(), hit);
                return hit.second;
            }
    }
    const DeltaIndexEntry& entry = index.blocks[i];
    std::expected<DecodedDeltaBlock, WaveError> decoded = damaged();
    try {
        if (entry.place) {
            PageSource* source = source_of(index);
            if (source && source->file) {
                auto raw = read_file_delta_block(*source->file, *entry.place);
                decoded = raw ? decode_delta_block(*raw, entry.first_time, model)
                              : std::expected<DecodedDeltaBlock, WaveError>(std::unexpected(raw.error()));
            }
        } else {
            decoded = decode_delta_block(entry.bytes, entry.first_time, model);
        }
    } catch (const std::bad_alloc&) {
        decoded = std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    }
    auto block = std::make_shared<DecodedDeltaBlock>();
    if (decoded) {
        *block = std::move(*decoded);
    } else if (PageSource* source = source_of(index)) {
        record_first_error(*source, "the delta cycles of a time step: " + decoded.error().message);
    }
    std::lock_guard lock(cache.mutex);
    cache.blocks.insert(cache.blocks.begin(), {i, block});
    if (cache.blocks.size() > kDeltaCacheBlocks) cache.blocks.resize(kDeltaCacheBlocks);
    return block;
}

std::optional<std::uint64_t> next_delta_time(const WaveModel& model, std::uint64_t time) {
    const auto& blocks = model.delta_index.blocks;
    auto it = std::upper_bound(blocks.begin(), blocks.end(), time,
                               [](std::uint64_t t, const DeltaIndexEntry& e) { return t < e.last_time; });
    if (it == blocks.end()) return std::nullopt;
    if (time < it->first_time) return it->first_time;
    auto block = delta_block(model.delta_index, static_cast<std::size_t>(it - blocks.begin()), model);
    for (const DecodedStep& s : block->steps)
        if (s.time > time) return s.time;
    if (it + 1 == blocks.end()) return std::nullopt;
    return (it + 1)->first_time;
}

std::optional<std::uint64_t> previous_delta_time(const WaveModel& model, std::uint64_t time) {
    const auto& blocks = model.delta_index.blocks;
    auto it = std::upper_bound(blocks.begin(), blocks.end(), time,
                               [](std::uint64_t t, const DeltaIndexEntry& e) { return t < e.first_time; });
    if (it == blocks.begin()) return std::nullopt;
    --it;
    if (time >= it->last_time) return it->last_time;
    auto block = delta_block(model.delta_index, static_cast<std::size_t>(it - blocks.begin()), model);
    std::optional<std::uint64_t> best;
    for (const DecodedStep& s : block->steps)
        if (s.time <= time) best = s.time;
    return best;
}

std::optional<std::vector<CycleRef>> cycles_at(const WaveModel& model, std::uint64_t time) {
    const auto& blocks = model.delta_index.blocks;
    std::vector<CycleRef> out;
    // Blocks are in time order: those whose span holds the time form one run.
    auto it = std::lower_bound(blocks.begin(), blocks.end(), time,
                               [](const DeltaIndexEntry& e, std::uint64_t t) { return e.last_time < t; });
    for (; it != blocks.end() && it->first_time <= time; ++it) {
        if (it->last_time < time) continue;
        auto block = delta_block(model.delta_index, static_cast<std::size_t>(it - blocks.begin()), model);
        auto s = std::lower_bound(block->steps.begin(), block->steps.end(), time,
                                  [](const DecodedStep& step, std::uint64_t t) { return step.time < t; });
        for (; s != block->steps.end() && s->time == time; ++s)
            for (std::size_t c = 0; c < s->cycles.size(); ++c)
                out.push_back(CycleRef{block, static_cast<std::size_t>(s - block->steps.begin()), c});
    }
    if (out.empty()) return std::nullopt;
    return out;
}

namespace {

// A 64-bit slot per trace: a flat table when the step touches many of the model's traces, a hash
// map when it touches few of very many.
class TraceSlots {
public:
    TraceSlots(std::size_t traces, std::size_t changes) : dense_(traces <= 4 * changes + 4096) {
        if (dense_) flat_.assign(traces, kEmpty);
    }
    const std::uint64_t* get(std::uint32_t trace) const {
        if (!dense_) return map_.get(trace);
        return trace < flat_.size() && flat_[trace] != kEmpty ? &flat_[trace] : nullptr;
    }
    void set(std::uint32_t trace, std::uint64_t v) {
        if (!dense_) map_[trace] = v;
        else if (trace < flat_.size()) flat_[trace] = v;
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    bool dense_;
    std::vector<std::uint64_t> flat_;
    platform::HashMap<std::uint32_t, std::uint64_t> map_;
};

}  // namespace

namespace {

// The rows of the cycles that `fill` picks (their first `keep` changes, with values) into `out`,
// whose cycles are those of `refs`. Every change of the step is walked for the values before and
// after, but only picked rows are built.
template <class Pick>
void fill_cycles(const WaveModel& model, std::uint64_t time, const std::vector<CycleRef>& refs, std::size_t keep,
                 StepDeltas& out, Pick fill) {
    // A change's place in the step: its cycle's index in `refs` and its index in the cycle.
    auto place = [](std::size_t r, std::size_t k) { return std::uint64_t(r) << 32 | std::uint64_t(k); };
    bool any = false;
    for (std::size_t r = 0; r < refs.size() && !any; ++r) any = fill(r);
    if (!any) return;
    std::size_t total = 0;
    for (const CycleRef& r : refs) total += cycle_of_ref(r).changes.size();
    TraceSlots last(model.traces.size(), total);  // trace -> the place of its last change
    for (std::size_t r = 0; r < refs.size(); ++r) {
        const DecodedCycle& cycle = cycle_of_ref(refs[r]);
        for (std::size_t k = 0; k < cycle.changes.size(); ++k) last.set(cycle.changes[k].trace, place(r, k));
    }
    // The value a change left: the trace's own at the step's end for its last change there (or
    // one recorded without a value), else the recorded one.
    auto after_of = [&](const CycleRef& ref, const DecodedChange& c, std::uint64_t at) {
        std::optional<OwnedValue> after;
        if (!c.has_value || *last.get(c.trace) == at) after = value_at(model, c.trace, time);
        if (!after) after = decoded_value(*ref.block, c, model);
        return after ? std::move(*after) : OwnedValue{};
    };
    TraceSlots previous(model.traces.size(), total);  // trace -> the place of its change before
    for (std::size_t r = 0; r < refs.size(); ++r) {
        const DecodedCycle& cycle = cycle_of_ref(refs[r]);
        const bool picked = fill(r);
        StepCycle& sc = out.cycles[r];
        if (picked) {
            sc.changes.clear();
            sc.changes.reserve(std::min(keep, cycle.changes.size()));
            sc.filled = true;
        }
        for (std::size_t k = 0; k < cycle.changes.size(); ++k) {
            const DecodedChange& c = cycle.changes[k];
            if (picked && k < keep) {
                StepChange ch;
                ch.trace = c.trace;
                if (const std::uint64_t* p = previous.get(c.trace)) {
                    const CycleRef& ref = refs[*p >> 32];
                    ch.before = after_of(ref, cycle_of_ref(ref).changes[*p & 0xFFFFFFFFu], *p);
                } else if (time > 0) {
                    ch.before = value_at(model, c.trace, time - 1);
                }
                ch.after = after_of(refs[r], c, place(r, k));
                sc.changes.push_back(std::move(ch));
            }
            previous.set(c.trace, place(r, k));
        }
    }
}

}  // namespace

std::optional<StepDeltas> read_step_deltas(const WaveModel& model, std::uint64_t time, std::size_t keep,
                                           std::size_t fill_up_to) {
    auto refs = cycles_at(model, time);
    if (!refs) return std::nullopt;
    StepDeltas out;
    out.time = time;
    for (const CycleRef& r : *refs) {
        const DecodedCycle& cycle = cycle_of_ref(r);
        StepCycle sc;
        sc.delta = cycle.delta;
        sc.change_count = cycle.changes.size();
        sc.process_count = cycle.processes.size();
        sc.processes.assign(cycle.processes.begin(),
                            cycle.processes.begin() + static_cast<std::ptrdiff_t>(std::min(keep, cycle.processes.size())));
        sc.filled = false;
        out.cycles.push_back(std::move(sc));
    }
    fill_cycles(model, time, *refs, keep, out, [&](std::size_t r) {
        return out.cycles[r].change_count + out.cycles[r].process_count <= fill_up_to;
    });
    return out;
}

bool fill_step_cycle(const WaveModel& model, StepDeltas& step, std::size_t index, std::size_t keep) {
    if (index >= step.cycles.size() || step.cycles[index].filled) return false;
    auto refs = cycles_at(model, step.time);
    if (!refs || refs->size() != step.cycles.size()) return false;
    fill_cycles(model, step.time, *refs, keep, step, [&](std::size_t r) { return r == index; });
    return true;
}

std::optional<std::uint32_t> last_change_delta(const WaveModel& model, std::uint32_t trace, std::uint64_t time) {
    auto refs = cycles_at(model, time);
    if (!refs) return std::nullopt;
    for (auto it = refs->rbegin(); it != refs->rend(); ++it) {
        const DecodedCycle& c = cycle_of_ref(*it);
        for (const DecodedChange& ch : c.changes)
            if (ch.trace == trace) return c.delta;
    }
    return std::nullopt;
}

}  // namespace vexa::wave
