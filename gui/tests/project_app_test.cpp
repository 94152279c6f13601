// Projects in the application: opening, making, importing and saving them, their state files,
// the Project tab's requests and drawing, and the dialogs' answers.

#include <gtest/gtest.h>

#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/app/project_panel.h"
#include "gui/app/project_state.h"
#include "gui/look/icons.h"
#include "gui/toolkit/hooks.h"
#include "platform/file.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

// Runs a GuiApp inside a hand-made ImGui context and compares its notices, terminal lines,
// settings and the bytes on disk with what project work should leave. Each test builds its own
// Fixture, then drives the app by commands, panel actions or dialog answers and reads the outcome
// from the app's fields and from files. Notices and dialog requests stay set until something
// clears them, so tests reset them before checking that a later step set one or none. A file
// dialog takes a fixed order: request, start_file_dialog, a scripted answer, then
// handle_dialog_answer.
std::string slurp(const fs::path& p) { return platform::read_file(p.string()).value_or("<none>"); }
// ASSERT_TRUE returns only from put, and needs a function returning void: a failed write marks the
// test as failed, but the caller carries on.
void put(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(platform::write_file_replacing(p.string(), text).has_value());
}
// Joins seconds and nanoseconds into one number, so two writes within the same second still
// differ: 5 s and 20 ns give 5000000020. A file that cannot be looked up gives -1, which no test
// here expects.
int64_t mtime_ns(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Owns the temporary folder, the ImGui context and the app for one test. Only one may live at a
// time, because ImGui's current context and the text capture are global.
struct Fixture {
    fs::path dir;
    CreationContext ctx;
    std::unique_ptr<GuiApp> app;
    std::string captured;
    explicit Fixture(std::string_view what) {
        // The process id keeps test runs going on side by side apart, and `what` keeps the tests
        // of one run apart, so every test needs its own word here.
        dir = fs::temp_directory_path() / fmt::format("vexaw-project-{}-{}", what, ::getpid());
        // Clears what an interrupted run with the same process id may have left; tests rely on
        // files such as .vexa being absent at the start.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ImGui::CreateContext();
        // With a null name ImGui neither reads nor writes its own settings file, so no window
        // places carry over from one run to the next.
        ImGui::GetIO().IniFilename = nullptr;
        // No platform backend runs here to report a display size, so NewFrame gets a fixed one.
        ImGui::GetIO().DisplaySize = ImVec2(1000, 700);
        // Comes after the context is made and its IO is set up, since the app is built against the
        // current ImGui context.
        app = std::make_unique<GuiApp>(ctx, StartRequests{}, false);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels makes ImGui build the font atlas, which a renderer backend would
        // otherwise see to before the first NewFrame. The pixels themselves are not used.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    }
    ~Fixture() {
        // The app goes while its ImGui context still exists, and the folder goes last, when
        // nothing is left that could write into it.
        app.reset();
        ImGui::DestroyContext();
        fs::remove_all(dir);
    }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    // One frame of the Project tab: its texts and requests.
    std::string draw_panel(std::vector<UiAction>& actions) {
        // The capture string is a member that later frames reuse, so it is emptied first; the text
        // returned is that of this one frame.
        captured.clear();
        set_text_capture(&captured);
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(400, 600));
        ImGui::Begin("tab");
        app->draw_project_tab(actions);
        ImGui::End();
        ImGui::Render();
        // Capturing ends with the frame, so drawing done elsewhere in the test does not add to the
        // string.
        set_text_capture(nullptr);
        return captured;
    }
};

TEST(Projects, MakeOpenAndRecent) {
    Fixture f("make");
    GuiApp& app = *f.app;
    app.run_command(CommandId::ProjectSettings);
    EXPECT_EQ(app.notice, "No project is open: open one (File \u2192 Open project\u2026) or make one (File \u2192 New "
                          "project\u2026).");
    EXPECT_FALSE(app.project_dialog);
    app.notice.reset();
    // "top" becomes top.vexaproj and opens with its settings dialog on Sources.
    app.make_project(f.path("top"), std::nullopt);
    ASSERT_TRUE(app.project);
    EXPECT_EQ(app.project->path, f.path("top.vexaproj"));
    // A new project's file is exactly what the writer gives for a default Project, with nothing
    // added for the name or place.
    EXPECT_EQ(slurp(f.dir / "top.vexaproj"), api::write_project(api::Project{}));
    ASSERT_TRUE(app.project_dialog);
    EXPECT_EQ(app.project_dialog->name, "top");
    // Page 0 is Sources, the same number that the settings faults use.
    EXPECT_EQ(app.project_dialog->page, 0);
    EXPECT_TRUE(find_tab(app.dock, tab(TabKind::Project)));
    // top.VEXAPROJ is a project file already.
    app.make_project(f.path("other.VEXAPROJ"), std::nullopt);
    // The ending is compared without regard to case, so no second .vexaproj is appended.
    EXPECT_EQ(app.project->path, f.path("other.VEXAPROJ"));
    // Reopening the open project leaves one entry; a ninth project drops the oldest.
    app.open_project(f.path("other.VEXAPROJ"));
    app.open_project(f.path("other.VEXAPROJ"));
    // The newest project stands first. Opening other.VEXAPROJ twice more moves nothing and adds
    // nothing, since a path already listed is not listed again.
    EXPECT_EQ(app.settings.recent_projects,
              (std::vector<std::string>{f.path("other.VEXAPROJ"), f.path("top.vexaproj")}));
    // Adds p0 to p7 to the two entries already there. Ten projects against a limit of eight leave
    // p7 at the front and push out both older ones.
    for (int i = 0; i < 8; ++i) app.make_project(f.path(fmt::format("p{}", i)), std::nullopt);
    ASSERT_EQ(app.settings.recent_projects.size(), 8u);
    EXPECT_EQ(app.settings.recent_projects.front(), f.path("p7.vexaproj"));
    EXPECT_EQ(std::count(app.settings.recent_projects.begin(), app.settings.recent_projects.end(), f.path("top.vexaproj")), 0);
    // Close: the title, no Project tab, and the settings command says so again.
    app.run_command(CommandId::CloseProject);
    EXPECT_FALSE(app.project);
    EXPECT_FALSE(find_tab(app.dock, tab(TabKind::Project)));
    EXPECT_FALSE(app.project_dialog);
    app.run_command(CommandId::ProjectSettings);
    EXPECT_TRUE(app.notice->starts_with("No project is open"));
    // A recent entry that has gone.
    app.notice.reset();
    // Goes through the action that a recent entry sends rather than calling open_project, so the
    // action's path to the same notice is covered too.
    UiAction gone = UiAction::open_project(f.path("gone.vexaproj"));
    app.apply_action(gone);
    EXPECT_EQ(app.notice, fmt::format("Could not open the project: cannot access {}: No such file or directory",
                                      f.path("gone.vexaproj")));
}

// The File menu's project commands, without and with a project open.
TEST(Projects, TheProjectCommands) {
    Fixture f("commands");
    GuiApp& app = *f.app;
    put(f.dir / "p.vexaproj", "vexa-project 1\n");
    // The pass without a project must come first: it shows the commands leaving p.vexaproj alone,
    // and the second pass then opens and rewrites that same file.
    for (bool open : {false, true}) {
        if (open) app.open_project(f.path("p.vexaproj"));
        ASSERT_EQ(app.project_open(), open);
        const std::pair<CommandId, FileDialogKind> asks[] = {{CommandId::NewProject, FileDialogKind::NewProject},
                                                             {CommandId::OpenProject, FileDialogKind::OpenProject},
                                                             {CommandId::ImportFileList, FileDialogKind::ImportFileList}};
        for (auto [id, kind] : asks) {
            // Without the reset, the request left by the previous command could stand in for one
            // that this command failed to make.
            app.dialogs.request.reset();
            app.run_command(id);
            EXPECT_EQ(app.dialogs.request, kind) << command_index(id);
        }
        app.notice.reset();
        app.run_command(CommandId::SaveProject);  // 10: writes when open, nothing otherwise
        EXPECT_FALSE(app.notice);
        // The writer's output is longer than this one hand-written line, so equal text means the
        // file was not written. Expected equal in the closed pass and different in the open one.
        EXPECT_EQ(slurp(f.dir / "p.vexaproj") == "vexa-project 1\n", !open);
        app.run_command(CommandId::ProjectSettings);  // 12
        // Exactly one of the two answers appears: the dialog when a project is open, the notice
        // when none is.
        EXPECT_EQ(app.project_dialog.has_value(), open);
        EXPECT_EQ(app.notice.has_value(), !open);
        app.notice.reset();
    }
    app.run_command(CommandId::CloseProject);  // 11
    EXPECT_FALSE(app.project_open());
    EXPECT_FALSE(app.project_dialog);
    // The run input is the project while one is open.
    app.open_project(f.path("p.vexaproj"));
    ASSERT_TRUE(app.job_to_run());
    // The job names the project file itself, not one of its sources.
    EXPECT_EQ(app.job_to_run()->path, f.path("p.vexaproj"));
}

TEST(Projects, FaultsBuiltSoundly) {
    Fixture f("faults");
    GuiApp& app = *f.app;
    // Only a regular file of at most 16 MiB is read.
    const fs::path fifo = f.dir / "pipe.vexaproj";
    // Opening a pipe for reading blocks until a writer comes, and none does here. The type has to
    // be checked before any such open, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    app.open_project(fifo.string());
    EXPECT_EQ(app.notice, fmt::format("Could not open the project: cannot access {}: not a regular file", fifo.string()));
    // The version line is valid and the rest is one long comment, so only the size can be refused:
    // 15 bytes plus 16 MiB plus 1 is 16 bytes over the limit.
    put(f.dir / "huge.vexaproj", "vexa-project 1\n" + std::string((16u << 20) + 1, '#'));
    app.open_project(f.path("huge.vexaproj"));
    EXPECT_EQ(app.notice, fmt::format("Could not open the project: cannot access {}: the file is larger than 16 MiB",
                                      f.path("huge.vexaproj")));
    // A known statement with a bad value refuses the whole file, unlike the unknown statement
    // further down, which only gives a warning.
    put(f.dir / "bad.vexaproj", "vexa-project 1\nstd 2010\n");
    app.open_project(f.path("bad.vexaproj"));
    EXPECT_EQ(app.notice, fmt::format("Could not open the project: {}: line 2: a VHDL version is 1993, 2002, 2008 or "
                                      "2019: `std 2010`",
                                      f.path("bad.vexaproj")));
    // None of the three refused files left a project open, not even in part.
    EXPECT_FALSE(app.project);
    // design.f becomes design.f.vexaproj, which is not overwritten.
    put(f.dir / "design.f.vexaproj", "vexa-project 1\n");
    app.make_project(f.path("design.f"), std::nullopt);
    // The ending is appended, not swapped for .f, so the name that collides is design.f.vexaproj.
    // The notice names that full path, since it differs from what was typed.
    EXPECT_EQ(app.notice, fmt::format("Could not make the project: {} exists already; choose another name, or open it "
                                      "(File \u2192 Open project\u2026).",
                                      f.path("design.f.vexaproj")));
    EXPECT_EQ(slurp(f.dir / "design.f.vexaproj"), "vexa-project 1\n");
    // A hand-written file: its comments kept in a .bak, a newer build's statements kept in place.
    const std::string hand = "vexa-project 1\n# my notes\nsource a.vhd\nfuture-thing on\n";
    put(f.dir / "hand.vexaproj", hand);
    app.open_project(f.path("hand.vexaproj"));
    ASSERT_TRUE(app.project);
    // An unknown statement does not stop the file from opening. Its line number counts the comment
    // line: version 1, comment 2, source 3, future-thing 4.
    EXPECT_EQ(app.terminal.lines.back().text,
              fmt::format("warning: {}: line 4: this build does not know `future-thing` (a newer Vexara may have "
                          "written it); the line is skipped",
                          f.path("hand.vexaproj")));
    app.notice.reset();
    app.run_command(CommandId::SaveProject);
    EXPECT_FALSE(app.notice) << *app.notice;
    // The backup holds the old file byte for byte, so the notes that the new file drops can still
    // be found.
    EXPECT_EQ(slurp(f.dir / "hand.vexaproj.bak"), hand);
    EXPECT_EQ(app.terminal.lines.back().text,
              fmt::format("warning: {} held comments, which a project saved from the window does not keep; the old "
                          "file is {}.bak",
                          f.path("hand.vexaproj"), f.path("hand.vexaproj")));
    const std::string saved = slurp(f.dir / "hand.vexaproj");
    // The newline at the front of the search shows that the statement still starts a line of its
    // own, as the project reader needs.
    EXPECT_NE(saved.find("\nfuture-thing on\n"), std::string::npos) << saved;
    // Changed on disk meanwhile: Save and RemoveSource write nothing.
    put(f.dir / "hand.vexaproj", saved + "top work.other\n");
    // Holds the outside edit, so the check after both refused writes can show that it survived.
    const std::string edited = slurp(f.dir / "hand.vexaproj");
    app.run_command(CommandId::SaveProject);
    const std::string refusal = fmt::format("Could not save the project: {} changed on disk since it was opened; open "
                                            "it again (File \u2192 Open project\u2026) to take the changes.",
                                            f.path("hand.vexaproj"));
    EXPECT_EQ(app.notice, refusal);
    app.notice.reset();
    // A removal saves at once, so it meets the same check for changes on disk as the Save command
    // and gives the same notice.
    app.apply_action(UiAction::project(ProjectPanelAction::RemoveSource, {}, 0));
    EXPECT_EQ(app.notice, refusal);
    // The refused removal leaves the list in memory alone as well, so the panel does not show a
    // change that the file lacks.
    EXPECT_EQ(app.project->settings.sources.size(), 1u);
    EXPECT_EQ(slurp(f.dir / "hand.vexaproj"), edited);
    // Opened again: the change is taken, and a removal writes at once; an index past the end does nothing.
    app.open_project(f.path("hand.vexaproj"));
    // Reopening reads the file afresh, which is also what lets the next removal be written.
    EXPECT_EQ(app.project->settings.top, "work.other");
    app.notice.reset();
    // The project has one source, so index 1 is just past the end. Such an index can come from a
    // request made before the list shrank.
    app.apply_action(UiAction::project(ProjectPanelAction::RemoveSource, {}, 1));
    EXPECT_EQ(app.project->settings.sources.size(), 1u);
    app.apply_action(UiAction::project(ProjectPanelAction::RemoveSource, {}, 0));
    EXPECT_TRUE(app.project->settings.sources.empty());
    EXPECT_EQ(slurp(f.dir / "hand.vexaproj").find("source a.vhd"), std::string::npos);
    EXPECT_FALSE(app.notice);
    app.apply_action(UiAction::project(ProjectPanelAction::OpenSource, f.path("gone.vhd")));
    EXPECT_EQ(app.notice, fmt::format("{} is not there.", f.path("gone.vhd")));
    // A file that cannot be written (a link into a folder that has gone): the notice, and the
    // state is still saved.
    fs::create_symlink(f.dir / "gone" / "real.vexaproj", f.dir / "linked.vexaproj");
    // Installs a record straight from memory. The link leads into a folder that does not exist, so
    // open_project could not read it.
    app.install_project(project_record(f.path("linked.vexaproj"), api::Project{}));
    app.notice.reset();
    app.run_command(CommandId::SaveProject);
    EXPECT_EQ(app.notice, fmt::format("Could not save the project: cannot access {}: No such file or directory",
                                      f.path("linked.vexaproj")));
    // The state file takes its name from the link, not from the link's target, and lies in the
    // project's own folder, so a failed project write does not stop it.
    EXPECT_TRUE(fs::exists(f.dir / ".vexa" / "linked.state"));
}

TEST(Projects, ImportAFileList) {
    Fixture f("import");
    GuiApp& app = *f.app;
    // A library line holds for the sources after it until the next one: u.vhd goes to util and
    // tb.vhd to work. The paths count from the list's folder, lists.
    put(f.dir / "lists" / "files.f", "library util\n../src/u.vhd\nlibrary work\n../src/tb.vhd\n");
    // imp lies beside lists, so ../src leads to the same folder from both, and the imported paths
    // read as they do in the list.
    fs::create_directories(f.dir / "imp");
    // Through the two dialogs: the list, then the project's name.
    app.dialogs.provider = std::make_unique<ScriptedDialogs>();
    app.run_command(CommandId::ImportFileList);
    start_file_dialog(app.dialogs, app.dialog_start_inputs());
    app.dialogs.provider->answer_now({f.path("lists/files.f")});
    app.handle_dialog_answer();
    // The list's path waits here while the second dialog asks for the project's name; the import
    // needs both answers.
    EXPECT_EQ(app.pending_file_list, f.path("lists/files.f"));
    EXPECT_EQ(app.dialogs.request, FileDialogKind::SaveImportedProject);
    start_file_dialog(app.dialogs, app.dialog_start_inputs());
    app.dialogs.provider->answer_now({f.path("imp/imp")});
    app.handle_dialog_answer();
    ASSERT_TRUE(app.project);
    EXPECT_FALSE(app.pending_file_list);
    const std::vector<api::SourceEntry> want = {{"../src/u.vhd", "util", {}}, {"../src/tb.vhd", "work", {}}};
    EXPECT_EQ(app.project->settings.sources, want);
    // Read back from disk, so the import is shown to be saved and not only held in memory.
    EXPECT_EQ(api::parse_project(slurp(f.dir / "imp" / "imp.vexaproj"))->project.sources, want);
    // A cancelled second dialog forgets the list.
    app.pending_file_list = f.path("lists/files.f");
    app.dialogs.request = FileDialogKind::SaveImportedProject;
    start_file_dialog(app.dialogs, app.dialog_start_inputs());
    // An empty answer is how a cancelled dialog arrives.
    app.dialogs.provider->answer_now({});
    app.handle_dialog_answer();
    // A list left behind here would be imported into whatever project was named next.
    EXPECT_FALSE(app.pending_file_list);
    // A list that cannot be read.
    app.make_project(f.path("x"), f.path("lists/none.f"));
    // The path comes twice because the notice joins two parts: which import failed, and which file
    // could not be read.
    EXPECT_EQ(app.notice, fmt::format("Could not import {}: cannot read {}: No such file or directory",
                                      f.path("lists/none.f"), f.path("lists/none.f")));
    // The failed read leaves no empty project file behind under the chosen name.
    EXPECT_FALSE(fs::exists(f.dir / "x.vexaproj"));
}

TEST(Projects, StateFile) {
    Fixture f("state");
    GuiApp& app = *f.app;
    // Nothing without a project.
    app.save_project_state();
    EXPECT_FALSE(fs::exists(f.dir / ".vexa"));
    EXPECT_EQ(project_state_path(f.path("demo.vexaproj")), f.path(".vexa/demo.state"));
    // An empty name makes a path that ends in a slash and so has no stem; the state file is then
    // called project.
    EXPECT_EQ(project_state_path(f.path("")), f.path(".vexa/project.state"));
    put(f.dir / "tb.vhd", "entity tb is end;\n");
    put(f.dir / "demo.vexaproj", "vexa-project 1\nsource tb.vhd\n");
    app.open_project(f.path("demo.vexaproj"));
    // Opens an editor document, so that the saved state has a file to list and later to reopen.
    app.open_source(f.path("tb.vhd"));
    app.save_project_state();
    const fs::path state = f.dir / ".vexa" / "demo.state";
    const std::string text = slurp(state);
    EXPECT_TRUE(text.starts_with("// Vexara's state of the project demo for one user: the layout, the\n"
                                 "// open files and the last wave view. Not for version control.\n"))
        << text;
    // Files are kept relative to the project's folder, so the state still fits after that folder
    // is moved.
    EXPECT_EQ(app.project_files, (std::vector<std::string>{"tb.vhd"}));
    // A second save of the same state does not touch the file.
    const int64_t first = mtime_ns(state);
    ::usleep(20000);
    // The pause before this save gives a needless rewrite a later time stamp. Without it, both
    // writes could fall into the same tick of the file system's clock and go unnoticed.
    app.save_project_state();
    KeyValueStore store;
    // The application's general save is held to the same rule as the direct call: unchanged state
    // leaves the file alone.
    app.save(store);
    EXPECT_EQ(mtime_ns(state), first);
    // Read back: with CRLF and extra comment lines too; the editor file reopens.
    std::optional<ProjectState> read = load_project_state(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->dock);
    EXPECT_EQ(read->editor_files, (std::vector<std::string>{"tb.vhd"}));
    std::string crlf;
    // Turns each line feed into CR LF. The added first line already has a CR, so it ends in two,
    // and the reader has to take that as well.
    for (char c : "// one more\r\n" + text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(load_project_state(crlf));
    // Without the layout: another record name.
    const auto without = load_project_state("WithoutLayout(editor_files:[\"a.vhd\"],dock:Some(1))");
    ASSERT_TRUE(without);
    // The record name decides: under WithoutLayout the dock value 1 is no layout, yet the record
    // loads and the dock is left empty.
    EXPECT_FALSE(without->dock);
    EXPECT_EQ(without->editor_files, (std::vector<std::string>{"a.vhd"}));
    // Any other record name gives nothing at all, even when its fields look familiar.
    EXPECT_FALSE(load_project_state("Other(editor_files:[])"));
    // A dock without Waves keeps the current layout, and still restores the files.
    ProjectState no_waves = *read;
    // The smallest layout without Waves: one main surface whose single node holds only the
    // Terminal tab.
    no_waves.dock = DockLayout{};
    no_waves.dock->surfaces.resize(1);
    no_waves.dock->surfaces[0].kind = Surface::Kind::Main;
    no_waves.dock->surfaces[0].tree.nodes.push_back(DockNode{});
    no_waves.dock->surfaces[0].tree.nodes[0].group.tabs = {tab(TabKind::Terminal)};
    put(state, project_state_text(f.path("demo.vexaproj"), no_waves));
    app.close_project();
    while (!app.editor.documents.empty()) close_document(app.editor, app.editor.documents.front().id);
    const DockLayout before = app.dock;
    app.open_project(f.path("demo.vexaproj"));
    // The stored layout lacks Waves, so this tab can only come from the layout that was kept.
    EXPECT_TRUE(find_tab(app.dock, tab(TabKind::Waves)));
    // All documents were closed before the project was opened again, so this one was restored from
    // the state file.
    EXPECT_EQ(app.editor.documents.size(), 1u);
    (void)before;
    // A file named .vexa: the warning once for each new text.
    app.close_project();
    // A plain file takes the folder's name, so the state file cannot be created and each save
    // fails in the same way.
    fs::remove_all(f.dir / ".vexa");
    put(f.dir / ".vexa", "not a folder");
    app.open_project(f.path("demo.vexaproj"));
    // Counted after opening, so lines that opening itself may print do not enter the sum.
    const size_t lines = app.terminal.lines.size();
    app.save_project_state();
    app.save_project_state();
    // Two failed saves of the same state add one line. Saving happens often, and a line each time
    // would fill the terminal.
    ASSERT_EQ(app.terminal.lines.size(), lines + 1);
    EXPECT_TRUE(app.terminal.lines.back().text.starts_with(
        fmt::format("warning: the layout and view of the project were not kept ({}): ", f.path(".vexa/demo.state"))))
        << app.terminal.lines.back().text;
}

// A source place relative to the project's folder opens from any current folder; one that names
// nothing says where it was looked for.
TEST(Projects, SourcePlacesFindTheProjectsFolder) {
    Fixture f("places");
    GuiApp& app = *f.app;
    put(f.dir / "sub" / "here.vhd", "entity here is\nend;\n");
    put(f.dir / "p.vexaproj", "vexa-project 1\n");
    app.open_project(f.path("p.vexaproj"));
    UiAction at;
    at.kind = UiAction::Kind::OpenSource;
    // Relative to the project's folder, which this test does not make the current folder.
    at.path = "sub/here.vhd";
    at.line = 2;
    app.apply_action(at);
    ASSERT_EQ(app.editor.documents.size(), 1u);
    // The document is kept under its full path, so it does not depend on the current folder later
    // on.
    EXPECT_EQ(app.editor.documents[0].path, f.path("sub/here.vhd"));
    at.path = "sub/none.vhd";
    app.apply_action(at);
    // The failure goes to the editor's messages, not to app.notice.
    ASSERT_EQ(app.editor.messages.size(), 1u);
    EXPECT_EQ(app.editor.messages[0], "Could not find sub/none.vhd: it is not in the current folder, the design's "
                                      "folder or among the built-in libraries.");
}

TEST(Projects, PanelTexts) {
    Fixture f("panel");
    GuiApp& app = *f.app;
    std::vector<UiAction> actions;
    std::string texts = f.draw_panel(actions);
    for (const char* t : {"No project is open", "New project\u2026", "Open project\u2026", "Import file list\u2026"})
        EXPECT_NE(texts.find(t), std::string::npos) << t << "\n" << texts;
    // Only sources 0 and 2 exist on disk; lib/b.vhd is left out so that one row can show as
    // missing.
    put(f.dir / "a.vhd", "");
    put(f.dir / "c.vhd", "");
    OpenProject record = project_record(f.path("p.vexaproj"), {});
    // Work and work differ only in case, and util has a version of its own, to exercise both the
    // grouping and the version label.
    record.settings.sources = {{"a.vhd", "Work", {}}, {"lib/b.vhd", "util", api::VhdlVersion::Vhdl1993}, {"c.vhd", "work", {}}};
    record.settings.libraries = {{"util", api::VhdlVersion::Vhdl1993}};
    record.settings.top = "work.tb";
    record.settings.stop_time = "10 us";
    EXPECT_EQ(project_summary(record.settings), "VHDL-2008 \u00b7 top work.tb \u00b7 stop at 10 us");
    // With nothing set, the summary says how the top is chosen and leaves the stop time out.
    EXPECT_EQ(project_summary(api::Project{}), "VHDL-2008 \u00b7 top: the last entity");
    const std::vector<PanelGroup> groups = panel_groups(record.settings);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].library, "Work");
    // Members are indices into the project's whole source list, not places within the group, so a
    // row's index can go straight into a panel action.
    EXPECT_EQ(groups[0].members, (std::vector<size_t>{0, 2}));
    EXPECT_EQ(groups[1].header, icon_text(0xF0129) + "  util  \u00b7  VHDL-1993");
    FileChecks checks;
    const PanelRow missing = panel_row(record, 1, checks);
    EXPECT_FALSE(missing.present);
    // A missing file's tooltip gives the full path, showing where it was looked for; a present one
    // gives the path as listed.
    EXPECT_EQ(missing.tooltip, fmt::format("{}\nThe file is not there.", f.path("lib/b.vhd")));
    EXPECT_EQ(missing.version, "VHDL-1993");
    EXPECT_TRUE(panel_row(record, 0, checks).present);
    EXPECT_EQ(panel_row(record, 0, checks).tooltip, "a.vhd\nDouble-click to open it");
    app.install_project(record);
    app.project_panel_selection = 2;
    texts = f.draw_panel(actions);
    for (std::string t : {std::string("p"), std::string("VHDL-2008 \u00b7 top work.tb \u00b7 stop at 10 us"),
                          icon_text(0xF0129) + "  Work", std::string("2"), std::string("1"), std::string("b.vhd")})
        EXPECT_NE(texts.find(t), std::string::npos) << t << "\n" << texts;
    // Removing the selected last source clears the selection at the next frame.
    app.apply_action(UiAction::project(ProjectPanelAction::RemoveSource, {}, 2));
    // Two sources remain, so the selected index 2 now points past the end. Drawing the frame is
    // what clears it, hence the call whose text is not used.
    f.draw_panel(actions);
    EXPECT_EQ(app.project_panel_selection, std::nullopt);
    // No input was fed to any of the three frames, so drawing alone must not ask for anything.
    EXPECT_TRUE(actions.empty());
}

TEST(Projects, SettingsDialogInTheFrame) {
    Fixture f("dialog");
    GuiApp& app = *f.app;
    app.make_project(f.path("d"), std::nullopt);
    ASSERT_TRUE(app.project_dialog);
    // Add source files from the panel: the dialog opens on Sources and asks for the files.
    app.apply_action(UiAction::project(ProjectPanelAction::AddSources));
    ASSERT_TRUE(app.project_dialog);
    // The request waits in the dialog itself until the dialog is next shown, and only then becomes
    // an application request.
    EXPECT_EQ(app.project_dialog->pending_files, PendingFiles::Sources);
    app.dialogs.provider = std::make_unique<ScriptedDialogs>();
    // Escape while the file request waits keeps the dialog; the request becomes the file dialog.
    app.project_dialog_escape = true;
    ImGui::NewFrame();
    // Does two things in this frame: it holds off the Escape and turns the waiting request into a
    // file dialog.
    app.show_project_dialog();
    ImGui::Render();
    EXPECT_TRUE(app.project_dialog);
    EXPECT_EQ(app.dialogs.request, FileDialogKind::AddSources);
    start_file_dialog(app.dialogs, app.dialog_start_inputs());
    app.dialogs.provider->answer_now({f.path("a.vhd"), f.path("b.vhd")});
    app.handle_dialog_answer();
    // The chosen files go into the dialog's working copy; the open project does not have them yet.
    EXPECT_EQ(app.project_dialog->project.sources.size(), 2u);
    // No shortcut while the dialog is open (Ctrl+Shift+P would open the palette).
    Frame frame;
    // Sends the chord as real input events, since it is before_frame that decides whether a
    // shortcut runs.
    frame.events = *chord_events("Ctrl+Shift+P");
    app.before_frame(frame);
    EXPECT_FALSE(app.palette_open);
    // Escape now cancels.
    app.project_dialog_escape = true;
    ImGui::NewFrame();
    app.show_project_dialog();
    ImGui::Render();
    EXPECT_FALSE(app.project_dialog);
    // Cancelling drops the working copy with its two added files, so the project has no sources,
    // as before.
    EXPECT_TRUE(app.project->settings.sources.empty());
}

}  // namespace
}  // namespace vexa::gui
