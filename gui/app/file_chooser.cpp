#include "gui/app/file_chooser.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "gui/unicode.h"
#include "platform/path.h"

namespace vexa::gui {

namespace {

using platform::FolderEntry;
using platform::ItemKind;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Names compared ignoring ASCII case, then byte by byte, so that the order is total.
bool name_before(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = lower(a[i]), y = lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool is_folder(const FolderEntry& e) { return e.kind == ItemKind::Folder; }

std::string join(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::string parent_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string last_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<ItemKind> kind_of(const std::string& path) {
    auto k = platform::item_kind(path, true);
    if (!k) return std::nullopt;
    return *k;
}

const FileFilter& current_filter(const FileChooser& c) { return c.request.filters[std::min(c.filter, c.request.filters.size() - 1)]; }

// The entry of this name in the listing.
std::optional<uint32_t> entry_named(const FileChooser& c, const std::string& name) {
    for (uint32_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].name == name) return i;
    return std::nullopt;
}

std::optional<uint32_t> row_of(const FileChooser& c, uint32_t entry) {
    for (uint32_t r = 0; r < c.rows.size(); ++r)
        if (c.rows[r] == entry) return r;
    return std::nullopt;
}

ChooserStep answer(DialogAnswer paths) {
    ChooserStep s;
    s.answer = std::move(paths);
    return s;
}

// A save target: asks before replacing, refuses a folder it cannot write.
ChooserStep save_to(FileChooser& c, const std::string& path) {
    std::string folder = parent_of(path);
    if (::access(folder.c_str(), W_OK) != 0) {
        c.message = fmt::format("Cannot save in {}: {}", lossy_utf8(folder), std::strerror(errno));
        return {};
    }
    if (kind_of(path)) {
        c.replace = path;
        return {};
    }
    return answer({path});
}

}  // namespace

FileChooser new_file_chooser(FileDialogRequest request, const std::string& fallback, ChooserStep& first) {
    FileChooser c;
    c.request = std::move(request);
    if (c.request.filters.empty()) c.request.filters.push_back(FileFilter{"All files", {"*"}, 1});
    if (c.request.file_name) c.name = *c.request.file_name;
    std::string start = c.request.start_folder.value_or(fallback);
    if (!start.empty() && start.front() != '/') start = join(fallback, start);
    c.folder = platform::normalize_path(start);
    first = enter_folder(c, c.folder);
    return c;
}

namespace {

bool entry_before(const FolderEntry& a, const FolderEntry& b) {
    bool fa = is_folder(a), fb = is_folder(b);
    if (fa != fb) return fa;
    return name_before(a.name, b.name);
}

}  // namespace

void sort_entries_by_name(std::vector<FolderEntry>& entries) { std::sort(entries.begin(), entries.end(), entry_before); }

namespace {

// The rows of a listing in name order: filtered in place, each group turned for a descending sort.
void rows_in_name_order(FileChooser& c) {
    if (!c.descending) return;
    auto split = std::find_if(c.rows.begin(), c.rows.end(), [&](uint32_t e) { return !is_folder(c.entries[e]); });
    std::reverse(c.rows.begin(), split);
    std::reverse(split, c.rows.end());
}

}  // namespace

void update_rows(FileChooser& c) {
    const FileFilter& f = current_filter(c);
    c.rows.clear();
    for (uint32_t i = 0; i < c.entries.size(); ++i) {
        const FolderEntry& e = c.entries[i];
        if (!c.show_hidden && !e.name.empty() && e.name[0] == '.') continue;
        if (!is_folder(e) && !filter_matches(f, e.name)) continue;
        c.rows.push_back(i);
    }
    if (c.sort == ChooserSort::Name && c.entries_in_name_order) {
        rows_in_name_order(c);
        std::erase_if(c.selected, [&](uint32_t e) { return !row_of(c, e); });
        return;
    }
    auto key_less = [&](uint32_t a, uint32_t b) {
        const FolderEntry &x = c.entries[a], &y = c.entries[b];
        switch (c.sort) {
            case ChooserSort::Size:
                if (x.size != y.size) return x.size < y.size;
                break;
            case ChooserSort::Modified:
                if (x.modified_seconds != y.modified_seconds) return x.modified_seconds < y.modified_seconds;
                if (x.modified_nanoseconds != y.modified_nanoseconds) return x.modified_nanoseconds < y.modified_nanoseconds;
                break;
            case ChooserSort::Name: break;
        }
        return name_before(x.name, y.name);
    };
    std::sort(c.rows.begin(), c.rows.end(), [&](uint32_t a, uint32_t b) {
        bool fa = is_folder(c.entries[a]), fb = is_folder(c.entries[b]);
        if (fa != fb) return fa;  // folders first, whichever way the rest is sorted
        return c.descending ? key_less(b, a) : key_less(a, b);
    });
    std::erase_if(c.selected, [&](uint32_t e) { return !row_of(c, e); });
}

void take_listing(FileChooser& c, const std::string& folder,
                  std::expected<std::vector<FolderEntry>, std::string> listing) {
    if (!c.reading || *c.reading != folder) return;
    c.reading.reset();
    if (!listing) {
        c.message = fmt::format("Cannot read {}: {}", lossy_utf8(folder), listing.error());
        return;
    }
    const bool same = folder == c.folder;
    c.folder = folder;
    c.entries = std::move(*listing);
    c.entries_in_name_order = std::is_sorted(c.entries.begin(), c.entries.end(), entry_before);
    if (!same) c.message.reset();
    c.selected.clear();
    c.anchor.reset();
    update_rows(c);
    // The proposed name picks its entry.
    if (!c.name.empty())
        if (auto e = entry_named(c, c.name); e && row_of(c, *e)) {
            c.selected = {*e};
            c.anchor = row_of(c, *e);
        }
}

ChooserStep enter_folder(FileChooser& c, const std::string& folder) {
    ChooserStep s;
    c.reading = platform::normalize_path(folder);
    s.read_folder = c.reading;
    return s;
}

ChooserStep go_up(FileChooser& c) {
    if (c.folder == "/") return {};
    return enter_folder(c, parent_of(c.folder));
}

std::string chooser_path(const FileChooser& c, const std::string& typed) {
    if (!typed.empty() && typed.front() == '/') return platform::normalize_path(typed);
    return platform::normalize_path(join(c.folder, typed));
}

ChooserStep choose(FileChooser& c) {
    c.message.reset();
    const DialogMode mode = c.request.mode;
    if (c.name.empty()) {
        // The picked rows, in list order.
        std::vector<uint32_t> picked;
        for (uint32_t e : c.rows)
            if (std::find(c.selected.begin(), c.selected.end(), e) != c.selected.end()) picked.push_back(e);
        if (picked.size() == 1 && is_folder(c.entries[picked[0]])) return enter_folder(c, join(c.folder, c.entries[picked[0]].name));
        DialogAnswer paths;
        for (uint32_t e : picked)
            if (!is_folder(c.entries[e])) paths.push_back(join(c.folder, c.entries[e].name));
        if (paths.empty() || mode == DialogMode::Save) return {};
        if (mode == DialogMode::OpenOne) paths.resize(1);
        return answer(std::move(paths));
    }
    // Several picks of a kind that takes several: the field shows the first.
    if (mode == DialogMode::OpenSeveral && c.selected.size() > 1) {
        std::string keep = c.name;
        c.name.clear();
        ChooserStep s = choose(c);
        if (!s.answer) c.name = keep;
        return s;
    }
    std::string path = chooser_path(c, c.name);
    std::optional<ItemKind> kind = kind_of(path);
    if (kind == ItemKind::Folder) {
        c.name.clear();
        return enter_folder(c, path);
    }
    if (mode != DialogMode::Save) {
        if (!kind) {
            c.message = fmt::format("{} does not exist.", lossy_utf8(c.name));
            return {};
        }
        return answer({path});
    }
    // A name without an extension takes the chosen filter's first one.
    const FileFilter& f = current_filter(c);
    if (name_extension(last_of(path)).empty() && f.count > 0 && f.extension_list[0] != "*") {
        path += fmt::format(".{}", f.extension_list[0]);
        c.name += fmt::format(".{}", f.extension_list[0]);
    }
    return save_to(c, path);
}

ChooserStep answer_replace(FileChooser& c, bool replace) {
    std::optional<std::string> path = std::move(c.replace);
    c.replace.reset();
    if (!replace || !path) return {};
    return answer({*path});
}

ChooserStep activate_row(FileChooser& c, uint32_t row) {
    if (row >= c.rows.size()) return {};
    const FolderEntry& e = c.entries[c.rows[row]];
    if (is_folder(e)) {
        c.name.clear();
        return enter_folder(c, join(c.folder, e.name));
    }
    c.name = e.name;
    c.selected = {c.rows[row]};
    return choose(c);
}

void pick_row(FileChooser& c, uint32_t row, bool ctrl, bool shift) {
    if (row >= c.rows.size()) return;
    const uint32_t e = c.rows[row];
    const bool several = c.request.mode == DialogMode::OpenSeveral;
    if (several && shift && c.anchor && *c.anchor < c.rows.size()) {
        uint32_t a = std::min(*c.anchor, row), b = std::max(*c.anchor, row);
        if (!ctrl) c.selected.clear();
        for (uint32_t r = a; r <= b; ++r)
            if (std::find(c.selected.begin(), c.selected.end(), c.rows[r]) == c.selected.end()) c.selected.push_back(c.rows[r]);
    } else if (several && ctrl) {
        auto at = std::find(c.selected.begin(), c.selected.end(), e);
        if (at != c.selected.end()) c.selected.erase(at);
        else c.selected.push_back(e);
        c.anchor = row;
    } else {
        c.selected = {e};
        c.anchor = row;
    }
    // The field follows a lone file pick.
    if (c.selected.size() == 1 && !is_folder(c.entries[c.selected[0]])) c.name = c.entries[c.selected[0]].name;
    else if (c.selected.size() > 1) c.name = c.entries[c.selected[0]].name;
}

void move_pick(FileChooser& c, int by) {
    if (c.rows.empty()) return;
    int64_t at = c.anchor ? static_cast<int64_t>(*c.anchor) + by : (by > 0 ? 0 : static_cast<int64_t>(c.rows.size()) - 1);
    at = std::clamp<int64_t>(at, 0, static_cast<int64_t>(c.rows.size()) - 1);
    pick_row(c, static_cast<uint32_t>(at), false, false);
}

void set_filter(FileChooser& c, size_t index) {
    if (index >= c.request.filters.size()) return;
    c.filter = index;
    if (c.request.kind == FileDialogKind::SaveImage && !c.name.empty()) {
        std::string_view ext = name_extension(c.name);
        std::string stem = ext.empty() ? c.name : c.name.substr(0, c.name.size() - ext.size() - 1);
        c.name = fmt::format("{}.{}", stem, c.request.filters[index].extension_list[0]);
    }
    update_rows(c);
}

std::string entry_display_name(const FolderEntry& e) { return lossy_utf8(e.name); }

std::string size_text(const FolderEntry& e) {
    if (is_folder(e)) return {};
    const double b = static_cast<double>(e.size);
    if (e.size < 1000) return fmt::format("{} B", e.size);
    if (e.size < 1000 * 1000) return fmt::format("{:.1f} kB", b / 1e3);
    if (e.size < 1000ull * 1000 * 1000) return fmt::format("{:.1f} MB", b / 1e6);
    return fmt::format("{:.1f} GB", b / 1e9);
}

std::string time_text(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return {};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min);
}

}  // namespace vexa::gui
