// The project open in the window: reading and writing its file, and the application's project
// operations.

#include "gui/app/project.h"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/command_line.h"
#include "gui/app/editor_tabs.h"
#include "gui/app/gui_app.h"
#include "gui/app/project_state.h"
#include "gui/editor/doc.h"
#include "gui/editor/restore.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_view/setup.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/path.h"

namespace vexa::gui {

bool FileChecks::is_file(const std::string& path, std::chrono::steady_clock::time_point now) {
    auto it = answers_.find(path);
    if (it != answers_.end() && now - it->second.second < std::chrono::seconds(1)) return it->second.first;
    // Kept small: the answers of a frame's rows, not of every path ever asked.
    if (answers_.size() > 65536) answers_.clear();
    const auto kind = platform::item_kind(path, true);
    const bool file = kind && *kind != platform::ItemKind::Folder;
    answers_[path] = {file, now};
    return file;
}

std::string absolute_path(const std::string& path) {
    if (path.empty()) return path;
    if (path.front() == '/') return platform::normalize_path(path);
    std::optional<std::string> cwd = platform::current_folder();
    if (!cwd) return path;
    return platform::normalize_path(*cwd + "/" + path);
}

OpenProject project_record(const std::string& path, api::Project settings) {
    OpenProject r;
    r.settings = std::move(settings);
    r.path = absolute_path(path);
    const size_t slash = r.path.rfind('/');
    r.folder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : r.path.substr(0, slash);
    return r;
}

std::expected<ReadProject, std::string> read_project_file(const std::string& path) {
    ReadProject out;
    out.stamp = read_file_stamp(path);
    auto text = platform::read_regular_file(path, kProjectFileLimit);
    if (!text) {
        const std::string reason =
            text.error().sys_errno == EFBIG ? std::string("the file is larger than 16 MiB") : text.error().message;
        return std::unexpected(fmt::format("cannot access {}: {}", lossy_utf8(path), reason));
    }
    auto parsed = api::parse_project(*text);
    if (!parsed) return std::unexpected(fmt::format("{}: {}", lossy_utf8(path), parsed.error()));
    out.parsed = std::move(*parsed);
    return out;
}

namespace {

constexpr std::string_view kWriterComments[] = {
    "# A Vexara project; see docs/project-file.md. Each user's GUI state is",
    "# kept apart, in the folder .vexa beside this file.",
};

}  // namespace

size_t foreign_comment_lines(std::string_view text) {
    size_t count = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = api::trim_unicode(line);
        if (!line.starts_with('#')) continue;
        if (std::find(std::begin(kWriterComments), std::end(kWriterComments), line) == std::end(kWriterComments)) ++count;
    }
    return count;
}

std::optional<std::string> changed_on_disk(const OpenProject& record) {
    const std::optional<FileStamp> now = read_file_stamp(record.path);
    // A file that is gone is written again; one that differs from what was read is not.
    if (!now || now == record.stamp) return std::nullopt;
    return fmt::format("{} changed on disk since it was opened; open it again (File \u2192 Open project\u2026) to take "
                       "the changes.",
                       lossy_utf8(record.path));
}

ProjectWrite write_project_file(OpenProject& record) {
    ProjectWrite out;
    // Comments written by hand are kept beside the file before it is rewritten without them.
    if (auto old = platform::read_regular_file(record.path, kProjectFileLimit); old && foreign_comment_lines(*old) > 0) {
        const std::string bak = record.path + ".bak";
        if (auto kept = platform::write_file_replacing(bak, *old); !kept) {
            out.error = fmt::format("cannot access {}: {}", lossy_utf8(bak), kept.error().message);
            return out;
        }
        out.warning = fmt::format("{} held comments, which a project saved from the window does not keep; the old file is {}",
                                  lossy_utf8(record.path), lossy_utf8(bak));
    }
    if (auto w = platform::write_file_replacing(record.path, api::write_project(record.settings)); !w) {
        out.error = fmt::format("cannot access {}: {}", lossy_utf8(record.path), w.error().message);
        return out;
    }
    record.stamp = read_file_stamp(record.path);
    return out;
}

std::string project_stem(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (name != ".." && dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    return lossy_utf8(name);
}

std::string with_project_extension(const std::string& path) {
    return api::is_project_file(path) ? path : path + ".vexaproj";
}

// The application's side.

void GuiApp::set_title(std::string title) {
    if (trace_) trace_->line(fmt::format("title {}", title));
    if (frame_) frame_->title = std::move(title);
}

void GuiApp::warn_in_terminal(std::string text) {
    if (trace_) trace_->line(fmt::format("terminal {} {}", static_cast<int>(TerminalKind::Warning), text));
    push_terminal_line(terminal, TerminalLine{std::move(text), TerminalKind::Warning});
}

void GuiApp::open_project(const std::string& path) {
    auto read = read_project_file(path);
    if (!read) {
        set_notice(fmt::format("Could not open the project: {}", read.error()));
        return;
    }
    for (const std::string& w : read->parsed.warnings) {
        warn_in_terminal(fmt::format("warning: {}: {}", lossy_utf8(path), w));
    }
    OpenProject record = project_record(path, std::move(read->parsed.project));
    record.stamp = read->stamp;
    install_project(std::move(record));
}

void GuiApp::install_project(OpenProject record) {
    close_project();
    remember_recent_path(settings.recent_projects, record.path);
    set_title(fmt::format("{} \u2014 Vexara {}", project_stem(record.path), kVersion));
    project_setup.reset();
    // The text read is the one last written: a state that did not change is not written again.
    std::optional<std::string> state_text;
    if (auto text = platform::read_regular_file(project_state_path(record.path), kProjectFileLimit))
        if (std::optional<ProjectState> state = load_project_state(*text)) {
            apply_project_state(record, std::move(*state));
            state_text = std::move(*text);
        }
    // The wave setup of the project's first run: the state's, else the first the project names.
    if (project_waves && parse_wave_setup(*project_waves)) project_setup = project_waves;
    else if (!record.settings.wave_setups.empty())
        if (auto text = platform::read_regular_file(api::resolve_path(record.folder, record.settings.wave_setups.front()),
                                                    kProjectFileLimit);
            text && parse_wave_setup(*text))
            project_setup = std::move(*text);
    sync_editor_tabs(dock, all_editor_views(editor));
    open_tab(dock, tab(TabKind::Project), std::nullopt);
    if (trace_) trace_->line(fmt::format("project open {}", lossy_utf8(record.path)));
    project = std::move(record);
    project_panel_selection.reset();
    last_state_text = std::move(state_text);
}

void GuiApp::apply_project_state(const OpenProject& record, ProjectState state) {
    bool taken = false;
    if (state.dock && !dock_layout_fault(*state.dock) && find_tab(*state.dock, tab(TabKind::Waves))) {
        dock = std::move(*state.dock);
        tear_off.tab_windows = std::move(state.windows);
        taken = true;
    }
    project_files = state.editor_files;
    project_waves = std::move(state.waves);
    if (!state.editor_views.empty()) {
        std::vector<RestoredView> restored = restore_open_files(editor, state.editor_views, record.folder);
        if (taken) {
            std::vector<ViewRemap> remap;
            for (const RestoredView& r : restored) remap.push_back({{r.saved_document, r.saved_view}, {r.document, r.view}});
            remap_editor_tabs(dock, remap);
        }
    } else {
        for (const std::string& p : state.editor_files) {
            const std::string full = api::resolve_path(record.folder, p);
            if (platform::item_kind(full, true) == platform::ItemKind::File) open_file_in_editor(editor, full);
        }
    }
}

void GuiApp::save_project() {
    if (!project) return;
    if (std::optional<std::string> changed = changed_on_disk(*project)) {
        set_notice(fmt::format("Could not save the project: {}", *changed));
    } else {
        ProjectWrite w = write_project_file(*project);
        if (w.warning) {
            warn_in_terminal(fmt::format("warning: {}", *w.warning));
        }
        if (w.error) set_notice(fmt::format("Could not save the project: {}", *w.error));
        else if (trace_) trace_->line(fmt::format("project saved {}", lossy_utf8(project->path)));
    }
    save_project_state();
}

void GuiApp::close_project() {
    if (!project) return;
    save_project_state();
    project.reset();
    project_waves.reset();
    project_files.clear();
    project_setup.reset();
    project_dialog.reset();
    project_panel_selection.reset();
    while (std::optional<TabPlace> at = find_tab(dock, tab(TabKind::Project))) remove_tab(dock, *at);
    if (trace_) trace_->line("project closed");
}

void GuiApp::open_project_settings() {
    if (!project) {
        set_notice("No project is open: open one (File \u2192 Open project\u2026) or make one (File \u2192 New project\u2026).");
        return;
    }
    project_dialog = new_project_dialog(*project);
    if (trace_) trace_->line(fmt::format("project dialog open {}", project_dialog->name));
}

void GuiApp::make_project(const std::string& chosen, const std::optional<std::string>& file_list) {
    const std::string path = with_project_extension(chosen);
    // The save dialog asked about overwriting the name chosen, not about the one made from it.
    if (path != chosen && platform::item_kind(path, false)) {
        set_notice(fmt::format("Could not make the project: {} exists already; choose another name, or open it (File "
                               "\u2192 Open project\u2026).",
                               lossy_utf8(path)));
        return;
    }
    OpenProject record = project_record(path, api::Project{});
    if (file_list) {
        const std::string list = absolute_path(*file_list);
        if (list.empty() || list.front() != '/') {
            set_notice(fmt::format("Could not import {}: cannot access {}: {}", lossy_utf8(*file_list), lossy_utf8(*file_list),
                                   file_list->empty() ? "cannot make an empty path absolute" : "no current folder"));
            return;
        }
        auto entries = api::load_file_list(list);
        if (!entries) {
            set_notice(fmt::format("Could not import {}: {}", lossy_utf8(*file_list), entries.error()));
            return;
        }
        for (const api::FileListEntry& e : *entries)
            record.settings.sources.push_back(
                {api::relative_path(platform::normalize_path(e.path), record.folder), e.library, std::nullopt});
    }
    ProjectWrite w = write_project_file(record);
    if (w.error) {
        set_notice(fmt::format("Could not make the project: {}", *w.error));
        return;
    }
    if (trace_) trace_->line(fmt::format("project saved {}", lossy_utf8(record.path)));
    install_project(std::move(record));
    open_project_settings();
}

}  // namespace vexa::gui
