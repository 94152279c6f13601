#pragma once
// The application object of vexaw: every piece of GUI state, touched on the UI thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/dock.h"
#include "gui/app/dock_view.h"
#include "gui/app/file_dialog.h"
#include "gui/app/project.h"
#include "gui/app/project_dialog.h"
#include "gui/app/run_bar.h"
#include "gui/app/run_dialog.h"
#include "gui/app/tear_off.h"
#include "gui/app/titles.h"
#include "gui/app/ui_action.h"
#include "gui/editor/mod.h"
#include "gui/look/settings.h"
#include "gui/sim_run.h"
#include "gui/terminal.h"
#include "gui/toolkit/toolkit.h"
#include "wave/wave_file.h"

namespace vexa::gui {

struct WaveSession;  // gui/wave_session.h
struct InsightState;  // gui/insight/mod.h
struct SvgExport;    // gui/wave_view/export.h
struct ProjectState;  // gui/app/project_state.h

struct StartRequests {
    std::optional<LoadSource> open;
    std::optional<Job> run;
    std::optional<std::string> setup;
};

class GuiApp final : public Application {
public:
    // build_app: restores the settings, applies the theme, installs the fonts, describes the
    // renderer.
    GuiApp(CreationContext& ctx, StartRequests requests, bool frame_stats);
    ~GuiApp() override;

    void before_frame(Frame& frame) override;
    void update(Frame& frame) override;
    void save(KeyValueStore& store) override;
    void on_exit() override;
    std::optional<std::string> script_command(std::string_view id_or_label) override;
    std::optional<std::string> script_open(std::string_view path) override;
    std::optional<std::string> script_dialog(const std::vector<std::string>& paths) override;
    // The file dialog asked for (`request`, taken at the end of the frame), the one open and its
    // provider (the in-app dialog unless a test puts another).
    FileDialogs dialogs;
    // The start path's inputs from the state now.
    DialogStartInputs dialog_start_inputs() const;
    // Acts on the open dialog's answer when it has come.
    void handle_dialog_answer();

    void run_command(CommandId id);
    void apply_action(const UiAction& action);
    void open_path(const std::string& path);
    void set_notice(std::string text);
    // Wave setups and images (gui/app/wave_files.cpp): the dialogs' answers and `--setup`.
    void load_wave_setup(const std::string& path);
    void save_wave_setup(const std::string& path);
    // "waves fit …" at once whenever a fitted view's window changes (a growing file never idles).
    void trace_wave_fit();
    std::optional<std::string> pending_setup;  // waits for a loaded waveform
    std::optional<std::string> setup_path;     // the last setup loaded or saved
    // Images of the waves (gui/app/wave_image.cpp): a PNG waits for its screenshot, an SVG for
    // its derived lists.
    void save_waves_image(const std::string& path);
    void start_svg_export(const std::string& path);
    void step_waves_image(Frame& frame);
    std::optional<std::string> pending_png;
    std::unique_ptr<SvgExport> svg_export;

    // State the drawing code reads.
    Settings settings;
    std::optional<std::string> notice;
    bool palette_open = false;
    std::string palette_query;
    uint32_t palette_selected = 0;
    bool show_shortcuts = false;
    bool show_about = false;
    std::optional<uint8_t> licenses_page;
    std::string renderer_text;
    std::optional<std::chrono::nanoseconds> frame_time;
    void* logo = nullptr;  // the toolkit's texture handle
    DockLayout dock;
    TearOffState tear_off;
    DockViewPtr dock_view;
    std::vector<DockRequest> dock_requests;  // carried out once per frame, after the actions
    bool wave_open() const;
    // The open waveform, its view and the side panels' state; the loader.
    WaveSession& waves() { return *waves_; }
    // The Signals and Hierarchy tabs' bodies while a waveform is open.
    void draw_wave_panel(TabKind kind);
    // The Why, Dataflow and Deltas tabs (gui/app/insight_tabs.cpp): their state, their bodies
    // while a waveform is open, and their trace lines at an idle frame.
    std::unique_ptr<InsightState> insight;
    void draw_insight_tab(TabKind kind, std::vector<UiAction>& actions);
    void write_insight_trace(const Frame& f);
    bool busy() const override;
    bool project_open() const { return project.has_value(); }

    // The open project (gui/app/project.cpp, project_frame.cpp, project_state.cpp): its file, the
    // Project tab's selection, the settings dialog, the file list of an import waiting for its
    // project's name, and the state saved with the project.
    std::optional<OpenProject> project;
    std::optional<uint64_t> project_panel_selection;
    std::optional<ProjectDialog> project_dialog;
    bool project_dialog_escape = false;  // Escape pressed while the dialog is open
    std::optional<std::string> pending_file_list;
    std::optional<std::string> project_waves;  // the wave setup text kept with the project
    std::vector<std::string> project_files;
    std::optional<std::string> last_state_text;
    std::optional<std::string> project_setup;  // applied to the project's first run
    FileChecks file_checks;
    void open_project(const std::string& path);
    void install_project(OpenProject record);
    void save_project();
    void close_project();
    void open_project_settings();
    // `file_list`: the import's list; the path gets ".vexaproj" when it has another extension.
    void make_project(const std::string& path, const std::optional<std::string>& file_list);
    void save_project_state();
    void apply_project_request(const UiAction& a);
    // The answers of the project's file dialogs (kinds 6 to 11); false for other kinds.
    bool project_dialog_answer(FileDialogKind kind, const std::vector<std::string>& paths);
    void show_project_dialog();
    void draw_project_tab(std::vector<UiAction>& actions);
    // The project's saved setup, for the first recording of a run of the project.
    void apply_project_setup(const Job& job);
    void set_title(std::string title);
    void warn_in_terminal(std::string text);
    bool document_open() const { return !editor.documents.empty(); }

    // The editor: its documents, the view whose text area holds the keyboard focus, the
    // question asked before closing or quitting with unsaved changes, and the built-in
    // library texts that open read-only (by the name the design's file table gives them).
    Editor editor;
    std::optional<FocusedView> editor_text_focus;
    struct EditorQuestion {
        enum class Kind : uint8_t { CloseDocument, Quit, ChangedOnDisk };
        Kind kind = Kind::CloseDocument;
        uint64_t document = 0;
    };
    std::optional<EditorQuestion> editor_question;
    std::vector<std::pair<std::string, std::string>> builtin_sources;
    bool editor_has_focus() const { return editor_text_focus.has_value(); }
    // True when the view may close now; else asks about the unsaved document first.
    bool can_close_view(uint64_t document, uint64_t view);
    void ask_editor_question(EditorQuestion q);
    std::string editor_question_title() const;
    std::string editor_question_text() const;
    std::vector<std::string> editor_question_answers() const;
    void answer_editor_question(size_t answer);
    // The editor's steps of the frame (editor_frame.cpp): analysis results and requests, the
    // disk check and its question.
    void editor_frame_steps(Frame& f);
    void answer_changed_on_disk_question(uint64_t document, size_t answer);
    bool editor_window_focused_ = true;
    // Opens a file (or a built-in library's text) in the editor at a 1-based location.
    // A line without a column puts the caret on the line's first non-blank column. A relative
    // path is tried against the current folder, then the recording's folder.
    void open_source(const std::string& path, uint64_t line = 0, uint64_t column = 0);
    // The program's own text of a name: the given built-in sources, "demo.vhd" while the VHDL
    // demo is open, the engine's built-in libraries.
    std::optional<std::string_view> builtin_text(const std::string& path) const;
    std::string source_path(const std::string& path) const;
    void draw_editor_tab(const Tab& t);
    // The Search tab's body: the search panel, and the search or the opening it asks for.
    void draw_search_tab();
    // The Problems tab's body (problems_tab.cpp), and the opening a panel's click asks for.
    void draw_problems_tab();
    void open_panel_target(const PanelAction& a);
    WakeHandle wake;  // wakes the UI thread from the workers
    // Writes the unsaved texts to the recovery folder after an internal fault and says so.
    void recover_from_editor_fault(const std::exception& fault);

    // Simulation runs (run_control.cpp): the current run, the Terminal, the status text the end
    // of a run leaves, the Run dialog and the current run's recording.
    std::optional<SimRun> run;
    Terminal terminal;
    std::optional<RunStatus> run_status;
    std::optional<RunDialog> run_dialog;
    bool run_dialog_escape = false;  // Escape pressed while the dialog is open
    std::optional<std::string> run_recording;
    // Starts a job: a bad stop time is the notice and changes nothing.
    void start_run(const Job& job, std::optional<SimCommand> initial);
    // The run commands (33 to 40); false for other commands.
    bool run_command_for_runs(CommandId id);
    // The job Run / continue starts without a run: the open project, else the newest run.
    std::optional<Job> job_to_run() const;
    void open_run_dialog(std::optional<Job> job);
    // A frame's messages of the run, before drawing.
    void drain_run(Frame& f);
    // The Run dialog's modal window and its requests, after drawing.
    void show_run_dialog();
    void draw_terminal_tab();
    void draw_run_toolbar_row(std::vector<UiAction>& actions);
    std::optional<Pal> status_fill_now() const;
    void draw_run_status_segment(Rgba text_colour);
    // Takes a run's recording into the Waves tab: the same run keeps its rows.
    void follow_recording(const Job& job, wave::WaveFileDb db, std::chrono::steady_clock::time_point started);
    // "Analyzing", "Running", "Paused", "Finished" or "none", for the `wait phase` step.
    std::string script_phase() const override;
    // Stops the run and waits at most 2 s for its thread; false when it did not end.
    bool end_run_bounded();

private:
    void apply_project_state(const OpenProject& record, ProjectState state);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<WaveSession> waves_;
    GuiTrace* trace_ = nullptr;
    std::string waves_trace_;  // the last "waves area …" line, written once the frame is idle
    bool waves_trace_written_ = true;
    std::optional<std::pair<double, double>> waves_fit_traced_;  // the fit the last "waves fit" line gave
    Frame* frame_ = nullptr;  // the frame being drawn
    bool close_window_ = false;
    std::optional<StartRequests> requests_;
    std::optional<SimPhase> traced_phase_;  // the last "phase" trace line's
    uint64_t follow_end_ = 0;
public:
    bool run_left_running_ = false;  // on_exit could not end the run or a load: the process ends at once
private:  // the followed recording's end at the last fit check
};

}  // namespace vexa::gui
