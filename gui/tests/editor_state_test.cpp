// The editor's saved state: capture, the text both ways, the settings' ranges, and reopening
// the saved files under their ids.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "gui/editor/editor_state.h"
#include "gui/editor/minimap.h"
#include "gui/editor/mod.h"
#include "gui/editor/restore.h"
#include "gui/app/editor_tabs.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test programs running at the same time out of each other's
// files. The tests of one process share the folder, so each takes file names of its own. Creating
// a folder that already exists is no error, which lets every call go through here.
fs::path dir() {
    fs::path d = fs::temp_directory_path() / ("vexaw-estate-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}
// Binary mode keeps the bytes as given, so byte columns in the tests hold. The stream is a
// temporary that closes at the end of its statement, so the file is complete before its path is
// returned. A name with a subfolder needs that folder to exist first.
std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

TEST(EditorStateText, DefaultAndTwoViews) {
    EXPECT_EQ(encode_editor_state(capture_editor_state(Editor{}), nullptr),
              "(font_size:13.0,minimap:true,tab_width:4,indent_width:2,check_while_typing:true,find:(case:false,word:false),"
              "open:[],active:None,active_view:None)");
    EditorState s;
    // The entry is built as id, path, line, column, then views of id, line, column. The outer
    // position repeats that of view 1, the active one.
    s.open.push_back({1, "/work/counter.vhd", 41, 8, {{1, 41, 8}, {2, 0, 0}}});
    s.active = 1;
    s.active_view = 1;
    std::string text = encode_editor_state(s, nullptr);
    EXPECT_EQ(text,
              "(font_size:13.0,minimap:true,tab_width:4,indent_width:2,check_while_typing:true,find:(case:false,word:false),"
              "open:[(id:1,path:\"/work/counter.vhd\",line:41,col:8,views:[(id:1,line:41,col:8),(id:2,line:0,col:0)])],"
              "active:Some(1),active_view:Some(1))");
    auto back = decode_editor_state(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->open, s.open);
    EXPECT_EQ(back->active, 1u);
    EXPECT_EQ(back->active_view, 1u);
}

TEST(EditorStateText, ReadingRules) {
    // A top-level field left out takes its default, so a text with a single setting is still
    // valid.
    auto only_font = decode_editor_state("(font_size:15.0)");
    ASSERT_TRUE(only_font);
    EXPECT_FLOAT_EQ(only_font->font_size, 15);
    EXPECT_TRUE(only_font->minimap);
    EXPECT_EQ(only_font->tab_width, 4u);
    EXPECT_EQ(only_font->indent_width, 2u);
    EXPECT_TRUE(only_font->check_while_typing);
    EXPECT_FALSE(only_font->match_case || only_font->whole_word);
    EXPECT_TRUE(only_font->open.empty());
    // Nested values are stricter than the top level: a find group without its word field makes the
    // whole text fail.
    EXPECT_FALSE(decode_editor_state("(find:(case:true))"));
    // An unknown field is skipped with its value, here a bare word, and the fields after it are
    // still read. A repeated known field is refused.
    auto theme = decode_editor_state("(theme:Dark,tab_width:8)");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->tab_width, 8u);
    EXPECT_FALSE(decode_editor_state("(tab_width:8,tab_width:8)"));
    EXPECT_TRUE(decode_editor_state("Settings(tab_width:8)"));
    EXPECT_FALSE(decode_editor_state("Editor(tab_width:8)"));
    EXPECT_FALSE(decode_editor_state("(tab_width:8) x"));
    EXPECT_FALSE(decode_editor_state("(open:[(id:1,path:\"/a.vhd\",line:0)])"));  // no col
    EXPECT_FALSE(decode_editor_state("(open:[(id:1,path:\"/a.vhd\",line:0,col:0,views:[(id:1,line:0)])])"));
    // Views may be absent from a file entry, unlike line and col, and unknown fields are skipped
    // here too.
    auto no_views = decode_editor_state("(open:[(id:3,path:\"/a.vhd\",line:2,col:1,extra:5)],active:Some(3))");
    ASSERT_TRUE(no_views);
    ASSERT_EQ(no_views->open.size(), 1u);
    EXPECT_TRUE(no_views->open[0].views.empty());
    EXPECT_EQ(no_views->active, 3u);
    EXPECT_FALSE(no_views->active_view);
}

// Font sizes are held to 8 to 32 and both widths to 1 to 16. A font size that is not finite
// becomes the default 13, so infinity gives 13 and not the upper bound 32.
TEST(EditorStateText, SettingsAreKeptInRange) {
    struct Case {
        float font;
        uint64_t tab, indent;
        float want_font;
        uint64_t want_tab, want_indent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {nan, 0, 0, 13, 1, 1},   {inf, UINT64_MAX, 17, 13, 16, 16}, {0, 4, 2, 8, 4, 2},
        {100, 8, 3, 32, 8, 3},   {15, 1, 16, 15, 1, 16},
    };
    for (const Case& c : cases) {
        Editor e;
        EditorState s;
        s.font_size = c.font;
        s.tab_width = c.tab;
        s.indent_width = c.indent;
        apply_editor_settings(e, s);
        EXPECT_FLOAT_EQ(e.font_size, c.want_font);
        EXPECT_EQ(e.tab_width, c.want_tab);
        EXPECT_EQ(e.indent_width, c.want_indent);
    }
}

TEST(EditorStateText, CaptureAndAPathThatIsNotUtf8) {
    Editor e;
    std::string a = write("cap.vhd", "ab\n\xc3\xa9x\nc\n");
    auto id = open_file_in_editor(e, a);
    ASSERT_TRUE(id);
    Document& d = *e.find(*id);
    d.view.cursors.cursors = {Cursor{std::nullopt, {0, 0}, {1, 2}}};  // the head, a byte offset
    split_view(e, 0, false);
    split_view(e, 0, true);
    e.documents[0].view.cursors.cursors = {Cursor::caret({2, 1})};
    open_builtin_source(e, "ieee.std_logic_1164", "package p is end;");
    EditorState s = capture_editor_state(e);
    ASSERT_EQ(s.open.size(), 1u);
    const OpenFile& f = s.open[0];
    ASSERT_EQ(f.views.size(), 3u);
    EXPECT_EQ(f.views[0], (OpenView{e.documents[0].view.id, 2, 1}));
    EXPECT_EQ(f.views[1].line, 1u);
    EXPECT_EQ(f.views[1].col, 2u);
    EXPECT_EQ(f.line, 2u);
    // The active id can name a document with no entry in the open list, since the built-in source
    // is left out of it.
    EXPECT_EQ(s.active, e.documents[1].id);  // the built-in source has the focus

    // The byte 0xff never occurs in valid UTF-8. The bad entry goes first to show that dropping
    // it, and reporting its path, does not lose the good one behind it.
    s.open.insert(s.open.begin(), OpenFile{9, "/tmp/\xff.vhd", 0, 0, {}});
    std::vector<std::string> left;
    std::string text = encode_editor_state(s, &left);
    EXPECT_EQ(left, std::vector<std::string>{"/tmp/\xff.vhd"});
    auto back = decode_editor_state(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->open.size(), 1u);
    EXPECT_EQ(back->open[0].path, a);
}

TEST(EditorRestore, IdsViewsAndClamps) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "line\n";
    // Cutting the final newline makes index 99 the last line, with four bytes, so the clamped
    // position is 99, 4.
    std::string a = write("ra.vhd", hundred.substr(0, hundred.size() - 1)), b = write("rb.vhd", "x\ny\n");
    Editor e;
    std::vector<OpenFile> files = {
        {5, a, 500, 0, {{5, 500, 0}, {7, 3, 2}}},
        {9, (dir() / "missing.vhd").string(), 0, 0, {}},
        {11, b, 1, 0, {}},
        {12, a, 0, 0, {{0, 0, 0}, {0, 0, 0}, {40, 1, 1}}},  // the same file again
    };
    std::vector<RestoredView> m = restore_open_files(e, files);
    ASSERT_EQ(e.documents.size(), 2u);
    // Each row holds the saved document and view, then the restored document and view. The missing
    // file has no row, and a file without views gets one view under its own id. Entry 12 joins
    // document 5: its two views with id 0 pair with the existing views 7 and 5, which keep their
    // positions, and the third finds none left and is added as 40.
    EXPECT_EQ(m, (std::vector<RestoredView>{{5, 5, 5, 5}, {5, 7, 5, 7}, {11, 11, 11, 11}, {12, 0, 5, 7},
                                            {12, 0, 5, 5}, {12, 40, 5, 40}}));
    // The counter ends one past the highest id taken, 40.
    EXPECT_EQ(e.next_view_id, 41u);
    Document& d = e.documents[0];
    EXPECT_EQ(d.view.id, 7u);  // the last restored view is live
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{3, 2}));
    ASSERT_EQ(d.other_views.size(), 2u);
    EXPECT_EQ(d.other_views[0].id, 5u);
    EXPECT_EQ(d.other_views[0].cursors.main().head, (TextPos{99, 4}));  // line 500: the end of index 99
    EXPECT_EQ(d.other_views[1].id, 40u);
    EXPECT_EQ(restored_focus(m, 11, std::nullopt), (RestoredView{11, 11, 11, 11}));
    EXPECT_FALSE(restored_focus(m, 9, std::nullopt));
    EXPECT_EQ(restored_focus(m, 5, 7), (RestoredView{5, 7, 5, 7}));

    // Taken ids give way to fresh ones; the counter still moves past a missing file's id.
    Editor t;
    t.next_view_id = 3;
    // Documents and views draw on one counter: the first file gets 3 and its view 4. The missing
    // file's id 50 then moves the counter to 51, which the last file takes because document 3
    // exists by then.
    std::vector<RestoredView> m2 = restore_open_files(t, {{0, a, 0, 0, {{0, 0, 0}}}, {50, (dir() / "gone.vhd").string(), 0, 0, {}},
                                                          {3, b, 0, 0, {{3, 0, 0}}}});
    ASSERT_EQ(m2.size(), 2u);
    EXPECT_EQ(m2[0].document, 3u);
    EXPECT_EQ(m2[0].view, 4u);  // a saved view id of 0 is never taken over
    EXPECT_EQ(m2[1].document, 51u);
    EXPECT_EQ(m2[1].view, 3u);  // no view has 3: it is free as a view id
}

TEST(EditorRestore, AFifoOrAFolderIsSkippedWithoutBlocking) {
    fs::path fifo = dir() / "x.vhd";
    // mkfifo fails if the path exists, so a leftover is removed first.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir() / "folder.vhd");
    std::string ok = write("ok.vhd", "ok\n");
    Editor e;
    // Opening a FIFO for reading normally waits for a writer, so a plain open would hang the test
    // here. The regular file comes last to show that skipped entries don't end the restore.
    auto m = restore_open_files(e, {{1, fifo.string(), 0, 0, {}}, {2, (dir() / "folder.vhd").string(), 0, 0, {}}, {3, ok, 0, 0, {}}});
    ASSERT_EQ(e.documents.size(), 1u);
    EXPECT_EQ(e.documents[0].path, ok);
    EXPECT_TRUE(e.messages.empty());
    fs::remove(fifo);
}

TEST(EditorRestore, RelativePathsAgainstTheBase) {
    fs::create_directories(dir() / "proj");
    write("proj/rel.vhd", "r\n");
    Editor e;
    // The third argument is the folder that relative saved paths are joined to; the document then
    // carries the full path.
    auto m = restore_open_files(e, {{1, "rel.vhd", 0, 0, {}}}, (dir() / "proj").string());
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(e.documents[0].path, (dir() / "proj" / "rel.vhd").string());
}

TEST(EditorRestore, TheEntryAtStart) {
    std::string a = write("start.vhd", "a\nb\nc\n");
    Editor e;
    // Settings read from text pass through the same ranges: font 0 becomes 8 and tab width 0
    // becomes 1. An empty views list still yields one view to map.
    std::vector<ViewRemap> r = restore_editor(
        e, "(font_size:0.0,tab_width:0,open:[(id:4,path:\"" + a + "\",line:2,col:0,views:[])],active:Some(4))");
    EXPECT_FLOAT_EQ(e.font_size, 8);
    EXPECT_EQ(e.tab_width, 1u);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_TRUE(e.focused);
    EXPECT_EQ(e.focused->document, 4u);
    // A saved tab width of 8: a caret after a tab is in column 9.
    std::string t = write("tab8.vhd", "\tx\n");
    Editor eight;
    // Column 1 is the byte after the tab. The tab fills eight cells and the status text counts
    // from 1, giving 9; the default width of 4 would give 5.
    restore_editor(eight, "(tab_width:8,open:[(id:1,path:\"" + t + "\",line:0,col:1)],active:Some(1))");
    ASSERT_EQ(eight.documents.size(), 1u);
    EXPECT_TRUE(status_left_text(eight.documents[0]).starts_with("Ln 1, Col 9"));
    Editor bad;
    // The entry lacks line and col, so the text is refused as a whole: no documents open and the
    // settings stay at their defaults.
    EXPECT_TRUE(restore_editor(bad, "(open:[(id:4,path:\"" + a + "\")])").empty());
    EXPECT_TRUE(bad.documents.empty());
    EXPECT_EQ(bad.indent_width, 2u);
}

}  // namespace
}  // namespace vexa::gui
