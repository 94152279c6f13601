#pragma once
// Find in files: the "find-in-files" thread's work. It collects the files of the run or of a
// folder, searches each one line by line, and sends each file's hits, then a summary.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gui/toolkit/toolkit.h"
#include "platform/channel.h"

namespace vexa::gui {

inline constexpr size_t kSearchFileLimit = 20000;
inline constexpr uint64_t kSearchHitLimit = 20000;

struct SearchHit {
    std::string path, preview;
    uint64_t line = 0, start = 0, end = 0;
    uint64_t preview_start = 0, preview_end = 0;
};
struct SearchDone {
    uint64_t files = 0;
    bool truncated = false;
};
using SearchMessage = std::variant<std::vector<SearchHit>, SearchDone>;

struct SearchScope {
    bool folder = false;
    std::vector<std::string> files;  // the run's, searched in this order
    std::string folder_path;
};

struct SearchRequest {
    platform::Sender<SearchMessage> sender;
    std::string query;
    SearchScope scope;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // The unsaved texts of open documents by path, searched instead of the files.
    std::vector<std::pair<std::string, std::string>> open_texts;
    WakeHandle wake;
    bool match_case = false, whole_word = false;
    std::function<void(size_t)> before_file;  // tests: called before the file of that index
};

// The searched files under a folder, depth first: its own files in name order, then each
// sub-folder from the last to the first. Hidden folders are left out, every folder is walked
// once (links to an ancestor included), at most `limit` files.
std::vector<std::string> collect_folder_files(const std::string& folder, const std::atomic<bool>& cancel,
                                              size_t limit = kSearchFileLimit);
// Whether find in files reads a file of this name: vhd, vhdl, vht, vho, pro, tcl, do or f.
bool is_searched_name(std::string_view name);
SearchHit make_search_hit(std::string_view line, const std::string& path, uint64_t line_index, uint64_t start,
                          uint64_t end);
// The thread's body. A file's hits are cut at 20,000; the search stops after the file that
// brings the total to 20,000. Only regular files up to 256 MiB are read.
void find_in_files_thread(SearchRequest request);

}  // namespace vexa::gui
