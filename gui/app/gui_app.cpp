#include "gui/app/gui_app.h"

#include <imgui.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "api/lib.h"
#include "api/project.h"
#include "gui/app/command_line.h"
#include "gui/app/draw.h"
#include "gui/app/editor_tabs.h"
#include "gui/app/file_dialog_view.h"
#include "gui/app/logo.h"
#include "gui/app/startup_trace.h"
#include "gui/editor/bars.h"
#include "gui/editor/command_run.h"
#include "gui/editor/commands.h"
#include "gui/editor/restore.h"
#include "gui/editor/cursor.h"
#include "gui/editor/fold.h"
#include "gui/editor/view.h"
#include "gui/insight/mod.h"
#include "gui/look/fonts.h"
#include "gui/look/theme.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "gui/wave_view/input.h"
#include "gui/vhdl_demo.h"
#include "gui/wave_view/export.h"
#include "gui/wave_view/tab.h"
#include "platform/folders.h"
#include "platform/check.h"
#include "wave/structure.h"

namespace vexa::gui {

struct GuiApp::Impl {
    PaletteKeys palette_keys;
    EditorBake editor_bake;
    bool notice_escape = false;
    bool dismiss_notice = false;  // closed by the program, through the dialog's own path
    bool first_frame = true;
    std::optional<Clock::time_point> last_frame_start;
    uint64_t frame_number = 0;
};

namespace {

bool exists(const std::string& path);  // below

void apply_theme(ThemeChoice choice) {
    set_current_theme_choice(choice);
    apply_style(current_palette());
}

}  // namespace

GuiApp::GuiApp(CreationContext& ctx, StartRequests requests, bool frame_stats)
    : impl_(std::make_unique<Impl>()),
      waves_(std::make_unique<WaveSession>(ctx.wake)),
      trace_(ctx.trace),
      requests_(std::move(requests)) {
    wake = ctx.wake;
    install_fonts(ctx.pixels_per_point);
    if (ctx.store)
        if (auto text = ctx.store->get("settings"))
            if (auto s = decode_settings(*text)) settings = std::move(*s);
    apply_theme(settings.theme);
    // The dock; the window placements only with a dock that was kept.
    bool kept = false;
    dock = restore_dock(ctx.store ? ctx.store->get("dock") : std::nullopt, &kept);
    if (kept && ctx.store)
        if (auto text = ctx.store->get("tab-windows"))
            if (auto w = decode_placement(*text)) tear_off.tab_windows = std::move(*w);
    // The editor's settings and files; saved Editor tabs whose files were not reopened go.
    std::vector<ViewRemap> remap = restore_editor(editor, ctx.store ? ctx.store->get("editor") : std::nullopt);
    remap_editor_tabs(dock, remap);
    sync_editor_tabs(dock, all_editor_views(editor));
    dock_view = make_dock_view();
    insight = std::make_unique<InsightState>();
    if (ctx.make_texture) logo = ctx.make_texture(logo_rgba(), 128, 128);
    if (frame_stats) frame_time = std::chrono::nanoseconds(0);
    dialogs.provider = std::make_unique<InAppDialogs>(ctx.wake);
    renderer_text = ctx.renderer ? ctx.renderer->text() : "unknown";
    std::fprintf(stderr, "vexaw: renderer %s\n", renderer_text.c_str());
}

GuiApp::~GuiApp() {
    // The settings are saved by now; a run that would not stop must not meet static destructors.
    if (run_left_running_) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

bool GuiApp::wave_open() const { return waves_->wave.has_value(); }

bool GuiApp::busy() const {
    if (const auto* in_app = dynamic_cast<const InAppDialogs*>(dialogs.provider.get());
        in_app && in_app->chooser_reading())
        return true;
    if (run && (run->phase.kind == SimPhase::Kind::Analyzing || run->phase.kind == SimPhase::Kind::Running)) return true;
    return waves_->loader.pending() || (waves_->wave && waves_->wave->following() && !waves_->wave->held) ||
           editor.search.running() || analysis_busy(editor);
}

void GuiApp::draw_wave_panel(TabKind kind) {
    WaveSession& w = *waves_;
    if (!w.wave) return;
    if (kind == TabKind::Waves) {
        const WavesTabOut out = draw_waves_tab(w.view, w.tab, w.wave->db.model, frame_ ? frame_->number : 0);
        if (out.more_frames && frame_) frame_->repaint_now();
        if (trace_) {
            // One line whenever the tab's area or the view's window, cursors, rows or markers change.
            const WaveView& v = w.view;
            auto opt = [](const auto& o) { return o ? fmt::format("{}", *o) : std::string("-"); };
            std::string line = fmt::format("waves area {} {} {} {} canvas {} start {} tpp {} cursor {} cursor2 {} focus {} rows {} markers {}",
                                           out.area.x0, out.area.y0, out.area.x1, out.area.y1, out.canvas_edge, v.view_start,
                                           v.ticks_per_pixel, opt(v.cursor), opt(v.cursor2), opt(v.focus_row), v.rows.size(),
                                           v.markers.size());
            if (line != waves_trace_) {
                waves_trace_ = std::move(line);
                waves_trace_written_ = false;
            }
            trace_wave_fit();
        }
        return;
    }
    if (kind == TabKind::Signals) {
        draw_signals_panel(w.hierarchy, w.wave->db.model, w.view);
    } else if (kind == TabKind::Hierarchy) {
        // The design's files as the recording's structure lists them (no library names).
        std::vector<DesignFile> files;
        if (const auto* st = w.wave->db.model.structure.get())
            for (const std::string& f : st->files) files.push_back(DesignFile{f, ""});
        std::vector<OpenSourceRequest> requests;
        draw_hierarchy_panel(w.hierarchy, &w.wave->db.model, files, requests);
        for (const OpenSourceRequest& r : requests) open_source(r.path, r.line);
    }
}

void GuiApp::set_notice(std::string text) {
    if (trace_) trace_->line(fmt::format("notice {}", text));
    notice = std::move(text);
}

void GuiApp::run_command(CommandId id) {
    if (command_index(id) >= kCommandCount) return;
    if (trace_) trace_->line(fmt::format("command {}", command_index(id)));
    if (run_command_for_runs(id)) return;
    using C = CommandId;
    switch (id) {
        case C::ThemeSystem: case C::ThemeDark: case C::ThemeLight: case C::ThemeOneDark:
        case C::ThemeDracula: case C::ThemeNord: case C::ThemeSolarizedLight:
            settings.theme = static_cast<ThemeChoice>(command_index(id) - command_index(C::ThemeSystem));
            apply_theme(settings.theme);
            return;
        // The wave view's own.
        case C::RemoveSelectedSignal: case C::RemoveAllSignals: case C::InsertDivider:
        case C::ZoomToFit: case C::ZoomIn: case C::ZoomOut: case C::PanLeft: case C::PanRight:
        case C::SelectSignalAbove: case C::SelectSignalBelow: case C::CursorPrevChange:
        case C::CursorNextChange: case C::AddMarker: case C::CursorPrevMarker:
        case C::CursorNextMarker: case C::ClearMarkers: case C::FindValue: case C::FindNextValue:
        case C::FindPrevValue: case C::AddExpression:
            run_wave_command(waves_->view, waves_->wave ? &waves_->wave->db.model : nullptr, id);
            return;
        case C::ShowAllCommands:
            palette_open = !palette_open;
            palette_query.clear();
            palette_selected = 0;
            return;
        case C::KeyboardShortcuts: show_shortcuts = true; return;
        case C::Licenses: licenses_page = 0; return;
        case C::About: show_about = true; return;
        case C::Quit:
            if (modified_documents(editor).empty())
                close_window_ = true;
            else
                ask_editor_question({EditorQuestion::Kind::Quit, 0});
            return;
        // With a waveform open these say what they wait for, rather than nothing.
        case C::SaveWaveSetup:
            if (wave_open()) dialogs.request = FileDialogKind::SaveWaveSetup;
            else set_notice("There is no wave setup to save: open a waveform first.");
            return;
        case C::OpenWaveSetup:
            if (wave_open()) dialogs.request = FileDialogKind::OpenWaveSetup;
            else set_notice("Open a waveform before its wave setup.");
            return;
        case C::SaveImage:
            if (wave_open()) dialogs.request = FileDialogKind::SaveImage;
            else set_notice("There are no waves to save: open a waveform first.");
            return;
        case C::ReloadWaveform:  // the open waveform's own source again
            if (waves_->wave && !std::holds_alternative<LoadRun>(waves_->wave->source))
                start_wave_load(*waves_, waves_->wave->source);
            return;
        case C::OpenDemoWaveform: start_wave_load(*waves_, LoadDemo{false}); return;
        case C::OpenStressWaveform: start_wave_load(*waves_, LoadDemo{true}); return;
        case C::SimulateVhdlDemo: start_wave_load(*waves_, LoadVhdlDemo{}); return;
        case C::FilterSignals:
            show_tab(dock, tab(TabKind::Signals));
            waves_->hierarchy.focus_filter = true;
            return;
        case C::AddScopeSignals:
            if (waves_->wave) add_all_listed(waves_->hierarchy, waves_->view, waves_->wave->db.model);
            return;
        case C::Pause:
        case C::Stop:
            return;  // the runs' own
        case C::NewProject: dialogs.request = FileDialogKind::NewProject; return;
        case C::OpenProject: dialogs.request = FileDialogKind::OpenProject; return;
        case C::ImportFileList: dialogs.request = FileDialogKind::ImportFileList; return;
        case C::SaveProject: save_project(); return;
        case C::CloseProject:
            close_project();
            set_title(fmt::format("Vexara {}", kVersion));
            return;
        case C::ProjectSettings: open_project_settings(); return;
        case C::OpenWaveform: dialogs.request = FileDialogKind::OpenWaveform; return;
        case C::OpenFileInEditor: dialogs.request = FileDialogKind::OpenInEditor; return;
        case C::SaveAllFiles:
            save_all_documents(editor);
            return;
        case C::SaveFile: case C::CloseFile: case C::ToggleLineComment: case C::AddSelectionToNextMatch: {
            Document* d = editor.focused ? editor.find(editor.focused->document) : nullptr;
            if (!d || !switch_view(*d, editor.focused->view)) {
                set_notice("Open a file in the editor first (File → Open file in editor…).");
                return;
            }
            double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
            uint64_t doc_id = d->id, view_id = d->view.id;
            try {
                if (id == C::SaveFile) {
                    save_document(editor, *editor.index_of(doc_id));
                } else if (id == C::CloseFile) {
                    if (can_close_view(doc_id, view_id)) {
                        close_view(editor, doc_id, view_id);
                        dock_requests.push_back({DockRequest::Kind::CloseTab, false, doc_id, view_id, std::nullopt});
                        sync_editor_tabs(dock, all_editor_views(editor));
                    }
                    return;
                } else if (id == C::ToggleLineComment) {
                    toggle_line_comment(*d, now);
                } else {
                    add_selection_to_next_match(*d);
                }
            } catch (const InternalError& fault) {
                recover_from_editor_fault(fault);
                return;
            }
            if (id != C::SaveFile) dock_requests.push_back({DockRequest::Kind::ShowView, false, doc_id, view_id, std::nullopt});
            return;
        }
        case C::ToggleTerminal: toggle_tab(dock, TabKind::Terminal); return;
        case C::ToggleHierarchy: toggle_hierarchy(dock); return;
        case C::ToggleProject: toggle_tab(dock, TabKind::Project); return;
        case C::ResetLayout:
            dock = default_dock();
            reset_tab_windows(tear_off, {});
            keep_one_view_each(editor);
            sync_editor_tabs(dock, all_editor_views(editor));
            if (project) open_tab(dock, tab(TabKind::Project), std::nullopt);
            return;
        case C::BringWindowsBack: bring_every_window_back(dock); return;
        // The insight tabs: shown where they belong, made active.
        case C::WhyThisValue: open_tab(dock, tab(TabKind::Why), std::nullopt); return;
        case C::ShowDataflow: open_tab(dock, tab(TabKind::Dataflow), std::nullopt); return;
        case C::ShowDeltaCycles: open_tab(dock, tab(TabKind::Deltas), std::nullopt); return;
        case C::FindInFile: case C::ReplaceInFile: case C::FindNext: case C::FindPrevious: case C::GoToLine:
        case C::FoldAll: case C::UnfoldAll: case C::ToggleMinimap: case C::SplitEditorRight:
        case C::SplitEditorDown: case C::CloseEditorPane:
            run_editor_command(editor, id, ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0);
            return;
        case C::FindInFiles: find_in_files_command(editor); return;
        case C::ShowProblems: editor.events.push_back(DockRequest{DockRequest::Kind::ShowProblems, false, 0, 0, std::nullopt}); return;
        case C::RunSimulation: case C::RunContinue: case C::RunForStep: case C::Restart:
        case C::ClearTerminal:
            return;  // run_command_for_runs took them
    }
}

void GuiApp::apply_action(const UiAction& a) {
    switch (a.kind) {
        case UiAction::Kind::Command: run_command(a.id); return;
        case UiAction::Kind::OpenPath: open_path(a.path); return;
        case UiAction::Kind::OpenProject: open_project(a.path); return;
        case UiAction::Kind::EditRun: open_run_dialog(a.job); return;
        case UiAction::Kind::OpenSource:
            // A place that names no file here nor a built-in library's source says so.
            if (!builtin_text(a.path) && !exists(source_path(a.path))) {
                editor.messages.push_back(fmt::format("Could not find {}: it is not in the current folder, the "
                                                      "design's folder or among the built-in libraries.",
                                                      lossy_utf8(a.path)));
                return;
            }
            open_source(a.path, a.line, a.column);
            return;
        case UiAction::Kind::Project: apply_project_request(a); return;
    }
}

void GuiApp::open_path(const std::string& path) {
    std::string name = path_display_name(path);
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
    std::string lower = ext;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (ext == "wavesetup") {
        load_wave_setup(path);
        return;
    }
    if (lower == "vexaproj") {
        open_project(path);
        return;
    }
    if (lower == "f") {
        // A file list runs with what was remembered for it.
        const Job* remembered = find_file_run(settings.file_runs, path);
        Job job = remembered ? *remembered : Job{};
        if (!remembered) job.path = path;
        start_run(job, SimCommand{SimCommand::Kind::Continue, 0});
        return;
    }
    if (is_vhdl_file(name)) {
        open_source(path);
        return;
    }
    // Anything else is a waveform: a database or a VCD file.
    start_wave_load(*waves_, LoadFile{path});
}

std::optional<std::string> GuiApp::script_command(std::string_view id_or_label) {
    unsigned value = 0;
    auto r = std::from_chars(id_or_label.data(), id_or_label.data() + id_or_label.size(), value);
    if (r.ec == std::errc() && r.ptr == id_or_label.data() + id_or_label.size()) {
        if (value >= kCommandCount) return fmt::format("no command {}", id_or_label);
        run_command(command_at(value));
        return std::nullopt;
    }
    for (const Command& c : command_table())
        if (c.label == id_or_label) {
            run_command(c.id);
            return std::nullopt;
        }
    return fmt::format("no command `{}`", id_or_label);
}

std::optional<std::string> GuiApp::script_dialog(const std::vector<std::string>& paths) {
    if (!dialogs.open || !dialogs.provider || !dialogs.provider->answer_now(paths))
        return std::string("dialog: no file dialog is open");
    return std::nullopt;
}

DialogStartInputs GuiApp::dialog_start_inputs() const {
    DialogStartInputs in;
    if (waves_->wave) {
        if (const auto* f = std::get_if<LoadFile>(&waves_->wave->source)) in.wave_file = f->path;
        if (const auto* r = std::get_if<LoadRun>(&waves_->wave->source)) in.wave_file = r->job.path;
    }
    if (!settings.recent_waves.empty()) in.newest_recent_wave = settings.recent_waves.front();
    if (!settings.recent_projects.empty()) in.newest_recent_project = settings.recent_projects.front();
    if (!settings.recent_runs.empty()) in.newest_run_file = settings.recent_runs.front().path;
    if (run_dialog) in.run_dialog_text = run_dialog->path;
    if (project) {
        in.project_file = project->path;
        in.project_folder = project->folder;
    }
    in.pending_file_list = pending_file_list;
    if (editor.focused)
        for (const Document& d : editor.documents)
            if (d.id == editor.focused->document && !d.read_only) in.editor_file = d.path;
    return in;
}

void GuiApp::handle_dialog_answer() {
    std::optional<ReceivedAnswer> a = receive_dialog_answer(dialogs);
    if (!a) return;
    if (trace_) trace_->line(fmt::format("dialog answer {} {}", kind_number(a->kind), a->paths.size()));
    if (project_dialog_answer(a->kind, a->paths) || a->paths.empty()) return;
    const std::string& path = a->paths.front();
    switch (a->kind) {
        case FileDialogKind::OpenWaveform: open_path(path); return;
        case FileDialogKind::OpenInEditor: open_source(path); return;
        case FileDialogKind::OpenWaveSetup: load_wave_setup(path); return;
        case FileDialogKind::SaveWaveSetup: save_wave_setup(path); return;
        case FileDialogKind::SaveImage: save_waves_image(path); return;
        case FileDialogKind::ChooseRunFile:
            if (run_dialog) {
                run_dialog->path = lossy_utf8(path);
                run_dialog->error.reset();
            }
            return;
        default: return;
    }
}

std::optional<std::string> GuiApp::script_open(std::string_view path) {
    open_path(std::string(path));
    return std::nullopt;
}

void GuiApp::before_frame(Frame& f) {
    Impl& m = *impl_;
    if (settle_editor_font(m.editor_bake, editor.font_size, f) && trace_)
        trace_->line(fmt::format("editor font baked {}", editor_baked_points()));
    m.palette_keys = {};
    m.notice_escape = false;
    // An open file dialog takes the keys it answers to, and no shortcut runs under it.
    InAppDialogs* in_app = dynamic_cast<InAppDialogs*>(dialogs.provider.get());
    if (in_app && in_app->showing() && !notice) in_app->take_keys(f.events);
    // Shortcuts, while no dialog, palette or question takes the keys.
    if (run_dialog && !notice && !dialogs.open) run_dialog_escape = consume_presses(f.events, Key::Escape, {}) > 0;
    if (project_dialog && !notice && !dialogs.open)
        project_dialog_escape = consume_presses(f.events, Key::Escape, {}) > 0;
    // Whether files are there is asked again once the window has the focus back.
    for (const InputEvent& e : f.events)
        if (e.kind == InputEvent::Kind::Focus && e.pressed) file_checks.clear();
    if (!palette_open && !notice && !dialogs.open && !run_dialog && !project_dialog && !editor_question) {
        bool focused = ImGui::GetIO().WantTextInput;
        take_bar_keys(editor, f.events, ImGui::GetTime());
        // The editor's text area is a focused widget too: it stops the waves keys.
        for (CommandId id : pressed_commands(f.events, wave_open(), editor_has_focus(), focused || editor_has_focus()))
            run_command(id);
    }
    if (notice) m.notice_escape = consume_presses(f.events, Key::Escape, {}) > 0;
    // Escape stops an image that is being prepared.
    if (!notice && svg_export && consume_presses(f.events, Key::Escape, {}) > 0) svg_export.reset();
    // Escape stops a load that runs, while no dialog takes the key.
    if (!notice && !palette_open && waves_->loader.pending() && consume_presses(f.events, Key::Escape, {}) > 0)
        waves_->loader.cancel();
    if (palette_open) {
        Modifiers none;
        m.palette_keys.up = consume_presses(f.events, Key::Up, none);
        m.palette_keys.down = consume_presses(f.events, Key::Down, none);
        m.palette_keys.enter = consume_presses(f.events, Key::Enter, none) > 0;
        m.palette_keys.escape = consume_presses(f.events, Key::Escape, none) > 0;
    }
}

void GuiApp::update(Frame& f) {
    Impl& m = *impl_;
    frame_ = &f;
    if (m.first_frame) {
        startup_trace("first frame drawn");
        m.first_frame = false;
        if (requests_) {
            // A VHDL file or a project named on the command line opens as a drop would.
            const auto* file = requests_->open ? std::get_if<LoadFile>(&*requests_->open) : nullptr;
            if (file && (is_vhdl_file(file->path) || file_extension_lower(file->path) == "vexaproj" ||
                         file_extension_lower(file->path) == "wavesetup"))
                open_path(file->path);
            else if (requests_->open)
                start_wave_load(*waves_, *requests_->open);
            if (requests_->setup) pending_setup = requests_->setup;
            // A project to run opens first.
            if (requests_->run && api::is_project_file(requests_->run->path) && !project)
                open_project(requests_->run->path);
            if (requests_->run) start_run(*requests_->run, SimCommand{SimCommand::Kind::Continue, 0});
            requests_.reset();
        }
    }
    // The window's close request cancels an open file dialog, then asks about unsaved documents.
    if (f.close_requested) {
        if (dialogs.open && dialogs.provider) dialogs.provider->answer_now({});
        if (modified_documents(editor).empty()) {
            close_window_ = true;
        } else {
            f.cancel_close = true;
            ask_editor_question({EditorQuestion::Kind::Quit, 0});
        }
    }
    for (const InputEvent& e : f.events)
        if (e.kind == InputEvent::Kind::Drop) open_path(e.text);

    // The loader's outcome and the growing database, before drawing.
    {
        std::optional<std::chrono::milliseconds> repaint;
        WaveLoadEvents ev = wave_frame_steps(*waves_, Clock::now(), repaint);
        if (repaint) f.repaint_after(*repaint);
        if (ev.trace_line && trace_) trace_->line(*ev.trace_line);
        for (TerminalLine& line : ev.report_lines) {
            if (trace_) trace_->line(fmt::format("terminal {} {}", static_cast<int>(line.kind), line.text));
            push_terminal_line(terminal, std::move(line));
        }
        // Remembered absolute and normalised, so that it opens from any folder.
        if (ev.recent_wave)
            remember_recent_path(settings.recent_waves,
                                 is_valid_utf8(*ev.recent_wave) ? comparable_path(*ev.recent_wave) : *ev.recent_wave);
        if (ev.title) {
            f.title = *ev.title;
            if (trace_) trace_->line(fmt::format("title {}", *ev.title));
        }
        // A --setup waits for the first waveform that loads.
        if (ev.loaded && pending_setup) {
            std::string path = std::move(*pending_setup);
            pending_setup.reset();
            load_wave_setup(path);
        }
        if (ev.notice) {
            std::fprintf(stderr, "vexaw: %s\n", ev.notice->c_str());
            std::fflush(stderr);
            set_notice(std::move(*ev.notice));
        }
    }
    drain_run(f);
    handle_dialog_answer();
    step_waves_image(f);
    InAppDialogs* in_app = dynamic_cast<InAppDialogs*>(dialogs.provider.get());
    if (in_app && in_app->poll()) f.repaint_after(std::chrono::milliseconds(50));

    editor_frame_steps(f);
    // The find-in-files messages, before the dock draws the Search tab.
    if (std::optional<std::string> done = drain_search(editor.search); done && trace_) trace_->line(fmt::format("search {}", *done));
    if (editor.search.running()) f.repaint_after(std::chrono::milliseconds(50));
    std::vector<UiAction> actions;
    FrameLayout layout = draw_main_window(*this, f, actions);
    finish_dock_frame(*this, *dock_view, f, actions);
    for (const UiAction& a : actions) apply_action(a);
    if (!dock_requests.empty()) {
        DockRequestResult r = run_dock_requests(dock, dock_requests);
        for (auto [document, view] : r.views_to_close) close_view(editor, document, view);
        if (r.message && !notice) set_notice(std::move(*r.message));
    }
    for (DockRequest& r : editor.events) dock_requests.push_back(std::move(r));
    editor.events.clear();
    if (!editor.messages.empty() && !notice) {
        set_notice(editor.messages.front());
        editor.messages.erase(editor.messages.begin());
    }
    if (editor_question && !notice) {
        std::string title = editor_question_title(), text = editor_question_text();
        std::vector<std::string> answers = editor_question_answers();
        std::optional<size_t> answer;
        ImGui::OpenPopup("###editor-question");
        if (ImGui::BeginPopupModal((title + "###editor-question").c_str(), nullptr,
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
            draw_question_contents(current_palette(), title, text, answers, answer);
            if (!answer && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) answer = answers.size() - 1;
            if (answer) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        if (answer) answer_editor_question(*answer);
    }

    show_run_dialog();
    if (in_app && !notice) {
        DialogPlaces places;
        places.recent_waves = settings.recent_waves;
        in_app->draw(places);
    }
    if (show_notice_dialog(*this, m.notice_escape || m.dismiss_notice)) notice.reset();
    m.dismiss_notice = false;
    if (show_shortcuts) show_shortcuts_window(*this);
    if (show_about) show_about_window(*this);
    if (licenses_page) show_licenses_window(*this);
    if (palette_open) {
        if (std::optional<CommandId> chosen = show_command_palette(*this, layout, m.palette_keys)) {
            palette_open = false;
            run_command(*chosen);
        }
    }
    show_project_dialog();
    // The dialog asked for in this frame starts at its end.
    {
        DialogStartStep started = start_file_dialog(dialogs, dialog_start_inputs());
        if (started.trace && trace_) trace_->line(*started.trace);
        if (started.notice) set_notice(std::move(*started.notice));
        if (started.trace) f.repaint_now();
    }
    if (close_window_) f.close = true;
    // The waves line goes out in a frame without input, once the view has settled.
    if (trace_ && !waves_trace_written_ && f.events.empty() && !f.repaint_at && wave_open()) {
        trace_->line(waves_trace_);
        waves_trace_written_ = true;
    }
    write_insight_trace(f);

    auto now = Clock::now();
    if (frame_time) {
        frame_time = now > f.start ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - f.start)
                                   : std::chrono::nanoseconds(0);
        if (trace_) {
            double interval = m.last_frame_start
                                  ? std::chrono::duration<double, std::milli>(f.start - *m.last_frame_start).count()
                                  : 0.0;
            trace_->line(fmt::format("frame {} update {:.2f} ms interval {:.2f} ms", f.number,
                                     std::chrono::duration<double, std::milli>(*frame_time).count(), interval));
        }
    }
    m.last_frame_start = f.start;
}

bool GuiApp::can_close_view(uint64_t document, uint64_t view) {
    const Document* d = editor.find(document);
    if (!d || !d->other_views.empty() || d->view.id != view || !is_modified(*d)) return true;
    ask_editor_question({EditorQuestion::Kind::CloseDocument, document});
    return false;
}

void GuiApp::ask_editor_question(EditorQuestion q) {
    editor_question = q;
    if (trace_) trace_->line(fmt::format("question {}", editor_question_title()));
}

std::string GuiApp::editor_question_title() const {
    if (!editor_question) return {};
    if (editor_question->kind != EditorQuestion::Kind::Quit) {
        auto i = editor.index_of(editor_question->document);
        std::string name = i ? file_name_of(editor.documents[*i].path) : std::string();
        if (editor_question->kind == EditorQuestion::Kind::ChangedOnDisk) return fmt::format("{} changed on disk", name);
        return fmt::format("Save the changes to {}?", name);
    }
    std::vector<size_t> changed = modified_documents(editor);
    std::string what = changed.size() == 1 ? file_name_of(editor.documents[changed[0]].path)
                                           : fmt::format("{} files", changed.size());
    return fmt::format("Save the changes to {} before quitting?", what);
}

std::string GuiApp::editor_question_text() const {
    if (!editor_question) return {};
    if (editor_question->kind == EditorQuestion::Kind::CloseDocument)
        return "Your changes are lost if you close it without saving.";
    if (editor_question->kind == EditorQuestion::Kind::ChangedOnDisk)
        return "It has changes here too. Reload it from disk (your changes can be taken back with Undo), or keep "
               "your text and save it over the file later?";
    std::string names;
    for (size_t i : modified_documents(editor)) {
        if (!names.empty()) names += ", ";
        names += file_name_of(editor.documents[i].path);
    }
    return names;
}

std::vector<std::string> GuiApp::editor_question_answers() const {
    if (editor_question && editor_question->kind == EditorQuestion::Kind::Quit)
        return {"Save all and quit", "Quit without saving", "Cancel"};
    if (editor_question && editor_question->kind == EditorQuestion::Kind::ChangedOnDisk) return {"Reload", "Keep mine"};
    return {"Save", "Don't save", "Cancel"};
}

void GuiApp::answer_editor_question(size_t answer) {
    if (!editor_question) return;
    EditorQuestion q = *editor_question;
    editor_question.reset();
    if (q.kind == EditorQuestion::Kind::Quit) {
        if (answer == 0 && save_all_documents(editor)) close_window_ = true;
        if (answer == 1) close_window_ = true;
        return;
    }
    if (q.kind == EditorQuestion::Kind::ChangedOnDisk) return answer_changed_on_disk_question(q.document, answer);
    auto i = editor.index_of(q.document);
    if (!i || answer == 2) return;
    if (answer == 0 && !save_document(editor, *i)) return;
    close_document(editor, q.document);
    sync_editor_tabs(dock, all_editor_views(editor));
}

namespace {

bool exists(const std::string& path) { return platform::item_kind(path, true).has_value(); }

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string_view> GuiApp::builtin_text(const std::string& path) const {
    for (const auto& [name, text] : builtin_sources)
        if (name == path) return std::string_view(text);
    if (path == "demo.vhd" && waves_->wave && std::holds_alternative<LoadVhdlDemo>(waves_->wave->source))
        return kVhdlDemoSource;
    for (const auto& [name, text] : api::builtin_source_texts())
        if (name == path) return text;
    return std::nullopt;
}

std::string GuiApp::source_path(const std::string& path) const {
    if (path.empty() || path.front() == '/' || exists(path)) return path;
    // A recorded path relative to where the run was: the current folder, then the recording's.
    if (waves_->wave)
        if (const auto* f = std::get_if<LoadFile>(&waves_->wave->source)) {
            size_t slash = f->path.rfind('/');
            if (slash != std::string::npos) {
                std::string beside = joined(f->path.substr(0, slash + 1), path);
                if (exists(beside)) return beside;
            }
        }
    // Then the open project's folder.
    if (project)
        if (std::string beside = joined(project->folder, path); exists(beside)) return beside;
    return path;
}

void GuiApp::open_source(const std::string& path, uint64_t line, uint64_t column) {
    std::optional<uint64_t> id;
    std::string opened = path;
    if (std::optional<std::string_view> text = builtin_text(path)) {
        id = open_builtin_source(editor, path, *text);
    } else {
        opened = source_path(path);
        id = open_file_in_editor(editor, opened);
    }
    Document* d = id ? editor.find(*id) : nullptr;
    if (!d) return;
    if (line > 0) {
        TextPos p = location_to_position(line, std::max<uint64_t>(column, 1), *d);
        if (column == 0) {
            // The caret on the line's first non-blank column.
            const std::string& s = d->lines[p.line];
            size_t i = s.find_first_not_of(" \t");
            p.column = i == std::string::npos ? 0 : i;
        }
        select_range(*d, p.line, p.column);
    }
    if (trace_) {
        const TextPos at = d->view.cursors.main().head;
        trace_->line(fmt::format("editor open {} {} {} {}", lossy_utf8(opened), at.line + 1, at.column + 1,
                                 d->read_only ? "ro" : "rw"));
    }
}

void GuiApp::recover_from_editor_fault(const std::exception& fault) {
    auto dir = write_recovery_files(editor);
    if (dir)
        set_notice(fmt::format("The editor stopped an edit that would have broken its text ({}). Every unsaved file was "
                               "also written to {}; save your files and restart Vexara.",
                               fault.what(), *dir));
    else
        set_notice(fmt::format("The editor stopped an edit that would have broken its text ({}). The unsaved files "
                               "could not be written to the recovery folder ({}); save them now.",
                               fault.what(), dir.error()));
}

void GuiApp::draw_editor_tab(const Tab& t) {
    Document* d = editor.find(t.document);
    if (!d || !switch_view(*d, t.view)) {
        ImGui::Dummy(ImVec2(0, ui::pt(16)));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ui::pt(8));
        ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Muted));
        ImGui::TextUnformatted("This file is closed.");
        ImGui::PopStyleColor();
        return;
    }
    d->view.tab_width = std::max<uint64_t>(editor.tab_width, 1);
    ImVec2 at = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
    Rect area{at.x, at.y, at.x + avail.x, at.y + avail.y};
    bool had = editor_text_focus && *editor_text_focus == FocusedView{t.document, t.view};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    int clips = dl->_ClipRectStack.Size;
    EditorViewResult r;
    try {
        bool keys = !palette_open && !notice && !editor_question && !dialogs.open;
        r = draw_editor_view(editor, *d, *frame_, area, had, keys);
    } catch (const InternalError& fault) {
        while (dl->_ClipRectStack.Size > clips) dl->PopClipRect();
        recover_from_editor_fault(fault);
        r.focused = had;
    }
    // A split asked for by the view's context menu.
    if (d->view.split_request != 2 && editor.index_of(d->id)) {
        bool down = d->view.split_request == 1;
        d->view.split_request = 2;
        split_view(editor, *editor.index_of(d->id), down);
        return;
    }
    if (r.focused || r.bar_focused) {
        editor_text_focus = FocusedView{t.document, t.view};
        focus_view(editor, t.document, t.view);
    } else if (had) {
        editor_text_focus.reset();
    }
}

void GuiApp::save(KeyValueStore& store) {
    std::vector<std::string> dropped;
    store.set("settings", encode_settings(settings, &dropped));
    if (auto text = encode_dock_layout(dock)) store.set("dock", *text);
    save_editor_state(editor, store);
    store.set("tab-windows", encode_placement(tear_off.tab_windows));
    for (const std::string& p : dropped)
        std::fprintf(stderr, "vexaw: settings: left out a recent path that is not UTF-8: %s\n", lossy_utf8(p).c_str());
    save_project_state();
}

void GuiApp::on_exit() {
    save_project_state();
    // The run ends first; a thread that does not end within 2 s is left to the process's end.
    if (!end_run_bounded()) {
        std::fprintf(stderr, "vexaw: the simulation did not stop within 2 s; quitting without waiting for it\n");
        std::fflush(stderr);
        run_left_running_ = true;
    }
    // A load gets the same 2 s once cancelled.
    if (waves_->loader.pending()) {
        waves_->loader.cancel();
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (waves_->loader.pending() && !waves_->loader.poll() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (waves_->loader.pending()) {
            std::fprintf(stderr, "vexaw: the waveform load did not stop within 2 s; quitting without waiting for it\n");
            std::fflush(stderr);
            run_left_running_ = true;
        }
    }
}

}  // namespace vexa::gui
