#pragma once
// The Search panel: its state in the editor, starting a search on the "find-in-files" thread,
// taking its messages each frame, the rows of the result list and the panel's drawing.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/editor/find_in_files.h"
#include "platform/thread.h"

namespace vexa::gui {

struct Editor;
struct Job;

struct SearchRow {
    size_t hit = 0;
    bool header = false;  // the file of that hit, else the hit itself
};

struct SearchPanel {
    std::optional<platform::Receiver<SearchMessage>> receiver;  // while a search runs
    std::shared_ptr<std::atomic<bool>> cancel;
    std::string query;
    std::vector<SearchHit> hits;
    std::optional<std::string> status;
    std::optional<std::vector<SearchRow>> rows;
    bool match_case = false, whole_word = false, folder_scope = false, focus_query = false;

    SearchPanel() = default;
    SearchPanel(SearchPanel&&) = default;
    SearchPanel& operator=(SearchPanel&&) = default;
    // Tells every search still running to stop.
    ~SearchPanel();
    bool running() const { return receiver.has_value(); }

    // The threads of this and replaced searches, joined once they have ended.
    struct Worker {
        platform::Thread thread;
        std::shared_ptr<std::atomic<bool>> done, cancel;
    };
    std::vector<Worker> workers;
};

struct PanelAction {
    enum class Kind : uint8_t { None, Search, Open };
    Kind kind = Kind::None;
    std::string path;
    TextPos start, end;
};

// "{} {} in {} of {} files{}".
std::string search_summary(const std::vector<SearchHit>& hits, uint64_t files, bool truncated);
std::vector<SearchRow> search_rows(const std::vector<SearchHit>& hits);
// The parent folder of the edited file: the focused view's document, else the last one;
// none for a built-in source or a path without a parent.
std::optional<std::string> search_folder(const Editor& e);
// The last component of a path, or the whole path when it has none.
std::string file_name_or_path(const std::string& path);
// Starts a search of the run's files or the folder; a search still running is told to stop.
// Failures set the status and start nothing.
void start_file_search(Editor& e, const std::optional<Job>& run, WakeHandle wake);
// Applies the messages that have arrived; the status when a summary was applied.
std::optional<std::string> drain_search(SearchPanel& p);
// "Find in files": the focused view's single-line selection becomes the query, the query
// field takes the focus and the Search tab is shown.
void find_in_files_command(Editor& e);

// Draws the header and the result list into the current window.
// A file's header row at (left, top) in the current window: its icon, its name in strong text
// and its whole path; the x after the path.
float draw_file_header(float left, float top, const std::string& path);

PanelAction draw_search_panel(SearchPanel& p, const std::optional<std::string>& run_label,
                              const std::optional<std::string>& folder_label, double time);

}  // namespace vexa::gui
