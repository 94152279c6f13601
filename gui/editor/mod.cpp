/*
 * Opens, shows, splits, closes and saves the documents of an Editor, and writes recovery copies of
 * unsaved text. Ids for new documents and split views are drawn from one counter, next_view_id.
 * Gaining focus through focus_document_at, focus_view or split_view stamps the view from
 * focus_clock, and pick_document_view later reads the stamps to find the view used last. Work for
 * the dock is queued in events and failures for the user in messages. Indices, pointers and
 * references into documents hold only until the list grows or shrinks.
 */
#include "gui/editor/mod.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fmt/format.h>

#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/edit.h"

namespace vexa::gui {

namespace {

// Splits at slashes and drops empty parts and any "." after the first part: "a//./b/" gives "a",
// "b", while "./a" keeps its ".". A ".." is kept as it stands. The parts point into p, which must
// outlive them.
std::vector<std::string_view> components(std::string_view p) {
    std::vector<std::string_view> out;
    size_t at = 0;
    bool first = true;
    while (at <= p.size()) {
        size_t s = p.find('/', at);
        std::string_view c = p.substr(at, s == std::string_view::npos ? std::string_view::npos : s - at);
        if (!c.empty() && !(c == "." && !first)) out.push_back(c);
        if (!c.empty()) first = false;
        if (s == std::string_view::npos) break;
        at = s + 1;
    }
    return out;
}

bool equal_paths(std::string_view a, std::string_view b) {
    // components drops the leading slash, so without this test "/a" and "a" would compare equal.
    if (a.starts_with('/') != b.starts_with('/')) return false;
    return components(a) == components(b);
}

// Follows symbolic links through the file system, so a path that does not exist gives nullopt.
std::optional<std::string> resolve(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

// Stops at the largest value, so the counter does not wrap back to ids already given out.
void raise_counter(uint64_t& c) {
    if (c != UINT64_MAX) ++c;
}

}  // namespace

Document* Editor::find(uint64_t id) {
    for (Document& d : documents)
        if (d.id == id) return &d;
    return nullptr;
}

std::optional<size_t> Editor::index_of(uint64_t id) const {
    for (size_t i = 0; i < documents.size(); ++i)
        if (documents[i].id == id) return i;
    return std::nullopt;
}

// Only joins, without tidying: "./a.vhd" in /w becomes "/w/./a.vhd", which same_file still matches
// with "/w/a.vhd". If the current folder cannot be read, the path comes back relative.
std::string document_key(const std::string& path) {
    if (path.starts_with('/')) return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return path;
    std::string dir = buf;
    if (!dir.ends_with('/')) dir += '/';
    return dir + path;
}

// Spelling is compared first, which needs no disk access and is the only way two paths can match
// when one of them does not exist.
bool same_file(const std::string& a, const std::string& b) {
    if (equal_paths(a, b)) return true;
    auto ra = resolve(a), rb = resolve(b);
    return ra && rb && equal_paths(*ra, *rb);
}

std::string file_name_of(std::string_view path) {
    size_t s = path.rfind('/');
    return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::expected<Document, std::string> load_document(uint64_t id, const std::string& path, uint64_t indent_width) {
    auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(fmt::format("Could not open {}: {}", path, bytes.error()));
    // No text of a design holds a NUL byte: such a file is binary, whatever its name.
    if (bytes->find('\0') != std::string::npos)
        return std::unexpected(fmt::format("Could not open {}: not a text file (it holds NUL bytes)", path));
    DecodedText t = decode_document(*bytes);
    Document d = open_document(id, path, t.text, t.line_ending, t.encoding, indent_width);
    d.disk_stamp = read_file_stamp(path);
    return d;
}

std::optional<uint64_t> open_file_in_editor(Editor& e, const std::string& path, std::optional<SelectionTarget> target) {
    std::string key = document_key(path);
    for (size_t i = 0; i < e.documents.size(); ++i) {
        // Read-only documents are passed over because open_builtin_source stores a name, not a
        // file's path, in them.
        if (e.documents[i].read_only || !same_file(e.documents[i].path, key)) continue;
        focus_document_at(e, i, target);
        return e.documents[i].id;
    }
    // The id is taken before loading, so a failed open uses one up and ids can have gaps.
    uint64_t id = e.next_view_id;
    raise_counter(e.next_view_id);
    auto d = load_document(id, key, std::max<uint64_t>(e.indent_width, 1));
    if (!d) {
        e.messages.push_back(d.error());
        return std::nullopt;
    }
    d->view.tab_width = std::max<uint64_t>(e.tab_width, 1);
    e.documents.push_back(std::move(*d));
    focus_document_at(e, e.documents.size() - 1, target);
    return id;
}

// An open read-only document of the same name is shown again as it is; text is then ignored.
uint64_t open_builtin_source(Editor& e, const std::string& name, std::string_view text) {
    for (size_t i = 0; i < e.documents.size(); ++i)
        if (e.documents[i].read_only && e.documents[i].path == name) {
            focus_document_at(e, i, std::nullopt);
            return e.documents[i].id;
        }
    uint64_t id = e.next_view_id;
    raise_counter(e.next_view_id);
    DecodedText t = decode_document(text);
    Document d = open_document(id, name, t.text, t.line_ending, t.encoding, std::max<uint64_t>(e.indent_width, 1));
    d.read_only = true;
    d.view.tab_width = std::max<uint64_t>(e.tab_width, 1);
    e.documents.push_back(std::move(d));
    focus_document_at(e, e.documents.size() - 1, std::nullopt);
    return id;
}

// The focused view wins if it belongs to this document, otherwise the one with the highest stamp:
// stamps 3 for the current view and 5 and 2 for the others pick the 5. On a tie the later view in
// the list wins. A focused view that no longer exists falls through to the stamps, which
// close_view relies on.
uint64_t pick_document_view(const Editor& e, size_t index) {
    const Document& d = e.documents[index];
    if (e.focused && e.focused->document == d.id) {
        if (d.view.id == e.focused->view) return d.view.id;
        for (const ViewState& v : d.other_views)
            if (v.id == e.focused->view) return v.id;
    }
    uint64_t best = d.view.id, stamp = d.view.focus_stamp;
    for (const ViewState& v : d.other_views)
        if (v.focus_stamp >= stamp) {
            best = v.id;
            stamp = v.focus_stamp;
        }
    return best;
}

void focus_document_at(Editor& e, size_t index, std::optional<SelectionTarget> target) {
    // Copied before e.focused is replaced below, since the dock request also names the tab that
    // had the focus.
    std::optional<FocusedView> previous = e.focused;
    Document& d = e.documents[index];
    // Must come before the writes to d.view, which is the chosen view only after the switch.
    switch_view(d, pick_document_view(e, index));
    if (target) select_range(d, target->start.line, target->start.column, target->end);
    d.view.focus_request = true;
    ++e.focus_clock;
    d.view.focus_stamp = e.focus_clock;
    e.focused = FocusedView{d.id, d.view.id};
    DockRequest r{DockRequest::Kind::ShowView, false, d.id, d.view.id, std::nullopt};
    if (previous) r.second = editor_tab(previous->document, previous->view);
    e.events.push_back(r);
}

void focus_view(Editor& e, uint64_t document_id, uint64_t view_id) {
    // Leaves the clock and stamps alone while the focus stays put. Unlike focus_document_at, this
    // function queues no dock request.
    if (e.focused && *e.focused == FocusedView{document_id, view_id}) return;
    Document* d = e.find(document_id);
    if (!d || !switch_view(*d, view_id)) return;
    ++e.focus_clock;
    d->view.focus_stamp = e.focus_clock;
    e.focused = FocusedView{document_id, view_id};
}

void split_view(Editor& e, size_t index, bool down) {
    Document& d = e.documents[index];
    uint64_t id = e.next_view_id;
    raise_counter(e.next_view_id);
    ViewState v;
    v.id = id;
    v.cursors = d.view.cursors;
    v.scroll_x = d.view.scroll_x;
    v.scroll_y = d.view.scroll_y;
    v.tab_width = d.view.tab_width;
    v.longest_line = d.view.longest_line;
    v.visible_rows = d.view.visible_rows;
    // Noted before the switch, after which d.view is the new view; the dock request needs the id
    // of the view that was split.
    uint64_t source = d.view.id;
    d.other_views.push_back(std::move(v));
    switch_view(d, id);
    d.view.focus_request = true;
    ++e.focus_clock;
    d.view.focus_stamp = e.focus_clock;
    e.focused = FocusedView{d.id, id};
    e.events.push_back(DockRequest{DockRequest::Kind::SplitView, down, d.id, source, editor_tab(d.id, id)});
}

void close_view(Editor& e, uint64_t document_id, uint64_t view_id) {
    auto idx = e.index_of(document_id);
    if (!idx) return;
    Document& d = e.documents[*idx];
    bool still_open = false;
    if (!d.other_views.empty()) {
        // Only other_views is erased from, so a current view that is to close first trades places
        // with another.
        if (d.view.id == view_id) switch_view(d, d.other_views.front().id);
        size_t before = d.other_views.size();
        std::erase_if(d.other_views, [&](const ViewState& v) { return v.id == view_id; });
        still_open = d.other_views.size() != before;
    }
    // From here on d no longer refers to this document, so the code below works with ids.
    if (!still_open) e.documents.erase(e.documents.begin() + int64_t(*idx));
    if (!e.focused || *e.focused != FocusedView{document_id, view_id}) return;
    // The focus goes to a remaining view of the same document, or else to the last document in the
    // list.
    if (e.documents.empty())
        e.focused.reset();
    else if (auto i = e.index_of(document_id))
        e.focused = FocusedView{document_id, pick_document_view(e, *i)};
    else
        e.focused = FocusedView{e.documents.back().id, e.documents.back().view.id};
}

void close_document(Editor& e, uint64_t document_id) {
    auto idx = e.index_of(document_id);
    if (!idx) return;
    Document& d = e.documents[*idx];
    // The requests are queued before the erase because they read the ids out of d, one for each
    // view.
    e.events.push_back(DockRequest{DockRequest::Kind::CloseTab, false, d.id, d.view.id, std::nullopt});
    for (const ViewState& v : d.other_views)
        e.events.push_back(DockRequest{DockRequest::Kind::CloseTab, false, d.id, v.id, std::nullopt});
    e.documents.erase(e.documents.begin() + int64_t(*idx));
    if (!e.focused || e.focused->document != document_id) return;
    if (e.documents.empty())
        e.focused.reset();
    else
        e.focused = FocusedView{e.documents.back().id, e.documents.back().view.id};
}

bool save_document(Editor& e, size_t index) {
    Document& d = e.documents[index];
    if (d.read_only) {
        e.messages.push_back(fmt::format("{} is a built-in library's source and cannot be changed.", d.path));
        return false;
    }
    // Encoding comes before writing, so text that cannot be encoded leaves the file on disk
    // untouched.
    auto bytes = encode_document(d);
    if (!bytes) {
        e.messages.push_back(fmt::format("Could not save {}: {}.", d.path, bytes.error()));
        return false;
    }
    auto w = write_whole_file(d.path, *bytes);
    if (!w) {
        e.messages.push_back(fmt::format("Could not save {}: {}", d.path, w.error()));
        return false;
    }
    d.disk_stamp = read_file_stamp(d.path);
    mark_saved(d);
    start_analysis(e, index, e.analysis_wake, e.analysis_context);
    for (size_t i = 0; i < e.documents.size(); ++i)
        if (i != index) e.documents[i].requested_revision.reset();
    return true;
}

bool save_all_documents(Editor& e) {
    bool ok = true;
    // save_document stands left of the &&, so one failure does not keep the later documents from
    // being saved.
    for (size_t i = 0; i < e.documents.size(); ++i)
        if (!e.documents[i].read_only && is_modified(e.documents[i])) ok = save_document(e, i) && ok;
    return ok;
}

std::vector<size_t> modified_documents(const Editor& e) {
    std::vector<size_t> out;
    for (size_t i = 0; i < e.documents.size(); ++i)
        if (!e.documents[i].read_only && is_modified(e.documents[i])) out.push_back(i);
    return out;
}

std::expected<std::string, std::string> write_recovery_files(const Editor& e) {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        return std::unexpected(std::string("neither XDG_DATA_HOME nor HOME is set"));
    std::string dir = base + "/vexara/recovery";
    // Creates the folders from the top down: "/home", "/home/u" and so on, with the full path
    // last, when find returns npos. Folders already there are accepted; new ones are open to their
    // owner only.
    for (size_t at = 1; at != std::string::npos;) {
        at = dir.find('/', at + 1);
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(fmt::format("cannot create {}", part));
    }
    for (const Document& d : e.documents) {
        if (d.read_only || !is_modified(d)) continue;
        // The whole path becomes one flat file name: "/w/a.vhd" is stored as "%w%a.vhd".
        std::string name = d.path;
        for (char& c : name)
            if (c == '/') c = '%';
        // Lines are joined with LF as held in memory. encode_document is not used, so an encoding
        // error cannot stop the copy, and the document's own encoding and CRLF are not applied.
        std::string text;
        for (size_t i = 0; i < d.lines.size(); ++i) {
            if (i) text += '\n';
            text += d.lines[i];
        }
        auto w = write_whole_file(dir + "/" + name, text);
        // The first failed write ends the run; copies already written stay.
        if (!w) return std::unexpected(w.error());
    }
    return dir;
}

}  // namespace vexa::gui
