// The window's side of runs: the Run dialog's checks, the toolbar's and status line's states,
// the Terminal tab's texts, and runs started, driven and followed by the application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/app/commands.h"
#include "gui/app/gui_app.h"
#include "gui/app/run_bar.h"
#include "gui/app/run_dialog.h"
#include "gui/unicode.h"
#include "gui/app/terminal_tab.h"
#include "gui/look/settings.h"
#include "gui/wave_session.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using Kind = SimPhase::Kind;

struct Folder {
    fs::path dir;
    std::optional<std::string> kept_runtime, kept_cache;
    explicit Folder(std::string_view name) {
        dir = fs::temp_directory_path() / fmt::format("vexaw-run-window-{}-{}", name, ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir / "rt");
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) kept_runtime = v;
        if (const char* v = std::getenv("XDG_CACHE_HOME")) kept_cache = v;
        ::setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }
    ~Folder() {
        if (kept_runtime) ::setenv("XDG_RUNTIME_DIR", kept_runtime->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        if (kept_cache) ::setenv("XDG_CACHE_HOME", kept_cache->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, std::string_view text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST(RunDialog, Validation) {
    Folder f("dialog");
    const std::string design = f.write("design.vhd", "entity e is end;\n");
    const std::string project = f.write("p.vexaproj", "");
    fs::create_directories(f.dir / "design");
    struct Case {
        std::string path, stop, generics;
        std::string error;  // empty: valid
    };
    const std::string folder = (f.dir / "design").string();
    const Case cases[] = {
        {"  " + design + "  ", "", "", ""},
        {"\"" + design + "\"", "", "", ""},
        {"   ", "", "", "Choose a project (.vexaproj), a file list (.f) or a VHDL file."},
        {folder, "", "", folder + " does not exist."},
        {design + "x", "", "", design + "x does not exist."},
        {design, "1.5 \u00b5s", "", ""},
        {design, "10", "", "`10` is not a time (such as 10 us or 250 ns)"},
        {design, "10 xs", "", "`10 xs` is not a time (such as 10 us or 250 ns)"},
        {design, "", "my width=8",
         "Generics: `my width=8` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16."},
        {design, "", "ok=1\n width= \n",
         "Generics: `width=` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16."},
        {design, "", "=8", "Generics: `=8` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16."},
        {design, "", "width", "Generics: `width` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16."},
        // A project keeps its own generics: the text is not read.
        {project, "", "my width=8", ""},
    };
    for (const Case& c : cases) {
        RunDialog d = new_run_dialog(std::nullopt);
        d.path = c.path;
        d.stop = c.stop;
        d.generics = c.generics;
        auto job = validate_run_dialog(d);
        if (c.error.empty()) {
            ASSERT_TRUE(job.has_value()) << c.path << " " << job.error();
            EXPECT_TRUE(job->path == design || job->path == project) << job->path;
            if (!c.stop.empty()) EXPECT_EQ(job->stop, c.stop);
        } else {
            ASSERT_FALSE(job.has_value()) << c.path;
            EXPECT_EQ(job.error(), c.error);
        }
    }
    RunDialog d = new_run_dialog(std::nullopt);
    d.path = design;
    d.top = "  work.tb ";
    d.std = Std::V1993;
    d.compat = true;
    d.generics = "width=8\r\n\n uut.depth = 16 \nmsg=a=b";
    auto job = validate_run_dialog(d);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->top, "work.tb");
    EXPECT_FALSE(job->stop.has_value());
    EXPECT_EQ(job->std, Std::V1993);
    EXPECT_TRUE(job->compat);
    const std::vector<std::pair<std::string, std::string>> want = {{"width", "8"}, {"uut.depth", "16"}, {"msg", "a=b"}};
    EXPECT_EQ(job->generics, want);
    // A project: the version, generics and compat stay at their defaults.
    d.path = project;
    job = validate_run_dialog(d);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->std, Std::V2008);
    EXPECT_FALSE(job->compat);
    EXPECT_TRUE(job->generics.empty());
}

TEST(RunDialog, RememberedFieldsFillOnce) {
    Job remembered;
    remembered.path = "/w/tb.vhd";
    remembered.top = "work.tb";
    remembered.stop = "1 us";
    remembered.std = Std::V2019;
    remembered.generics = {{"width", "8"}, {"msg", "\"hi\""}};
    remembered.compat = true;
    const std::vector<Job> file_runs = {remembered};
    RunDialog d = new_run_dialog(std::nullopt);
    EXPECT_TRUE(d.focus_path);
    d.path = " /w//tb.vhd ";
    refresh_run_dialog(d, file_runs);
    EXPECT_EQ(d.top, "work.tb");
    EXPECT_EQ(d.stop, "1 us");
    EXPECT_EQ(d.std, Std::V2019);
    EXPECT_EQ(d.generics, "width=8\nmsg=\"hi\"");
    EXPECT_TRUE(d.compat);
    d.top = "work.other";  // an edit stays while the path does
    refresh_run_dialog(d, file_runs);
    EXPECT_EQ(d.top, "work.other");
    // Opening with a job: its path as typed, everything else filled.
    RunDialog opened = new_run_dialog(remembered);
    EXPECT_EQ(opened.path, "/w/tb.vhd");
    EXPECT_EQ(opened.applied_path, "/w/tb.vhd");
    EXPECT_EQ(opened.top, "work.tb");
    EXPECT_FALSE(opened.error.has_value());
    EXPECT_EQ(trimmed_text("  \"/a b/c.vhd\"\u00a0"), "/a b/c.vhd");
    EXPECT_EQ(trim_white_space("\u2003x y\t"), "x y");
}

TEST(RunBar, StatesPerPhase) {
    const SimPhase analyzing{Kind::Analyzing}, running{Kind::Running}, paused0{Kind::Paused, 0},
        paused{Kind::Paused, 1'000'000}, done{Kind::Finished, 0, false}, failed{Kind::Finished, 0, true};
    struct Row {
        std::optional<SimPhase> phase;
        std::string_view label, tooltip;
        bool run, pause, stop, restart, run_for;
    };
    const Row rows[] = {
        {std::nullopt, "Run", "Run the last simulation (F5)", true, false, false, false, true},
        {analyzing, "Run", "Run the last simulation (F5)", false, false, true, false, false},
        {running, "Run", "Run the last simulation (F5)", false, true, true, true, false},
        {paused0, "Run", "Run from time 0 (F5)", true, false, true, true, true},
        {paused, "Continue", "Continue the run (F5)", true, false, true, true, true},
        {done, "Run again", "Run again from time 0 (F5)", true, false, false, true, true},
    };
    for (const Row& r : rows) {
        const RunButtonState b = run_button_state(r.phase);
        EXPECT_EQ(b.label, r.label);
        EXPECT_EQ(b.tooltip, r.tooltip);
        EXPECT_EQ(b.enabled, r.run) << r.label;
        const RunBarEnables e = run_bar_enables(r.phase, false, true);
        EXPECT_EQ(e.pause, r.pause) << r.tooltip;
        EXPECT_EQ(e.stop, r.stop) << r.tooltip;
        EXPECT_EQ(e.restart, r.restart) << r.tooltip;
        EXPECT_EQ(e.run_for, r.run_for) << r.tooltip;
    }
    EXPECT_TRUE(run_bar_enables(std::nullopt, true, true).restart);  // a remembered run
    EXPECT_FALSE(run_bar_enables(std::nullopt, true, false).run_for);  // "10 xs"
    EXPECT_EQ(command_tooltip(CommandId::Restart), "Restart: back to time 0 (Ctrl+Shift+F5)");
    EXPECT_EQ(command_tooltip(CommandId::ZoomIn), "Zoom in (Plus)");
    EXPECT_EQ(command_tooltip(CommandId::OpenDemoWaveform), "Open demo waveform");

    // The status line's fill and text colour.
    EXPECT_EQ(status_fill(running, std::nullopt), Pal::Accent);
    EXPECT_EQ(status_fill(analyzing, std::nullopt), Pal::Accent);
    EXPECT_EQ(status_fill(paused, std::nullopt), Pal::Warning);
    EXPECT_EQ(status_fill(failed, RunStatus{"x", true}), Pal::Error);
    EXPECT_EQ(status_fill(std::nullopt, RunStatus{"x", true}), Pal::Error);
    EXPECT_EQ(status_fill(done, RunStatus{"x", false}), std::nullopt);
    EXPECT_EQ(status_fill(std::nullopt, std::nullopt), std::nullopt);
    ThemePalette p = builtin_palette(PaletteId::Dark);
    p[Pal::Warning] = Rgba{0xE8, 0xB0, 0x4A, 255};
    p[Pal::Accent] = Rgba{0x4D, 0x8D, 0xF7, 255};
    EXPECT_EQ(status_text_colour(p, Pal::Warning), (Rgba{0x1B, 0x1D, 0x21, 255}));
    EXPECT_EQ(status_text_colour(p, Pal::Accent), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(status_text_colour(p, std::nullopt), p[Pal::Muted]);

    // The run segment's texts.
    EXPECT_EQ(run_segment(analyzing, 0, std::nullopt)->text, "Analyzing and elaborating…");
    EXPECT_EQ(run_segment(running, 1'500'000'000, std::nullopt)->text, "Running · 1.5 \u00b5s");
    EXPECT_EQ(run_segment(paused, 0, std::nullopt)->text, "Paused at 1 ns");
    EXPECT_EQ(run_segment(paused, 0, std::nullopt)->icon, 0xF007Fu);
    EXPECT_EQ(run_segment(done, 0, std::nullopt)->text, "Ended");
    EXPECT_EQ(run_segment(done, 0, std::nullopt)->icon, 0xF0226u);
    EXPECT_EQ(run_segment(std::nullopt, 0, RunStatus{"it failed", true})->icon, 0xF0084u);
    EXPECT_EQ(run_segment(std::nullopt, 0, RunStatus{"it failed", true})->text, "it failed");
    EXPECT_FALSE(run_segment(std::nullopt, 0, std::nullopt).has_value());
}

TEST(TerminalTab, TextsAndCopy) {
    Terminal t;
    EXPECT_EQ(terminal_empty_text(t), "Run a simulation (Ctrl+Shift+R) to see its output here.");
    push_terminal_line(t, {"Simulating x", TerminalKind::Simulator});
    push_terminal_line(t, {"a warning", TerminalKind::Warning});
    push_terminal_line(t, {"an error", TerminalKind::Error});
    EXPECT_EQ(terminal_copy_text(t), "Simulating x\na warning\nan error");
    t.show_warnings = false;
    t.visible.reset();
    EXPECT_EQ(terminal_copy_text(t), "Simulating x\nan error");
    t.show_errors = t.show_simulator = false;
    t.visible.reset();
    EXPECT_EQ(terminal_copy_text(t), "");
    EXPECT_EQ(terminal_empty_text(t), "No line matches the filters.");
    EXPECT_EQ(terminal_kind_colour(TerminalKind::Failure), Pal::Error);
    EXPECT_EQ(terminal_kind_colour(TerminalKind::Simulator), Pal::Muted);
    EXPECT_EQ(terminal_kind_colour(TerminalKind::Note), Pal::Text);
}

constexpr std::string_view kTb =
    "entity tb is\nend entity;\narchitecture a of tb is\n  signal clk : bit := '0';\nbegin\n"
    "  clk <= not clk after 5 ns when now < 100 ns;\n"
    "  process begin wait for 50 ns; report \"half way\"; wait; end process;\nend architecture;\n";

// Drains frames until the run is in a phase that `until` accepts (or is gone).
void frames_until(GuiApp& app, std::function<bool(const std::optional<SimPhase>&)> until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        Frame f;
        app.drain_run(f);
        if (until(app.run ? std::optional<SimPhase>(app.run->phase) : std::nullopt)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the run did not get there";
}

bool has_line(const Terminal& t, std::string_view text) {
    for (const TerminalLineView l : t.lines)
        if (l.text == text) return true;
    return false;
}

TEST(RunWindow, StartDriveAndFollow) {
    Folder f("start");
    const std::string tb = f.write("tb.vhd", kTb);
    ImGui::CreateContext();
    {
        CreationContext ctx;
        GuiApp app(ctx, StartRequests{}, false);
        // F5 with nothing to run opens the dialog.
        app.run_command(CommandId::RunContinue);
        ASSERT_TRUE(app.run_dialog.has_value());
        EXPECT_TRUE(app.run_dialog->path.empty());
        app.run_dialog.reset();

        // A relative path is stored absolute.
        const std::string cwd = fs::current_path().string();
        fs::current_path(f.dir);
        Job job;
        job.path = "tb.vhd";
        app.start_run(job, SimCommand{SimCommand::Kind::Continue, 0});
        fs::current_path(cwd);
        ASSERT_TRUE(app.run.has_value());
        EXPECT_EQ(app.run->job.path, tb);
        EXPECT_EQ(app.terminal.lines.front().text, "Simulating " + tb);
        ASSERT_EQ(app.settings.file_runs.size(), 1u);
        EXPECT_EQ(app.settings.file_runs[0].path, tb);
        frames_until(app, [](const auto& p) { return p && p->kind == Kind::Finished; });
        EXPECT_TRUE(has_line(app.terminal, "50 ns (delta 0) " + tb + ":7:40: note: half way"));
        ASSERT_TRUE(app.run_status.has_value());
        EXPECT_TRUE(app.run_status->first.starts_with("Simulation of work.tb ended at 100 ns (nothing left to simulate) after "))
            << app.run_status->first;
        EXPECT_FALSE(app.run_status->second);
        // The waves are the run's, with the top's signals.
        ASSERT_TRUE(app.wave_open());
        ASSERT_TRUE(std::holds_alternative<LoadRun>(app.waves().wave->source));
        ASSERT_EQ(app.waves().view.rows.size(), 1u);
        EXPECT_EQ(app.waves().view.rows[0].label, "/tb/clk");
        ASSERT_TRUE(app.run_recording.has_value());
        EXPECT_TRUE(app.run_recording->starts_with((f.dir / "cache/vexara/recordings/run-").string())) << *app.run_recording;
        EXPECT_FALSE(fs::exists(*app.run_recording));  // unlinked once open
        const std::string first_recording = *app.run_recording;

        // F5 on a finished run clears the Terminal and runs again from 0, keeping the rows.
        app.waves().view.rows[0].height = 3;
        app.run_command(CommandId::RunContinue);
        EXPECT_TRUE(app.terminal.lines.empty());
        frames_until(app, [&](const auto& p) {
            return p && p->kind == Kind::Finished && app.run_recording != first_recording;
        });
        EXPECT_TRUE(has_line(app.terminal, "Restarted work.tb at 0"));
        ASSERT_EQ(app.waves().view.rows.size(), 1u);
        EXPECT_EQ(app.waves().view.rows[0].height, 3);

        // A bad stop time leaves the run alone; a second top on the same file, one file entry.
        const SimRun* before = &*app.run;
        Job bad = app.run->job;
        bad.stop = "ten";
        app.start_run(bad, std::nullopt);
        EXPECT_EQ(app.notice, "`ten` is not a time (such as 10 us or 250 ns)");
        EXPECT_EQ(&*app.run, before);
        EXPECT_EQ(app.run->phase.kind, Kind::Finished);
        Job other = app.run->job;
        other.top = "work.tb";
        other.stop = "10 \u00b5s";
        app.start_run(other, std::nullopt);  // pauses at 0
        frames_until(app, [](const auto& p) { return p && p->kind == Kind::Paused; });
        EXPECT_EQ(app.settings.file_runs.size(), 1u);
        EXPECT_EQ(app.settings.file_runs[0].top, "work.tb");
        EXPECT_EQ(app.settings.recent_runs.size(), 2u);
        // Run for 20 ns, then Stop while paused ends the run.
        app.settings.run_for = "20 ns";
        app.run_command(CommandId::RunForStep);
        frames_until(app, [](const auto& p) { return p && p->kind == Kind::Paused && p->time == 20'000'000; });
        EXPECT_EQ(app.script_phase(), "Paused");
        app.run_command(CommandId::Stop);
        frames_until(app, [](const auto& p) { return !p; });
        EXPECT_TRUE(has_line(app.terminal, "stopped by the user at 20 ns")) << app.terminal.lines.back().text;
        EXPECT_EQ(app.script_phase(), "none");
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vexa::gui
