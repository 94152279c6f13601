/*
 * Turns environment-style text into a JitSettings value and answers questions about it. A run's
 * start is expected to call parse_jit_settings with its lookup and hand the result to
 * set_jit_settings; code on the same thread then reads it through jit_settings. Malformed numbers
 * fall back to a default instead of raising an error. The name tests at the end work on whichever
 * settings they are passed, not on the thread's copy.
 */
#include "jit/switches.h"

namespace vexa::jit {

namespace {

// A new thread starts from the member defaults, not from its creator's settings, so a worker needs
// its own set_jit_settings call.
thread_local JitSettings t_settings;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool same_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

uint64_t parse_switch_number(std::optional<std::string_view> text, uint64_t fallback, uint64_t max) {
    if (!text) return fallback;
    std::string_view t = *text;
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return fallback;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return fallback;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps or passes max. With max 255 and v 25, digit 5
        // passes (25 > 25 is false) and digit 6 gives the fallback (25 > 24).
        if (v > (max - d) / 10) return fallback;
        v = v * 10 + d;
    }
    return v;
}

std::vector<std::string> parse_skip_list(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        const size_t comma = text.find(',');
        // Without a comma the count is npos, which takes the whole rest. "a,,b" yields three
        // pieces, and empty text yields one empty piece.
        std::string_view piece = text.substr(0, comma);
        while (!piece.empty() && is_space(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && is_space(piece.back())) piece.remove_suffix(1);
        std::string& s = out.emplace_back(piece);
        for (char& c : s) c = lower(c);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

bool known_opt_level(std::string_view opt) {
    return opt == "none" || opt == "speed" || opt == "speed_and_size";
}

JitSettings parse_jit_settings(JitLookup lookup) {
    JitSettings s;
    auto get = [&](std::string_view name) { return lookup(name); };
    auto is = [](const std::optional<std::string>& v, std::string_view text) { return v && *v == text; };
    // The view points into the optional's string, so it may be used only while that string lives;
    // a temporary from get lasts to the end of the full statement.
    auto view = [](const std::optional<std::string>& v) {
        return v ? std::optional<std::string_view>(*v) : std::nullopt;
    };
    if (is(get("VEXA_JIT"), "off")) s.enabled = false;
    if (auto v = get("VEXA_JIT_SKIP")) s.skip = parse_skip_list(*v);
    if (auto v = get("VEXA_JIT_DBODY")) s.dbody = is(v, "all") ? 2 : is(v, "0") ? 0 : 1;
    s.background = !is(get("VEXA_JIT_BACKGROUND"), "0");
    s.framed = !is(get("VEXA_JIT_FRAMED"), "0");
    const std::optional<std::string> hot = get("VEXA_JIT_HOT");
    s.hot = static_cast<uint32_t>(parse_switch_number(view(hot), 16, UINT32_MAX));
    // The mere presence of VEXA_JIT_HOT, even with an unreadable value, makes the fallback 0.
    s.hot_work = parse_switch_number(view(get("VEXA_JIT_HOT_WORK")), hot ? 0 : kDefaultHotWork);
    s.stats = get("VEXA_JIT_STATS").has_value();
    s.noviews = get("VEXA_JIT_NOVIEWS").has_value();
    s.nohoist = get("VEXA_JIT_NOHOIST").has_value();
    s.call_drives = get("VEXA_JIT_CALL_DRIVES").has_value();
    s.inline_budget = parse_switch_number(view(get("VEXA_JIT_INLINE")), 0);
    s.trace = get("VEXA_JIT_TRACE").has_value();
    s.ir = get("VEXA_JIT_IR");
    if (auto v = get("VEXA_JIT_OPT")) s.opt = *v;
    s.later_at_once = get("VEXA_JIT_LATER_AT_ONCE").has_value();
    s.perf_map = get("VEXA_PERF_MAP").has_value();
    s.why = get("VEXA_JIT_WHY").has_value();
    s.why_ops = is(get("VEXA_JIT_WHY"), "2");
    s.fault = static_cast<uint32_t>(parse_switch_number(view(get("VEXA_JIT_FAULT")), 0, UINT32_MAX));
    const std::optional<std::string> store = get("VEXA_JIT_CACHE");
    s.store = !is(store, "off");
    // "off" is copied here too, so store_folder means something only while store is true.
    if (store) s.store_folder = *store;
    return s;
}

std::string default_store_folder(const std::optional<std::string>& xdg_cache_home,
                                 const std::optional<std::string>& home) {
    if (xdg_cache_home && !xdg_cache_home->empty() && xdg_cache_home->front() == '/')
        return *xdg_cache_home + "/vexara/jit";
    if (!home || home->empty()) return {};
    return *home + "/.cache/vexara/jit";
}

const JitSettings& jit_settings() { return t_settings; }

void set_jit_settings(const JitSettings& s) { t_settings = s; }

bool jit_skip_listed(const JitSettings& s, std::string_view unit) {
    for (const std::string& e : s.skip)
        if (e == "*" || same_ascii_nocase(e, unit)) return true;
    return false;
}

bool jit_skip_listed_process(const JitSettings& s, std::string_view path) {
    for (const std::string& e : s.skip) {
        if (e == "*" || same_ascii_nocase(e, path)) return true;
        // A strictly shorter entry keeps at at 1 or more, so path[at - 1] exists. For "/top/u/p"
        // and "u/p", at is 5 and path[4] is the '/' required.
        if (e.empty() || e.front() == '/' || e.size() >= path.size()) continue;
        const size_t at = path.size() - e.size();
        if (path[at - 1] == '/' && same_ascii_nocase(e, path.substr(at))) return true;
    }
    return false;
}

// Unlike the skip list, "*" is no wildcard here.
bool jit_ir_named(const JitSettings& s, std::string_view unit) {
    return s.ir && same_ascii_nocase(*s.ir, unit);
}

}  // namespace vexa::jit
