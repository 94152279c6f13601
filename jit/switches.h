#pragma once
// The JIT's switches, parsed from `VEXA_JIT*` and `VEXA_PERF_MAP` through a lookup that the
// program hands in at each run's start, and installed per thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::jit {

// A compile costs about as much as a million interpreted operations, and the first one loads the
// code generator: a unit must have run that much before it is worth compiling.
inline constexpr uint64_t kDefaultHotWork = 1'000'000;
// A unit that makes less of the run's work saves too little to pay for its compile.
inline constexpr uint64_t kHotShare = 32;

struct JitSettings {
    bool enabled = true;                 // VEXA_JIT: only "off" turns compiling off
    std::vector<std::string> skip;       // VEXA_JIT_SKIP: units never compiled, "*" all (a process
                                         // also by its label or its path's end)
    uint8_t dbody = 1;                   // VEXA_JIT_DBODY: 0 off, 1 where useful, 2 all
    bool background = true;              // VEXA_JIT_BACKGROUND: off only for "0"
    bool framed = true;                  // VEXA_JIT_FRAMED: off only for "0"
    uint32_t hot = 16;                   // VEXA_JIT_HOT: tier-up checks before compiling
    // VEXA_JIT_HOT_WORK: interpreted operations a unit runs before it compiles (besides the
    // checks), which must also be a `kHotShare`th of the run's work so far; parsing gives
    // `kDefaultHotWork` when neither switch is set, 0 (neither rule) when only VEXA_JIT_HOT is.
    uint64_t hot_work = 0;
    bool stats = false;                  // VEXA_JIT_STATS: set
    bool noviews = false;                // VEXA_JIT_NOVIEWS: set
    bool nohoist = false;                // VEXA_JIT_NOHOIST: set
    bool call_drives = false;            // VEXA_JIT_CALL_DRIVES: set, no drive made inline
    uint64_t inline_budget = 0;          // VEXA_JIT_INLINE
    bool trace = false;                  // VEXA_JIT_TRACE: set
    std::optional<std::string> ir;       // VEXA_JIT_IR: the unit whose IR is dumped
    std::string opt = "speed";           // VEXA_JIT_OPT, unchanged
    bool later_at_once = false;          // VEXA_JIT_LATER_AT_ONCE: set
    bool perf_map = false;               // VEXA_PERF_MAP: set
    bool why = false;                    // VEXA_JIT_WHY: set
    bool why_ops = false;                // VEXA_JIT_WHY: "2", a line per interpreted operation
    uint32_t fault = 0;                  // VEXA_JIT_FAULT: the runtime call that bails out
    // The code store: off in these defaults; parsing turns it on unless VEXA_JIT_CACHE is "off",
    // in VEXA_JIT_CACHE's folder; with none the program names the user's (`default_store_folder`),
    // else no store is kept.
    bool store = false;
    std::string store_folder;
};

// $XDG_CACHE_HOME/vexara/jit when XDG_CACHE_HOME is an absolute path, else ~/.cache/vexara/jit;
// "" without a home folder.
std::string default_store_folder(const std::optional<std::string>& xdg_cache_home,
                                 const std::optional<std::string>& home);

// A variable's value now, or none when it is not set.
using JitLookup = std::optional<std::string> (*)(std::string_view name);

// Decimal digits with an optional leading '+'; anything else, or too large, gives `fallback`.
uint64_t parse_switch_number(std::optional<std::string_view> text, uint64_t fallback,
                             uint64_t max = UINT64_MAX);
// The skip list: cut at commas, each piece trimmed and lower-cased, empty pieces kept.
std::vector<std::string> parse_skip_list(std::string_view text);
// Whether `opt` names an optimisation level the back end knows.
bool known_opt_level(std::string_view opt);

JitSettings parse_jit_settings(JitLookup lookup);

// This thread's settings (the defaults until a run installs others).
const JitSettings& jit_settings();
void set_jit_settings(const JitSettings& s);

// Whether the skip list names `unit` (ASCII case-insensitive), or holds "*".
bool jit_skip_listed(const JitSettings& s, std::string_view unit);
// The same for a process of path `path` ("/top/u/p"): an entry names it by its whole path, or by
// its label or the path's end after a '/' ("p", "u/p").
bool jit_skip_listed_process(const JitSettings& s, std::string_view path);
// Whether `unit` is the one `VEXA_JIT_IR` names (ASCII case-insensitive).
bool jit_ir_named(const JitSettings& s, std::string_view unit);

}  // namespace vexa::jit
