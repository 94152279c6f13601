#pragma once
// Keeping the dock's Editor tabs in line with the editor's views.

#include <cstdint>
#include <utility>
#include <vector>

#include "gui/app/dock.h"

namespace vexa::gui {

struct Editor;

using ViewPair = std::pair<uint64_t, uint64_t>;  // (document, view)
struct ViewRemap {
    ViewPair saved, now;
};

// For every document in editor order, its active view, then its other views in order.
std::vector<ViewPair> all_editor_views(const Editor& e);
// Editor tabs of a saved pair take the new pair; every other Editor tab goes (an emptied leaf
// stays, empty). Other tabs are left alone.
void remap_editor_tabs(DockLayout& dock, const std::vector<ViewRemap>& mapping);
// "Reset the layout": every document keeps one view, the focused one when it shows the
// document, else its active one; the focus stays on the document's remaining view.
void keep_one_view_each(Editor& e);
// Editor tabs of pairs not in the list go; pairs no tab shows get a tab where new tabs go.
void sync_editor_tabs(DockLayout& dock, const std::vector<ViewPair>& views);

}  // namespace vexa::gui
