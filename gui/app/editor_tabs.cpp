#include "gui/app/editor_tabs.h"

#include <algorithm>

#include "gui/editor/mod.h"

namespace vexa::gui {

namespace {

// Keeps the Editor tabs for which `keep` says yes (after it may have changed them).
template <class F>
void filter_editor_tabs(DockLayout& dock, F keep) {
    for (Surface& s : dock.surfaces) {
        if (!s.has_tree()) continue;
        for (DockNode& n : s.tree.nodes) {
            if (!n.is_leaf()) continue;
            TabGroup& g = n.group;
            std::vector<Tab> kept;
            uint64_t active = 0;
            bool active_kept = false;
            for (uint64_t i = 0; i < g.tabs.size(); ++i) {
                Tab t = g.tabs[i];
                if (t.kind == TabKind::Editor && !keep(t)) continue;
                if (i == g.active) {
                    active = kept.size();
                    active_kept = true;
                }
                kept.push_back(t);
            }
            if (!active_kept) active = kept.empty() ? 0 : std::min<uint64_t>(g.active, kept.size() - 1);
            g.tabs = std::move(kept);
            g.active = active;
        }
    }
}

}  // namespace

std::vector<ViewPair> all_editor_views(const Editor& e) {
    std::vector<ViewPair> out;
    for (const Document& d : e.documents) {
        out.emplace_back(d.id, d.view.id);
        for (const ViewState& v : d.other_views) out.emplace_back(d.id, v.id);
    }
    return out;
}

void remap_editor_tabs(DockLayout& dock, const std::vector<ViewRemap>& mapping) {
    filter_editor_tabs(dock, [&](Tab& t) {
        for (const ViewRemap& m : mapping)
            if (m.saved == ViewPair{t.document, t.view}) {
                t.document = m.now.first;
                t.view = m.now.second;
                return true;
            }
        return false;
    });
}

void keep_one_view_each(Editor& e) {
    for (Document& d : e.documents) {
        if (e.focused && e.focused->document == d.id) {
            switch_view(d, e.focused->view);
            e.focused->view = d.view.id;
        }
        d.other_views.clear();
    }
}

void sync_editor_tabs(DockLayout& dock, const std::vector<ViewPair>& views) {
    filter_editor_tabs(dock, [&](Tab& t) {
        return std::find(views.begin(), views.end(), ViewPair{t.document, t.view}) != views.end();
    });
    std::vector<Tab> shown = all_tabs(dock);
    for (const ViewPair& v : views) {
        Tab t = editor_tab(v.first, v.second);
        if (std::find(shown.begin(), shown.end(), t) == shown.end()) open_tab(dock, t, std::nullopt);
    }
}

}  // namespace vexa::gui
