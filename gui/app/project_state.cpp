// Each project's window state file, written at every save of the window while the project is
// open and read when it opens.

#include "gui/app/project_state.h"

#include <filesystem>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/app/project.h"
#include "gui/state_text.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "gui/wave_view/setup.h"
#include "platform/file.h"

namespace vexa::gui {

namespace {

// The stem of the project file's name; `fallback` without a name.
std::string state_stem(std::string_view path, std::string_view fallback) {
    // A path that ends in a slash leaves an empty name, which takes the fallback; only a real name
    // goes on to project_stem.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::string(fallback);
    return project_stem(name);
}

// The value a text of the compact form holds, to nest it in the record.
std::optional<StValue> value_of(std::string_view text) {
    // The dock and window encoders return text, so that text is parsed again here. Nesting the
    // parsed tree makes the layout part of the record's structure instead of one long quoted
    // string.
    auto doc = read_state_text(text);
    if (!doc) return std::nullopt;
    return std::move(doc->root);
}

// All or nothing: one item that is not a text makes the whole list unreadable, so a caller never
// sees a shortened list.
std::optional<std::vector<std::string>> read_texts(const StValue& v) {
    if (v.kind != StValue::Kind::List) return std::nullopt;
    std::vector<std::string> out;
    for (const StValue& x : v.items) {
        auto t = st_as_text(x);
        if (!t) return std::nullopt;
        out.push_back(std::move(*t));
    }
    return out;
}

// Reads the record; `with_layout` false is the reading that skips the dock and the windows.
std::optional<ProjectState> read_state(const StDocument& doc, bool with_layout) {
    const StValue& v = doc.root;
    // The record name passed to the check goes with the reading: the full one must pass as
    // ProjectState, the reduced one as WithoutLayout.
    if (!st_check_record(v, with_layout ? "ProjectState" : "WithoutLayout", doc.ext)) return std::nullopt;
    ProjectState s;
    // Fields are matched by name, so this loop does not depend on their order. A name without a
    // branch is skipped, and that is how "dock" and "windows" are passed over when `with_layout`
    // is false.
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& n = v.field_names[i];
        const StValue& f = v.items[i];
        if (n == "dock" && with_layout) {
            auto inner = st_as_optional(f, doc.ext);
            if (!inner) return std::nullopt;
            // Two levels of optional: an empty outer one means the value is malformed and fails
            // the reading, an empty inner one is a stored "none" and leaves the dock unset.
            if (*inner) {
                // The reverse of value_of: the decoder takes text, so the nested value is written
                // out again first.
                auto text = write_state_text(**inner);
                if (!text) return std::nullopt;
                auto dock = decode_dock_layout(*text);
                if (!dock) return std::nullopt;
                s.dock = std::move(*dock);
            }
        } else if (n == "windows" && with_layout) {
            auto text = write_state_text(f);
            // Unlike the dock, this field has no "none" form. A failed write and a failed decode
            // both leave `w` empty and reject the record.
            std::optional<TabWindows> w = text ? decode_placement(*text) : std::nullopt;
            if (!w) return std::nullopt;
            s.windows = std::move(*w);
        } else if (n == "editor_files") {
            auto files = read_texts(f);
            if (!files) return std::nullopt;
            s.editor_files = std::move(*files);
        } else if (n == "editor_views") {
            auto views = read_open_files(f, doc.ext);
            if (!views) return std::nullopt;
            s.editor_views = std::move(*views);
        } else if (n == "waves") {
            auto inner = st_as_optional(f, doc.ext);
            if (!inner) return std::nullopt;
            if (*inner) {
                auto t = st_as_text(**inner);
                if (!t) return std::nullopt;
                s.waves = std::move(*t);
            }
        }
    }
    return s;
}

}  // namespace

// With the absolute path "/w/cpu.prj" the folder part is "/w/", slash included, and the result is
// "/w/.vexa/" plus the stem of "cpu.prj" plus ".state". The ends_with test in the folder case
// avoids a double slash when the path already ends in one.
std::string project_state_path(const std::string& project_path) {
    const std::string abs = absolute_path(project_path);
    // A path without a file name ("dir/") is the folder itself.
    if (project_path.empty() || project_path.back() == '/')
        return fmt::format("{}{}.vexa/project.state", abs, abs.ends_with('/') ? "" : "/");
    const size_t slash = abs.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : abs.substr(0, slash + 1);
    return fmt::format("{}.vexa/{}.state", folder, state_stem(abs, "project"));
}

// Works on the text alone, without touching the disk or resolving "..". In folder "/p",
// "/p/src/a.v" becomes "src/a.v", while "/p2/a.v" stays whole because the remainder "2/a.v" does
// not start with a slash. The folder "/" keeps its slash, so there the remainder already starts at
// the name.
std::string path_within(std::string_view path, std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty() || !path.starts_with(folder)) return std::string(path);
    std::string_view rest = path.substr(folder.size());
    if (folder != "/") {
        if (!rest.starts_with('/')) return std::string(path);
        rest.remove_prefix(1);
    }
    while (rest.starts_with('/')) rest.remove_prefix(1);
    // A path equal to the folder would become empty, so it is returned unchanged.
    return rest.empty() ? std::string(path) : std::string(rest);
}

// The record is built only when both the dock and the windows were encoded and parsed back.
// Otherwise the body stays empty and the text holds just the header, without the open files or the
// wave view.
std::string project_state_text(std::string_view project_path, const ProjectState& state) {
    std::string body;
    std::vector<std::pair<std::string, StValue>> fields;
    std::optional<StValue> dock;
    if (state.dock)
        if (auto text = encode_dock_layout(*state.dock)) dock = value_of(*text);
    std::optional<StValue> windows = value_of(encode_placement(state.windows));
    if (dock && windows) {
        std::vector<StValue> files;
        for (const std::string& f : state.editor_files) files.push_back(st_text(f));
        fields.emplace_back("dock", st_some(std::move(*dock)));
        fields.emplace_back("windows", std::move(*windows));
        fields.emplace_back("editor_files", st_list(std::move(files)));
        fields.emplace_back("editor_views", open_files_value(state.editor_views, nullptr));
        fields.emplace_back("waves", state.waves ? st_some(st_text(*state.waves)) : st_none());
        if (auto text = write_state_text(st_record(std::move(fields)))) body = std::move(*text);
    }
    // Both header lines must start with "//", since load_project_state recognises them by that
    // alone.
    return fmt::format("// Vexara's state of the project {} for one user: the layout, the\n"
                       "// open files and the last wave view. Not for version control.\n{}\n",
                       state_stem(project_path, ""), body);
}

// Drops the comment lines and joins the rest before parsing: "// a\r\n(x)\n" becomes "(x)". Only a
// line with "//" at its very start is dropped; slashes further in stay part of the record.
std::optional<ProjectState> load_project_state(std::string_view text) {
    std::string joined;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A carriage return is removed only where a line feed followed it; at the end of a text
        // without a final line feed it is kept.
        if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
        if (line.starts_with("//")) continue;
        // The flag, unlike a test for an empty `joined`, also counts a blank first line, so its
        // line break is kept.
        if (!first) joined += '\n';
        joined += line;
        first = false;
    }
    auto doc = read_state_text(joined);
    if (!doc) return std::nullopt;
    if (std::optional<ProjectState> s = read_state(*doc, true)) return s;
    // A layout that no longer decodes costs only the dock and the windows: the second pass over
    // the same parsed document still recovers the open files and the wave setup.
    if (std::optional<ProjectState> s = read_state(*doc, false)) {
        s->dock.reset();
        s->windows.clear();
        return s;
    }
    return std::nullopt;
}

void GuiApp::save_project_state() {
    if (!project) return;
    WaveSession& w = waves();
    // The wave setup is captured only while the view shows a run of this very project. With
    // another waveform in view, or none, the earlier `project_waves` is kept and saved again.
    if (w.wave)
        if (const auto* run = std::get_if<LoadRun>(&w.wave->source); run && same_path(run->job.path, project->path))
            project_waves = write_wave_setup(capture_wave_setup(w.view, w.wave->db.model.time_unit));
    ProjectState state;
    const size_t slash = project->path.rfind('/');
    // A project path without a slash gives an empty folder, for which path_within returns the file
    // paths unchanged.
    const std::string folder = slash == std::string::npos ? std::string() : project->path.substr(0, slash);
    state.editor_views = capture_editor_state(editor).open;
    for (OpenFile& f : state.editor_views) f.path = path_within(f.path, folder);
    // Refreshed before the comparison below, so the member matches the editor even when nothing is
    // written.
    project_files.clear();
    for (const OpenFile& f : state.editor_views) project_files.push_back(f.path);
    state.editor_files = project_files;
    state.dock = dock;
    state.windows = tear_off.tab_windows;
    state.waves = project_waves;
    std::string text = project_state_text(project->path, state);
    // Saves that change nothing stop here, without touching the disk.
    if (last_state_text == text) return;
    const std::string path = project_state_path(project->path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::optional<std::string> failure;
    // An existing folder is no error for create_directories, so `ec` is set only when the folder
    // could not be made, and then the write is not tried.
    if (ec) failure = ec.message();
    else if (auto written = platform::write_file_replacing(path, text); !written) failure = written.error().message;
    // Remembered even after a failure, so a folder that cannot be written gives one warning per
    // changed state and not one at every save.
    last_state_text = std::move(text);
    if (failure)
        warn_in_terminal(fmt::format("warning: the layout and view of the project were not kept ({}): {}", lossy_utf8(path),
                                     *failure));
}

}  // namespace vexa::gui
