// File dialogs headless: the kinds, the start folder and name, one dialog at a time, the answer's
// outcomes, and the in-app dialog's chooser on a temporary tree.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/app/file_chooser.h"
#include "gui/app/file_dialog.h"
#include "gui/app/file_dialog_view.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using K = FileDialogKind;

fs::path tree(const char* name) {
    fs::path root = fs::temp_directory_path() / (std::string("vexa-dialog-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

void touch(const fs::path& p, const char* text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

std::string filters_text(const FileDialogKindInfo& k) {
    std::string out;
    for (const FileFilter& f : k.filters()) out += (out.empty() ? "" : "; ") + filter_label(f);
    return out;
}

TEST(FileDialogKinds, Table) {
    const std::tuple<K, const char*, DialogMode, const char*, const char*> rows[] = {
        {K::OpenWaveform, "Open waveform", DialogMode::OpenOne, "Waveforms (*.vcd, *.zvw); All files (*)", ""},
        {K::OpenWaveSetup, "Open wave setup", DialogMode::OpenOne, "Wave setups (*.wavesetup); All files (*)", ""},
        {K::SaveWaveSetup, "Save wave setup", DialogMode::Save, "Wave setups (*.wavesetup); All files (*)",
         "waves.wavesetup"},
        {K::SaveImage, "Save the waves as an image", DialogMode::Save, "PNG image (*.png); SVG drawing (*.svg)",
         "waves.png"},
        {K::ChooseRunFile, "Choose a project, file list or VHDL file to simulate", DialogMode::OpenOne,
         "Projects and VHDL files (*.vexaproj, *.f, *.vhd, *.vhdl); All files (*)", ""},
        {K::OpenInEditor, "Open file in editor", DialogMode::OpenOne,
         "VHDL files (*.vhd, *.vhdl, *.vht, *.vho); Projects and scripts (*.f, *.pro, *.tcl, *.do); All files (*)", ""},
        {K::NewProject, "New project", DialogMode::Save, "Projects (*.vexaproj)", "design.vexaproj"},
        {K::OpenProject, "Open project", DialogMode::OpenOne, "Projects (*.vexaproj); All files (*)", ""},
        {K::ImportFileList, "Import a file list as a project", DialogMode::OpenOne, "File lists (*.f); All files (*)", ""},
        {K::SaveImportedProject, "Save the imported project", DialogMode::Save, "Projects (*.vexaproj)",
         "design.vexaproj"},
        {K::AddSources, "Add source files to the project", DialogMode::OpenSeveral,
         "VHDL files (*.vhd, *.vhdl); All files (*)", ""},
        {K::AddWaveSetups, "Add wave setups to the project", DialogMode::OpenSeveral,
         "Wave setups (*.wavesetup); All files (*)", ""},
    };
    for (const auto& [kind, title, mode, filters, name] : rows) {
        const FileDialogKindInfo& k = dialog_kind_info(kind);
        EXPECT_EQ(k.title, title);
        EXPECT_EQ(k.mode, mode) << title;
        EXPECT_EQ(filters_text(k), filters);
        EXPECT_EQ(k.proposed_name, name) << title;
    }
    // Extensions ignore ASCII case; "*" takes every name.
    const FileFilter& vhdl = dialog_kind_info(K::OpenInEditor).filters()[0];
    EXPECT_TRUE(filter_matches(vhdl, "TOP.VHD"));
    EXPECT_TRUE(filter_matches(vhdl, "/a.b/x.Vho"));
    EXPECT_FALSE(filter_matches(vhdl, "vhd"));
    EXPECT_FALSE(filter_matches(vhdl, ".vhd"));
    EXPECT_TRUE(filter_matches(dialog_kind_info(K::OpenWaveform).filters()[1], "README"));
}

TEST(FileDialogRequests, StartFolderAndName) {
    fs::path w = tree("start");
    touch(w / "run1.wavesetup");
    touch(w / "run.zvw");
    touch(w / "top.f");
    touch(w / "tb.vhd");
    fs::create_directories(w / "proj");
    const std::string W = w.string();
    auto in_with = [](auto set) {
        DialogStartInputs in;
        set(in);
        return in;
    };
    struct Case {
        const char* what;
        K kind;
        DialogStartInputs in;
        std::optional<std::string> folder, name;
    };
    const Case cases[] = {
        {"the setup file", K::SaveWaveSetup, in_with([&](auto& i) {
             i.setup_file = W + "/run1.wavesetup";
             i.wave_file = W + "/run.zvw";
         }),
         W, "run1.wavesetup"},
        {"no setup file: the waveform's stem with the setup extension", K::SaveWaveSetup,
         in_with([&](auto& i) { i.wave_file = W + "/run.zvw"; }), W, "run.wavesetup"},
        {"image with a project", K::SaveImage, in_with([&](auto& i) { i.project_folder = W + "/proj"; }), W + "/proj",
         "waves.png"},
        {"image without a project", K::SaveImage, {}, std::nullopt, "waves.png"},
        {"the imported file list", K::SaveImportedProject, in_with([&](auto& i) { i.pending_file_list = W + "/top.f"; }),
         W, "top.vexaproj"},
        {"the run dialog's text, trimmed", K::ChooseRunFile,
         in_with([&](auto& i) { i.run_dialog_text = "  " + W + "/tb.vhd \u2003"; }), W, "tb.vhd"},
        {"editor with no file of its own: the project's", K::OpenInEditor, in_with([&](auto& i) {
             i.project_file = W + "/top.f";
             i.newest_run_file = W + "/tb.vhd";
         }),
         W, "top.f"},
        {"editor: else the newest run's", K::OpenInEditor, in_with([&](auto& i) { i.newest_run_file = W + "/tb.vhd"; }),
         W, "tb.vhd"},
        {"a missing start path", K::OpenWaveform, in_with([&](auto& i) { i.wave_file = W + "/gone.vcd"; }), W,
         "gone.vcd"},
        {"a start path whose parent is missing", K::OpenWaveform,
         in_with([&](auto& i) { i.newest_recent_wave = W + "/no/such/r.vcd"; }), std::nullopt, "r.vcd"},
        {"a folder: the table's name", K::SaveWaveSetup, in_with([&](auto& i) { i.setup_file = W + "/proj"; }),
         W + "/proj", "waves.wavesetup"},
        {"nothing at all", K::OpenInEditor, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FileDialogRequest r = make_dialog_request(c.kind, dialog_start_path(c.kind, c.in));
        EXPECT_EQ(r.start_folder, c.folder) << c.what;
        EXPECT_EQ(r.file_name, c.name) << c.what;
    }
    fs::remove_all(w);
}

TEST(FileDialogs, OneAtATimeAndTheAnswers) {
    FileDialogs d;
    auto scripted = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* s = scripted.get();
    d.provider = std::move(scripted);
    d.request = K::OpenInEditor;
    EXPECT_EQ(start_file_dialog(d, {}).trace, "dialog 5 start - name - title Open file in editor");
    EXPECT_FALSE(receive_dialog_answer(d).has_value());  // nothing yet
    // Two requests while it is open: both dropped.
    d.request = K::OpenWaveform;
    EXPECT_EQ(start_file_dialog(d, {}).trace, "dialog dropped 0");
    d.request = K::OpenInEditor;
    EXPECT_EQ(start_file_dialog(d, {}).trace, "dialog dropped 5");
    EXPECT_TRUE(s->answer_now({"/a.vhd", "/b.vhd"}));
    auto a = receive_dialog_answer(d);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->kind, K::OpenInEditor);
    EXPECT_EQ(a->paths, DialogAnswer{"/a.vhd"});  // one-file kinds take the first
    EXPECT_FALSE(d.open.has_value());
    EXPECT_FALSE(start_file_dialog(d, {}).trace.has_value());  // nothing opens after the answer
    EXPECT_FALSE(s->answer_now({}));

    // A cancel, and a provider that goes without answering: both empty.
    d.request = K::OpenWaveform;
    start_file_dialog(d, {});
    s->answer_now({});
    EXPECT_EQ(receive_dialog_answer(d)->paths, DialogAnswer{});
    d.request = K::ChooseRunFile;
    start_file_dialog(d, {});
    d.provider.reset();
    a = receive_dialog_answer(d);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->kind, K::ChooseRunFile);
    EXPECT_TRUE(a->paths.empty());

    // A provider that cannot show a dialog: a notice, and no dialog open.
    auto refusing = std::make_unique<ScriptedDialogs>();
    refusing->refuse = "Resource temporarily unavailable";
    d.provider = std::move(refusing);
    d.request = K::OpenWaveform;
    EXPECT_EQ(start_file_dialog(d, {}).notice, "Could not open the file dialog: Resource temporarily unavailable");
    EXPECT_FALSE(d.open.has_value());
}

std::vector<std::string> row_names(const FileChooser& c) {
    std::vector<std::string> out;
    for (uint32_t r : c.rows) out.push_back(c.entries[r].name);
    return out;
}

FileDialogRequest request_of(K kind, const fs::path& folder, std::optional<std::string> name = std::nullopt) {
    FileDialogRequest r = make_dialog_request(kind, std::nullopt);
    r.start_folder = folder.string();
    if (name) r.file_name = name;
    return r;
}

// A chooser whose listings are read at once.
FileChooser open_chooser(FileDialogRequest r) {
    ChooserStep first;
    FileChooser c = new_file_chooser(std::move(r), "/", first);
    take_listing(c, *first.read_folder, platform::folder_entries(*first.read_folder));
    return c;
}

void follow(FileChooser& c, const ChooserStep& s) {
    if (s.read_folder) take_listing(c, *s.read_folder, platform::folder_entries(*s.read_folder));
}

TEST(FileChooser, RowsFiltersAndHiddenNames) {
    fs::path t = tree("rows");
    touch(t / "C.vhd");
    touch(t / "b.vhd");
    touch(t / "X.VHD");
    touch(t / "notes.txt");
    touch(t / ".hidden.vhd");
    fs::create_directories(t / "zeta");
    fs::create_directories(t / "Alpha");
    FileChooser c = open_chooser(request_of(K::OpenInEditor, t));
    EXPECT_EQ(row_names(c), (std::vector<std::string>{"Alpha", "zeta", "b.vhd", "C.vhd", "X.VHD"}));
    c.show_hidden = true;
    update_rows(c);
    EXPECT_EQ(row_names(c), (std::vector<std::string>{"Alpha", "zeta", ".hidden.vhd", "b.vhd", "C.vhd", "X.VHD"}));
    set_filter(c, 2);  // All files
    EXPECT_EQ(row_names(c).size(), 7u);
    c.sort = ChooserSort::Name;
    c.descending = true;
    c.show_hidden = false;
    update_rows(c);  // folders stay first
    EXPECT_EQ(row_names(c), (std::vector<std::string>{"zeta", "Alpha", "X.VHD", "notes.txt", "C.vhd", "b.vhd"}));
    fs::remove_all(t);
}

TEST(FileChooser, ChoosingOpeningAndSaving) {
    fs::path t = tree("choose");
    const std::string odd = "caf\xe9.vhd";  // a name that is not UTF-8
    touch(t / odd);
    touch(t / "a.vhd");
    touch(t / "old.wavesetup");
    fs::create_directories(t / "sub");
    touch(t / "sub" / "in.vhd");

    // The name's bytes go out as they are on disk, and show with U+FFFD.
    FileChooser c = open_chooser(request_of(K::OpenInEditor, t));
    auto row = std::find(c.rows.begin(), c.rows.end(), std::find_if(c.entries.begin(), c.entries.end(), [&](auto& e) {
                                                          return e.name == odd;
                                                      }) - c.entries.begin());
    ASSERT_NE(row, c.rows.end());
    EXPECT_EQ(entry_display_name(c.entries[*row]), "caf\uFFFD.vhd");
    ChooserStep s = activate_row(c, static_cast<uint32_t>(row - c.rows.begin()));
    ASSERT_TRUE(s.answer.has_value());
    EXPECT_EQ(*s.answer, DialogAnswer{(t / odd).string()});

    // A typed folder is entered; a typed missing file is refused and the dialog stays.
    c = open_chooser(request_of(K::OpenInEditor, t));
    c.name = "sub";
    follow(c, choose(c));
    EXPECT_EQ(c.folder, (t / "sub").string());
    EXPECT_EQ(row_names(c), std::vector<std::string>{"in.vhd"});
    c.name = "nope.vhd";
    EXPECT_FALSE(choose(c).answer.has_value());
    EXPECT_EQ(c.message, "nope.vhd does not exist.");
    c.name = "../a.vhd";
    EXPECT_EQ(choose(c).answer, DialogAnswer{(t / "a.vhd").string()});
    follow(c, go_up(c));
    EXPECT_EQ(c.folder, t.string());

    // The proposed name picks its entry in an open dialog.
    c = open_chooser(request_of(K::OpenInEditor, t, "a.vhd"));
    ASSERT_EQ(c.selected.size(), 1u);
    EXPECT_EQ(c.entries[c.selected[0]].name, "a.vhd");

    // Saving: an extension is added; an existing file asks, Cancel keeps the dialog, Replace answers.
    c = open_chooser(request_of(K::SaveWaveSetup, t, "waves"));
    EXPECT_EQ(choose(c).answer, DialogAnswer{(t / "waves.wavesetup").string()});
    c.name = "old";
    EXPECT_FALSE(choose(c).answer.has_value());
    EXPECT_EQ(c.replace, (t / "old.wavesetup").string());
    EXPECT_FALSE(answer_replace(c, false).answer.has_value());
    EXPECT_FALSE(c.replace.has_value());
    c.name = "old.wavesetup";
    choose(c);
    EXPECT_EQ(answer_replace(c, true).answer, DialogAnswer{(t / "old.wavesetup").string()});

    // The image kind's extension follows the filter.
    c = open_chooser(request_of(K::SaveImage, t, "waves.png"));
    set_filter(c, 1);
    EXPECT_EQ(c.name, "waves.svg");

    // Several picks answer in list order.
    touch(t / "b.vhd");
    c = open_chooser(request_of(K::AddSources, t));
    auto row_named = [&](const char* n) {
        for (uint32_t r = 0; r < c.rows.size(); ++r)
            if (c.entries[c.rows[r]].name == n) return r;
        return UINT32_MAX;
    };
    pick_row(c, row_named("b.vhd"), false, false);
    pick_row(c, row_named("a.vhd"), true, false);
    EXPECT_EQ(choose(c).answer, (DialogAnswer{(t / "a.vhd").string(), (t / "b.vhd").string()}));

    if (::geteuid() != 0) {
        // An unreadable folder keeps the list shown; an unwritable one refuses the save.
        fs::create_directories(t / "shut");
        ::chmod((t / "shut").c_str(), 0);
        c = open_chooser(request_of(K::OpenInEditor, t));
        const auto before = row_names(c);
        follow(c, enter_folder(c, (t / "shut").string()));
        EXPECT_EQ(c.message, "Cannot read " + (t / "shut").string() + ": Permission denied");
        EXPECT_EQ(c.folder, t.string());
        EXPECT_EQ(row_names(c), before);
        c = open_chooser(request_of(K::SaveWaveSetup, t, "shut/w.wavesetup"));
        choose(c);
        EXPECT_EQ(c.message, "Cannot save in " + (t / "shut").string() + ": Permission denied");
        ::chmod((t / "shut").c_str(), 0755);
    }
    fs::remove_all(t);
}

TEST(FileChooser, TheListingThreadAndItsRefusal) {
    fs::path t = tree("thread");
    touch(t / "one.vcd");
    for (bool refuse : {false, true}) {
        InAppDialogs dialogs{WakeHandle{}};
        dialogs.refuse_thread = refuse;
        auto [sender, receiver] = platform::make_channel<DialogAnswer>();
        ASSERT_TRUE(dialogs.start(request_of(K::OpenWaveform, t), std::move(sender)).has_value());
        EXPECT_EQ(dialogs.thread_refused(), refuse);
        for (int i = 0; i < 500 && dialogs.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_NE(dialogs.chooser(), nullptr);
        EXPECT_EQ(row_names(*dialogs.chooser()), std::vector<std::string>{"one.vcd"}) << refuse;
        EXPECT_TRUE(dialogs.answer_now({}));
        EXPECT_EQ(receiver.try_recv(), DialogAnswer{});
        EXPECT_FALSE(dialogs.showing());
    }
    fs::remove_all(t);
}

}  // namespace
}  // namespace vexa::gui
