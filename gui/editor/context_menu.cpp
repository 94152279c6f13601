/*
 * Builds the menu entries from the document's state, draws them as an ImGui popup and carries out
 * the chosen one. Cut and copy hand their text back through the return value, while select all and
 * comment toggling change the document's state directly. Paste and the splits only leave a request
 * in the view.
 */
#include "gui/editor/context_menu.h"

#include <imgui.h>

#include <fmt/format.h>

#include "gui/editor/commands.h"
#include "gui/toolkit/hooks.h"

namespace vexa::gui {

std::vector<ContextItem> context_menu_items(const Document& d) {
    bool w = !d.read_only;
    return {
        {"Cut", ContextAction::Cut, w, false},
        {"Copy", ContextAction::Copy, true, false},
        {"Paste", ContextAction::Paste, w, true},
        {"Select all", ContextAction::SelectAll, true, false},
        {"Toggle comment", ContextAction::ToggleComment, w, true},
        {"Split right", ContextAction::SplitRight, true, false},
        {"Split down", ContextAction::SplitDown, true, false},
    };
}

std::optional<std::string> run_context_action(Document& d, ContextAction a, double time,
                                              std::optional<std::string>& line_copy_text) {
    ViewState& v = d.view;
    switch (a) {
        case ContextAction::Cut:
            // cut_request would still return text for a read-only document; stopping here also
            // leaves line_copy_text as it was.
            if (d.read_only) return std::nullopt;
            return cut_request(d, line_copy_text, time);
        case ContextAction::Copy: return copy_request(d, line_copy_text);
        case ContextAction::Paste:
            if (d.read_only) return std::nullopt;
            v.focus_request = true;
            v.paste_request = true;
            return std::nullopt;
        case ContextAction::SelectAll:
            // The old rectangle would not describe the single cursor set next.
            v.block.reset();
            v.cursors.cursors.assign(1, Cursor{std::nullopt, TextPos{0, 0}, end_of_text(d.lines)});
            v.cursors.primary = 0;
            return std::nullopt;
        case ContextAction::ToggleComment:
            if (!d.read_only) toggle_line_comment(d, time);
            return std::nullopt;
        case ContextAction::SplitRight: v.split_request = 0; return std::nullopt;
        case ContextAction::SplitDown: v.split_request = 1; return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> draw_editor_context_menu(Document& d, double time, std::optional<std::string>& line_copy_text) {
    std::optional<std::string> clip;
    // Including both ids keeps the popups of two views of one document apart; the code that opens
    // the popup has to use the same string.
    std::string id = fmt::format("editor-menu-{}-{}", d.id, d.view.id);
    // ImGui expects EndPopup only after BeginPopup has returned true, hence the early return.
    if (!ImGui::BeginPopup(id.c_str())) return clip;
    for (const ContextItem& item : context_menu_items(d)) {
        bool chosen = ImGui::MenuItem(item.label, nullptr, false, item.enabled);
        // ImGui reports the rectangle of the last item, so it must be read before a separator is
        // added.
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        note_labelled_item(item.label, a.x, a.y, b.x, b.y);
        capture_text(item.label);
        if (chosen) clip = run_context_action(d, item.action, time, line_copy_text);
        if (item.separator_after) ImGui::Separator();
    }
    ImGui::EndPopup();
    return clip;
}

}  // namespace vexa::gui
