// The dock's Editor tabs kept in line with the editor's views.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/app/editor_tabs.h"
#include "gui/editor/doc.h"
#include "gui/editor/mod.h"

namespace vexa::gui {
namespace {

std::vector<Tab> editor_tabs(const DockLayout& d) {
    std::vector<Tab> out;
    for (const Tab& t : all_tabs(d))
        if (t.kind == TabKind::Editor) out.push_back(t);
    return out;
}
size_t other_tabs(const DockLayout& d) { return all_tabs(d).size() - editor_tabs(d).size(); }

TEST(EditorTabs, RemapSyncAndAllViews) {
    DockLayout d = default_dock();
    size_t others = other_tabs(d);
    open_tab(d, editor_tab(1, 1), std::nullopt);
    open_tab(d, editor_tab(1, 2), std::nullopt);
    open_tab(d, editor_tab(4, 4), std::nullopt);
    DockLayout empty = d;
    remap_editor_tabs(empty, {});
    EXPECT_TRUE(editor_tabs(empty).empty());
    EXPECT_EQ(other_tabs(empty), others);
    DockLayout mapped = d;
    remap_editor_tabs(mapped, {{{1, 2}, {7, 8}}, {{4, 4}, {9, 9}}});
    EXPECT_EQ(editor_tabs(mapped), (std::vector<Tab>{editor_tab(7, 8), editor_tab(9, 9)}));
    EXPECT_EQ(other_tabs(mapped), others);

    Editor e;
    e.documents.push_back(open_document(1, "/a.vhd", "", LineEnding::Lf, TextEncoding::Utf8, 4));
    e.documents.push_back(open_document(5, "/b.vhd", "", LineEnding::Lf, TextEncoding::Utf8, 4));
    ViewState v;
    v.id = 6;
    e.documents[1].other_views.push_back(v);
    auto views = all_editor_views(e);
    EXPECT_EQ(views, (std::vector<ViewPair>{{1, 1}, {5, 5}, {5, 6}}));
    sync_editor_tabs(d, views);
    std::vector<Tab> tabs = editor_tabs(d);
    std::sort(tabs.begin(), tabs.end(), [](const Tab& a, const Tab& b) { return std::pair(a.document, a.view) < std::pair(b.document, b.view); });
    EXPECT_EQ(tabs, (std::vector<Tab>{editor_tab(1, 1), editor_tab(5, 5), editor_tab(5, 6)}));
    EXPECT_EQ(other_tabs(d), others);
    EXPECT_FALSE(dock_layout_fault(d));
}

TEST(EditorTabs, ResettingTheLayoutKeepsOneViewEach) {
    Editor e;
    e.documents.push_back(open_document(1, "/a.vhd", "", LineEnding::Lf, TextEncoding::Utf8, 4));
    e.documents.push_back(open_document(3, "/b.vhd", "", LineEnding::Lf, TextEncoding::Utf8, 4));
    for (uint64_t id : {2u, 5u}) {
        ViewState v;
        v.id = id;
        e.documents[id == 2 ? 0 : 1].other_views.push_back(v);
    }
    e.focused = FocusedView{3, 5};  // a stored view of b
    keep_one_view_each(e);
    EXPECT_EQ(all_editor_views(e), (std::vector<ViewPair>{{1, 1}, {3, 5}}));
    EXPECT_EQ(e.focused, (FocusedView{3, 5}));
    DockLayout d = default_dock();
    sync_editor_tabs(d, all_editor_views(e));
    EXPECT_EQ(editor_tabs(d).size(), 2u);
}

}  // namespace
}  // namespace vexa::gui
