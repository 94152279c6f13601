#include "wave/paths.h"

#include <gtest/gtest.h>

namespace vexa::wave {
namespace {

TEST(Paths, ScopeAndSignalPaths) {
    WaveModel m = new_wave_model();
    std::uint32_t t = add_trace(m, TraceKind::Logic, 1);
    std::uint32_t x = add_var(m, 0, "x", "wire", t);
    std::uint32_t top = add_scope(m, 0, "top", "module");
    std::uint32_t dut = add_scope(m, top, "dut", "module");
    std::uint32_t twin = add_scope(m, top, "dut", "module");  // a second of the same name
    std::uint32_t clk = add_var(m, dut, "clk", "wire", t);
    std::uint32_t clk2 = add_var(m, twin, "clk", "wire", t);
    std::uint32_t a = add_scope(m, 0, "a", "module");
    std::uint32_t bc = add_var(m, a, "b/c", "wire", t);
    std::uint32_t b = add_scope(m, a, "b", "module");
    std::uint32_t c = add_var(m, b, "c", "wire", t);

    EXPECT_EQ(scope_path(m, 0), "");
    EXPECT_EQ(scope_path(m, dut), "/top/dut");
    EXPECT_EQ(signal_path(m, x), "/x");
    EXPECT_EQ(signal_path(m, clk2), "/top/dut/clk");

    struct Case {
        const char* path;
        std::optional<std::uint32_t> scope, signal;
    };
    const Case cases[] = {
        {"/top/dut", dut, std::nullopt},
        {"/top/dut/clk", std::nullopt, clk},  // the first of two equal names
        {"/", std::nullopt, std::nullopt},
        {"/top/", std::nullopt, std::nullopt},
        {"top", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"/x", std::nullopt, x},
        {"/a/b/c", std::nullopt, bc},  // the variable b/c of /a wins
        {"/a/b", b, std::nullopt},
        {"/Top", std::nullopt, std::nullopt},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(find_scope_by_path(m, k.path), k.scope) << k.path;
        EXPECT_EQ(find_signal_by_path(m, k.path), k.signal) << k.path;
    }
    EXPECT_NE(find_signal_by_path(m, signal_path(m, c)), c);  // no escaping: read back as b/c
    (void)twin;

    EXPECT_EQ(parent_path("/a/b/x"), "/a/b");
    EXPECT_EQ(parent_path("/x"), "");
    EXPECT_EQ(parent_path("x"), "");
}

TEST(Paths, SeparatorsInsideExtendedIdentifiersSplitNothing) {
    constexpr size_t npos = std::string_view::npos;
    struct Case {
        std::string_view path;
        size_t first, last;
    };
    const Case cases[] = {
        {"/top/s", 0, 4},
        {R"(/top/\my/sig\)", 0, 4},
        {R"(\a/b\/c)", 5, 5},
        {R"(\a\\/b\/c)", 7, 7},  // a doubled backslash stays inside
        {R"(\a/b)", 2, 2},         // no closing backslash: an ordinary character
        {R"(\a/b\)", npos, npos},
        {"", npos, npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_path_separator(c.path, '/'), c.first) << c.path;
        EXPECT_EQ(rfind_path_separator(c.path, '/'), c.last) << c.path;
    }
    EXPECT_EQ(find_path_separator(R"(:t:\a:b\:x)", ':', 1), 2u);
    EXPECT_EQ(find_path_separator(R"(:t:\a:b\:x)", ':', 3), 8u);
    EXPECT_EQ(parent_path(R"(/top/\my/sig\)"), "/top");

    WaveModel m = new_wave_model();
    std::uint32_t t = add_trace(m, TraceKind::Logic, 1);
    std::uint32_t top = add_scope(m, 0, "top", "module");
    std::uint32_t inst = add_scope(m, top, R"(\u/1\)", "module");
    std::uint32_t x = add_var(m, inst, "x", "wire", t);
    EXPECT_EQ(find_scope_by_path(m, R"(/top/\u/1\)"), inst);
    EXPECT_EQ(find_signal_by_path(m, R"(/top/\u/1\/x)"), x);
}

TEST(Paths, SubtreeAndComposites) {
    WaveModel m = new_wave_model();
    std::uint32_t t = add_trace(m, TraceKind::Logic, 1);
    std::uint32_t top = add_scope(m, 0, "top", "module");
    std::uint32_t deep = add_scope(m, top, "deep", "module");
    std::uint32_t empty = add_scope(m, top, "empty", "module");
    std::uint32_t first = add_var(m, deep, "d", "wire", t);
    add_var(m, top, "late", "wire", t);
    EXPECT_EQ(first_signal_in_subtree(m, top), first);
    EXPECT_EQ(first_signal_in_subtree(m, empty), std::nullopt);

    // A chain a million scopes deep is walked without recursion.
    std::uint32_t row = 0;
    for (int i = 0; i < 1000000; ++i) row = add_scope(m, row, "s", "module");
    std::uint32_t leaf = add_var(m, row, "leaf", "wire", t);
    EXPECT_EQ(first_signal_in_subtree(m, 0), first);
    EXPECT_EQ(first_signal_in_subtree(m, m.scopes[row].parent.value()), leaf);

    for (auto [kind, composite] : std::initializer_list<std::pair<const char*, bool>>{
             {"array t_arr", true}, {"record t_rec", true}, {"array", true},
             {"arrays x", false}, {"module", false}, {"", false}, {" array", false}}) {
        std::uint32_t s = add_scope(m, 0, "c", kind);
        EXPECT_EQ(scope_is_composite(m, s), composite) << kind;
    }
}

}  // namespace
}  // namespace vexa::wave
