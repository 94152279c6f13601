// The Problems panel's rows and texts, and the disk check of the open documents with its
// changed-on-disk answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "gui/editor/commands.h"
#include "gui/editor/doc.h"
#include "gui/editor/edit.h"
#include "gui/editor/mod.h"
#include "gui/editor/problems_panel.h"
#include "gui/editor/watch.h"
#include "gui/look/fonts.h"
#include "gui/toolkit/hooks.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using syntax::DiagLevel;

struct Folder {
    fs::path dir;
    explicit Folder(const std::string& name) {
        dir = fs::temp_directory_path() / fmt::format("vexa_{}_{}", name, ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string write(const char* name, std::string_view text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

std::string text_of(const Document& d) {
    std::string s;
    for (size_t i = 0; i < d.lines.size(); ++i) s += (i ? "\n" : "") + d.lines[i];
    return s;
}

Problem problem(TextPos a, TextPos b, DiagLevel level, std::string rule, std::string message) {
    Problem p;
    p.message = std::move(message);
    p.rule = std::move(rule);
    p.level = level;
    p.start = a, p.end = b;
    return p;
}

TEST(ProblemsPanel, EmptyTextsRowsAndLabels) {
    Folder f("problems");
    Editor e;
    EXPECT_EQ(problems_empty_text(e), "Problems in the VHDL files open in the editor show here.");
    open_file_in_editor(e, f.write("run.do", "vsim top\n"));
    EXPECT_EQ(problems_empty_text(e), "Problems in the VHDL files open in the editor show here.");
    open_file_in_editor(e, f.write("a.vhd", "entity a is end;\nx\ny\n"));
    EXPECT_EQ(problems_empty_text(e), "No problems in the files open in the editor.");
    open_file_in_editor(e, f.write("b.vhd", "entity b is end;\n"));
    e.documents[1].problems = {problem({0, 0}, {0, 1}, DiagLevel::Error, "undeclared", "x"),
                               problem({0, 2}, {2, 1}, DiagLevel::Error, "syntax", "y"),
                               problem({1, 0}, {1, 1}, DiagLevel::Warning, "unused", "z")};
    e.documents[2].problems = {problem({11, 4}, {11, 5}, DiagLevel::Warning, "missing-separator", "M")};
    EXPECT_FALSE(problems_empty_text(e).has_value());
    std::vector<const Document*> docs = documents_with_problems(e);
    ASSERT_EQ(docs.size(), 2u);
    std::vector<ProblemRow> rows = problem_rows(docs);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(docs[rows[0].document]->problems.size(), 3u);
    EXPECT_FALSE(rows[3].header);
    EXPECT_EQ(rows[3].problem, 2u);
    EXPECT_TRUE(rows[4].header);
    EXPECT_EQ(docs[rows[4].document]->problems.size(), 1u);
    EXPECT_EQ(problem_row_text(docs[1]->problems[0]), "warning[missing-separator]: M  [12:5]");
    EXPECT_EQ(problem_row_text(docs[0]->problems[0]), "error[undeclared]: x  [1:1]");
    // A click opens the range across lines.
    PanelAction a = problem_open_action(*docs[0], docs[0]->problems[1]);
    EXPECT_EQ(a.kind, PanelAction::Kind::Open);
    EXPECT_EQ(a.path, e.documents[1].path);
    EXPECT_EQ(a.start, (TextPos{0, 2}));
    EXPECT_EQ(a.end, (TextPos{2, 1}));
    std::optional<uint64_t> id = open_file_in_editor(e, a.path, SelectionTarget{a.start, a.end});
    ASSERT_TRUE(id.has_value());
    const Cursor& c = e.find(*id)->view.cursors.main();
    EXPECT_EQ(c.start(), (TextPos{0, 2}));
    EXPECT_EQ(c.end(), (TextPos{2, 1}));
}

// The panel drawn in ImGui frames with the pointer on a row: a tooltip only for a problem
// with help.
TEST(ProblemsPanel, ATooltipOnlyForAProblemWithHelp) {
    Folder f("problems_tip");
    Editor e;
    open_file_in_editor(e, f.write("a.vhd", "entity a is end;\n"));
    Problem with_help = problem({0, 0}, {0, 1}, DiagLevel::Error, "undeclared", "x");
    with_help.help = "check the spelling";
    e.documents[0].problems = {with_help, problem({0, 2}, {0, 3}, DiagLevel::Warning, "unused", "y")};

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 400);
    install_fonts(1);  // the panel's fonts, in this context's atlas
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    struct Drawn {
        std::string texts;
        bool tooltip = false;
    };
    auto frame = [&] {
        Drawn d;
        set_text_capture(&d.texts);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(700, 300));
        ImGui::Begin("problems");
        draw_problems_panel(e);
        ImGui::End();
        end_labelled_frame();
        set_text_capture(nullptr);
        ImGui::Render();
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        d.tooltip = tip && tip->Active;
        return d;
    };
    auto hover = [&](const Problem& p) {
        const auto at = labelled_item_centre(problem_row_text(p));
        EXPECT_TRUE(at.has_value()) << problem_row_text(p);
        io.MousePos = at ? ImVec2(at->first, at->second) : ImVec2(-1, -1);
        frame();
        return frame();
    };
    io.MousePos = ImVec2(-1000, -1000);
    Drawn away = frame();
    EXPECT_NE(away.texts.find("error[undeclared]: x  [1:1]\n"), std::string::npos) << away.texts;
    EXPECT_FALSE(away.tooltip);
    Drawn on_help = hover(e.documents[0].problems[0]);
    EXPECT_TRUE(on_help.tooltip);
    EXPECT_NE(on_help.texts.find("help: check the spelling\n"), std::string::npos) << on_help.texts;
    Drawn on_plain = hover(e.documents[0].problems[1]);
    EXPECT_FALSE(on_plain.tooltip);
    EXPECT_EQ(on_plain.texts.find("help:"), std::string::npos) << on_plain.texts;
    ImGui::DestroyContext();
}

TEST(DiskCheck, ReloadAskOrMarkAsTheFileChanges) {
    Folder f("watch");
    Editor e;
    std::string path = f.write("w.vhd", "entity w is end;\n");
    uint64_t id = *open_file_in_editor(e, path);
    Document* d = e.find(id);
    DiskCheckState none;
    // Unchanged: nothing; and nothing again before 2 s unless the focus came back.
    EXPECT_FALSE(check_disk(e, 10.0, false, none));
    EXPECT_EQ(text_of(*d), "entity w is end;\n");
    f.write("w.vhd", "entity w2 is end;\n");
    EXPECT_FALSE(check_disk(e, 11.0, false, none));
    EXPECT_EQ(text_of(*d), "entity w is end;\n");
    // Rewritten while clean, found at once on regaining the focus: reloaded as one undo step.
    EXPECT_FALSE(check_disk(e, 11.1, true, none));
    EXPECT_EQ(text_of(*d), "entity w2 is end;\n");
    EXPECT_FALSE(is_modified(*d));
    undo(*d, 12.0);
    EXPECT_EQ(text_of(*d), "entity w is end;\n");
    redo(*d, 12.0);
    EXPECT_FALSE(is_modified(*d));

    // Rewritten while modified: asked once, not again while the question is open.
    replace_ranges(*d, {{TextPos{0, 0}, TextPos{0, 0}}}, "-- mine\n", 13.0);
    f.write("w.vhd", "entity w3 is end;\n");
    std::optional<uint64_t> ask = check_disk(e, 14.0, false, none);
    ASSERT_EQ(ask, id);
    DiskCheckState asking{true, id};
    EXPECT_FALSE(check_disk(e, 16.1, false, asking));
    // Reload: the disk's text, and Undo brings the user's back.
    answer_changed_on_disk(e, id, 0, 17.0);
    EXPECT_EQ(text_of(*d), "entity w3 is end;\n");
    undo(*d, 17.5);
    EXPECT_EQ(text_of(*d), "-- mine\nentity w2 is end;\n");
    // Keep mine: counts as modified and that change is not asked about again.
    f.write("w.vhd", "entity w4 is end; -- four\n");
    ASSERT_EQ(check_disk(e, 20.0, false, none), id);
    answer_changed_on_disk(e, id, 1, 20.5);
    EXPECT_TRUE(is_modified(*d));
    EXPECT_EQ(text_of(*d), "-- mine\nentity w2 is end;\n");
    EXPECT_FALSE(check_disk(e, 23.0, false, none));
    // Deleted: the document counts as modified.
    undo(*d, 24.0);
    mark_saved(*d);
    EXPECT_FALSE(is_modified(*d));
    fs::remove(path);
    EXPECT_FALSE(check_disk(e, 26.0, false, none));
    EXPECT_TRUE(is_modified(*d));
    EXPECT_FALSE(d->disk_stamp.has_value());
}

}  // namespace
}  // namespace vexa::gui
