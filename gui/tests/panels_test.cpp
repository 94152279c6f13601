// The wave view's rows and the Signals and Hierarchy panels' lists, on models built here.
#include <gtest/gtest.h>

#include "gui/hierarchy.h"
#include "gui/wave_view/wave_view.h"
#include "wave/structure.h"

namespace vexa::gui {
namespace {

using wave::TraceKind;

std::string names(const wave::WaveModel& m, const std::vector<ScopeEntry>& entries) {
    std::string out;
    for (const ScopeEntry& e : entries) out += (out.empty() ? "" : " ") + entry_text(m, e).name;
    return out;
}

WaveView rows_of_depths(std::initializer_list<int> depths) {
    WaveView v;
    for (int d : depths) {
        WaveRow r;
        r.label = std::to_string(v.rows.size());
        r.depth = static_cast<uint8_t>(d);
        v.rows.push_back(r);
    }
    return v;
}

TEST(WaveView, PickingAndRemovingRows) {
    struct Case {
        std::vector<uint64_t> picked;
        std::optional<uint64_t> focus;
        size_t left;
        std::optional<uint64_t> focus_after;
    };
    const Case cases[] = {
        {{2, 5}, std::nullopt, 6, 2},
        {{6}, 7, 6, 5},
        {{9, 12}, 20, 8, 20},  // nothing valid picked: nothing changes
    };
    for (const Case& c : cases) {
        WaveView v = rows_of_depths({0, 0, 0, 0, 0, 0, 0, 0});
        v.picked.insert(c.picked.begin(), c.picked.end());
        v.focus_row = c.focus;
        remove_picked_rows(v);
        EXPECT_EQ(v.rows.size(), c.left);
        EXPECT_EQ(v.focus_row, c.focus_after);
    }
    WaveView one = rows_of_depths({0});
    one.focus_row = 0;
    remove_picked_rows(one);
    EXPECT_TRUE(one.rows.empty());
    EXPECT_EQ(one.focus_row, std::nullopt);
    // A group and one of its members: the group goes with all members, once.
    WaveView g = rows_of_depths({0, 0, 1, 1, 0});
    g.rows[1].is_group = g.rows[1].open = true;
    g.picked = {1, 3};
    remove_picked_rows(g);
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[1].label, "4");
}

TEST(WaveView, FoldingGroupsMovesTheFocus) {
    WaveView v = rows_of_depths({0, 1, 1, 1, 0, 0});
    v.rows[0].is_group = v.rows[0].open = true;
    v.focus_row = 5;
    toggle_row_open(v, 0);
    EXPECT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(v.rows[0].folded_rows.size(), 3u);
    EXPECT_EQ(v.focus_row, 2u);
    toggle_row_open(v, 0);
    EXPECT_EQ(v.rows.size(), 6u);
    EXPECT_EQ(v.focus_row, 5u);
    v.focus_row = 2;
    toggle_row_open(v, 0);
    EXPECT_EQ(v.focus_row, 0u);
    EXPECT_EQ(subtree_end(rows_of_depths({0, 1, 2, 1, 0}).rows, 1), 3u);
    EXPECT_EQ(subtree_end(rows_of_depths({0, 1, 2, 1, 0}).rows, 0), 4u);
}

wave::WaveModel design() {
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t pkg = wave::add_scope(m, 0, "work_pkg", "module");
    const uint32_t tb = wave::add_scope(m, 0, "tb", "module");
    const uint32_t l = wave::add_trace(m, TraceKind::Logic, 1);
    const uint32_t v8 = wave::add_trace(m, TraceKind::Logic, 8);
    wave::add_var(m, pkg, "k", "std_logic", l);
    wave::add_var(m, tb, "b", "std_logic", l);
    const uint32_t rec = wave::add_scope(m, tb, "r", "record t_rec");
    wave::add_var(m, rec, "f", "std_logic", l);
    wave::add_var(m, tb, "a", "unsigned", v8);
    wave::add_var(m, tb, "CLK", "std_logic", l);
    wave::add_var(m, tb, "fx", "sfixed(3 downto -4)", v8);
    wave::add_var(m, tb, "msg", "", wave::add_trace(m, TraceKind::Text, 0));
    wave::add_var(m, tb, "ev", "event", wave::add_trace(m, TraceKind::Event, 0));
    wave::add_scope(m, tb, "empty_rec", "record t_rec");
    wave::add_scope(m, tb, "dut", "module");
    return m;
}

TEST(Panels, SignalsOfTheSelectedScope) {
    const wave::WaveModel m = design();
    HierarchyState s;
    ensure_selected_scope(s, m);
    EXPECT_EQ(s.selected_scope, 2u);  // tb chosen over work_pkg
    EXPECT_EQ(names(m, filtered_scope_entries(s, m)), "b r a CLK fx msg ev");
    s.filter = "CLK";
    EXPECT_EQ(names(m, filtered_scope_entries(s, m)), "CLK");
    s.filter = "clk";
    EXPECT_EQ(names(m, filtered_scope_entries(s, m)), "CLK");
    s.filter = " a";
    EXPECT_TRUE(filtered_scope_entries(s, m).empty());
    EXPECT_EQ(empty_entries_text(s, m), "No signal matches the filter");
    HierarchyState dut;
    dut.selected_scope = 5;
    EXPECT_EQ(empty_entries_text(dut, m), "This scope has no signals");

    struct Type {
        uint32_t var;
        const char* text;
    };
    for (const Type& t : {Type{3, "unsigned [8]"}, {4, "std_logic"}, {5, "sfixed(3 downto -4)"}, {6, "string"}, {7, "event"}})
        EXPECT_EQ(entry_text(m, ScopeEntry{ScopeEntry::Kind::Signal, t.var}).type, t.text);
    EXPECT_EQ(entry_text(m, ScopeEntry{ScopeEntry::Kind::Composite, 3}).type, "record t_rec");

    // Adding rows: once each, the radix from the type, composite signals as scope rows.
    WaveView v;
    s.filter.clear();
    add_all_listed(s, v, m);
    ASSERT_EQ(v.rows.size(), 7u);
    EXPECT_EQ(v.rows[0].label, "/tb/b");
    EXPECT_EQ(v.rows[1].scope, 3u);
    EXPECT_EQ(v.rows[4].radix, wave::Radix::fixed(true, 4));
    EXPECT_EQ(v.rows[2].radix, wave::Radix::of(wave::RadixKind::Hex));
    EXPECT_EQ(v.focus_row, 6u);
    add_all_listed(s, v, m);
    EXPECT_EQ(v.rows.size(), 7u);
    EXPECT_TRUE(entry_in_view(v, ScopeEntry{ScopeEntry::Kind::Signal, 1}));
    EXPECT_EQ(add_signal_row(v, m, 1), 0u);

    // Reloading: the rows find their signals again by path.
    wave::WaveModel again = design();
    std::swap(again.vars[1].name, again.vars[3].name);  // /tb/b and /tb/a swap places
    rebind_rows(v.rows, again);
    EXPECT_EQ(v.rows[0].var, 3u);
    EXPECT_EQ(v.rows[2].var, 1u);
    EXPECT_EQ(v.rows[1].scope, 3u);
    v.rows[0].label = "/tb/gone";
    rebind_rows(v.rows, again);
    EXPECT_EQ(v.rows[0].var, std::nullopt);
    reset_wave_view(v);
    EXPECT_TRUE(v.rows.empty());
}

TEST(Panels, DefaultScopeOfPackagesOnly) {
    wave::WaveModel m = wave::new_wave_model();
    wave::add_scope(m, 0, "a_pkg", "package");
    const uint32_t b = wave::add_scope(m, 0, "B_PACKAGE", "module");
    wave::add_scope(m, b, "inner", "module");
    HierarchyState s;
    ensure_selected_scope(s, m);
    EXPECT_EQ(s.selected_scope, 1u);
    EXPECT_EQ(empty_entries_text(s, m), "This scope has no signals");
    HierarchyState none;
    ensure_selected_scope(none, wave::new_wave_model());
    EXPECT_EQ(none.selected_scope, std::nullopt);
}

TEST(Panels, HierarchyTreeParts) {
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t tb = wave::add_scope(m, 0, "tb", "module");
    wave::add_scope(m, 0, "work_pkg", "module");
    wave::add_scope(m, 0, "p1", "package");
    wave::add_scope(m, 0, "p2", "package");
    const uint32_t dut = wave::add_scope(m, tb, "DUT", "module");
    wave::add_scope(m, tb, "rec", "record t");
    auto [plain, packages] = top_level_scopes(m);
    EXPECT_EQ(plain, std::vector<uint32_t>{tb});
    EXPECT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages_label(3).substr(packages_label(3).size() - 14), "  Packages (3)");
    EXPECT_EQ(plain_child_scopes(m, tb), std::vector<uint32_t>{dut});
    EXPECT_EQ(scope_source_location(m, tb), std::nullopt);  // no design structure

    std::vector<wave::StructureProcess> procs(3);
    procs[0].name = "/other/p";
    procs[0].position = wave::SourcePos{0, 4};
    procs[1].name = "/TB/dut/u/p";
    procs[1].position = wave::SourcePos{1, 9};
    procs[2].name = "/tb/dut/q";
    procs[2].position = wave::SourcePos{7, 2};
    wave::set_design_structure(m, wave::new_design_structure({"a.vhd", "b.vhd"}, procs, {}));
    auto at_tb = scope_source_location(m, tb);
    ASSERT_TRUE(at_tb.has_value());
    EXPECT_EQ(at_tb->path, "b.vhd");
    EXPECT_EQ(at_tb->line, 9u);
    auto at_dut = scope_source_location(m, dut);
    ASSERT_TRUE(at_dut.has_value());
    EXPECT_EQ(at_dut->path, "");  // a file index outside the table
    EXPECT_EQ(at_dut->line, 2u);

    const std::vector<DesignFile> files{{"/x/a.vhd", "work"}, {"C:\\y\\b.vhd", "lib2"}, {"c.vhd", "work"}};
    auto libs = file_libraries(files);
    ASSERT_EQ(libs.size(), 2u);
    EXPECT_EQ(libs[0].first, "work");
    EXPECT_EQ(libs[0].second, (std::vector<size_t>{0, 2}));
    EXPECT_EQ(libs[1].first, "lib2");
}

// Scopes nested a million deep: the lookups walk without recursion.
TEST(Panels, DeepScopesAreSafe) {
    wave::WaveModel m = wave::new_wave_model();
    uint32_t row = 0;
    for (int i = 0; i < 1000000; ++i) row = wave::add_scope(m, row, "s", "module");
    wave::add_var(m, row, "leaf", "std_logic", wave::add_trace(m, TraceKind::Logic, 1));
    HierarchyState s;
    ensure_selected_scope(s, m);
    EXPECT_EQ(s.selected_scope, row);
    EXPECT_EQ(scope_children(m, 1).size(), 1u);
}

}  // namespace
}  // namespace vexa::gui
