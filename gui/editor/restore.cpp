#include "gui/editor/restore.h"

#include <algorithm>
#include <cstdio>

#include "gui/app/editor_tabs.h"
#include "gui/toolkit/store.h"
#include "gui/unicode.h"

#include "gui/editor/cursor.h"
#include "gui/editor/mod.h"

namespace vexa::gui {

namespace {

bool document_id_free(const Editor& e, uint64_t id) {
    return id != 0 && std::none_of(e.documents.begin(), e.documents.end(), [&](const Document& d) { return d.id == id; });
}

bool view_id_free(const Editor& e, uint64_t id) {
    if (id == 0) return false;
    for (const Document& d : e.documents) {
        if (d.view.id == id) return false;
        for (const ViewState& v : d.other_views)
            if (v.id == id) return false;
    }
    return true;
}

// The id itself when free, else a fresh one; the counter moves past whichever is used.
uint64_t take_id(Editor& e, uint64_t saved, bool free) {
    uint64_t id = free ? saved : e.next_view_id;
    e.next_view_id = std::max(e.next_view_id, id == UINT64_MAX ? id : id + 1);
    return id;
}

// A view made from the live one as a split makes it.
ViewState view_like(const ViewState& live, uint64_t id) {
    ViewState v;
    v.id = id;
    v.cursors = live.cursors;
    v.scroll_x = live.scroll_x;
    v.scroll_y = live.scroll_y;
    v.tab_width = live.tab_width;
    v.longest_line = live.longest_line;
    v.visible_rows = live.visible_rows;
    return v;
}

}  // namespace

std::vector<RestoredView> restore_open_files(Editor& e, const std::vector<OpenFile>& files,
                                             const std::optional<std::string>& base) {
    std::vector<RestoredView> out;
    for (const OpenFile& f : files) {
        std::string path = f.path;
        if (base && !path.starts_with('/')) path = (base->ends_with('/') ? *base : *base + "/") + path;
        std::string key = document_key(path);
        std::vector<OpenView> views = f.views;
        if (views.empty()) views.push_back({f.id, f.line, f.col});

        std::optional<size_t> existing;
        for (size_t i = 0; i < e.documents.size() && !existing; ++i)
            if (!e.documents[i].read_only && same_file(e.documents[i].path, key)) existing = i;
        std::vector<uint64_t> listed;
        size_t index;
        if (existing) {
            index = *existing;
            const Document& d = e.documents[index];
            listed.push_back(d.view.id);
            for (const ViewState& v : d.other_views) listed.push_back(v.id);
        } else {
            uint64_t id = take_id(e, f.id, document_id_free(e, f.id));
            auto d = load_document(id, key, std::max<uint64_t>(e.indent_width, 1));
            if (!d) continue;
            d->view.tab_width = std::max<uint64_t>(e.tab_width, 1);
            e.documents.push_back(std::move(*d));
            index = e.documents.size() - 1;
        }
        for (size_t k = 0; k < views.size(); ++k) {
            const OpenView& sv = views[k];
            Document& d = e.documents[index];
            uint64_t now;
            if (existing && k < listed.size()) {
                now = listed[k];
            } else if (!existing && k == 0) {
                now = take_id(e, sv.id, sv.id == d.id || view_id_free(e, sv.id));
                d.view.id = now;
                select_range(d, sv.line, sv.col);
            } else {
                now = take_id(e, sv.id, view_id_free(e, sv.id));
                d.other_views.push_back(view_like(d.view, now));
                if (!existing) {
                    switch_view(d, now);
                    select_range(d, sv.line, sv.col);
                }
            }
            out.push_back({f.id, sv.id, d.id, now});
        }
    }
    return out;
}

std::optional<RestoredView> restored_focus(const std::vector<RestoredView>& mapping, std::optional<uint64_t> active,
                                           std::optional<uint64_t> active_view) {
    if (!active) return std::nullopt;
    uint64_t view = active_view.value_or(*active);
    for (const RestoredView& r : mapping)
        if (r.saved_document == *active && r.saved_view == view) return r;
    return std::nullopt;
}

std::vector<ViewRemap> restore_editor(Editor& e, std::optional<std::string_view> entry) {
    std::optional<EditorState> s = entry ? decode_editor_state(*entry) : std::nullopt;
    if (entry && !s) std::fprintf(stderr, "vexaw: editor state: the saved entry does not read; the defaults are used\n");
    EditorState state = s.value_or(EditorState{});
    apply_editor_settings(e, state);
    std::vector<RestoredView> mapping = restore_open_files(e, state.open);
    if (auto f = restored_focus(mapping, state.active, state.active_view)) e.focused = FocusedView{f->document, f->view};
    std::vector<ViewRemap> out;
    for (const RestoredView& r : mapping) out.push_back({{r.saved_document, r.saved_view}, {r.document, r.view}});
    return out;
}

void save_editor_state(const Editor& e, KeyValueStore& store) {
    std::vector<std::string> left_out;
    store.set("editor", encode_editor_state(capture_editor_state(e), &left_out));
    for (const std::string& p : left_out)
        std::fprintf(stderr, "vexaw: editor state: left out a file whose path is not UTF-8: %s\n", lossy_utf8(p).c_str());
}

}  // namespace vexa::gui
