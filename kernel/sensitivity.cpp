// Sensitivity sets interned at run time, and the edge shortcut.

#include <algorithm>

#include "kernel/kernel.h"
#include "kernel/sensitivity.h"

namespace vexa::kernel {

uint32_t intern_sensitivity(KernelState& state, std::span<const SignalPart> entries) {
    std::vector<SignalPart> parts;
    parts.reserve(entries.size());
    for (const SignalPart& e : entries) {
        VEXA_CHECK_INDEX(idx(e.signal), state.signals.size(), "signal");
        const size_t size = state.signals[idx(e.signal)].size();
        // A part from 0 to the end of the value is the whole signal.
        if (e.is_range() && (e.lo != 0 || e.hi < size))
            parts.push_back(SignalPart::range(e.signal, e.lo, e.hi));
        else
            parts.push_back(SignalPart::whole(e.signal));
    }
    return intern_part_set(state, std::move(parts));
}

uint32_t intern_leaf_trigger(KernelState& state, TriggerLeaf leaf) {
    VEXA_CHECK_INDEX(leaf.signal, state.signals.size(), "signal");
    const uint64_t key = uint64_t{leaf.signal} << 16 | uint64_t{leaf.kind} << 8 | leaf.value;
    if (const uint32_t* known = state.leaf_triggers.get(key)) return *known;
    const auto start = static_cast<uint32_t>(state.trigger_leaves.size());
    state.trigger_leaves.push_back(leaf);
    const auto index = static_cast<uint32_t>(state.trigger_ranges.size());
    state.trigger_ranges.push_back({start, start + 1});
    state.leaf_triggers[key] = index;
    return index;
}

namespace {

// The form sets are compared in: sorted, without repeats.
void canonical_parts(std::vector<SignalPart>& parts) {
    std::stable_sort(parts.begin(), parts.end(), part_less);
    parts.erase(std::unique(parts.begin(), parts.end(), same_part), parts.end());
}

// Enters the design's sets in the index, each under the id of its first occurrence, so that a set
// interned at run time that equals one of them gets its id (a process that waits on its own
// sensitivity list then costs only the waiting flag). Done at the first interning: designs whose
// processes never wait on another set keep no index.
void seed_part_set_index(KernelState& state) {
    state.sens_set_index.reserve(static_cast<uint32_t>(state.sens_sets.size()));
    for (size_t i = 0; i < state.sens_sets.size(); ++i) {
        std::vector<SignalPart> parts = state.sens_sets[i];
        canonical_parts(parts);
        state.sens_set_index.try_emplace(PartSetKey{std::move(parts)}, static_cast<uint32_t>(i));
    }
}

}  // namespace

uint32_t intern_part_set(KernelState& state, std::vector<SignalPart> parts) {
    // Every set interned so far is in the index; an empty index means only design sets exist.
    if (state.sens_set_index.empty() && !state.sens_sets.empty()) seed_part_set_index(state);
    canonical_parts(parts);
    PartSetKey key{std::move(parts)};
    if (const uint32_t* found = state.sens_set_index.get(key)) return *found;
    VEXA_CHECK(state.sens_sets.size() < UINT32_MAX, "too many sensitivity sets");
    const auto id = static_cast<uint32_t>(state.sens_sets.size());
    state.sens_sets.push_back(key.parts);
    state.sens_set_index.try_emplace(std::move(key), id);
    return id;
}

}  // namespace vexa::kernel
