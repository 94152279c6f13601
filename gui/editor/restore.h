#pragma once
// Reopening the files of a saved editor state, each with its views and carets, under the saved
// ids where they are free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/editor/editor_state.h"

namespace vexa::gui {

struct Editor;
struct ViewRemap;
class KeyValueStore;

struct RestoredView {
    uint64_t saved_document = 0, saved_view = 0;
    uint64_t document = 0, view = 0;
    friend bool operator==(const RestoredView&, const RestoredView&) = default;
};

// Files that cannot be read are skipped without a message; a relative path is taken against
// `base` when one is given. Returns, in order, where every restored view went.
std::vector<RestoredView> restore_open_files(Editor& e, const std::vector<OpenFile>& files,
                                             const std::optional<std::string>& base = std::nullopt);
// The view that had the focus: the entry of (active, active_view), or (active, active).
std::optional<RestoredView> restored_focus(const std::vector<RestoredView>& mapping, std::optional<uint64_t> active,
                                           std::optional<uint64_t> active_view);

// At start: the settings of the saved "editor" entry (absent or unreadable: the defaults), its
// files reopened and its focus; returns the renaming of the saved dock's Editor tabs.
std::vector<ViewRemap> restore_editor(Editor& e, std::optional<std::string_view> entry);
// Writes the "editor" entry; a file whose path is not UTF-8 is left out and logged.
void save_editor_state(const Editor& e, KeyValueStore& store);

}  // namespace vexa::gui
