#pragma once
// The in-app file dialog's state and steps, without drawing: the shown folder and its listing,
// the rows in order (folders first, names ignoring ASCII case), filters, hidden names, the
// name field and what choosing does. Names stay bytes; only their display is made UTF-8.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/file_dialog.h"
#include "platform/folders.h"

namespace vexa::gui {

enum class ChooserSort : uint8_t { Name, Size, Modified };

struct FileChooser {
    FileDialogRequest request;
    std::string folder;                          // shown; absolute
    std::vector<platform::FolderEntry> entries;  // of `folder`
    bool entries_in_name_order = false;          // as sort_entries_by_name leaves them
    std::optional<std::string> reading;          // asked of the listing, not yet arrived
    std::vector<uint32_t> rows;                  // entries shown, in order
    size_t filter = 0;
    bool show_hidden = false;
    ChooserSort sort = ChooserSort::Name;
    bool descending = false;
    std::vector<uint32_t> selected;  // entry indexes
    std::optional<uint32_t> anchor;  // the row a Shift pick extends from
    std::string name;                // the name field's bytes
    std::optional<std::string> message;
    std::optional<std::string> replace;  // the path the Replace question is about
    bool focus_name = true;              // the field takes the keys at the start
};

// What a step asks of the dialog around it.
struct ChooserStep {
    std::optional<std::string> read_folder;  // list this folder
    std::optional<DialogAnswer> answer;      // the dialog's answer; it closes
};

// A chooser for the request, starting in its folder, else `fallback` (the current folder, else
// Home); the step lists it.
FileChooser new_file_chooser(FileDialogRequest request, const std::string& fallback, ChooserStep& first);

// Folders first, then names ignoring ASCII case: the listing thread's order, so that the UI
// thread only checks it.
void sort_entries_by_name(std::vector<platform::FolderEntry>& entries);
// The rows again after a change of filter, hidden names or sort.
void update_rows(FileChooser& c);
// A listing: taken when it is of the folder being read. A refused folder keeps the list shown
// and says "Cannot read {}: {}".
void take_listing(FileChooser& c, const std::string& folder,
                  std::expected<std::vector<platform::FolderEntry>, std::string> listing);

ChooserStep enter_folder(FileChooser& c, const std::string& folder);
ChooserStep go_up(FileChooser& c);
// Enter, Open or Save: the typed path (absolute or relative to the folder) or the picked rows.
ChooserStep choose(FileChooser& c);
ChooserStep answer_replace(FileChooser& c, bool replace);
// A double click or Enter on a row: a folder is entered, a file chosen.
ChooserStep activate_row(FileChooser& c, uint32_t row);
// A click on a row; Ctrl and Shift add to the picks where the kind takes several files.
void pick_row(FileChooser& c, uint32_t row, bool ctrl, bool shift);
// Up and Down through the rows.
void move_pick(FileChooser& c, int by);
// A filter chosen; for the image kind the name's extension follows it.
void set_filter(FileChooser& c, size_t index);

// The row's texts: the name (U+FFFD for bytes that are not UTF-8), the size, the time in local
// time as "2027-01-01 14:05".
std::string entry_display_name(const platform::FolderEntry& e);
std::string size_text(const platform::FolderEntry& e);
std::string time_text(int64_t seconds);
// The path typed text names: itself when absolute, else joined to the shown folder; normalised.
std::string chooser_path(const FileChooser& c, const std::string& typed);

}  // namespace vexa::gui
