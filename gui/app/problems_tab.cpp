// The Problems tab's body: the panel, and the opening a click on a problem (or a search hit)
// asks for.
#include <imgui.h>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/editor/problems_panel.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"

namespace vexa::gui {

void GuiApp::draw_problems_tab() {
    PanelAction a = draw_problems_panel(editor);
    if (a.kind == PanelAction::Kind::Open) open_panel_target(a);
}

void GuiApp::open_panel_target(const PanelAction& a) {
    if (auto id = open_file_in_editor(editor, a.path, SelectionTarget{a.start, a.end}); id && trace_) {
        const Document* d = editor.find(*id);
        const TextPos at = d->view.cursors.main().head;
        trace_->line(fmt::format("editor open {} {} {} {}", lossy_utf8(a.path), at.line + 1, at.column + 1,
                                 d->read_only ? "ro" : "rw"));
    }
}

}  // namespace vexa::gui
