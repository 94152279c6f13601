// The window's side of simulation runs: starting a job, the run commands, each frame's drain of
// the run's messages, the Run dialog's modal window, the Terminal tab and the followed recording.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "api/project.h"
#include "gui/app/command_line.h"
#include "gui/app/dock_view.h"
#include "gui/app/gui_app.h"
#include "gui/app/terminal_tab.h"
#include "gui/hierarchy.h"
#include "gui/look/units.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "wave/wave_file.h"

namespace vexa::gui {

namespace {

using K = SimPhase::Kind;

std::string phase_trace(const SimPhase& p) {
    switch (p.kind) {
        case K::Analyzing: return "phase Analyzing";
        case K::Running: return "phase Running";
        case K::Paused: return fmt::format("phase Paused {}", p.time);
        case K::Finished: return p.failed ? "phase Finished failed" : "phase Finished ok";
    }
    return "phase";
}

// The phases in which Run / Continue and Run for are ignored; it matches `busy` in
// run_bar_enables, which greys the Run for button.
bool busy_phase(const SimRun& r) { return r.phase.kind == K::Analyzing || r.phase.kind == K::Running; }

// Drops the parser's own message; the Run for command words its notice itself.
std::optional<uint64_t> step_time(const std::string& run_for) {
    auto t = parse_stop_time(run_for);
    if (!t) return std::nullopt;
    return *t;
}

}  // namespace

// An open project wins over the remembered runs. Its job is built afresh with only the path set,
// so options of an earlier run of the project are not carried over.
std::optional<Job> GuiApp::job_to_run() const {
    if (project) {
        Job job;
        job.path = project->path;
        return job;
    }
    if (!settings.recent_runs.empty()) return settings.recent_runs.front();
    return std::nullopt;
}

void GuiApp::open_run_dialog(std::optional<Job> job) {
    run_dialog = new_run_dialog(job);
    if (trace_) trace_->line("run dialog open");
}

// Replaces any current run. `initial` is the first command handed to the simulation, or none to
// start it without one. The order matters: the stop time is checked before the old run is touched,
// so a mistyped time shows a notice and leaves the current run and its terminal as they are.
void GuiApp::start_run(const Job& given, std::optional<SimCommand> initial) {
    Job job = given;
    // Stored absolute, so that the remembered run opens from any folder.
    if (is_valid_utf8(job.path)) job.path = comparable_path(job.path);
    if (job.stop)
        if (auto t = parse_stop_time(*job.stop); !t) {
            set_notice(t.error());
            return;
        }
    if (run) {
        stop_simulation(*run);
        run.reset();
    }
    clear(terminal);
    push_terminal_line(terminal, {terminal_text(fmt::format("Simulating {}", job.path)), TerminalKind::Simulator});
    // Traced by hand, because drain_run traces only the lines that arrive during its own drain.
    if (trace_) trace_->line(fmt::format("terminal 5 Simulating {}", lossy_utf8(job.path)));
    run_status.reset();
    remember_run(settings, job);
    open_tab(dock, tab(TabKind::Terminal), std::nullopt);
    // The callback gets its own copy of the handle and does not capture `this`, so it does not
    // depend on the lifetime of the window object.
    WakeHandle w = wake;
    // A run that takes most of the machine's memory is stopped; the window and its files stay.
    static const api::MemoryLimit memory = api::machine_memory_limit(80);
    auto started = start_simulation(job, initial, [w] { w.wake(); }, memory);
    if (!started) {
        // The stop time was checked above: only the thread's refusal is left.
        std::fprintf(stderr, "vexaw: failed to start the simulation thread: %s\n", started.error().c_str());
        // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
        // flushed first.
        std::fflush(stderr);
        std::_Exit(101);
    }
    run.emplace(std::move(*started));
    // Forgets the previous run's phase, so the new run's first phase is traced even if it equals
    // the last one traced.
    traced_phase_.reset();
}

// Returns true for each command that belongs to runs, even when it had nothing to do, and false
// only for commands the caller must handle elsewhere.
bool GuiApp::run_command_for_runs(CommandId id) {
    using C = CommandId;
    switch (id) {
        case C::RunSimulation: open_run_dialog(job_to_run()); return true;
        case C::ClearTerminal: clear(terminal); return true;
        case C::Pause:
            // Only a request: `phase` is not changed here, so the toolbar keeps showing "Running"
            // until the run reports its pause.
            if (run) run->flags.request_pause();
            return true;
        case C::Stop:
            if (run) stop_simulation(*run);
            return true;
        case C::RunContinue:
        case C::RunForStep: {
            std::optional<SimCommand> go = SimCommand{SimCommand::Kind::Continue, 0};
            // The step is parsed before anything else happens, so an invalid time neither starts a
            // run nor clears the terminal of a finished one.
            if (id == C::RunForStep) {
                auto step = step_time(settings.run_for);
                if (!step) {
                    set_notice(fmt::format("Run for: `{}` is not a time (such as 10 us or 250 ns).", settings.run_for));
                    return true;
                }
                go = SimCommand{SimCommand::Kind::RunFor, *step};
            }
            // Without a run the command travels with the start as its initial command, so Run for
            // on an idle window starts the job and runs just that step. With no job known either,
            // the empty Run dialog opens.
            if (!run) {
                if (auto job = job_to_run()) start_run(*job, go);
                else open_run_dialog(std::nullopt);
                return true;
            }
            // A shortcut can arrive while the button is greyed, so the busy test is repeated here.
            if (busy_phase(*run)) return true;
            // A finished run must go back to time 0 first. Run for 10 us then sends two commands,
            // Restart and RunFor 10 us; the other way round, the step would go to the finished
            // run.
            if (run->phase.kind == K::Finished) {
                clear(terminal);
                send_sim_command(*run, SimCommand{SimCommand::Kind::Restart, 0});
            }
            send_sim_command(*run, *go);
            return true;
        }
        case C::Restart:
            if (!run) {
                if (auto job = job_to_run()) start_run(*job, std::nullopt);
                return true;
            }
            // Restart is ignored during the analysis, in line with run_bar_enables.
            if (run->phase.kind == K::Analyzing) return true;
            clear(terminal);
            // The pause is requested before the Restart is sent, because the simulation may be
            // running at this point. No Continue follows, unlike the Run again path above.
            run->flags.request_pause();
            send_sim_command(*run, SimCommand{SimCommand::Kind::Restart, 0});
            return true;
        default: return false;
    }
}

// Runs once a frame and takes the run's pending messages. New waveforms are put in place first,
// then the view's end time is brought up to the run, then the phase is traced. The end of the run
// is handled last, because the steps before it still read `run`.
void GuiApp::drain_run(Frame& f) {
    if (!run) return;
    // Dropped plus held lines count all lines so far, which gives each line a number that survives
    // the trimming of old ones. With 100 before, and 125 dropped and 10 held after, tracing starts
    // at max(100, 125) = 125 and covers 125 to 134, stored at indices 0 to 9.
    const uint64_t before = terminal.dropped + terminal.lines.size();
    SimDrain d = drain_sim_events(*run, terminal);
    if (trace_) {
        // The new lines, as far as the store still holds them.
        const uint64_t after = terminal.dropped + terminal.lines.size();
        const uint64_t first = std::max(before, terminal.dropped);
        for (uint64_t n = first; n < after; ++n) {
            const TerminalLineView l = terminal.lines[n - terminal.dropped];
            trace_->line(fmt::format("terminal {} {}", static_cast<int>(l.kind), l.text));
        }
    }
    for (const std::string& path : d.recordings) {
        auto db = wave::open_wave_file(path, true);
        if (!db) {
            // A recording that cannot be opened becomes an error line in the terminal; the run
            // goes on and the view keeps what it had.
            push_terminal_line(terminal, {terminal_text(fmt::format("cannot follow the waveform ({}): {}", lossy_utf8(path),
                                                                    db.error().message)),
                                          TerminalKind::Error});
            continue;
        }
        if (trace_) trace_->line(fmt::format("recording {}", lossy_utf8(path)));
        follow_recording(run->job, std::move(*db), run->started);
        // The previous file was unlinked when it was opened; only the name is kept.
        run_recording = path;
    }
    // A waveform can also arrive as a finished model in memory. It is wrapped as a complete file
    // and takes the same path as a recording; coming after the loop, it replaces one opened in the
    // same drain.
    if (d.waveform) {
        wave::WaveFileDb db;
        db.model = std::move(*d.waveform);
        db.complete = true;
        follow_recording(run->job, std::move(db), run->started);
    }
    if (d.status) {
        run_status = d.status;
        if (trace_) trace_->line(fmt::format("run status {}", d.status->first));
    }
    // A paused run's recording is read up to the pause once, then left until the run goes on.
    if (waves_->wave && std::holds_alternative<LoadRun>(waves_->wave->source)) {
        LoadedWave& w = *waves_->wave;
        const bool paused = run->phase.kind == K::Paused;
        // `held` makes the refresh happen once per pause: it is set right after the read, and
        // cleared as soon as the run is in another phase.
        if (paused && !w.held && w.following()) {
            (void)wave::refresh_wave_file(w.db);
            w.held = true;
        } else if (!paused) {
            w.held = false;
        }
    }
    // The followed waves reach the run's time; a view that shows the last fit fits again.
    if (waves_->wave && std::holds_alternative<LoadRun>(waves_->wave->source)) {
        WaveView& v = waves_->view;
        const wave::WaveModel& m = waves_->wave->db.model;
        // At least 1, as it is the divisor below and a model may carry a time unit of 0.
        const uint64_t unit = std::max<uint64_t>(m.time_unit, 1);
        if (waves_->wave->following() || d.paused_at) {
            // The run's time is converted into the model's units: 5000000 with a unit of 1000
            // gives 5000. The maximum keeps the end from moving backwards.
            const uint64_t t = d.paused_at ? std::max(*d.paused_at, run->time) : run->time;
            v.end_time = std::max(v.end_time, t / unit);
        }
        const uint64_t end = std::max(v.end_time, m.end_time);
        // Acts only when the end has changed. A fit is requested only if the view still has the
        // start and scale of the last fit; once the user has scrolled or zoomed, the view is left
        // alone.
        if (end != follow_end_) {
            follow_end_ = end;
            if (v.fitted_view && v.fitted_view->first == v.view_start && v.fitted_view->second == v.ticks_per_pixel)
                v.fit_pending = true;
        }
    }
    // One trace line per change of phase, not one per frame.
    if (trace_ && (!traced_phase_ || !(*traced_phase_ == run->phase))) {
        traced_phase_ = run->phase;
        trace_->line(phase_trace(run->phase));
    }
    if (d.ended) {
        // Without a run no later frame gets as far as clearing the hold, so it is released here
        // before the run goes.
        if (waves_->wave) waves_->wave->held = false;
        run.reset();
        traced_phase_.reset();
        if (trace_) trace_->line("phase none");
        return;
    }
    // With messages left over, the next frame comes at once. Otherwise a busy run repaints every
    // 100 ms, which keeps the time and the spinner moving; a paused or finished one asks for no
    // frame.
    if (d.more) f.repaint_now();
    else if (busy_phase(*run)) f.repaint_after(std::chrono::milliseconds(100));
}

// Makes a new waveform the one on show. A recording of the same path and top keeps the rows,
// scroll and zoom; another one resets the view and the hierarchy and starts with rows for the
// entries directly below the first scope.
void GuiApp::follow_recording(const Job& job, wave::WaveFileDb db, std::chrono::steady_clock::time_point started) {
    WaveSession& s = *waves_;
    // Refers into `db`, which is moved into the session further down, so `m` must not be read
    // after that. `old` likewise points into the wave that is about to be replaced.
    const wave::WaveModel& m = db.model;
    const LoadRun* old = s.wave ? std::get_if<LoadRun>(&s.wave->source) : nullptr;
    const bool same = old && same_path(old->job.path, job.path) && old->job.top == job.top;
    if (same) {
        // The rows were bound to the old model and must be tied to the new one before anything
        // draws them; derived traces are dropped because they came from the old data.
        rebind_rows(s.view.rows, m);
        s.view.derived_traces.clear();
        const wave::WaveModel& before = s.wave->db.model;
        // The two models may use different units, so the old end goes through the common base:
        // 2000 in units of 1000 is 2000000, which is 20000 in units of 100. Both units are raised
        // to at least 1 against a division by zero.
        const uint64_t latest_fs = before.end_time * std::max<uint64_t>(before.time_unit, 1);
        s.view.end_time = std::max(s.view.end_time, latest_fs / std::max<uint64_t>(m.time_unit, 1));
    } else {
        reset_wave_view(s.view);
        s.hierarchy = HierarchyState{};
        // A model without scopes yields an empty list, so scope 0 is not read.
        for (uint32_t child : m.scopes.empty() ? std::vector<uint32_t>{} : m.scopes[0].children)
            for (const ScopeEntry& e : scope_entries(m, child)) add_entry_row(s.view, m, e);
        follow_end_ = 0;
    }
    const std::string title = fmt::format("{} — Vexara {}", job_label(job), kVersion);
    if (frame_) frame_->title = title;
    if (trace_) trace_->line(fmt::format("title {}", title));
    LoadedWave w;
    w.db = std::move(db);
    w.source = LoadRun{job};
    const auto now = Clock::now();
    // Clamped at zero, so a start later than `now` cannot give a negative duration.
    w.load_time = now > started ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - started)
                                : std::chrono::nanoseconds(0);
    if (w.following()) w.next_refresh = now + std::chrono::milliseconds(500);
    s.wave = std::move(w);
    s.failed_load.reset();
    ++s.model_generation;
    // A wave setup waiting for a waveform (--setup) applies to the run's first recording.
    if (pending_setup) {
        // Taken out and cleared before loading, so it is applied once and not again at the next
        // recording. The new wave is already in the session at this point, so the setup is loaded
        // against it.
        std::string path = std::move(*pending_setup);
        pending_setup.reset();
        load_wave_setup(path);
    }
    apply_project_setup(job);
}

// Draws the dialog, then acts on at most one request, in the order picked, browse, run, close. The
// dialog's state lives in `run_dialog`, so it survives the frames in which the file dialog or a
// notice hides it.
void GuiApp::show_run_dialog() {
    // The file dialog and a notice are modal too: the Run dialog waits under them.
    if (!run_dialog || dialogs.open || notice) return;
    refresh_run_dialog(*run_dialog, settings.file_runs);
    RunDialogRequests rq;
    bool backdrop = false;
    const ThemePalette& p = current_palette();
    // Repeated each frame, so the popup lives exactly as long as `run_dialog`: resetting that is
    // what closes it.
    ImGui::OpenPopup("###run-dialog");
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal("Run simulation###run-dialog", nullptr,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        draw_run_dialog(*run_dialog, p, settings.recent_runs, rq);
        // A click on the backdrop: outside the dialog's own rectangle.
        const ImVec2 m = ImGui::GetIO().MouseClickedPos[0], a = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            (m.x < a.x || m.y < a.y || m.x >= a.x + size.x || m.y >= a.y + size.y))
            backdrop = true;
        ImGui::EndPopup();
    }
    // Read and cleared together, so one key press cannot also close a dialog opened later.
    const bool escape = run_dialog_escape;
    run_dialog_escape = false;
    if (rq.picked) {
        // A remembered run only fills in the fields; the dialog stays open and nothing starts yet.
        run_dialog = new_run_dialog(rq.picked);
        return;
    }
    if (rq.browse) {
        dialogs.request = FileDialogKind::ChooseRunFile;
        return;
    }
    if (rq.run) {
        // Invalid input keeps the dialog open with the message in it. Valid input yields a
        // separate job, so the dialog can be reset before the start; the Continue command makes
        // the simulation run on at once.
        auto job = validate_run_dialog(*run_dialog);
        if (!job) {
            run_dialog->error = job.error();
            if (trace_) trace_->line(fmt::format("run dialog error {}", job.error()));
            return;
        }
        run_dialog.reset();
        start_run(*job, SimCommand{SimCommand::Kind::Continue, 0});
        return;
    }
    if ((rq.cancel || backdrop || escape) && !dialogs.open) {
        run_dialog.reset();
        if (trace_) trace_->line(fmt::format("run dialog closed by {}", rq.cancel ? "Cancel" : escape ? "Escape" : "a click outside"));
    }
}

void GuiApp::draw_terminal_tab() {
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function. The result is a source link to open, if there is one.
    if (std::optional<SourceLink> open = gui::draw_terminal_tab(terminal, current_palette()))
        open_source(open->path, open->line, open->column);
}

void GuiApp::draw_run_toolbar_row(std::vector<UiAction>& actions) {
    RunBarInput in;
    if (run) in.phase = run->phase;
    in.job_to_run = job_to_run().has_value() || project_open();
    in.wave_open = wave_open();
    // The field edits the setting itself, so the Run for command reads exactly the text shown in
    // the toolbar.
    in.run_for = &settings.run_for;
    draw_run_toolbar(in, current_palette(), actions);
}

std::optional<Pal> GuiApp::status_fill_now() const {
    // Once the run is gone, only the kept status decides, so a failed run stays marked after its
    // end.
    return status_fill(run ? std::optional<SimPhase>(run->phase) : std::nullopt, run_status);
}

void GuiApp::draw_run_status_segment(Rgba text_colour) {
    const std::optional<SimPhase> phase = run ? std::optional<SimPhase>(run->phase) : std::nullopt;
    std::optional<RunSegment> seg = run_segment(phase, run ? run->time : 0, run_status);
    // With nothing to say, neither the text nor the gap after it is added.
    if (!seg) return;
    draw_run_segment(*seg, current_palette(), text_colour);
    ImGui::SameLine(0, ui::pt(14));
}

std::string GuiApp::script_phase() const {
    if (!run) return "none";
    switch (run->phase.kind) {
        case K::Analyzing: return "Analyzing";
        case K::Running: return "Running";
        case K::Paused: return "Paused";
        case K::Finished: return "Finished";
    }
    return "none";
}

// Returns true when there is no run or it ended in time. On false `run` is still set, and the
// caller must cope with a thread that may be working on.
bool GuiApp::end_run_bounded() {
    if (!run) return true;
    stop_simulation(*run);
    // The thread sends its last message when it ends; wait for it up to 2 s.
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        if (!run->thread.joinable()) break;
        // Draining is how the end is noticed, since it arrives as a message. Recordings and
        // waveforms in these drains are ignored; only the terminal still receives its lines.
        SimDrain d = drain_sim_events(*run, terminal);
        if (d.ended) {
            run.reset();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace vexa::gui
