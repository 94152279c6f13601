// The editor inside the application, without a window: scripts open files through the file
// dialog's scripted answer, type, save, close and quit; the files' bytes and the trace tell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gui/app/gui_app.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/toolkit.h"
#include "platform/check.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

struct Snapshot {
    size_t documents = 0;
    std::vector<bool> modified;
    std::vector<std::string> titles;
};

// The application with test steps: "command answer N" answers the open question, "command rm
// PATH" removes a folder; the state at the end is kept.
class TestApp final : public Application {
public:
    TestApp(CreationContext& ctx, Snapshot& out) : app_(ctx, StartRequests{}, false), out_(out) {
        app_.builtin_sources.emplace_back("ieee.std_logic_1164", "package std_logic_1164 is\nend;\n");
    }
    // The test's clock skips the rest of 0.4 s after typing that the re-lexing waits for.
    void before_frame(Frame& f) override {
        for (Document& d : app_.editor.documents) d.edited_at -= 1.0;
        app_.before_frame(f);
    }
    void update(Frame& f) override { app_.update(f); }
    void save(KeyValueStore& store) override { app_.save(store); }
    std::optional<std::string> script_open(std::string_view p) override { return app_.script_open(p); }
    std::optional<std::string> script_dialog(const std::vector<std::string>& p) override { return app_.script_dialog(p); }
    std::optional<std::string> script_command(std::string_view arg) override {
        if (arg.starts_with("answer ")) {
            app_.answer_editor_question(size_t(arg[7] - '0'));
            return std::nullopt;
        }
        if (arg == "fault") {
            app_.recover_from_editor_fault(InternalError("a position outside the text"));
            return std::nullopt;
        }
        if (arg.starts_with("rm ")) {
            fs::remove_all(std::string(arg.substr(3)));
            return std::nullopt;
        }
        return app_.script_command(arg);
    }
    void on_exit() override {
        out_.documents = app_.editor.documents.size();
        for (const Document& d : app_.editor.documents) out_.modified.push_back(is_modified(d));
        app_.on_exit();
    }

private:
    GuiApp app_;
    Snapshot& out_;
};

struct ScriptResult {
    std::vector<std::string> trace;
    Snapshot end;
};

fs::path work_dir() {
    fs::path d = fs::temp_directory_path() / ("vexaw-editor-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

ScriptResult run(const std::string& script, bool keep_store = false) {
    fs::path trace_path = work_dir() / "trace.txt";
    fs::remove(trace_path);
    fs::path store = work_dir() / "state";
    if (!keep_store) fs::remove(store);
    auto steps = parse_gui_script(script, "test");
    EXPECT_TRUE(steps.has_value()) << (steps ? "" : steps.error());
    ScriptResult out;
    {
        GuiTrace trace{std::optional<std::string>(trace_path.string())};
        ToolkitOptions options;
        options.store_path = store.string();
        options.trace = &trace;
        options.script = steps.value_or(std::vector<ScriptStep>{});
        auto ran = run_headless(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
            return std::make_unique<TestApp>(ctx, out.end);
        }, 600);
        EXPECT_TRUE(ran.has_value());
    }
    std::ifstream in(trace_path);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("idle ") && !line.starts_with("frame ")) out.trace.push_back(line);
    return out;
}

std::string write(const std::string& name, std::string_view bytes) {
    fs::path p = work_dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}
std::string bytes_of(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
bool has_line(const ScriptResult& r, std::string_view line) {
    return std::find(r.trace.begin(), r.trace.end(), line) != r.trace.end();
}
std::string open_steps(const std::string& path) { return "command 14\ndialog " + path + "\nwait idle\n"; }
// Steps of one frame each: a shortcut fires once per frame, and after the view has the focus.
std::string steps(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view l : lines) out += std::string(l) + "\nwait idle\n";
    return out;
}

TEST(EditorApp, TypedLinesAreSavedInTheFilesOwnBytes) {
    struct Case { std::string name, bytes, eol, prefix; };
    std::string body = "package p is\n  constant c : integer := 1; -- one\nend package;\n";
    std::string crlf;
    for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const Case& c : std::vector<Case>{{"lf.vhd", body, "\n", ""}, {"bom.vhd", "\xEF\xBB\xBF" + crlf, "\r\n", "\xEF\xBB\xBF"}}) {
        std::string p = write(c.name, c.bytes);
        ScriptResult r = run(open_steps(p) + steps({"keys Ctrl+Home", "text -- x", "keys Enter", "keys Ctrl+S", "quit"}));
        std::string rest = c.bytes.substr(c.prefix.size());
        EXPECT_EQ(bytes_of(p), c.prefix + "-- x" + c.eol + rest) << c.name;
        EXPECT_EQ(r.end.documents, 1u);
        EXPECT_EQ(r.end.modified, std::vector<bool>{false});
        std::string all;
        for (const std::string& l : r.trace) all += l + "\n";
        EXPECT_TRUE(has_line(r, "command 15")) << c.name << "\n" << all;
    }
}

TEST(EditorApp, NextMatchBlocksAndUndoToTheStart) {
    std::string p = write("m.vhd", "foo bar foo xfoo foo;\nab\nab\nab\n");
    run(open_steps(p) + steps({"keys Ctrl+Home", "keys Right", "keys Ctrl+D", "keys Ctrl+D", "keys Ctrl+D", "text Q", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(p), "Q bar Q xfoo Q;\nab\nab\nab\n");
    std::string b = write("b.vhd", "abcd\nab\nabcd\n");
    run(open_steps(b) + steps({"keys Ctrl+Home", "keys Right Right Right", "keys Alt+Shift+Down Alt+Shift+Down", "text |", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(b), "abc|d\nab |\nabc|d\n");
    std::string u = write("u.vhd", "x\r\ny\r\n");
    run(open_steps(u) + steps({"text abc", "keys Enter", "text def", "keys Ctrl+Z Ctrl+Z Ctrl+Z Ctrl+Z", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(u), "x\r\ny\r\n");
}

TEST(EditorApp, CloseAndQuitAskAboutUnsavedFiles) {
    std::string a = write("qa.vhd", "a\n"), b = write("qb.vhd", "b\n");
    ScriptResult close = run(open_steps(a) + steps({"text 1", "keys Ctrl+W", "command answer 2", "keys Ctrl+W", "command answer 1", "quit"}));
    EXPECT_TRUE(has_line(close, "question Save the changes to qa.vhd?"));
    EXPECT_EQ(close.end.documents, 0u);
    EXPECT_EQ(bytes_of(a), "a\n");
    ScriptResult quit = run(open_steps(a) + steps({"text 1"}) + open_steps(b) + steps({"text 2", "quit", "command answer 0"}));
    EXPECT_TRUE(has_line(quit, "question Save the changes to 2 files before quitting?"));
    EXPECT_EQ(bytes_of(a), "1a\n");
    EXPECT_EQ(bytes_of(b), "2b\n");
}

TEST(EditorApp, BuiltInSourcesAreReadOnlyAndFailedSavesKeepTheMark) {
    ScriptResult r = run(open_steps("ieee.std_logic_1164") +
                steps({"text zz", "keys Ctrl+A", "keys Ctrl+X", "keys Ctrl+V", "keys Ctrl+S", "keys Escape", "keys Ctrl+Shift+S", "quit"}));
    EXPECT_TRUE(has_line(r, "notice ieee.std_logic_1164 is a built-in library's source and cannot be changed."));
    EXPECT_EQ(r.end.modified, std::vector<bool>{false});
    fs::create_directories(work_dir() / "gone");
    std::string g = write("gone/g.vhd", "g\n");
    ScriptResult gone = run(open_steps(g) + steps({"text 1", "command rm " + (work_dir() / "gone").string(), "keys Ctrl+S", "keys Escape",
                                                 "quit", "command answer 1"}));
    EXPECT_TRUE(has_line(gone, "notice Could not save " + g + ": No such file or directory"));
    EXPECT_EQ(gone.end.modified, std::vector<bool>{true});
}

TEST(EditorApp, ThePaletteAndNoticesKeepTheirKeys) {
    std::string p = write("k.vhd", "k\n");
    ScriptResult r = run(open_steps(p) + steps({"keys Ctrl+Shift+P", "text zz", "keys Escape", "command 14", "text qq",
                                                 "keys Escape", "text 1", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(p), "1k\n");
    EXPECT_TRUE(has_line(r, "command 15"));
}

TEST(EditorApp, AnInternalFaultKeepsEveryUnsavedText) {
    std::string p = write("f.vhd", "f\n");
    fs::path data = work_dir() / "data";
    fs::remove_all(data);
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string keep = old ? old : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ScriptResult r = run(open_steps(p) + steps({"text 1", "command fault", "keys Escape", "text 2", "keys Ctrl+S", "quit"}));
    if (old)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::string name = p;
    for (char& c : name)
        if (c == '/') c = '%';
    EXPECT_EQ(bytes_of((data / "vexara" / "recovery" / name).string()), "1f\n");
    bool told = std::any_of(r.trace.begin(), r.trace.end(), [](const std::string& l) {
        return l.starts_with("notice The editor stopped an edit that would have broken its text");
    });
    EXPECT_TRUE(told);
    EXPECT_EQ(bytes_of(p), "12f\n");  // and the program goes on
}

// The texts a `texts` step wrote, one a line.
std::vector<std::string> texts_of(const std::string& name) {
    std::ifstream in(work_dir() / name);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
bool has_text(const std::vector<std::string>& texts, std::string_view t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}
bool has_text_starting(const std::vector<std::string>& texts, std::string_view t) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& l) { return l.starts_with(t); });
}
std::string texts_step(const std::string& name) { return "texts " + (work_dir() / name).string(); }

TEST(EditorApp, FindBarCountsMovesAndCloses) {
    std::string p = write("find.vhd", "foo x foo\nfoo;\n");
    ScriptResult r = run(open_steps(p) + steps({"keys Ctrl+Home", "keys Ctrl+F", "text foo", texts_step("f1"), "keys Enter", texts_step("f2"),
                                                 "keys Shift+Enter", "keys Shift+Enter", texts_step("f3"), "text zq",
                                                 texts_step("f4"), "keys Escape", texts_step("f5"), "text Q", "keys Ctrl+S",
                                                 "quit"}));
    EXPECT_TRUE(has_text(texts_of("f1"), "1 of 3"));
    EXPECT_TRUE(has_text(texts_of("f2"), "2 of 3"));
    EXPECT_TRUE(has_text(texts_of("f3"), "3 of 3"));  // back twice from the second: wrapped to the last
    EXPECT_TRUE(has_text(texts_of("f4"), "No results"));
    EXPECT_FALSE(has_text(texts_of("f5"), "No results"));
    EXPECT_TRUE(has_text_starting(texts_of("f5"), "Ln 1, Col 1"));  // no match: the caret stayed at the origin
    EXPECT_EQ(bytes_of(p), "Qfoo x foo\nfoo;\n");  // Escape gave the text area its keys back
    EXPECT_TRUE(has_line(r, "command 18"));
}

TEST(EditorApp, ReplaceAllIsOneUndoStep) {
    std::string body = "signal a : bit;\nsignal b : bit;\n-- bit\n";
    std::string replace = "keys Ctrl+Home\nwait idle\nkeys Ctrl+H\nwait idle\ntext bit\nwait idle\nclick \"Replace\"\nwait idle\n"
                          "text std_ulogic\nwait idle\nclick \"Replace all\"\nwait idle\n";
    std::string p = write("rep.vhd", body);
    run(open_steps(p) + replace + steps({"keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(p), "signal a : std_ulogic;\nsignal b : std_ulogic;\n-- std_ulogic\n");
    std::string q = write("rep2.vhd", body);
    run(open_steps(q) + replace + steps({"keys Ctrl+S", "keys Ctrl+Z", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(q), body);
    // Typing the query selected the first match; each Enter in the replace field replaces the
    // selected match and selects the next.
    std::string e = write("rep3.vhd", body);
    run(open_steps(e) + "keys Ctrl+End\nwait idle\nkeys Ctrl+H\nwait idle\ntext bit\nwait idle\nclick \"Replace\"\nwait idle\n" +
        steps({"text BIT", "keys Enter", "keys Enter", "keys Escape", "keys Ctrl+S", "quit"}));
    EXPECT_EQ(bytes_of(e), "signal a : BIT;\nsignal b : BIT;\n-- bit\n");
}

TEST(EditorApp, GotoLineAndTheStatusLine) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "\tline\n";
    std::string p = write("go.vhd", text);
    run(open_steps(p) + steps({"keys Ctrl+Home", "keys Ctrl+G", "text 120:5", "keys Enter", texts_step("g1"), "keys Ctrl+G", "text abc",
                               "keys Enter", texts_step("g2"), "keys Escape", "text Z", "keys Ctrl+S", "quit"}));
    EXPECT_TRUE(has_text_starting(texts_of("g1"), "Ln 120, Col 5"));
    EXPECT_TRUE(has_text(texts_of("g1"), "Spaces: 2  \u00b7  UTF-8  \u00b7  LF  \u00b7  VHDL") ||
                has_text(texts_of("g1"), "Tabs  \u00b7  UTF-8  \u00b7  LF  \u00b7  VHDL"));
    EXPECT_TRUE(has_text(texts_of("g2"), "1 \u2013 201"));  // no number: the bar stays open
    std::string want = text;
    want.insert(119 * 6 + 1, "Z");
    EXPECT_EQ(bytes_of(p), want);
}

TEST(EditorApp, OpenFilesCaretsAndSplitsComeBackAfterARestart) {
    std::string a = write("back_a.vhd", "a\nbb\nccc\n"), b = write("back_b.vhd", "1\n22\n");
    run(open_steps(a) + steps({"keys Ctrl+Home", "keys Down Down Right", "keys Ctrl+Shift+I", "keys Up"}) + open_steps(b) +
        steps({"keys Ctrl+End", "quit"}));
    std::ifstream in(work_dir() / "state");
    std::string store(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(store.find("line:2,col:1"), std::string::npos) << store;
    EXPECT_NE(store.find("line:1,col:1"), std::string::npos) << store;  // the split's own caret
    ScriptResult r = run(steps({texts_step("back1"), "quit"}), true);
    EXPECT_EQ(r.end.documents, 2u);
    EXPECT_TRUE(has_text_starting(texts_of("back1"), "Ln 3, Col 1")) << store;  // b's caret: the end of its text
}

TEST(EditorApp, FindInFilesFromTheSelection) {
    fs::create_directories(work_dir() / "fif");
    std::string a = write("fif/a.vhd", "signal clk : bit;\n"), b = write("fif/b.vhd", "x\n\nwait until clk;\n");
    write("fif/notes.txt", "clk\n");
    ScriptResult r = run(open_steps(a) + steps({"keys Ctrl+Home", "keys Shift+Right Shift+Right Shift+Right Shift+Right Shift+Right Shift+Right",
                                                 "keys Ctrl+Shift+F", "keys Escape", "keys Ctrl+Home", "keys Ctrl+Right Ctrl+Right",
                                                 "keys Ctrl+Shift+Left"}) +
                         steps({"keys Ctrl+Shift+F", "keys Enter", texts_step("s1")}) + "click \"b.vhd:3\"\nwait idle\n" +
                         steps({texts_step("s2"), "quit"}));
    EXPECT_TRUE(has_line(r, "command 22"));
    EXPECT_TRUE(has_line(r, "search 2 matches in 2 of 2 files")) << fmt::format("{}", fmt::join(r.trace, "\n"));
    EXPECT_TRUE(has_text(texts_of("s1"), "2 matches in 2 of 2 files"));
    EXPECT_TRUE(has_line(r, "editor open " + b + " 3 15 rw"));  // the match selected, the caret at its end
    EXPECT_TRUE(has_text_starting(texts_of("s2"), "Ln 3, Col 15  \u00b7  3 selected"));
    EXPECT_EQ(bytes_of(a), "signal clk : bit;\n");  // Enter went to the query field, not the text
}

}  // namespace
}  // namespace vexa::gui
