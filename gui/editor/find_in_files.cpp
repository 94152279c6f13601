/*
 * Searches many files for a query on a worker thread and reports through a channel. The file list
 * is either given or gathered by walking a folder; each file's text comes from an open document if
 * there is one, otherwise from disk, and is searched line by line with the same matching as in the
 * editor. Each file with hits sends one message, and a search that is not cancelled ends with one
 * summary. Every send is followed by a wake-up, in that order, so the message is already waiting
 * when the receiver looks.
 */
#include "gui/editor/find_in_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "gui/editor/doc.h"
#include "gui/editor/find.h"
#include "gui/look/settings.h"
#include "gui/unicode.h"
#include "platform/folders.h"

namespace vexa::gui {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The number of bytes, not characters, of leading white space; the full length for a blank line.
uint64_t white_prefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        size_t p = i;
        if (!is_white_space(decode_utf8(s, p))) break;
        i = p;
    }
    return i;
}

std::string_view trim_end_white(std::string_view s) {
    size_t b = s.size();
    while (b > 0) {
        size_t j = b - 1;
        while (j > 0 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) --j;
        size_t p = j;
        if (!is_white_space(decode_utf8(s, p))) break;
        b = j;
    }
    return s.substr(0, b);
}

// False past the end, so loops that widen a range stop there.
bool continuation(std::string_view s, size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; }

}  // namespace

// Looks only at the part after the last dot, ignoring ASCII case: "top.VHD" passes, "a.vhd.bak"
// does not, and neither does ".vhd", whose only dot is its first character.
bool is_searched_name(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
    std::string ext(name.substr(dot + 1));
    if (!is_valid_utf8(ext)) return false;
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    static constexpr std::string_view kExtensions[] = {"vhd", "vhdl", "vht", "vho", "pro", "tcl", "do", "f"};
    return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

// Walks with an explicit stack instead of recursion. Folders are remembered by device and inode,
// not by path, so a link back to an ancestor is recognised and the walk ends. On cancel it returns
// what it has so far.
std::vector<std::string> collect_folder_files(const std::string& folder, const std::atomic<bool>& cancel, size_t limit) {
    std::vector<std::string> out;
    std::set<std::pair<dev_t, ino_t>> visited;
    auto first_visit = [&](const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return true;  // listed below, or skipped there
        return visited.insert({st.st_dev, st.st_ino}).second;
    };
    std::vector<std::string> stack;
    if (first_visit(folder)) stack.push_back(folder);
    while (!stack.empty()) {
        std::string dir = std::move(stack.back());
        stack.pop_back();
        auto names = platform::folder_names(dir);
        // A folder that cannot be listed is passed over and the walk goes on.
        if (!names) continue;
        std::sort(names->begin(), names->end());
        for (const std::string& name : *names) {
            // Tested before every name, so the list never grows past the limit.
            if (cancel.load() || out.size() >= limit) return out;
            // Being hidden matters for folders only: a file such as ".a.vhd" is still listed.
            bool hidden = lossy_utf8(name).starts_with('.');
            std::string path = joined(dir, name);
            struct stat st {};
            // stat follows links, so a linked folder is walked. A name whose stat fails is treated
            // as a file and judged by its name.
            bool is_folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (is_folder) {
                if (!hidden && visited.insert({st.st_dev, st.st_ino}).second) stack.push_back(std::move(path));
            } else if (is_searched_name(name)) {
                out.push_back(std::move(path));
            }
        }
    }
    return out;
}

// Cuts a preview of up to 60 bytes before and 100 after the match, widened to whole characters. In
// an ASCII line of 500 bytes, a match at 200 to 205 gives the bytes 140 to 305, with the match at
// 60 to 65 of the preview.
SearchHit make_search_hit(std::string_view line, const std::string& path, uint64_t line_index, uint64_t start, uint64_t end) {
    uint64_t from = 0;
    if (start > 60) {
        from = start - 60;
        while (from > 0 && continuation(line, from)) --from;
    }
    uint64_t to = std::min<uint64_t>(line.size(), end + 100);
    while (to < line.size() && continuation(line, to)) ++to;
    // Indentation is dropped only if the preview begins at the line's start, and never past the
    // match, so the subtractions below cannot wrap.
    uint64_t pstart = from == 0 ? std::min<uint64_t>(white_prefix(line), start) : from;
    SearchHit h;
    h.path = path;
    h.preview = std::string(trim_end_white(line.substr(pstart, to > pstart ? to - pstart : 0)));
    h.line = line_index;
    h.start = start;
    h.end = end;
    // Trimming the end may cut into a match made of white space, so both offsets are kept within
    // the preview.
    h.preview_start = std::min<uint64_t>(h.preview.size(), start - pstart);
    h.preview_end = std::min<uint64_t>(h.preview.size(), end - pstart);
    return h;
}

void find_in_files_thread(SearchRequest r) {
    std::vector<std::string> files =
        r.scope.folder ? collect_folder_files(r.scope.folder_path, *r.cancel) : std::move(r.scope.files);
    uint64_t total = 0;
    // The summary counts all files of the list, including those skipped as unreadable or binary.
    auto finish = [&](bool truncated) {
        (void)r.sender.send(SearchDone{files.size(), truncated});
        r.wake.wake();
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (r.before_file) r.before_file(i);
        // Checked between files only. A cancelled search returns without a summary, so a receiver
        // must not wait for one.
        if (r.cancel->load()) return;
        const std::string& path = files[i];
        std::string text;
        auto open = std::find_if(r.open_texts.begin(), r.open_texts.end(),
                                 [&](const auto& t) { return same_path(t.first, path); });
        // An open document's text is used as it stands, without the checks made for files.
        if (open != r.open_texts.end()) {
            text = open->second;
        } else {
            // Regular files only: a FIFO or a device never blocks the search, a huge file is refused.
            auto bytes = read_whole_file(path);
            if (!bytes) continue;
            // A zero byte in the first 8192 bytes marks the file as binary.
            if (std::string_view(*bytes).substr(0, 8192).find('\0') != std::string_view::npos) continue;
            text = decode_document(*bytes).text;
        }
        std::vector<SearchHit> hits;
        std::string_view all = text;
        uint64_t line = 0;
        // The `<=` lets the empty line after a final line break be visited as well. Each search
        // gets only the remaining allowance, so one file cannot exceed the limit.
        for (size_t at = 0; at <= all.size() && hits.size() < kSearchHitLimit; ++line) {
            size_t nl = all.find('\n', at);
            std::string_view l = all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
            for (auto [s, e] : find_matches(l, r.query, r.match_case, r.whole_word, kSearchHitLimit - hits.size()))
                hits.push_back(make_search_hit(l, path, line, s, e));
            if (nl == std::string_view::npos) break;
            at = nl + 1;
        }
        if (hits.empty()) continue;
        // Counted before the send, which moves the hits away.
        total += hits.size();
        (void)r.sender.send(std::move(hits));
        r.wake.wake();
        // Tested after a whole file, so the total can reach 39,999: 19,999 from earlier files and
        // 20,000 from the last.
        if (total >= kSearchHitLimit) {
            finish(true);
            return;
        }
    }
    finish(false);
}

}  // namespace vexa::gui
