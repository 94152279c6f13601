/*
 * Checks how VEXA_ variables become a JitSettings and how the skip list and the IR name are
 * matched against paths. The variables come from a map, g_env, which with() replaces as a whole
 * before it hands lookup to parse_jit_settings, so no test depends on what an earlier one set.
 * Most checks look only at the returned value. The last test also installs settings for its
 * thread, and must put the defaults back when it is done.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "jit/switches.h"

namespace vexa::jit {
namespace {

// std::less<> lets find take a string_view without building a string. There is no lock: the one
// other thread that reads the map starts after the last write and is joined before the next.
std::map<std::string, std::string, std::less<>> g_env;

// Keeps an unset variable (nullopt) apart from one set to an empty string, since some switches are
// turned on by being present at all.
std::optional<std::string> lookup(std::string_view name) {
    auto it = g_env.find(name);
    if (it == g_env.end()) return std::nullopt;
    return it->second;
}

// The map stays filled after the return, so a later parse through lookup sees the same variables.
JitSettings with(std::map<std::string, std::string, std::less<>> env) {
    g_env = std::move(env);
    return parse_jit_settings(&lookup);
}

TEST(JitSwitches, Numbers) {
    // Text that is not wholly a number gives the default 16, and so does a number past 32 bits:
    // 4294967296 must not wrap to 0. A leading plus is accepted, a leading space is not.
    const std::pair<std::optional<std::string>, uint32_t> cases[] = {
        {"+8", 8}, {"-1", 16}, {"1e3", 16}, {" 8", 16}, {"4294967296", 16}, {"4294967295", 4294967295u},
        {"0", 0}, {"", 16}, {"+", 16}, {std::nullopt, 16},
    };
    for (const auto& [text, want] : cases) {
        std::map<std::string, std::string, std::less<>> env;
        // The nullopt case leaves the variable out, so unset and empty are tried separately.
        if (text) env["VEXA_JIT_HOT"] = *text;
        EXPECT_EQ(with(env).hot, want) << text.value_or("unset");
    }
    // The parser itself works in 64 bits: the largest value is kept, and one more gives the
    // fallback, 5.
    EXPECT_EQ(parse_switch_number("18446744073709551615", 5), UINT64_MAX);
    EXPECT_EQ(parse_switch_number("18446744073709551616", 5), 5u);
}

TEST(JitSwitches, SkipListIsTrimmedLowerCasedAndKeepsEmptyPieces) {
    EXPECT_EQ(with({{"VEXA_JIT_SKIP", " Foo , bar,,*"}}).skip,
              (std::vector<std::string>{"foo", "bar", "", "*"}));
    // A variable set to nothing gives one empty piece, not an empty list.
    EXPECT_EQ(with({{"VEXA_JIT_SKIP", ""}}).skip, (std::vector<std::string>{""}));
    JitSettings s = with({{"VEXA_JIT_SKIP", "/Top/P"}});
    EXPECT_TRUE(jit_skip_listed(s, "/top/p"));
    EXPECT_FALSE(jit_skip_listed(s, "/top/q"));
    EXPECT_TRUE(jit_skip_listed(with({{"VEXA_JIT_SKIP", "x,*"}}), "/any"));
}

// A process is named by its path, its label or the path's end after a '/', as a user writes it.
TEST(JitSwitches, SkipListNamesProcessesByPathOrLabel) {
    // An entry matches the whole path or a tail that begins right after a '/'. So "op/p" fails on
    // "/top/p", where a 't' comes before it, and "/p" fails because the tail would have to start
    // at the slash. An empty entry matches nothing.
    const struct {
        const char* skip;
        const char* path;
        bool skipped;
    } cases[] = {
        {"/Top/P", "/top/p", true},  {"p", "/top/p", true},        {"P", "/top/u1/p", true},
        {"u1/p", "/top/u1/p", true}, {"u2/p", "/top/u1/p", false}, {"op/p", "/top/p", false},
        {"p", "/top/cp", false},     {"/p", "/top/p", false},      {"q, p", "/top/p", true},
        {"", "/top/p", false},       {"top", "/top/p", false},     {"*", "/top/p", true},
        {"/top/p", "/top/p2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} / {}", c.skip, c.path));
        EXPECT_EQ(jit_skip_listed_process(with({{"VEXA_JIT_SKIP", c.skip}}), c.path), c.skipped);
    }
    // Subprograms keep the exact match of their names.
    EXPECT_FALSE(jit_skip_listed(with({{"VEXA_JIT_SKIP", "p"}}), "/top/p"));
}

TEST(JitSwitches, WordsAreExact) {
    struct Case {
        const char* name;
        const char* value;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        bool (*holds)(const JitSettings&);
    };
    // Each switch has its own exact words: "0" turns off the background and framed switches but
    // not VEXA_JIT, which wants "off". Other text leaves the default, so "false" turns nothing
    // off. For VEXA_JIT_HOT presence alone sets hot_work to 0, even when the number is unreadable.
    const Case cases[] = {
        {"VEXA_JIT_DBODY", "all", [](const JitSettings& s) { return s.dbody == 2; }},
        {"VEXA_JIT_DBODY", "ALL", [](const JitSettings& s) { return s.dbody == 1; }},
        {"VEXA_JIT_DBODY", "00", [](const JitSettings& s) { return s.dbody == 1; }},
        {"VEXA_JIT_DBODY", "0", [](const JitSettings& s) { return s.dbody == 0; }},
        {"VEXA_JIT_BACKGROUND", "false", [](const JitSettings& s) { return s.background; }},
        {"VEXA_JIT_BACKGROUND", "0", [](const JitSettings& s) { return !s.background; }},
        {"VEXA_JIT_FRAMED", "false", [](const JitSettings& s) { return s.framed; }},
        {"VEXA_JIT_FRAMED", "0", [](const JitSettings& s) { return !s.framed; }},
        {"VEXA_JIT", "off", [](const JitSettings& s) { return !s.enabled; }},
        {"VEXA_JIT", "OFF", [](const JitSettings& s) { return s.enabled; }},
        {"VEXA_JIT", "0", [](const JitSettings& s) { return s.enabled; }},
        {"VEXA_JIT_STATS", "", [](const JitSettings& s) { return s.stats; }},
        {"VEXA_PERF_MAP", "", [](const JitSettings& s) { return s.perf_map; }},
        {"VEXA_JIT_WHY", "1", [](const JitSettings& s) { return s.why && !s.why_ops; }},
        {"VEXA_JIT_WHY", "2", [](const JitSettings& s) { return s.why && s.why_ops; }},
        {"VEXA_JIT_WHY", "2 ", [](const JitSettings& s) { return s.why && !s.why_ops; }},
        {"VEXA_JIT_FAULT", "7", [](const JitSettings& s) { return s.fault == 7; }},
        // Setting the checks alone lets them decide; the work threshold has its own switch.
        {"VEXA_JIT_HOT", "0", [](const JitSettings& s) { return s.hot == 0 && s.hot_work == 0; }},
        {"VEXA_JIT_HOT", "x", [](const JitSettings& s) { return s.hot == 16 && s.hot_work == 0; }},
        {"VEXA_JIT_HOT_WORK", "500", [](const JitSettings& s) { return s.hot == 16 && s.hot_work == 500; }},
        {"VEXA_JIT_HOT_WORK", "x", [](const JitSettings& s) { return s.hot_work == kDefaultHotWork; }},
        {"VEXA_JIT_FAULT", "x", [](const JitSettings& s) { return s.fault == 0; }},
        {"VEXA_JIT_OPT", "Speed", [](const JitSettings& s) { return s.opt == "Speed" && !known_opt_level(s.opt); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.holds(with({{c.name, c.value}}))) << c.name << "=" << c.value;
    // With nothing set hot_work has its own default, unlike the VEXA_JIT_HOT rows above.
    const JitSettings d = with({});
    EXPECT_TRUE(d.enabled && d.background && d.framed && d.dbody == 1 && d.hot == 16 && d.opt == "speed" &&
                d.hot_work == kDefaultHotWork);
}

TEST(JitSwitches, IrNameIsCaseInsensitive) {
    JitSettings s = with({{"VEXA_JIT_IR", "/JLOOP/P"}});
    EXPECT_TRUE(jit_ir_named(s, "/jloop/p"));
    EXPECT_FALSE(jit_ir_named(s, "/jloop/q"));
    // Without the variable no path is named.
    EXPECT_FALSE(jit_ir_named(with({}), "/jloop/p"));
}

TEST(JitSwitches, EachThreadHasItsOwnAndALaterThreadSeesAChange) {
    set_jit_settings(with({{"VEXA_JIT_HOT", "3"}}));
    EXPECT_EQ(jit_settings().hot, 3u);
    // Changes only the map: the settings this thread installed were parsed before and stay at 3.
    g_env["VEXA_JIT_HOT"] = "9";
    uint32_t seen = 0, fresh = 0;
    std::thread t([&] {
        fresh = jit_settings().hot;  // the defaults until a run installs its own
        set_jit_settings(parse_jit_settings(&lookup));
        seen = jit_settings().hot;
    });
    // Joining first makes it valid to read seen and fresh here, as the other thread writes them
    // without a lock.
    t.join();
    EXPECT_EQ(fresh, 16u);
    EXPECT_EQ(seen, 9u);
    EXPECT_EQ(jit_settings().hot, 3u);
    // Later tests may run on this same thread and would otherwise start with a hot of 3.
    set_jit_settings(JitSettings{});
}

}  // namespace
}  // namespace vexa::jit
