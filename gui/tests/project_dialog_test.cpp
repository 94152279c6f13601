// The project settings dialog's checks and its edits of the working copy.

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "gui/app/project.h"
#include "gui/app/project_dialog.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {
namespace {

// Exercises the settings dialog's data without drawing anything: validate_settings turns the
// working copy into a cleaned Project or into the fault to show with its page, and the add and row
// functions edit the copy in place. Tests start from dialog_with, whose folder /p need not exist
// because paths are handled as text. Validation leaves the dialog as typed, so a test can change
// one field and validate again, while edits build on the list and selection that earlier calls
// left.
ProjectDialog dialog_with(std::vector<api::SourceEntry> sources) {
    ProjectDialog d;
    d.folder = "/p";
    d.project.sources = std::move(sources);
    return d;
}

// Expects validation to fail. If it passes, the test is marked as failed and an empty fault is
// returned, because error() must not be read from a result that holds a value.
SettingsFault fault_of(const ProjectDialog& d) {
    auto r = validate_settings(d);
    EXPECT_FALSE(r.has_value());
    return r ? SettingsFault{} : r.error();
}

TEST(ProjectSettings, LibraryNames) {
    // In turn: a doubled underscore, one at the front, one at the end, a digit first, a space
    // inside, and no name at all.
    for (const char* bad : {"a__b", "_a", "a_", "1a", "a b", ""}) {
        // The bad name stands in the second source, so the message must count from 1; the fault's
        // page 0 is Sources.
        ProjectDialog d = dialog_with({{"a.vhd", "work", {}}, {"src/x.vhd", bad, {}}});
        EXPECT_EQ(fault_of(d),
                  (SettingsFault{fmt::format("Source 2 (src/x.vhd): `{}` is not a library name. A library name is a VHDL "
                                             "identifier: letters, digits and single underscores, starting with a "
                                             "letter, such as my_lib.",
                                             bad),
                                 0}))
            << bad;
    }
    // Spaces around a name are trimmed, the no-break space that pasted text may carry included.
    ProjectDialog good = dialog_with({{"a.vhd", " a_b\u00a0", {}}, {"b.vhd", "A1", {}}, {"c.vhd", "x", {}}});
    // A_B matches the source's a_b because library names are compared without regard to case.
    good.project.libraries = {{"A_B", api::VhdlVersion::Vhdl1993}, {"unused", api::VhdlVersion::Vhdl2019}};
    auto p = validate_settings(good);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    EXPECT_EQ(p->sources[0].library, "a_b");
    // A version of a library no source uses is not kept.
    ASSERT_EQ(p->libraries.size(), 1u);
    // The entry keeps the spelling it was given, not that of the source.
    EXPECT_EQ(p->libraries[0].first, "A_B");
    // The dialog itself is not changed.
    EXPECT_EQ(good.project.sources[0].library, " a_b\u00a0");
}

TEST(ProjectSettings, FaultsAndTheirPages) {
    struct Case {
        // Applied to a dialog that is otherwise valid, so the fault can only come from this one
        // change.
        std::function<void(ProjectDialog&)> edit;
        SettingsFault fault;
    };
    // Each fault names its page: 0 for sources; 1 for the top level, generics and identifiers; 2
    // for stop time and rules; 3 for output files and wave setups. Generic names clash without
    // regard to case, and the second spelling is the one reported. A line break is reported before
    // a field's own rule: "1\nms" is called a line break, not a bad time, and a lone carriage
    // return counts too.
    const Case cases[] = {
        {[](ProjectDialog& d) { d.top_text = "work.tb x"; },
         {"The top level `work.tb x` has a space: name it as library.entity, such as work.tb.", 1}},
        {[](ProjectDialog& d) { d.project.generics = {{"", " 8 "}}; },
         {"A generic needs a name without spaces, such as width (its value is `8`).", 1}},
        {[](ProjectDialog& d) { d.project.generics = {{"Width", "8"}, {"WIDTH", "9"}}; },
         {"The generic WIDTH is given twice: give it once.", 1}},
        {[](ProjectDialog& d) { d.project.generics = {{"a=b", "1"}}; },
         {"A generic needs a name without spaces, such as width (its value is `1`).", 1}},
        {[](ProjectDialog& d) { d.project.defines = {{"MODE", ""}}; },
         {"The conditional analysis identifier MODE needs a value.", 1}},
        {[](ProjectDialog& d) { d.stop_time_text = "1 parsec"; },
         {"The stop time `1 parsec` is not a time: write one such as 1 ms or 250 ns, or leave it empty to run until "
          "nothing is left to do.",
          2}},
        {[](ProjectDialog& d) { d.project.rule_levels = {{"undeclared", 1}, {"syntax", 0}, {"undeclared", 2}}; },
         {"The rule undeclared is listed twice: give it one level.", 2}},
        // A pasted line break, wherever it lands, is refused on its page.
        {[](ProjectDialog& d) { d.project.generics = {{"width", "8\n9"}}; },
         {"The generic width holds a line break: a project file keeps one setting per line.", 1}},
        {[](ProjectDialog& d) { d.project.sources[0].path = "a\nb.vhd"; },
         {"The path of source 1 holds a line break: a project file keeps one setting per line.", 0}},
        {[](ProjectDialog& d) { d.stop_time_text = "1\nms"; },
         {"The stop time holds a line break: a project file keeps one setting per line.", 2}},
        {[](ProjectDialog& d) { d.top_text = "work.\rtb"; },
         {"The top level holds a line break: a project file keeps one setting per line.", 1}},
        {[](ProjectDialog& d) { d.vcd_text = "out\n.vcd"; },
         {"The VCD file path holds a line break: a project file keeps one setting per line.", 3}},
        {[](ProjectDialog& d) { d.project.wave_setups = {"a.wavesetup", "b\n.wavesetup"}; },
         {"Wave setup 2 holds a line break: a project file keeps one setting per line.", 3}},
    };
    for (const Case& c : cases) {
        ProjectDialog d = dialog_with({{"a.vhd", "work", {}}});
        c.edit(d);
        EXPECT_EQ(fault_of(d), c.fault) << c.fault.message;
    }
    // The long number is 2 to the power 64, one more than a 64-bit unsigned seed can hold. The
    // others have a sign, a fraction, no digits or a hexadecimal prefix.
    for (const char* seed : {"-1", "1.5", "+", "18446744073709551616", "0x10"}) {
        ProjectDialog d = dialog_with({});
        d.order_seed_text = seed;
        EXPECT_EQ(fault_of(d), (SettingsFault{fmt::format("The process order seed `{}` is not a whole number: write one "
                                                          "such as 2, or leave it empty for the default order.",
                                                          seed),
                                              2}));
    }
}

TEST(ProjectSettings, WhatSaveKeeps) {
    ProjectDialog d = dialog_with({{"a.vhd", "work", {}}});
    // Rows blank in both name and value are dropped without a fault, so an added row left empty
    // does no harm. Only width remains, trimmed on both sides.
    d.project.generics = {{" ", ""}, {" width ", " 8 "}, {"", ""}};
    d.project.rule_levels = {{"undeclared", 1}, {"Undeclared", 2}};  // case counts for rules
    d.stop_time_text = " 1 ms ";
    // Spaces alone count as empty, so the top is left unset rather than stored as blanks.
    d.top_text = "  ";
    d.waveform_text = " out/run.zvw ";
    // A plus sign, leading zeros and outer spaces are accepted; all three read as the number 7.
    for (const char* seed : {"+7", "007", " 7 "}) {
        d.order_seed_text = seed;
        auto p = validate_settings(d);
        ASSERT_TRUE(p.has_value()) << p.error().message;
        EXPECT_EQ(p->order_seed, 7u);
        EXPECT_EQ(p->generics, (std::vector<api::ProjectPair>{{"width", "8"}}));
        EXPECT_EQ(p->stop_time, "1 ms");
        EXPECT_EQ(p->top, std::nullopt);
        EXPECT_EQ(p->waveform, "out/run.zvw");
        EXPECT_EQ(p->vcd, std::nullopt);
        EXPECT_EQ(p->rule_levels.size(), 2u);
    }
    // What the dialog accepts (its rules come from the table) reads back as it was written.
    d.project.rule_levels = {{"undeclared", 1}, {"syntax", 0}};
    auto p = validate_settings(d);
    ASSERT_TRUE(p.has_value());
    auto back = api::parse_project(api::write_project(*p));
    ASSERT_TRUE(back.has_value()) << back.error();
    // Whatever passes validation has to survive writing and parsing unchanged, or a saved project
    // would open differently.
    EXPECT_EQ(back->project, *p);
    d.order_seed_text.clear();
    // Empty text means no seed at all, which differs from a seed of 0.
    EXPECT_EQ(validate_settings(d)->order_seed, std::nullopt);
}

TEST(ProjectSettings, AddingFiles) {
    // Chosen with x.vhd (lib1) selected before y.vhd (lib2): into lib1, the last one selected.
    ProjectDialog d = dialog_with({{"x.vhd", "lib1", {}}, {"y.vhd", "lib2", {}}});
    // Chooses x.vhd, which decides both the library and the place for the files added next.
    d.selected_source = 0;
    add_dialog_sources(d, {"/p/a.vhd", "/p/sub/b.vhd"});
    ASSERT_EQ(d.project.sources.size(), 4u);
    EXPECT_EQ(d.project.sources[1], (api::SourceEntry{"a.vhd", "lib1", {}}));
    // Files under the dialog's folder are stored relative to it: /p/sub/b.vhd becomes sub/b.vhd.
    EXPECT_EQ(d.project.sources[2], (api::SourceEntry{"sub/b.vhd", "lib1", {}}));
    EXPECT_EQ(d.project.sources[3].path, "y.vhd");
    // The selection moves to the last file added, so a further add continues after it and keeps
    // the chosen order.
    EXPECT_EQ(d.selected_source, 2u);
    EXPECT_EQ(d.notice, std::nullopt);
    // Two already listed, in other spellings; another letter case is another file.
    add_dialog_sources(d, {"/p/./a.vhd", "/p/sub//b.vhd", "/p/A.vhd"});
    // Paths are tidied before comparing: /p/./a.vhd is a.vhd and /p/sub//b.vhd is sub/b.vhd. Only
    // A.vhd is new, and it lands at 3, after the selected index 2.
    EXPECT_EQ(d.notice, "2 of the files chosen are in the project already and were left out.");
    EXPECT_EQ(d.project.sources.size(), 5u);
    EXPECT_EQ(d.project.sources[3].path, "A.vhd");
    add_dialog_sources(d, {"/elsewhere/c.vhd"});
    // An add that leaves nothing out also clears the earlier notice.
    EXPECT_EQ(d.notice, std::nullopt);
    // A file outside the folder keeps its full path. It goes in after A.vhd at index 3, and y.vhd
    // moves down to 5.
    EXPECT_EQ(d.project.sources[4].path, "/elsewhere/c.vhd");
    // An empty answer with nothing selected selects the last source.
    d.selected_source.reset();
    add_dialog_sources(d, {});
    EXPECT_EQ(d.selected_source, d.project.sources.size() - 1);
    // An empty project's files go to "work".
    ProjectDialog empty = dialog_with({});
    add_dialog_sources(empty, {"/p/t.vhd"});
    EXPECT_EQ(empty.project.sources, (std::vector<api::SourceEntry>{{"t.vhd", "work", {}}}));
    // Wave setups: appended relative, the same path again left out silently.
    add_dialog_wave_setups(empty, {"/p/w.wavesetup", "/p/./w.wavesetup", "/q/v.wavesetup"});
    // The second w.wavesetup is the same path once tidied, so two entries remain; the one outside
    // /p stays absolute.
    EXPECT_EQ(empty.project.wave_setups, (std::vector<std::string>{"w.wavesetup", "/q/v.wavesetup"}));
    EXPECT_EQ(empty.notice, std::nullopt);
}

TEST(ProjectSettings, RowsAndRules) {
    ProjectDialog d = dialog_with({{"a.vhd", "Work", {}}, {"b.vhd", "work", {}}, {"c.vhd", "util", {}}});
    // Work and work share one version row.
    EXPECT_EQ(api::source_libraries(d.project), (std::vector<std::string>{"Work", "util"}));
    d.selected_source = 2;
    apply_source_row(d, 0, +1);  // moving selects the moved source
    // The last argument is the step: +1 moves a row down, -1 up, and 0 removes it. Here a, b, c
    // becomes b, a, c, and the selection follows a.vhd from row 0 to row 1.
    EXPECT_EQ(d.project.sources[1].path, "a.vhd");
    EXPECT_EQ(d.selected_source, 1u);
    apply_source_row(d, 0, -1);  // nothing above the first
    EXPECT_EQ(d.project.sources[0].path, "b.vhd");
    apply_source_row(d, 2, +1);  // nothing below the last
    EXPECT_EQ(d.project.sources[2].path, "c.vhd");
    apply_source_row(d, 1, 0);  // removing clears the selection
    // Row 1, a.vhd, is gone; b.vhd and c.vhd stay.
    EXPECT_EQ(d.project.sources.size(), 2u);
    EXPECT_EQ(d.selected_source, std::nullopt);
    // Add rule: "syntax" at warn first, then the table in order, nothing once all are listed.
    api::Project p;
    add_rule(p);
    ASSERT_EQ(p.rule_levels.size(), 1u);
    EXPECT_EQ(p.rule_levels[0], (std::pair<std::string, uint8_t>{"syntax", 1}));
    const size_t rules = syntax::rule_table().size();
    // Calls more often than there are rules left, so the last ones find nothing to add and must
    // leave the list alone.
    for (size_t i = 0; i < rules + 3; ++i) add_rule(p);
    EXPECT_EQ(p.rule_levels.size(), rules);
    // Overwrites syntax with a name already listed, so the list is as long as the table yet lacks
    // one rule. Adding must look for an unlisted name and not just compare lengths.
    p.rule_levels[0].first = p.rule_levels[5].first;
    add_rule(p);
    EXPECT_EQ(p.rule_levels.back().first, "syntax");
}

TEST(ProjectSettings, OpensFromTheProject) {
    OpenProject open = project_record("/p/top.vexaproj", {});
    open.settings.top = "work.tb";
    // Zero is a real seed, so it has to show as "0"; shown as empty text, it would be lost at the
    // next save.
    open.settings.order_seed = 0;
    open.settings.vcd = "o.vcd";
    ProjectDialog d = new_project_dialog(open);
    EXPECT_EQ(d.name, "top");
    EXPECT_EQ(d.folder, "/p");
    EXPECT_EQ(d.top_text, "work.tb");
    EXPECT_EQ(d.order_seed_text, "0");
    EXPECT_EQ(d.vcd_text, "o.vcd");
    // A setting that is not there shows as empty text, which validation turns back into no value.
    EXPECT_EQ(d.stop_time_text, "");
    EXPECT_EQ(d.page, 0);
    EXPECT_EQ(d.pending_files, PendingFiles::None);
}

}  // namespace
}  // namespace vexa::gui
