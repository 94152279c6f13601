#pragma once
// The disk check of the open documents: files rewritten or deleted by another program.

#include <cstdint>
#include <optional>

namespace vexa::gui {

struct Editor;

struct DiskCheckState {
    bool question_pending = false;            // any question is open
    std::optional<uint64_t> asked_about;      // the document the changed-on-disk question is about
};

// Runs when the window has just gained the focus or 2 s after the last check: a clean
// document whose file changed is reloaded (a failure goes to `messages`); a deleted file makes
// its document count as modified; the document to ask about (its file changed while it has
// unsaved changes) is returned when no question is pending.
std::optional<uint64_t> check_disk(Editor& e, double now, bool focus_gained, const DiskCheckState& state);

// The changed-on-disk question's answers: 0 "Reload", 1 "Keep mine" (also Escape).
void answer_changed_on_disk(Editor& e, uint64_t document, size_t answer, double now);

}  // namespace vexa::gui
