// The application's frames without a window: scripts drive it, the trace shows what happened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gui/app/dock.h"
#include "gui/app/gui_app.h"
#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/store.h"
#include "gui/toolkit/toolkit.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
    std::vector<std::string> trace;  // without the idle lines
    std::string store;
};

fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("vexaw-headless-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

ScriptRun run_script(std::string_view script, const fs::path& store, bool keep_idle = false) {
    fs::path trace_path = temp_dir() / "trace.txt";
    fs::remove(trace_path);
    auto steps = parse_gui_script(script, "test");
    EXPECT_TRUE(steps.has_value()) << (steps ? "" : steps.error());
    ScriptRun out;
    {
        GuiTrace trace{std::optional<std::string>(trace_path.string())};
        ToolkitOptions options;
        options.store_path = store.string();
        options.trace = &trace;
        options.script = steps.value_or(std::vector<ScriptStep>{});
        auto ran = run_headless(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
            return std::make_unique<GuiApp>(ctx, StartRequests{}, false);
        }, 2000);
        EXPECT_TRUE(ran.has_value());
    }
    std::ifstream in(trace_path);
    for (std::string line; std::getline(in, line);)
        if (keep_idle || !line.starts_with("idle ")) out.trace.push_back(line);
    std::ifstream s(store);
    std::stringstream ss;
    ss << s.rdbuf();
    out.store = ss.str();
    return out;
}

using Lines = std::vector<std::string>;
bool has_line(const Lines& lines, std::string_view want);

TEST(Headless, PaletteRunsTheChosenCommand) {
    fs::path store = temp_dir() / "state1";
    fs::remove(store);
    ScriptRun r = run_script("keys Ctrl+Shift+P\ntext about\nkeys Enter\nquit\n", store);
    EXPECT_EQ(r.trace, (Lines{"command 41", "command 80", "command 81"}));
}

TEST(Headless, EscapeClosesThePaletteAndRunsNothing) {
    fs::path store = temp_dir() / "state2";
    fs::remove(store);
    ScriptRun r = run_script("keys Ctrl+Shift+P\ntext zoom\nkeys Escape\nkeys Enter\nquit\n", store);
    // After Escape the palette is closed: Enter is no shortcut and runs nothing.
    EXPECT_EQ(r.trace, (Lines{"command 41", "command 81"}));
}

TEST(Headless, ShortcutsTriggerOncePerFrame) {
    fs::path store = temp_dir() / "state3";
    fs::remove(store);
    // Both presses come in one frame: one command. The palette then takes F1 as a key of its own.
    ScriptRun r = run_script("keys F1 F1\nkeys Escape\nkeys Ctrl+Shift+P F1\nkeys Escape\nquit\n", store);
    EXPECT_EQ(r.trace, (Lines{"command 41", "command 41", "command 81"}));
}

TEST(Headless, CommandsOfPartsNotBuiltSayWhich) {
    fs::path store = temp_dir() / "state4";
    fs::remove(store);
    ScriptRun r = run_script("command Open waveform…\nkeys Escape\nkeys Ctrl+S\nkeys Escape\ncommand 24\nquit\n", store);
    // Open waveform opens its dialog, which Escape cancels.
    EXPECT_EQ(r.trace, (Lines{"command 0", "dialog 0 start - name - title Open waveform", "dialog answer 0 0", "command 3",
                              "notice There is no wave setup to save: open a waveform first.", "command 24",
                              "notice Open a file in the editor first (File → Open file in editor…).", "command 81"}));
}

// The window's close button while a dialog is open cancels the dialog and closes the window;
// with an unsaved document the editor asks first, and Cancel keeps both the window and the text.
TEST(Headless, ClosingTheWindowCancelsTheDialog) {
    fs::path store = temp_dir() / "state-close";
    fs::remove(store);
    ScriptRun r = run_script("command 0\nclose\n", store);
    EXPECT_EQ(r.trace, (Lines{"command 0", "dialog 0 start - name - title Open waveform", "dialog answer 0 0"}));
    const fs::path doc = temp_dir() / "close.vhd";
    std::ofstream(doc) << "x\n";
    ScriptRun q = run_script("open " + doc.string() + "\ntext y\ncommand 14\nclose\n", store);
    EXPECT_TRUE(has_line(q.trace, "dialog answer 5 0")) << fmt::format("{}", fmt::join(q.trace, "\n"));
    EXPECT_FALSE(has_line(q.trace, "command 81"));
    std::ifstream in(doc);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x\n");  // asked about, not saved
}

TEST(Headless, ThemeIsSavedAndRestored) {
    fs::path store = temp_dir() / "state5";
    fs::remove(store);
    ScriptRun r = run_script("command Theme: Nord\nquit\n", store);
    EXPECT_NE(r.store.find("\"settings\":\"(theme:Nord,recent_waves:[],recent_runs:[],file_runs:[],recent_projects:[],"
                           "run_for:\\\"10 us\\\")\""),
              std::string::npos)
        << r.store;
    set_current_theme_choice(ThemeChoice::System);
    run_script("quit\n", store);
    EXPECT_EQ(current_theme_choice(), ThemeChoice::Nord);
    // An unreadable store counts as none: the defaults, and the next save replaces it.
    { std::ofstream(store) << "not a store"; }
    run_script("quit\n", store);
    EXPECT_EQ(current_theme_choice(), ThemeChoice::System);
}

std::string store_entry(const std::string& store, const std::string& key) {
    auto map = KeyValueStore::parse(store);
    if (!map || !map->contains(key)) return "(absent)";
    return map->at(key);
}

// A torn-off tab gets a window of its own at its place on the screen; the pointer reaches its
// contents there, and a tab dragged between windows lands where the pointer is.
TEST(Headless, TornOffTabsLiveInWindowsOfTheirOwn) {
    fs::path store = temp_dir() / "state-windows";
    fs::remove(store);
    ScriptRun r = run_script("wait idle\ndrag 355 576 700 300\nwait idle\nquit\n", store);
    EXPECT_TRUE(has_line(r.trace, "window Terminal \u2014 Vexara at 676 286 size 1060 236"))
        << fmt::format("{}", fmt::join(r.trace, "\n"));
    EXPECT_EQ(store_entry(r.store, "tab-windows"), "{1:(pos:(676.0,286.0),size:(1060.0,236.0))}");
    // The Hierarchy tab dropped on the window's tab bar joins it.
    r = run_script("wait idle\ndrag 60 72 900 300\nwait idle\nquit\n", store);
    EXPECT_NE(store_entry(r.store, "dock").find("tabs:[Terminal,Hierarchy]"), std::string::npos) << store_entry(r.store, "dock");
    // Dragged from the window onto the Waves tab bar in the main window, Terminal goes home.
    r = run_script("wait idle\ndrag 733 300 600 72\nwait idle\nquit\n", store);
    EXPECT_NE(store_entry(r.store, "dock").find("tabs:[Waves,Terminal]"), std::string::npos) << store_entry(r.store, "dock");
    // The window's context menu sends its last tab back; the window closes.
    r = run_script("wait idle\nclick 733 300 right\nwait idle\nclick 800 307\nwait idle\nquit\n", store);
    EXPECT_EQ(store_entry(r.store, "dock").find("Window(("), std::string::npos) << store_entry(r.store, "dock");
    EXPECT_EQ(store_entry(r.store, "tab-windows"), "{}");
    // "Move to a new window" opens it at the pointer with the leaf's size.
    fs::remove(store);
    r = run_script("wait idle\nclick 355 576 right\nwait idle\nclick 400 597\nwait idle\nquit\n", store);
    EXPECT_TRUE(has_line(r.trace, "window Terminal \u2014 Vexara at 376 583 size 1060 236"))
        << fmt::format("{}", fmt::join(r.trace, "\n"));
}

TEST(Headless, InsightCommandsShowTheirTabs) {
    fs::path store = temp_dir() / "state-insight";
    fs::remove(store);
    ScriptRun r = run_script("command 64\ncommand 66\ncommand 64\nquit\n", store);
    EXPECT_EQ(r.trace, (Lines{"command 64", "command 66", "command 64", "command 81"}));
    auto dock = decode_dock_layout(store_entry(r.store, "dock"));
    ASSERT_TRUE(dock);
    auto why = find_tab(*dock, tab(TabKind::Why));
    ASSERT_TRUE(why);
    ASSERT_TRUE(find_tab(*dock, tab(TabKind::Deltas)));
    // Why, shown again, is the active tab of its pane.
    EXPECT_EQ(dock->surfaces[why->surface].tree.nodes[why->node].group.active, why->index);
}

TEST(Headless, DockAndWindowsAcrossARestart) {
    fs::path store = temp_dir() / "state-dock";
    const std::string window_dock =
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))])),Window((nodes:[Leaf((tabs:[Terminal]))]),())])";
    auto write_store = [&](const std::string& dock, const std::string& windows) {
        KeyValueStore kv(store.string());
        kv.set("dock", dock);
        kv.set("tab-windows", windows);
        ASSERT_FALSE(kv.flush());
    };
    // A kept dock: its window comes back, a placement read back is made safe.
    write_store(window_dock, "{1:(pos:(NaN,-5000.0),size:(100.0,50.0))}");
    ScriptRun r = run_script("quit\n", store);
    EXPECT_EQ(store_entry(r.store, "tab-windows"), "{1:(pos:(80.0,0.0),size:(240.0,160.0))}");
    EXPECT_NE(store_entry(r.store, "dock").find("Window((nodes:[Leaf("), std::string::npos);
    // A dock without Waves is dropped, and the placements with it.
    write_store("(surfaces:[Main((nodes:[Leaf((tabs:[Signals]))]))])", "{1:(pos:(10.0,10.0),size:(300.0,200.0))}");
    r = run_script("quit\n", store);
    EXPECT_EQ(store_entry(r.store, "tab-windows"), "{}");
    auto dock = decode_dock_layout(store_entry(r.store, "dock"));
    ASSERT_TRUE(dock);
    EXPECT_EQ(all_tabs(*dock), all_tabs(default_dock()));
    // Reset the layout: the default dock, no windows.
    write_store(window_dock, "{1:(pos:(10.0,10.0),size:(300.0,200.0))}");
    r = run_script("command Reset the layout\nquit\n", store);
    EXPECT_EQ(store_entry(r.store, "tab-windows"), "{}");
    dock = decode_dock_layout(store_entry(r.store, "dock"));
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->surfaces.size(), 1u);
    EXPECT_EQ(all_tabs(*dock), all_tabs(default_dock()));
}

TEST(Headless, IdleFramesAreTraced) {
    fs::path store = temp_dir() / "state6";
    fs::remove(store);
    ScriptRun r = run_script("wait idle\nwait 30\nquit\n", store, true);
    ASSERT_GE(r.trace.size(), 3u);
    EXPECT_TRUE(r.trace[0].starts_with("idle "));
    EXPECT_EQ(r.trace.back().substr(0, 5), "idle ");
}

TEST(Headless, ScreenshotsNeedAWindow) {
    auto steps = parse_gui_script("shot a.png\n", "t");
    ASSERT_TRUE(steps.has_value());
    ToolkitOptions options;
    options.script = *steps;
    auto ran = run_headless(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
        return std::make_unique<GuiApp>(ctx, StartRequests{}, false);
    }, 10);
    EXPECT_FALSE(ran.has_value());
}

TEST(Headless, AScriptCutOffByTheFrameLimitIsAnError) {
    auto steps = parse_gui_script("command 5\nquit\n", "t");
    ASSERT_TRUE(steps.has_value());
    ToolkitOptions options;
    options.script = *steps;
    auto ran = run_headless(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
        return std::make_unique<GuiApp>(ctx, StartRequests{}, false);
    }, 1);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error(), "line 1: the script had not reached it after 1 frames");
}

TEST(GuiScript, BadLinesAreRefused) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"fly away\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: unknown step `fly`"},
        {"\n# comment\nkeys Ctrl+Q+\n", "vexaw: VEXA_GUI_SCRIPT s.txt:3: unknown modifier `Q` in `Ctrl+Q+`"},
        {"keys Hyper+A\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: unknown modifier `Hyper` in `Hyper+A`"},
        {"click 10\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: click takes X Y [right] [double]"},
        {"wait soon\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: wait takes idle or a number of milliseconds"},
        {"shot a.bmp\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: shot takes FILE.png"},
        {"command\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: command needs an id or a label"},
        {"now\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: now needs a step"},
        {"now fly\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: unknown step `fly`"},
        {"texts\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: texts takes FILE"},
        {"move 1\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: move takes X Y"},
        {"move 1 y\n", "vexaw: VEXA_GUI_SCRIPT s.txt:1: move takes X Y"},
    };
    for (const auto& [text, want] : cases) {
        auto steps = parse_gui_script(text, "s.txt");
        ASSERT_FALSE(steps.has_value()) << text;
        EXPECT_EQ(steps.error(), want);
    }
    auto ok = parse_gui_script("command 41\nkeys Ctrl+Shift+P a Plus\ntext héllo\nclick 1 2 right double\n"
                               "drag 1 2 3 4\nwheel 5 6 -1 Ctrl\nopen /x.zvw\ndialog cancel\nwait 10\nwait idle\n"
                               "shot x.png\nmove 7.5 8\nquit\n",
                               "s.txt");
    ASSERT_TRUE(ok.has_value()) << ok.error();
    ASSERT_EQ(ok->size(), 13u);
    // move: one pointer event, no button.
    ASSERT_EQ((*ok)[11].events.size(), 1u);
    EXPECT_EQ((*ok)[11].events[0].kind, InputEvent::Kind::PointerMove);
    EXPECT_EQ((*ok)[11].events[0].x, 7.5f);
    EXPECT_EQ((*ok)[11].events[0].y, 8.0f);
    auto now = parse_gui_script("now keys Escape\ntexts t.txt\n", "s.txt");
    ASSERT_TRUE(now.has_value()) << now.error();
    EXPECT_TRUE((*now)[0].now);
    EXPECT_EQ((*now)[0].kind, ScriptStep::Kind::Input);
    EXPECT_FALSE((*now)[1].now);
    EXPECT_EQ((*now)[1].kind, ScriptStep::Kind::Texts);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

bool has_line(const Lines& lines, std::string_view want) {
    for (const std::string& l : lines)
        if (l == want) return true;
    return false;
}

TEST(Headless, DemonstrationsLoadAndOpenedFilesBecomeRecent) {
    fs::path store = temp_dir() / "state-demo";
    fs::remove(store);
    ScriptRun r = run_script("command 5\ncommand 43\nquit\n", store);
    EXPECT_TRUE(has_line(r.trace, "loaded Demo waveform 10 125774 200000000000")) << fmt::format("{}", fmt::join(r.trace, "\n"));
    EXPECT_TRUE(has_line(r.trace, "title Demo waveform — Vexara 0.8.0"));
    ScriptRun v = run_script("command 7\nquit\n", store);
    EXPECT_TRUE(has_line(v.trace, "title VHDL demo simulation — Vexara 0.8.0")) << fmt::format("{}", fmt::join(v.trace, "\n"));

    // A file opened as a drop would: loaded, then first in the recent waveforms.
    const fs::path vcd = temp_dir() / "r.vcd";
    std::ofstream(vcd) << "$scope module top $end $var wire 1 ! a $end $upscope $end $enddefinitions $end #0 1! #5 0!\n";
    ScriptRun o = run_script("open " + vcd.string() + "\nquit\n", store);
    EXPECT_TRUE(has_line(o.trace, "loaded r.vcd 1 2 5000000")) << fmt::format("{}", fmt::join(o.trace, "\n"));
    EXPECT_NE(store_entry(o.store, "settings").find("recent_waves:[\"" + vcd.string()), std::string::npos)
        << store_entry(o.store, "settings");
    // Kept absolute and normalised: typed relative to the current folder, it opens from any other.
    fs::create_directories(temp_dir() / "sub");
    const fs::path before = fs::current_path();
    fs::current_path(temp_dir() / "sub");
    ScriptRun rel = run_script("open ../sub/./../r.vcd\nquit\n", store);
    fs::current_path(before);
    EXPECT_TRUE(has_line(rel.trace, "loaded r.vcd 1 2 5000000"));
    EXPECT_NE(store_entry(rel.store, "settings").find("recent_waves:[\"" + vcd.string() + "\""), std::string::npos)
        << store_entry(rel.store, "settings");
    // The status line and the side panels, as the frame's texts.
    const fs::path texts = temp_dir() / "texts.txt";
    ScriptRun t = run_script("command 5\ntexts " + texts.string() + "\nquit\n", store);
    std::ifstream tin(texts);
    std::stringstream all;
    all << tin.rdbuf();
    for (std::string_view want : {"Demo waveform", "10 signals · 125,774 changes · end 200 µs", "loaded in ", "clk", "wire",
                                  "dut", "bus_if"})
        EXPECT_NE(all.str().find(want), std::string::npos) << want << "\n" << all.str();
    // Escape while a long import runs: the import stops, the demo open before stays.
    const fs::path big = temp_dir() / "big.vcd";
    {
        std::ofstream out(big);
        out << "$var wire 1 ! a $end $enddefinitions $end\n";
        for (int i = 0; i < 3000000; ++i) out << '#' << i << (i % 2 ? " 1!\n" : " 0!\n");
    }
    const fs::path loading = temp_dir() / "loading.txt";
    ScriptRun e = run_script("command 5\nopen " + big.string() + "\nnow texts " + loading.string() +
                                 "\nnow keys Escape\ntexts " + texts.string() + "\nquit\n",
                             store);
    std::ifstream lin(loading);
    std::stringstream while_loading;
    while_loading << lin.rdbuf();
    EXPECT_NE(while_loading.str().find("Loading big.vcd…"), std::string::npos) << while_loading.str();
    EXPECT_TRUE(has_line(e.trace, "notice Could not open big.vcd: loading was cancelled")) << fmt::format("{}", fmt::join(e.trace, "\n"));
    std::ifstream tin2(texts);
    std::stringstream after;
    after << tin2.rdbuf();
    EXPECT_NE(after.str().find("Demo waveform"), std::string::npos) << after.str();
    fs::remove(big);
    // A damaged database is not tried as VCD.
    const fs::path bad = temp_dir() / "bad.zvw";
    std::ofstream(bad) << "VEXAWAVE";
    ScriptRun b = run_script("open " + bad.string() + "\nquit\n", store);
    EXPECT_TRUE(has_line(b.trace, "notice Could not open " + bad.string() + ": not a valid waveform database"))
        << fmt::format("{}", fmt::join(b.trace, "\n"));
}

// The Hierarchy opens two levels of a small tree; of a large one (a whole design dumped) only the
// first, so that its many second-level scopes are listed closed.
TEST(Headless, LargeHierarchiesOpenTheirFirstLevelOnly) {
    fs::path store = temp_dir() / "state-tree";
    fs::remove(store);
    struct Case {
        int units, blocks;
        bool blocks_listed;
    };
    for (const Case& c : {Case{3, 2, true}, Case{40, 8, false}}) {
        const fs::path vcd = temp_dir() / "tree.vcd";
        {
            std::ofstream out(vcd);
            out << "$scope module top $end\n";
            for (int u = 0; u < c.units; ++u) {
                out << "$scope module unit" << u << " $end\n";
                for (int b = 0; b < c.blocks; ++b)
                    out << "$scope module block" << u << "_" << b << " $end $var wire 1 ! s $end $upscope $end\n";
                out << "$upscope $end\n";
            }
            out << "$upscope $end $enddefinitions $end #0 1!\n";
        }
        const fs::path texts = temp_dir() / "tree.txt";
        run_script("open " + vcd.string() + "\nwait idle\ntexts " + texts.string() + "\nquit\n", store);
        std::ifstream in(texts);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("unit1\n"), std::string::npos) << all.str();
        EXPECT_EQ(all.str().find("block1_0\n") != std::string::npos, c.blocks_listed) << c.units << "\n" << all.str();
        fs::remove(vcd);
    }
}

}  // namespace
}  // namespace vexa::gui
