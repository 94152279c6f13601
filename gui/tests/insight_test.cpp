// The insight tabs' shared pieces, the Why tab and the Deltas tab, on models and design
// structures built here.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "gui/app/gui_app.h"
#include "gui/insight/explain.h"
#include "gui/insight/mod.h"
#include "platform/check.h"
#include "gui/tools/insight_models.h"
#include "gui/toolkit/hooks.h"
#include "gui/wave_session.h"
#include "wave/delta.h"

namespace vexa::gui {
namespace {

using testing::Model;

TEST(InsightValue, TextsAndClasses) {
    Model m;
    const uint32_t num = m.real_trace("n");
    const uint32_t vec = m.logic("v", 4), bit = m.logic("b", 1);
    m.real(num, 10, 5.0);
    m.set(vec, 10, "0101");
    m.set(bit, 20, "U");
    const uint32_t z4 = m.logic("z4", 4), z1 = m.logic("z1", 1), zero = m.logic("zero", 4);
    m.set(z4, 0, "ZZZZ");
    m.set(z1, 0, "Z");
    m.set(zero, 0, "0Z00");
    const uint32_t v8 = m.logic("v8", 8), v9 = m.logic("v9", 9);
    m.set(v8, 0, "00001111");
    m.set(v9, 0, "000001111");
    const uint32_t ta = m.text_trace("ta"), tb = m.text_trace("tb"), tc = m.text_trace("tc");
    m.text(ta, 0, std::string(39, 'a'));
    m.text(tb, 0, std::string(39, 'b'));
    m.text(tc, 0, "c");
    const uint32_t rec = m.signal("/top/rec", {num, vec, bit});
    const uint32_t zz = m.signal("/top/zz", {z4, z1});
    const uint32_t z0 = m.signal("/top/z0", {z4, zero});
    const uint32_t s8 = m.signal("/top/v8", {v8}), s9 = m.signal("/top/v9", {v9});
    const uint32_t long_text = m.signal("/top/t", {ta, tb, tc});
    m.finish();
    const auto& sig = m.st().signals;
    struct Case {
        uint32_t signal;
        uint64_t time;
        std::string text;
        ValueClass c;
        std::optional<uint64_t> changed_at;
    };
    const std::string cut = "(" + std::string(39, 'a') + ", " + std::string(39, 'b') + "\u2026)";
    const Case cases[] = {
        {rec, 5, "", ValueClass::Clean, std::nullopt},
        {rec, 15, "(5, 0101)", ValueClass::Clean, 10},  // the third part has no value yet: never high impedance
        {rec, 25, "(5, 0101, U)", ValueClass::Metavalue, 20},
        {zz, 1, "(ZZZZ, Z)", ValueClass::HighImpedance, 0},
        {z0, 1, "(ZZZZ, 0Z00)", ValueClass::Metavalue, 0},
        {s8, 1, "00001111", ValueClass::Clean, 0},
        {s9, 1, wave::format_value(wave::trace_value_at(m.m.traces[v9], 0), wave::Radix::of(wave::RadixKind::Hex)),
         ValueClass::Clean, 0},
        {long_text, 1, cut, ValueClass::Clean, 0},
    };
    for (const Case& c : cases) {
        const InsightValue v = insight_value_text(m.m, sig, c.signal, c.time, false);
        EXPECT_EQ(v.text, c.text) << sig[c.signal].name;
        EXPECT_EQ(v.value_class, c.c) << sig[c.signal].name;
        EXPECT_EQ(v.changed_at, c.changed_at) << sig[c.signal].name;
    }
    EXPECT_NE(insight_value_text(m.m, sig, s8, 1, false).value, std::nullopt);
    EXPECT_EQ(insight_value_text(m.m, sig, rec, 25, false).value, std::nullopt);
    EXPECT_THROW(insight_value_text(m.m, sig, 99, 1, false), InternalError);
}

TEST(InsightValue, TheFirstTraceOfTwoChangedTogetherGivesTheDelta) {
    Model m;
    const uint32_t a = m.logic("a", 1), b = m.logic("b", 1);
    m.deltas();
    m.change(b, 10, 1, "1");
    m.change(a, 10, 2, "1");
    const uint32_t ab = m.signal("/top/ab", {a, b}), ba = m.signal("/top/ba", {b, a});
    m.finish();
    EXPECT_EQ(insight_value_text(m.m, m.st().signals, ab, 12, true).delta, 2u);
    EXPECT_EQ(insight_value_text(m.m, m.st().signals, ba, 12, true).delta, 1u);
    EXPECT_EQ(insight_value_text(m.m, m.st().signals, ab, 12, false).delta, std::nullopt);
}

TEST(InsightLinks, SourceLinks) {
    const std::vector<std::string> files = {"C:\\src\\top.vhd", "/w/rtl/", "plain.vhd"};
    struct Case {
        uint32_t file, line;
        std::string text, hover, path;
    };
    const Case cases[] = {
        {0, 42, "top.vhd:42", "Open C:\\src\\top.vhd at line 42", "C:\\src\\top.vhd"},
        {1, 3, ":3", "Open /w/rtl/ at line 3", "/w/rtl/"},
        {2, 1, "plain.vhd:1", "Open plain.vhd at line 1", "plain.vhd"},
        {7, 5, ":5", "Open  at line 5", ""},
    };
    for (const Case& c : cases) {
        const SourceLinkText l = source_link(files, c.file, c.line);
        EXPECT_EQ(l.text, c.text);
        EXPECT_EQ(l.hover, c.hover);
        EXPECT_EQ(l.path, c.path);
    }
    EXPECT_EQ(leaf_name("/top/u1/count"), "count");
    EXPECT_EQ(leaf_name("count"), "count");
    EXPECT_EQ(leaf_name(""), "(protected)");
    EXPECT_EQ(process_shown_name(""), "a protected process");
}

TEST(TraceVarIndex, KeyedByModelCountsPathAndGeneration) {
    Model a;
    a.logic("x", 1);
    a.logic("y", 1);
    a.var_on(a.m.vars[0].trace, "x_again");  // a second variable on trace 0
    TraceVarIndex idx;
    EXPECT_TRUE(sync_trace_vars(idx, a.m, 1));
    EXPECT_EQ(idx.first_var, (std::vector<std::optional<uint32_t>>{0u, 1u}));
    EXPECT_FALSE(sync_trace_vars(idx, a.m, 1));
    // The same address, the same counts and the same last path, but another model: only the
    // generation tells.
    a.m.vars[0].name = "renamed";
    EXPECT_FALSE(sync_trace_vars(idx, a.m, 1));
    EXPECT_TRUE(sync_trace_vars(idx, a.m, 2));
    // Only the last variable's path differs.
    a.m.vars.back().name = "other";
    EXPECT_TRUE(sync_trace_vars(idx, a.m, 2));
}

TEST(RevealInWaves, ScopeRowsSignalRowsAndBitRows) {
    Model m;
    const uint32_t rec = wave::add_scope(m.m, m.top, "r", "record r_t");
    const uint32_t f1 = m.logic_in(rec, "f1", 1), f2 = m.logic_in(rec, "f2", 4);
    const uint32_t x = m.logic("x", 4);
    const uint32_t x_var2 = m.var_on(x, "x_seen_elsewhere");
    const uint32_t sr = m.signal("/top/r", {f1, f2});
    const uint32_t sx = m.signal("/top/x", {x});
    m.finish();
    TraceVarIndex idx;
    sync_trace_vars(idx, m.m, 1);
    const auto& sig = m.st().signals;
    WaveView v = new_wave_view();
    reveal_in_waves(v, m.m, idx.first_var, sig, sr);
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(v.rows[0].scope, rec);
    EXPECT_EQ(v.focus_row, 0u);
    v.focus_row.reset();
    reveal_in_waves(v, m.m, idx.first_var, sig, sr);  // found, not added again
    EXPECT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(v.focus_row, 0u);
    // A bit row of x does not count; a row of another variable on x's trace does.
    WaveRow bit;
    bit.var = m.m.vars.size() - 2;  // x's own variable
    bit.bit = 1;
    v.rows.push_back(bit);
    WaveRow other;
    other.var = x_var2;
    v.rows.push_back(other);
    reveal_in_waves(v, m.m, idx.first_var, sig, sx);
    EXPECT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(v.focus_row, 2u);
    v.rows.pop_back();
    reveal_in_waves(v, m.m, idx.first_var, sig, sx);  // only the bit row: a new row
    EXPECT_EQ(v.rows.size(), 3u);
    EXPECT_EQ(v.focus_row, 2u);
    EXPECT_FALSE(v.rows[2].bit.has_value());
}

// ---- Why ----

TEST(WhyTab, SubjectFollowsTheSelection) {
    Model m;
    const uint32_t a = m.logic("a", 1), b = m.logic("b", 1);
    const uint32_t sa = m.signal("/top/a", {a}), sb = m.signal("/top/b", {b});
    m.finish();
    WaveView v = new_wave_view();
    WaveRow scope_row;
    scope_row.scope = m.top;
    v.rows.push_back(scope_row);
    add_signal_row(v, m.m, 1);  // b
    WaveRow group;
    group.is_group = true;
    v.rows.push_back(group);
    WhyState s;
    v.focus_row = 0;  // the scope: its lowest variable, a
    sync_why_subject(s, v, m.m);
    EXPECT_EQ(s.history, (std::vector<uint32_t>{sa}));
    s.history.push_back(sb);
    sync_why_subject(s, v, m.m);  // the same trace: the history stays
    EXPECT_EQ(s.history.size(), 2u);
    v.focus_row = 1;
    sync_why_subject(s, v, m.m);
    EXPECT_EQ(s.history, (std::vector<uint32_t>{sb}));
    v.focus_row = 2;  // a group: no selection, the history goes
    sync_why_subject(s, v, m.m);
    EXPECT_TRUE(s.history.empty());
    EXPECT_FALSE(s.synced_trace.has_value());
    // Back and the history buttons.
    s.history = {sa, sb, sa};
    TraceVarIndex idx;
    apply_why_actions(s, {{WhyAction::Kind::ReturnTo, 1}}, v, m.m, idx);
    EXPECT_EQ(s.history, (std::vector<uint32_t>{sa, sb}));
    apply_why_actions(s, {{WhyAction::Kind::ReturnTo, 1}}, v, m.m, idx);  // the last entry: nothing
    EXPECT_EQ(s.history.size(), 2u);
    apply_why_actions(s, {{WhyAction::Kind::ReturnTo, 0}, {WhyAction::Kind::Explain, sb}}, v, m.m, idx);
    EXPECT_EQ(s.history, (std::vector<uint32_t>{sa, sb}));
}

TEST(WhyTab, EmptyStatesInTheirOrder) {
    Model m;
    const uint32_t a = m.logic("a", 1);
    m.signal("/top/a", {a});
    WaveView v = new_wave_view();
    WhyState s;
    EXPECT_EQ(why_empty_text(m.m, s, v), kNoStructureHint);
    m.finish();
    EXPECT_EQ(why_empty_text(m.m, s, v), kWhySelectHint);
    s.history = {0};
    EXPECT_EQ(why_empty_text(m.m, s, v), kWhyCursorHint);
    v.cursor = 3;
    EXPECT_EQ(why_empty_text(m.m, s, v), std::nullopt);
    EXPECT_EQ(driven_by_text(1), "Driven by");
    EXPECT_EQ(driven_by_text(3), "Driven by 3 processes (resolved)");
}

// Two inputs changed at 10: marked by the later delta cycle when the recording keeps them.
TEST(WhyTab, DriversAndTheInputsThatChangedLast) {
    for (int mode = 0; mode < 3; ++mode) {  // no delta cycles, delta cycles, delta cycles elsewhere only
        Model m;
        const uint32_t x = m.logic("x", 1), y = m.logic("y", 1), q = m.logic("q", 1), old = m.logic("old", 1);
        const uint32_t unrecorded_signal = 0;
        m.set(old, 1, "0");
        if (mode > 0) m.deltas();
        if (mode == 1) {
            m.change(y, 10, 1, "1");
            m.change(x, 10, 3, "1");
        } else {
            if (mode == 2) m.change(old, 2, 0, "1");
            m.set(x, 10, "1");
            m.set(y, 10, "1");
        }
        const uint32_t none = m.signal("/top/none", {});
        const uint32_t sx = m.signal("/top/x", {x}), sy = m.signal("/top/y", {y}), sq = m.signal("/top/q", {q});
        const uint32_t so = m.signal("/top/old", {old});
        (void)unrecorded_signal;
        m.process("/top/p", 0, {{sq, {{0, 7}, {0, 9}}}}, {{sx, true}, {sy, false}, {none, true}, {so, false}}, wave::SourcePos{0, 5});
        m.process("", 1, {{sq, {}}}, {});
        m.finish();
        const std::vector<DriverRow> rows = build_driver_rows(m.m, m.st(), sq, 20);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].positions.size(), 2u);
        ASSERT_EQ(rows[0].inputs.size(), 3u) << "the unrecorded signal is left out";
        EXPECT_TRUE(rows[0].inputs[0].wakes);
        if (mode == 1) {
            EXPECT_EQ(rows[0].last_changed, (std::vector<size_t>{0}));
            EXPECT_EQ(since_text(m.m, rows[0].inputs[0].value), "since 10 ns, delta 3");
            EXPECT_EQ(since_text(m.m, rows[0].inputs[1].value), "since 10 ns, delta 1");
        } else {
            EXPECT_EQ(rows[0].last_changed, (std::vector<size_t>{0, 1})) << mode;
            EXPECT_EQ(since_text(m.m, rows[0].inputs[0].value), "since 10 ns");
        }
        EXPECT_TRUE(rows[1].inputs.empty());
        EXPECT_TRUE(rows[1].last_changed.empty());
        EXPECT_TRUE(build_driver_rows(m.m, m.st(), sx, 20).empty());
    }
}

// ---- Deltas ----

// Steps at 0, 270, 273 and 275; 273 holds en_b then bus_s in the next delta.
Model stepped_model() {
    Model m;
    const uint32_t clk = m.logic("clk", 1), en = m.logic("en_b", 1), bus = m.logic("bus_s", 8);
    m.deltas();
    m.change(clk, 0, 0, "0");
    m.change(en, 0, 0, "0");
    m.change(bus, 0, 1, "10100101");
    m.change(clk, 270, 0, "1");
    m.change(en, 273, 0, "1");
    m.change(bus, 273, 1, "X0X0X1X1");
    m.change(clk, 275, 0, "0");
    m.signal("/top/clk", {clk});
    m.signal("/top/en_b", {en});
    m.signal("/top/bus_s", {bus});
    m.process("/top/stim", 0, {}, {});
    m.finish();
    m.m.end_time = 300;
    return m;
}

TEST(DeltasTab, TheStepAtTheCursorAndItsNeighbours) {
    Model m = stepped_model();
    WaveView v = new_wave_view();
    EXPECT_EQ(choose_delta_step(m.m, v).hint, kDeltasCursorHint);
    v.cursor = 273;
    DeltaStepChoice c = choose_delta_step(m.m, v);
    EXPECT_FALSE(c.hint);
    EXPECT_EQ(c.step, 273u);
    EXPECT_EQ(c.previous, 270u);
    EXPECT_EQ(c.next, 275u);
    EXPECT_EQ(step_title(m.m, c.step), "Time step 273 ns");
    EXPECT_EQ(cursor_note(m.m, 273, 273), "");
    v.cursor = 274;
    c = choose_delta_step(m.m, v);
    EXPECT_EQ(c.step, 273u);
    EXPECT_EQ(cursor_note(m.m, c.step, 274), "(the last before the cursor at 274 ns)");
    v.cursor = 0;
    c = choose_delta_step(m.m, v);
    EXPECT_EQ(c.previous, std::nullopt);
    v.cursor = 900;
    c = choose_delta_step(m.m, v);
    EXPECT_EQ(c.step, 275u);
    EXPECT_EQ(c.next, std::nullopt);
    Model late;
    const uint32_t t = late.logic("t", 1);
    late.deltas();
    late.change(t, 50, 0, "1");
    late.finish();
    v.cursor = 10;
    EXPECT_EQ(choose_delta_step(late.m, v).hint, kNothingUpToCursor);
    Model plain;
    plain.logic("p", 1);
    plain.finish();
    EXPECT_EQ(choose_delta_step(plain.m, v).hint, kNoDeltasHint);
}

TEST(DeltasTab, TitlesCountsAndLimits) {
    EXPECT_EQ(delta_title(0, 0), "Initialization");
    EXPECT_EQ(delta_title(5, 0), "Delta 0");
    EXPECT_EQ(delta_title(0, 2), "Delta 2");
    wave::StepCycle c;
    c.delta = 1;
    c.change_count = 1;
    c.process_count = 1;
    EXPECT_EQ(delta_header(7, c), "Delta 1: 1 change, 1 process ran");
    c.change_count = 2;
    c.process_count = 2;
    EXPECT_EQ(delta_header(7, c), "Delta 1: 2 changes, 2 processes ran");
    c.change_count = 150;
    c.process_count = 50;
    EXPECT_TRUE(delta_section_open(c));
    c.process_count = 51;
    EXPECT_FALSE(delta_section_open(c));
    EXPECT_EQ(more_rows_text(500), "");
    EXPECT_EQ(more_rows_text(620), "and 120 more");
}

TEST(DeltasTab, ABigCycleKeepsItsFirstRows) {
    Model m;
    std::vector<uint32_t> traces;
    for (int i = 0; i < 620; ++i) traces.push_back(m.logic("s" + std::to_string(i), 1));
    m.deltas();
    for (uint32_t t : traces) m.change(t, 10, 0, "1");
    m.finish();
    m.m.end_time = 10;
    DeltasState d;
    ASSERT_TRUE(refresh_deltas(d, m.m, 10, 1));
    ASSERT_EQ(d.deltas.cycles.size(), 1u);
    // Closed at first (620 + 1 rows): read when the section is opened.
    EXPECT_FALSE(d.deltas.cycles[0].filled);
    EXPECT_TRUE(d.deltas.cycles[0].changes.empty());
    EXPECT_TRUE(wave::fill_step_cycle(m.m, d.deltas, 0, kDeltaRowsShown));
    EXPECT_EQ(d.deltas.cycles[0].changes.size(), 500u);
    EXPECT_EQ(d.deltas.cycles[0].change_count, 620u);
    EXPECT_EQ(more_rows_text(d.deltas.cycles[0].change_count), "and 120 more");
}

TEST(DeltasTab, TheCacheAndTheClickedChange) {
    Model m = stepped_model();
    DeltasState d;
    EXPECT_TRUE(refresh_deltas(d, m.m, 273, 1));
    ASSERT_EQ(d.read, DeltasState::Read::Cycles);
    ASSERT_EQ(d.deltas.cycles.size(), 2u);
    EXPECT_EQ(d.deltas.cycles[1].changes[0].trace, 2u);
    EXPECT_FALSE(refresh_deltas(d, m.m, 273, 1));
    m.m.end_time = 310;  // a growing recording
    EXPECT_TRUE(refresh_deltas(d, m.m, 273, 1));
    EXPECT_FALSE(refresh_deltas(d, m.m, 273, 1));
    // Another recording with the same end time and trace count: the generation tells.
    EXPECT_TRUE(refresh_deltas(d, m.m, 273, 2));
    EXPECT_EQ(d.reads, 3u);
    EXPECT_TRUE(refresh_deltas(d, m.m, 272, 2));
    EXPECT_EQ(d.read, DeltasState::Read::Nothing);
    // Labels and the click: a shown trace selects its row, an unshown one does nothing.
    TraceVarIndex idx;
    sync_trace_vars(idx, m.m, 2);
    EXPECT_EQ(change_label(m.m, idx, 2), "/top/bus_s");
    EXPECT_EQ(change_label(m.m, idx, 9), "signal 9");
    WaveView v = new_wave_view();
    WaveRow bit;
    bit.var = 2;
    bit.bit = 0;
    v.rows.push_back(bit);
    select_trace_row(v, m.m, idx, 9);
    EXPECT_EQ(v.rows.size(), 1u);
    select_trace_row(v, m.m, idx, 2);
    ASSERT_EQ(v.rows.size(), 2u);
    EXPECT_EQ(v.focus_row, 1u);
    select_trace_row(v, m.m, idx, 2);
    EXPECT_EQ(v.rows.size(), 2u);
}

// A new model clears the histories and the cache: their indexes belong to the old recording.
TEST(InsightState, AnotherModelStartsOver) {
    Model m = stepped_model();
    InsightState s;
    begin_insight_frame(s, m.m, 1);
    s.why.history = {77};
    s.why.synced_trace = 2;
    s.dataflow.history = {NodeKey{1, 40}};
    s.dataflow.synced_trace = 1;
    refresh_deltas(s.deltas, m.m, 273, 1);
    s.fault[0] = "x";
    begin_insight_frame(s, m.m, 1);
    EXPECT_EQ(s.why.history.size(), 1u);
    begin_insight_frame(s, m.m, 2);
    EXPECT_TRUE(s.why.history.empty());
    EXPECT_FALSE(s.why.synced_trace);
    EXPECT_TRUE(s.dataflow.history.empty());
    EXPECT_FALSE(s.dataflow.synced_trace);
    EXPECT_EQ(s.deltas.read, DeltasState::Read::NotYet);
    EXPECT_FALSE(s.fault[0]);
    EXPECT_EQ(s.vars.generation, 2u);
}


// ---- The tabs inside the application ----

struct AppFrames {
    CreationContext ctx;
    std::unique_ptr<GuiApp> app;
    std::string captured;
    AppFrames() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().DisplaySize = ImVec2(1000, 700);
        app = std::make_unique<GuiApp>(ctx, StartRequests{}, false);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    }
    ~AppFrames() {
        app.reset();
        ImGui::DestroyContext();
    }
    void install(wave::WaveModel model) {
        wave::WaveFileDb db;
        db.model = std::move(model);
        db.complete = true;
        take_loaded(app->waves(), std::move(db), LoadFile{"/nowhere/r.zvw"}, {}, Clock::now());
    }
    // One frame of a tab; its texts.
    std::string draw(TabKind kind, std::vector<UiAction>& actions) {
        captured.clear();
        set_text_capture(&captured);
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(900, 600));
        ImGui::Begin("tab");
        app->draw_insight_tab(kind, actions);
        ImGui::End();
        ImGui::Render();
        set_text_capture(nullptr);
        return captured;
    }
};

// A structure index outside its lists stops the Why tab alone, with the hint and the recovery
// files; the other tabs go on, and another model clears the fault.
TEST(InsightTabs, AnInternalFaultStopsOnlyItsTab) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("vexaw-insight-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Model m = stepped_model();
    m.m.structure->drivers[2] = {57};  // bus_s "driven" by a process the list lacks
    AppFrames f;
    f.install(std::move(m.m));
    WaveSession& w = f.app->waves();
    add_signal_row(w.view, w.wave->db.model, 2);
    w.view.cursor = 274;
    std::vector<UiAction> actions;
    std::string texts = f.draw(TabKind::Why, actions);
    EXPECT_NE(texts.find("This view stopped on an internal error: "), std::string::npos) << texts;
    ASSERT_TRUE(f.app->notice.has_value());
    EXPECT_NE(f.app->notice->find("written to " + (data / "vexara/recovery").string()), std::string::npos) << *f.app->notice;
    texts = f.draw(TabKind::Why, actions);  // stays stopped, without a second fault
    EXPECT_NE(texts.find("This view stopped on an internal error: "), std::string::npos);
    texts = f.draw(TabKind::Deltas, actions);
    EXPECT_NE(texts.find("Time step 273 ns"), std::string::npos) << texts;
    // A source link whose path the recording lacks opens nothing and says so.
    f.app->notice.reset();
    Model fresh = stepped_model();
    fresh.m.structure->files.clear();
    fresh.m.structure->processes[0].position = wave::SourcePos{3, 9};
    f.install(std::move(fresh.m));
    add_signal_row(w.view, w.wave->db.model, 2);
    w.view.cursor = 274;
    texts = f.draw(TabKind::Why, actions);
    EXPECT_EQ(texts.find("internal error"), std::string::npos) << texts;
    EXPECT_NE(texts.find("/top/bus_s"), std::string::npos) << texts;
    f.draw(TabKind::Deltas, actions);
    end_labelled_frame();
    const auto at = labelled_item_centre(":9");  // the process that ran, in a file the list lacks
    ASSERT_TRUE(at.has_value());
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(at->first, at->second);
    f.draw(TabKind::Deltas, actions);
    io.MouseDown[0] = true;
    f.draw(TabKind::Deltas, actions);
    io.MouseDown[0] = false;
    f.draw(TabKind::Deltas, actions);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(f.app->notice, std::string(kMissingSourceNotice));
    fs::remove_all(data);
}

}  // namespace
}  // namespace vexa::gui
