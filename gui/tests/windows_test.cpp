// The start page's entries, the shortcuts window's rows, the status readouts, the Licenses
// pages and the information windows' state.

#include <gtest/gtest.h>

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/app/commands.h"
#include "gui/app/draw.h"
#include "gui/app/gui_app.h"
#include "gui/wave_session.h"
#include "gui/app/status.h"
#include "gui/app/titles.h"

namespace vexa::gui {
namespace {

// The list joins three histories in a fixed order: projects, then runs, then waves. Entries 0, 4
// and 9 are the first of each group, which is why those are the ones looked at.
TEST(StartPage, RecentEntries) {
    Settings s;
    EXPECT_TRUE(start_recent_entries(s).empty());
    for (int i = 0; i < 10; ++i) s.recent_projects.push_back("/p/proj" + std::to_string(i) + ".vexaproj");
    for (int i = 0; i < 8; ++i) {
        Job j;
        j.path = "/r/tb" + std::to_string(i) + ".vhd";
        s.recent_runs.push_back(j);
    }
    s.recent_waves = {"/w/a.zvw"};
    auto e = start_recent_entries(s);
    // Each kind has its own cap: ten projects are cut to 4 and eight runs to 5, while the single
    // wave stays, giving 10 entries. Changing a cap also shifts the indices 4 and 9 used below.
    ASSERT_EQ(e.size(), 4u + 5u + 1u);
    EXPECT_EQ(e[0].name, "proj0");
    EXPECT_EQ(e[0].icon, 0xF0129u);
    EXPECT_EQ(e[4].kind, RecentEntry::Kind::Run);
    EXPECT_EQ(e[4].name, "tb0.vhd");
    EXPECT_EQ(e[4].icon, 0xF00C3u);
    EXPECT_EQ(e[9].name, "a.zvw");
    EXPECT_EQ(e[9].icon, 0xF055Bu);

    const std::pair<std::string_view, std::string_view> names[] = {
        {"/x/cpu.vexaproj", "cpu"}, {"/x/a.b.vexaproj", "a.b"}, {"/x/.vexaproj", ".vexaproj"},
        {"/x/x.y.vexaproj", "x.y"}, {"/", "/"},                  {"/x/..", "/x/.."},
        {"noext", "noext"}};
    // Just the last extension goes, so a.b.vexaproj keeps its inner dot. A name that is nothing
    // but the extension, or a path without a usable file name such as / or /x/.., comes back
    // whole, so a title does not end up empty.
    for (const auto& [path, want] : names) EXPECT_EQ(project_display_name(path), want) << path;
    // The root and a bare file name have no folder to show and give an empty string; a file
    // directly under the root gives / instead.
    EXPECT_EQ(parent_folder_display("/"), "");
    EXPECT_EQ(parent_folder_display("/a.zvw"), "/");
    EXPECT_EQ(parent_folder_display("/w/x/a.zvw"), "/w/x");
    EXPECT_EQ(parent_folder_display("a.zvw"), "");
}

TEST(ShortcutsWindow, Rows) {
    auto rows = shortcut_window_rows();
    // Rows 0 to 49 come from commands, 50 to 58 follow from the Ctrl+wheel row on, 59 is the
    // editor heading and 60 to 70 are its rows. A command that gains or loses a shortcut changes
    // the 50 and moves every index after it.
    ASSERT_EQ(rows.size(), 50u + 9u + 1u + 11u);
    EXPECT_EQ(rows[0].keys, "Ctrl+O");
    // Compared by its end because a description may carry something ahead of the three spaces. The
    // Toggle line comment row below has nothing there, so it can be compared whole.
    EXPECT_TRUE(rows[0].description.ends_with("   Open waveform…"));
    EXPECT_EQ(rows[49].keys, "Ctrl+Q");
    EXPECT_EQ(rows[50].keys, "Ctrl+wheel / pinch");
    EXPECT_EQ(rows[59].keys, "In the editor");
    EXPECT_TRUE(rows[59].strong);
    EXPECT_EQ(rows[70].description, "Back to one cursor (out of a block); close the find bar");
    // Counts both rows of a pair of save commands, each marked with the place where it applies;
    // dropping either one as a duplicate would leave 1.
    int save = 0;
    for (const ShortcutRow& r : rows) {
        if (r.description.ends_with("Save file (in the editor)") ||
            r.description.ends_with("Save wave setup… (outside the editor)"))
            ++save;
        EXPECT_FALSE(r.keys == "F1");
        if (r.description.ends_with("Zoom in")) {
            EXPECT_EQ(r.keys, "Plus");
        }
        if (r.description.find("Toggle line comment") != std::string::npos) {
            EXPECT_EQ(r.description, "   Toggle line comment (in the editor)");
        }
        if (r.description.find("Open project…") != std::string::npos) ADD_FAILURE() << "no shortcut, not listed";
    }
    EXPECT_EQ(save, 2);
    // A key two commands share names the focus that decides it on both rows.
    for (std::string_view label : {"Filter signals", "Insert divider above the selected signal",
                                   "Find the next change to the value"}) {
        // Exactly one row per label may carry the suffix: 0 means the focus note is missing, 2
        // means the command is listed twice.
        int hits = 0;
        for (const ShortcutRow& r : rows)
            if (r.description.ends_with(fmt::format("{} (outside the editor)", label))) ++hits;
        EXPECT_EQ(hits, 1) << label;
    }
}

TEST(StatusBar, Readouts) {
    EXPECT_EQ(frame_time_text(std::chrono::microseconds(3570)), "frame 3.57 ms");
    // Without the first cursor there is no readout, even though the second one stands at 5.
    EXPECT_EQ(cursor_readout(std::nullopt, 5, 1000), std::nullopt);
    // The last argument scales cursor positions to time: at 1000000, position 10 reads as 10 ns.
    EXPECT_EQ(cursor_readout(10, std::nullopt, 1000000), "Cursor 10 ns");
    // The frequency is the inverse of the distance: 1 / 10 ns = 100 MHz. A time of zero is written
    // without a unit.
    EXPECT_EQ(cursor_readout(0, 10, 1000000), "A 0 · B 10 ns · Δ 10 ns (100.0000 MHz)");
    // With the cursors swapped the distance stays positive; A and B keep their own values and are
    // not sorted.
    EXPECT_EQ(cursor_readout(10, 0, 1000000), "A 10 ns · B 0 · Δ 10 ns (100.0000 MHz)");
    // A distance of zero has no inverse, so the frequency is left out.
    EXPECT_EQ(cursor_readout(7, 7, 1000000), "A 7 ns · B 7 ns · Δ 0");
}

TEST(Licenses, Pages) {
    std::string p0 = license_page_text(0);
    EXPECT_EQ(p0.find("@VERSION@"), std::string::npos);
    // The whole page is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(p0, "Vexara 0.8.0\n");
    EXPECT_NE(license_page_text(1).find("Open Font License"), std::string::npos);
    EXPECT_NE(license_page_text(2).find("JetBrains"), std::string::npos);
    EXPECT_NE(license_page_text(3).find("ISC License"), std::string::npos);
    std::string themes = license_page_text(4);
    EXPECT_TRUE(themes.starts_with("The color palettes of these themes are used with thanks; only their colors are used."));
    EXPECT_NE(themes.find("MIT License"), std::string::npos);
    // An index beyond the pages tested above shows page 0 instead of failing.
    EXPECT_EQ(license_page_text(9), p0);
}

TEST(InformationWindows, CommandsOpenThem) {
    ImGui::CreateContext();
    {
        // The inner block destroys the app before DestroyContext runs, so its destructor still has
        // a context.
        CreationContext ctx;
        GuiApp app(ctx, StartRequests{}, false);
        EXPECT_EQ(app.renderer_text, "unknown");
        app.run_command(CommandId::Licenses);
        EXPECT_EQ(app.licenses_page, 0);
        // Leaves the window on another page, to show that the command goes back to the first one
        // each time.
        app.licenses_page = 4;
        app.run_command(CommandId::Licenses);
        EXPECT_EQ(app.licenses_page, 0);
        // Run twice because this command opens and does not toggle: the second run must leave the
        // window showing. ShowAllCommands below does toggle.
        app.run_command(CommandId::About);
        app.run_command(CommandId::About);
        EXPECT_TRUE(app.show_about);
        app.run_command(CommandId::KeyboardShortcuts);
        EXPECT_TRUE(app.show_shortcuts);
        // Leftovers of an earlier search. Opening the palette must clear both, or it would start
        // filtered and with row 3 selected.
        app.palette_query = "zoom";
        app.palette_selected = 3;
        app.run_command(CommandId::ShowAllCommands);
        EXPECT_TRUE(app.palette_open);
        EXPECT_TRUE(app.palette_query.empty());
        EXPECT_EQ(app.palette_selected, 0u);
        app.run_command(CommandId::ShowAllCommands);
        EXPECT_FALSE(app.palette_open);
        // A time that cannot be parsed must end in a notice that quotes the setting as typed.
        app.settings.run_for = "ten";
        app.run_command(CommandId::RunForStep);
        EXPECT_EQ(app.notice, "Run for: `ten` is not a time (such as 10 us or 250 ns).");
        app.run_command(CommandId::ReloadWaveform);  // Reload waveform with nothing open: nothing
        // The earlier notice is still there, which shows that the reload neither cleared it nor
        // set its own.
        EXPECT_EQ(app.notice, "Run for: `ten` is not a time (such as 10 us or 250 ns).");
        app.run_command(CommandId::ThemeDark);
        EXPECT_EQ(app.settings.theme, ThemeChoice::Dark);
        // Opening a path by its kind: a project in any letter case opens as one, a VHDL file goes
        // to the editor ("editor"), a file list runs, anything else is loaded as a waveform ("").
        const std::pair<std::string_view, std::string_view> paths[] = {
            {"/d/a.wavesetup", "Could not open /d/a.wavesetup: No such file or directory"},
            {"/d/a.WAVESETUP", ""},
            {"/d/cpu.VexaProj", "Could not open the project: cannot access /d/cpu.VexaProj: No such file or directory"},
            {"/d/l.F", "run"},
            {"/d/TB.VHD", "editor"},
            {"/d/t.vhdl", "editor"},
            {"/d/t.Vht", "editor"},
            {"/d/t.vho", "editor"},
            {"/d/files.f", "run"},
            {"/d/.vhd", ""},
            {"/d/w.vcd", ""},
        };
        // A value other than the three markers is the exact notice expected. The table also fixes
        // how letter case counts: .F and .VHD match like their lower case forms, while .WAVESETUP
        // does not match .wavesetup and goes to the loader. A file named just .vhd has no
        // extension and goes there too.
        for (const auto& [path, want] : paths) {
            // One app serves all paths, so messages of the previous path must go before the next
            // is judged.
            app.notice.reset();
            app.editor.messages.clear();
            app.open_path(std::string(path));
            if (want == "run") {
                // A file list runs: the Terminal names it and the run is remembered.
                ASSERT_TRUE(app.run.has_value()) << path;
                EXPECT_EQ(app.run->job.path, path);
                // The terminal is not cleared by this loop, yet the line of /d/files.f must come
                // first although /d/l.F ran before it: a run starts with fresh output.
                EXPECT_EQ(app.terminal.lines.front().text, fmt::format("Simulating {}", path));
                EXPECT_FALSE(app.notice.has_value());
                // Dropped so that the next file list has to create its own run to pass.
                app.run.reset();
            } else if (want == "editor") {
                // The file is missing: the editor says so, and nothing loads.
                ASSERT_EQ(app.editor.messages.size(), 1u) << path;
                // The text after the colon is left open; just the path and the start of the
                // message are fixed.
                EXPECT_TRUE(app.editor.messages[0].starts_with(fmt::format("Could not open {}: ", path)));
                EXPECT_FALSE(app.notice.has_value());
            } else if (want.empty()) {
                ASSERT_TRUE(app.waves().loader.pending()) << path;
                // The loader is not reset between paths, so a pending load could be left from an
                // earlier one; the path ties it to this call.
                EXPECT_EQ(std::get<LoadFile>(*app.waves().loader.pending_source()).path, path);
                EXPECT_FALSE(app.notice.has_value());
            } else {
                EXPECT_EQ(app.notice, want);
            }
        }
    }
    ImGui::DestroyContext();
}

// The answers of Open waveform, Choose a run file and Open file in editor: a path, a cancel, and
// a provider gone without answering.
TEST(Commands, DialogAnswersAct) {
    ImGui::CreateContext();
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time from sharing the file.
    const fs::path doc = fs::temp_directory_path() / ("vexa-answer-" + std::to_string(::getpid()) + ".vhd");
    std::ofstream(doc) << "entity e is\nend;\n";
    CreationContext ctx;
    GuiApp app(ctx, StartRequests{}, false);
    // Puts one question to a new scripted provider. It sets the request and starts the dialog
    // directly, since no frame loop runs here to do it; each answer is then handled by
    // handle_dialog_answer.
    auto ask = [&](FileDialogKind kind) {
        app.dialogs.provider = std::make_unique<ScriptedDialogs>();
        app.dialogs.request = kind;
        start_file_dialog(app.dialogs, app.dialog_start_inputs());
        EXPECT_TRUE(app.dialogs.open.has_value());
    };
    ask(FileDialogKind::OpenInEditor);
    // An empty list of paths is a cancel: the dialog closes and no document opens.
    app.dialogs.provider->answer_now({});
    app.handle_dialog_answer();
    EXPECT_TRUE(app.editor.documents.empty());
    EXPECT_FALSE(app.dialogs.open.has_value());
    ask(FileDialogKind::OpenInEditor);
    app.dialogs.provider->answer_now({doc.string()});
    app.handle_dialog_answer();
    ASSERT_EQ(app.editor.documents.size(), 1u);
    EXPECT_FALSE(app.editor.documents[0].read_only);
    ask(FileDialogKind::ChooseRunFile);  // no run dialog: nothing
    app.dialogs.provider->answer_now({doc.string()});
    app.handle_dialog_answer();
    EXPECT_FALSE(app.notice.has_value());
    ask(FileDialogKind::OpenWaveform);
    app.dialogs.provider.reset();  // gone without an answer: a cancel
    app.handle_dialog_answer();
    EXPECT_FALSE(app.dialogs.open.has_value());
    EXPECT_FALSE(app.waves().loader.pending());
    ask(FileDialogKind::OpenWaveform);
    app.dialogs.provider->answer_now({"/nowhere/w.vcd"});
    app.handle_dialog_answer();
    // The path does not exist, but the answer just queues the load. No loader step runs here, so
    // the request is still pending and can be read.
    ASSERT_TRUE(app.waves().loader.pending());
    EXPECT_EQ(std::get<LoadFile>(*app.waves().loader.pending_source()).path, "/nowhere/w.vcd");
    fs::remove(doc);
    ImGui::DestroyContext();
}

// Every command, with nothing open, with a document, and with a waveform and a document: a
// notice never says that a part which exists is not built.
TEST(Commands, NoNoticeNamesAPartThatExists) {
    ImGui::CreateContext();
    namespace fs = std::filesystem;
    const fs::path doc = fs::temp_directory_path() / ("vexa-notices-" + std::to_string(::getpid()) + ".vhd");
    std::ofstream(doc) << "entity e is\nend;\n";
    // Parts of sentences that would tell the user something is unavailable. They are searched for
    // as they stand, letter case included.
    const std::string_view built[] = {"file dialog", "waveform loader", "code editor", "waveform viewer",
                                      "The dock", "the editor is", "the projects are", "not built"};
    // A folder of its own, so that remove_all at the end also takes whatever is left beside the
    // project file.
    const fs::path project_dir = fs::temp_directory_path() / ("vexa-notices-" + std::to_string(::getpid()));
    fs::create_directories(project_dir);
    const fs::path project = project_dir / "p.vexaproj";
    std::ofstream(project) << "vexa-project 1\n";
    // State 0 has nothing open, 1 a document, 2 a document and the demo waveform, 3 a document and
    // a project. Each state gets a new app, so nothing carries over from the one before.
    for (int state = 0; state < 4; ++state) {
        CreationContext ctx;
        GuiApp app(ctx, StartRequests{}, false);
        if (state >= 1) app.open_source(doc.string());
        // The last state with a project open as well.
        if (state == 3) {
            app.open_project(project.string());
            ASSERT_TRUE(app.project_open());
        }
        if (state == 2) {
            app.run_command(CommandId::OpenDemoWaveform);
            // Steps the loader by hand, as no frame loop runs. The sleeps give it up to 2000 x 5
            // ms = 10 s; the check after the loop turns a timeout into a failure.
            for (int i = 0; i < 2000 && !app.wave_open(); ++i) {
                std::optional<std::chrono::milliseconds> repaint;
                wave_frame_steps(app.waves(), Clock::now(), repaint);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(app.wave_open());
            // Saving with a waveform open asks for the file.
            app.run_command(CommandId::SaveWaveSetup);
            EXPECT_FALSE(app.notice.has_value());
            EXPECT_EQ(app.dialogs.request, FileDialogKind::SaveWaveSetup);
        }
        for (const Command& c : command_table()) {
            using C = CommandId;
            // Quitting, and the commands that load (their words are the loader's).
            if (c.id == C::Quit || c.id == C::OpenDemoWaveform || c.id == C::OpenStressWaveform ||
                c.id == C::SimulateVhdlDemo || (state == 3 && c.id == C::CloseProject))
                continue;
            // Cleared before each command so that a notice found afterwards is its own. Other
            // state does build up, as the commands share one app in table order.
            app.notice.reset();
            app.run_command(c.id);
            if (!app.notice) continue;
            // Show problems is the one command still waiting for its part.
            if (c.id == C::ShowProblems) continue;
            for (std::string_view b : built) EXPECT_EQ(app.notice->find(b), std::string::npos) << state << ": " << *app.notice;
        }
        // No frame ran: of the two dialogs asked for, the later request replaced the earlier.
        EXPECT_EQ(app.dialogs.request, FileDialogKind::OpenInEditor);
    }
    fs::remove(doc);
    fs::remove_all(project_dir);
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vexa::gui
