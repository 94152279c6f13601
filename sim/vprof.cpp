// The execution profiler.

#include "sim/vprof.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "sim/interp/switches.h"

namespace vexa::sim {

namespace {

struct ProfileEntry {
    std::string name;
    uint64_t total = 0;
    uint64_t entries = 0;
};

struct ProfilerState {
    std::unordered_map<ProfileKey, ProfileEntry> table;
    ProfileKey current = 0;
    bool has_mark = false;
    timespec mark{};
    // The mode that splits units by process: the names of the processes seen, and the last one
    // activated.
    std::unordered_map<ProfileKey, std::string> process_names;
    ProfileKey process = 0;
    const std::string* process_name = nullptr;
    bool held = false;
};

thread_local std::unique_ptr<ProfilerState> tl_state;

ProfilerState& state() {
    if (!tl_state) tl_state = std::make_unique<ProfilerState>();
    return *tl_state;
}

// Exclusive use of the state for one operation; a second use meanwhile is a broken invariant.
struct Held {
    ProfilerState& s;
    explicit Held(ProfilerState& st) : s(st) {
        VEXA_CHECK(!s.held, "the profiler is used while it is held");
        s.held = true;
    }
    ~Held() { s.held = false; }
};

// Charges the time since the last mark to the current key's entry and moves the mark to now.
void charge(ProfilerState& s) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (s.has_mark && !s.table.empty()) {
        const int64_t ns = (static_cast<int64_t>(now.tv_sec) - s.mark.tv_sec) * 1'000'000'000 +
                           (static_cast<int64_t>(now.tv_nsec) - s.mark.tv_nsec);
        if (ns > 0)
            if (auto it = s.table.find(s.current); it != s.table.end())
                it->second.total += static_cast<uint64_t>(ns);
    }
    s.mark = now;
    s.has_mark = true;
}

}  // namespace

namespace vprof_detail {

int8_t read_mode() {
    mode = static_cast<int8_t>(engine_switches().vprof);
    return mode;
}

void enter(ProfileKey key, NameMaker name) {
    ProfilerState& s = state();
    std::string combined;
    const bool split = mode == 2 && key != kKernelProfileKey && s.process_name;
    if (split) key = s.process + 31 * key;
    Held h(s);
    charge(s);
    s.current = key;
    auto it = s.table.find(key);
    if (it == s.table.end()) {
        std::string made = name.make(name.ctx);
        if (split) made = fmt::format("{} / {}", *s.process_name, made);
        it = s.table.emplace(key, ProfileEntry{std::move(made), 0, 0}).first;
    }
    it->second.entries += 1;
}

void sample(ProfileKey key) {
    ProfilerState& s = state();
    Held h(s);
    charge(s);
    s.current = key;
}

void set_process(ProfileKey key, std::string_view name) {
    ProfilerState& s = state();
    auto it = s.process_names.find(key);
    if (it == s.process_names.end()) it = s.process_names.emplace(key, std::string(name)).first;
    s.process = key;
    s.process_name = &it->second;
}

void end_activation() {
    ProfilerState& s = state();
    Held h(s);
    charge(s);
    s.current = kKernelProfileKey;
    auto it = s.table.find(kKernelProfileKey);
    if (it == s.table.end())
        it = s.table.emplace(kKernelProfileKey, ProfileEntry{"(kernel)", 0, 0}).first;
    it->second.entries += 1;
}

}  // namespace vprof_detail

ProfileKey vprof_current() {
    if (!vprof_on() || !tl_state) return 0;
    return tl_state->current;
}

uint64_t parse_vprof_rows(std::optional<std::string_view> text) {
    constexpr uint64_t kDefault = 60;
    if (!text) return kDefault;
    std::string_view t = *text;
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return kDefault;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return kDefault;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return kDefault;
        v = v * 10 + d;
    }
    return v;
}

std::string_view vprof_tier(std::string_view name) {
    const size_t open = name.rfind('(');
    std::string_view t = open == std::string_view::npos ? name : name.substr(open + 1);
    while (t.ends_with(')')) t.remove_suffix(1);
    return t;
}

void print_vprof_report() {
    if (!vprof_on()) return;
    const ProfilerState& s = state();
    uint64_t total = 0;
    for (const auto& [key, e] : s.table) total += e.total;
    const double denom = static_cast<double>(std::max<uint64_t>(total, 1));
    std::string out = fmt::format("[vprof] {:.1f} ms in all\n", static_cast<double>(total) / 1e6);

    std::vector<std::pair<std::string_view, uint64_t>> tiers;
    for (const auto& [key, e] : s.table) {
        const std::string_view tier = vprof_tier(e.name);
        auto it = std::find_if(tiers.begin(), tiers.end(),
                               [&](const auto& t) { return t.first == tier; });
        if (it == tiers.end())
            tiers.emplace_back(tier, e.total);
        else
            it->second += e.total;
    }
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [tier, ns] : tiers)
        out += fmt::format("[vprof] tier {:<14} {:>8.1f} ms {:>5.1f}%\n", tier,
                           static_cast<double>(ns) / 1e6, 100.0 * static_cast<double>(ns) / denom);

    const uint64_t rows = engine_switches().vprof_rows;
    std::vector<const ProfileEntry*> entries;
    entries.reserve(s.table.size());
    for (const auto& [key, e] : s.table) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(),
              [](const ProfileEntry* a, const ProfileEntry* b) { return a->total > b->total; });
    const size_t shown = static_cast<size_t>(std::min<uint64_t>(rows, entries.size()));
    for (size_t i = 0; i < shown; ++i) {
        const ProfileEntry& e = *entries[i];
        out += fmt::format("[vprof] {:>8.1f} ms {:>5.1f}% {:>10} entries  {}\n",
                           static_cast<double>(e.total) / 1e6,
                           100.0 * static_cast<double>(e.total) / denom, e.entries, e.name);
    }
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace vexa::sim
