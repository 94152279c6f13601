/*
 * Carries out editor commands in two stages: a first switch settles the minimap toggle and turns
 * away ids it does not know, and a second runs the others on the focused document. Between the
 * two, the focused view is made the active one, because the functions called afterwards work on
 * `d.view`. Folding, searching and splitting are called directly, while moving a view to the other
 * pane is queued as an event.
 */
#include "gui/editor/command_run.h"

#include "gui/app/commands.h"
#include "gui/editor/bars.h"
#include "gui/editor/cursor.h"
#include "gui/editor/find.h"
#include "gui/editor/fold.h"
#include "gui/editor/mod.h"

namespace vexa::gui {

bool run_editor_command(Editor& e, CommandId id, double time) {
    (void)time;
    using C = CommandId;
    switch (id) {
        case C::ToggleMinimap: e.minimap = !e.minimap; return true;
        case C::FindInFile: case C::ReplaceInFile: case C::FindNext: case C::FindPrevious: case C::GoToLine:
        case C::FoldAll: case C::UnfoldAll: case C::SplitEditorRight: case C::SplitEditorDown:
        case C::CloseEditorPane:
            break;
        default: return false;
    }
    // No focus, a document id that is not found and a failed view switch end alike: a message is
    // queued and the command still counts as handled.
    Document* d = e.focused ? e.find(e.focused->document) : nullptr;
    if (!d || !switch_view(*d, e.focused->view)) {
        e.messages.emplace_back(kOpenAFileFirst);
        return true;
    }
    switch (id) {
        case C::FindInFile: find_from_selection(*d, false); break;
        case C::ReplaceInFile: find_from_selection(*d, true); break;
        case C::FindNext: case C::FindPrevious:
            find_next_in_document(*d, e.match_case, e.whole_word, id == C::FindNext);
            break;
        case C::GoToLine: open_goto_bar(*d); break;
        case C::FoldAll: fold_all(*d); break;
        case C::UnfoldAll: unfold_all(*d); break;
        case C::SplitEditorRight: case C::SplitEditorDown:
            split_view(e, *e.index_of(d->id), id == C::SplitEditorDown);
            break;
        case C::CloseEditorPane:
            e.events.push_back(DockRequest{DockRequest::Kind::MoveToOtherPane, false, d->id, d->view.id, std::nullopt});
            break;
        default: break;
    }
    return true;
}

}  // namespace vexa::gui
