/*
 * Carries the editor's settings, open files and focus between the live editor, a plain EditorState
 * and the saved text. On the way out, capture_editor_state fills the struct and
 * encode_editor_state builds one record value from it and writes that as text. On the way in,
 * decode_editor_state parses the text and hands the root value to read_state, which goes through
 * the fields by name, and apply_editor_settings then copies the settings into an editor. The
 * readers stop at the first error and pass its message up; decoding drops the message and returns
 * nothing. Field names are the only link between the two directions, so both sides must spell them
 * alike.
 */
#include "gui/editor/editor_state.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "gui/editor/mod.h"
#include "gui/unicode.h"

namespace vexa::gui {

namespace {

// The unexpected value converts to any expected type whose error is a string, so every reader here
// can return it whatever its result type.
std::unexpected<std::string> Fail(std::string why) { return std::unexpected(std::move(why)); }

// Keeps only the head of the main cursor: further cursors and the other end of a selection are not
// saved. A view without cursors gets a default position.
OpenView view_of(const ViewState& v) {
    const TextPos h = v.cursors.cursors.empty() ? TextPos{} : v.cursors.main().head;
    return {v.id, h.line, h.column};
}

// The record's fields once each, under the given record name.
std::expected<void, std::string> check_fields(const StValue& v, std::string_view name, const StExtensions& ext) {
    // The record check comes first and its message is passed on unchanged.
    if (auto c = st_check_record(v, name, ext); !c) return c;
    // The views point into v.field_names, which outlives the set, so no name is copied.
    std::set<std::string_view> seen;
    // The readers assign fields in a loop, so without this test a second field of the same name
    // would silently overwrite the first.
    for (const std::string& f : v.field_names)
        if (!seen.insert(f).second) return Fail("a field named twice");
    return {};
}

// Takes the fields in any order and needs all three of them.
std::expected<OpenView, std::string> read_view(const StValue& v, const StExtensions& ext) {
    if (auto c = check_fields(v, "OpenView", ext); !c) return std::unexpected(c.error());
    OpenView out;
    bool id = false, line = false, col = false;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& n = v.field_names[i];
        // Picks where the number goes. An unknown name gives null and is skipped before its value
        // is looked at, so its type does not matter here.
        uint64_t* into = n == "id" ? &out.id : n == "line" ? &out.line : n == "col" ? &out.col : nullptr;
        if (!into) continue;
        auto x = st_as_uint(v.items[i]);
        if (!x) return std::unexpected(x.error());
        *into = *x;
        (n == "id" ? id : n == "line" ? line : col) = true;
    }
    // The flags are needed because a missing field and a stored 0 would both leave 0 in the
    // result.
    if (!id || !line || !col) return Fail("a view without id, line or col");
    return out;
}

// Reads one file by the same scheme as read_view. One bad view rejects the whole file, and the
// views keep their stored order, which matters because the first is the active one.
std::expected<OpenFile, std::string> read_file(const StValue& v, const StExtensions& ext) {
    if (auto c = check_fields(v, "OpenFile", ext); !c) return std::unexpected(c.error());
    OpenFile out;
    bool id = false, path = false, line = false, col = false;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& n = v.field_names[i];
        const StValue& f = v.items[i];
        if (n == "path") {
            auto t = st_as_text(f);
            if (!t) return std::unexpected(t.error());
            out.path = std::move(*t);
            path = true;
        } else if (n == "views") {
            // The kind is tested before the items are walked, so a wrong value is reported instead
            // of being read as an empty list.
            if (f.kind != StValue::Kind::List) return Fail("views is no list");
            for (const StValue& x : f.items) {
                auto w = read_view(x, ext);
                if (!w) return std::unexpected(w.error());
                out.views.push_back(*w);
            }
        } else if (n == "id" || n == "line" || n == "col") {
            auto x = st_as_uint(f);
            if (!x) return std::unexpected(x.error());
            (n == "id" ? out.id : n == "line" ? out.line : out.col) = *x;
            (n == "id" ? id : n == "line" ? line : col) = true;
        }
    }
    // The views are not required: a file without them reads with an empty list and still has its
    // own line and col.
    if (!id || !path || !line || !col) return Fail("a file without id, path, line or col");
    return out;
}

// Two layers of result: the outer one is an error, the inner one is empty for a stored none. A
// stored none is therefore a success, not a failure.
std::expected<std::optional<uint64_t>, std::string> read_opt_uint(const StValue& v, const StExtensions& ext) {
    auto o = st_as_optional(v, ext);
    if (!o) return std::unexpected(o.error());
    if (!*o) return std::optional<uint64_t>();
    auto x = st_as_uint(**o);
    if (!x) return std::unexpected(x.error());
    return std::optional<uint64_t>(*x);
}

// No top-level field is required. One that is missing keeps the default of EditorState, so a text
// without tab_width gives 4, while one that is present but malformed fails the whole read.
std::expected<EditorState, std::string> read_state(const StValue& v, const StExtensions& ext) {
    if (auto c = check_fields(v, "Settings", ext); !c) return std::unexpected(c.error());
    EditorState s;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& n = v.field_names[i];
        const StValue& f = v.items[i];
        if (n == "font_size") {
            auto x = st_as_float(f);
            if (!x) return std::unexpected(x.error());
            // The size is taken as it comes; its range is enforced later, in
            // apply_editor_settings.
            s.font_size = float(*x);
        } else if (n == "minimap" || n == "check_while_typing") {
            auto b = st_as_bool(f);
            if (!b) return std::unexpected(b.error());
            (n == "minimap" ? s.minimap : s.check_while_typing) = *b;
        } else if (n == "tab_width" || n == "indent_width") {
            auto x = st_as_uint(f);
            if (!x) return std::unexpected(x.error());
            (n == "tab_width" ? s.tab_width : s.indent_width) = *x;
        } else if (n == "find") {
            // The nested record gets the same duplicate check as the outer one.
            if (auto c = check_fields(f, "Options", ext); !c) return std::unexpected(c.error());
            bool has_case = false, has_word = false;
            for (size_t k = 0; k < f.items.size(); ++k) {
                const std::string& o = f.field_names[k];
                if (o != "case" && o != "word") continue;
                auto b = st_as_bool(f.items[k]);
                if (!b) return std::unexpected(b.error());
                (o == "case" ? s.match_case : s.whole_word) = *b;
                (o == "case" ? has_case : has_word) = true;
            }
            // Unlike the outer fields, these two come as a pair: "find" may be absent, but with
            // only one of them it is an error.
            if (!has_case || !has_word) return Fail("find without case or word");
        } else if (n == "open") {
            auto files = read_open_files(f, ext);
            if (!files) return std::unexpected(files.error());
            s.open = std::move(*files);
        } else if (n == "active" || n == "active_view") {
            auto x = read_opt_uint(f, ext);
            if (!x) return std::unexpected(x.error());
            (n == "active" ? s.active : s.active_view) = *x;
        }
    }
    return s;
}

}  // namespace

// Reads the editor without changing it. Since the focus is copied as it is, `active` can hold the
// id of a read-only document that has no entry in `open`.
EditorState capture_editor_state(const Editor& e) {
    EditorState s;
    s.font_size = e.font_size;
    s.minimap = e.minimap;
    s.tab_width = e.tab_width;
    s.indent_width = e.indent_width;
    s.check_while_typing = e.check_while_typing;
    s.match_case = e.match_case;
    s.whole_word = e.whole_word;
    for (const Document& d : e.documents) {
        if (d.read_only) continue;  // a built-in library's source
        OpenFile f;
        f.id = d.id;
        f.path = d.path;
        // The active view goes in before the others; readers of the list rely on that order.
        f.views.push_back(view_of(d.view));
        for (const ViewState& v : d.other_views) f.views.push_back(view_of(v));
        // The file's own position repeats that of its active view. The list has at least that one
        // entry by now, so front() exists.
        f.line = f.views.front().line;
        f.col = f.views.front().col;
        s.open.push_back(std::move(f));
    }
    if (e.focused) {
        s.active = e.focused->document;
        s.active_view = e.focused->view;
    }
    return s;
}

// Keeps the order of the files. With a null `left_out` the skipped paths are dropped without a
// report.
StValue open_files_value(const std::vector<OpenFile>& files, std::vector<std::string>* left_out) {
    std::vector<StValue> items;
    for (const OpenFile& f : files) {
        // This test is what lets encode_editor_state count on writable text: the path is the only
        // free text in the record.
        if (!is_valid_utf8(f.path)) {
            if (left_out) left_out->push_back(f.path);
            continue;
        }
        std::vector<StValue> views;
        for (const OpenView& v : f.views)
            views.push_back(st_record({{"id", st_uint(v.id)}, {"line", st_uint(v.line)}, {"col", st_uint(v.col)}}));
        items.push_back(st_record({{"id", st_uint(f.id)},
                                   {"path", st_text(f.path)},
                                   {"line", st_uint(f.line)},
                                   {"col", st_uint(f.col)},
                                   {"views", st_list(std::move(views))}}));
    }
    return st_list(std::move(items));
}

// All or nothing: the first bad file ends the read with its error, and the files read before it
// are discarded.
std::expected<std::vector<OpenFile>, std::string> read_open_files(const StValue& v, const StExtensions& ext) {
    if (v.kind != StValue::Kind::List) return Fail("open is no list");
    std::vector<OpenFile> out;
    for (const StValue& x : v.items) {
        auto f = read_file(x, ext);
        if (!f) return std::unexpected(f.error());
        out.push_back(std::move(*f));
    }
    return out;
}

// A field renamed here but not in read_state would be skipped on reading and quietly fall back to
// its default.
std::string encode_editor_state(const EditorState& s, std::vector<std::string>* left_out) {
    // Writes an empty optional as an explicit none, so both focus fields are present in the
    // record; read_opt_uint is the counterpart.
    auto opt = [](const std::optional<uint64_t>& x) { return x ? st_some(st_uint(*x)) : st_none(); };
    StValue v = st_record({
        {"font_size", st_float32(s.font_size)},
        {"minimap", st_bool(s.minimap)},
        {"tab_width", st_uint(s.tab_width)},
        {"indent_width", st_uint(s.indent_width)},
        {"check_while_typing", st_bool(s.check_while_typing)},
        {"find", st_record({{"case", st_bool(s.match_case)}, {"word", st_bool(s.whole_word)}})},
        {"open", open_files_value(s.open, left_out)},
        {"active", opt(s.active)},
        {"active_view", opt(s.active_view)},
    });
    auto text = write_state_text(v);
    // Every text in it was checked, every name is fixed: writing cannot fail.
    return text ? std::move(*text) : std::string();
}

// A text that does not parse and a record with a bad field look the same to the caller. Widths and
// font size may still be out of range in the result.
std::optional<EditorState> decode_editor_state(std::string_view text) {
    auto doc = read_state_text(text);
    if (!doc) return std::nullopt;
    auto s = read_state(doc->root, doc->ext);
    if (!s) return std::nullopt;
    return std::move(*s);
}

// Touches settings only; the open files and the focus in `s` are left for the caller to use.
void apply_editor_settings(Editor& e, const EditorState& s) {
    // The finite test must come before the clamp, because clamping a NaN returns the NaN. So 100
    // becomes 32 and 2 becomes 8, but NaN and infinity become 13.
    e.font_size = std::isfinite(s.font_size) ? std::clamp(s.font_size, 8.f, 32.f) : 13.f;
    e.minimap = s.minimap;
    // A stored width of 0 becomes 1 and 40 becomes 16.
    e.tab_width = std::clamp<uint64_t>(s.tab_width, 1, 16);
    e.indent_width = std::clamp<uint64_t>(s.indent_width, 1, 16);
    e.check_while_typing = s.check_while_typing;
    e.match_case = s.match_case;
    e.whole_word = s.whole_word;
}

}  // namespace vexa::gui
