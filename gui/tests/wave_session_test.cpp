// The open waveform across frames: following a database that is still being written, and a
// reload that keeps the rows.
#include "gui/wave_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "wave/trace_pages.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

// Frames until the pending load has its outcome.
WaveLoadEvents until_loaded(WaveSession& s, Clock::time_point& now) {
    for (int i = 0; i < 20000; ++i) {
        std::optional<std::chrono::milliseconds> repaint;
        WaveLoadEvents ev = wave_frame_steps(s, now, repaint);
        if (!s.loader.pending()) return ev;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the load did not end";
    return {};
}

bool has_text(const WaveStatus& st, std::string_view t) {
    return std::find(st.texts.begin(), st.texts.end(), t) != st.texts.end();
}

TEST(WaveSession, FollowsAGrowingDatabaseUntilItsEnd) {
    const fs::path path = fs::temp_directory_path() / ("vexaw-growing-" + std::to_string(::getpid()) + ".zvw");
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "top", "entity");
    wave::add_var(m, top, "clk", "std_logic", wave::add_trace(m, wave::TraceKind::Logic, 1));
    auto w = wave::create_wave_writer(path.string(), m);
    ASSERT_TRUE(w.has_value());
    std::vector<uint8_t> scratch;
    uint64_t t = 0;
    auto run_to = [&](uint64_t end) {
        for (; t < end; ++t) {
            const uint8_t code = t % 2 ? wave::kLogic1 : wave::kLogic0;
            wave::push_logic_change(m.traces[0], t, std::span(&code, 1), scratch);
            wave::flush_trace_pages(*w, m, 0, t);
        }
        wave::flush_all_pages(*w, m, t);
    };
    run_to(10000);

    WaveSession s{WakeHandle{}};
    Clock::time_point now = Clock::now();
    ASSERT_TRUE(start_wave_load(s, LoadFile{path.string()}));
    WaveLoadEvents ev = until_loaded(s, now);
    EXPECT_FALSE(ev.notice.has_value()) << *ev.notice;
    ASSERT_TRUE(s.wave.has_value());
    EXPECT_TRUE(s.wave->following());
    EXPECT_TRUE(has_text(wave_status(s), "recording"));
    // The writer's file sync may trail its last flush; wait until the file holds it.
    const uint64_t first = wave::total_change_count(s.wave->db.model);

    run_to(30000);
    std::optional<std::chrono::milliseconds> repaint;
    (void)wave_frame_steps(s, now + std::chrono::milliseconds(100), repaint);  // not due yet
    EXPECT_EQ(wave::total_change_count(s.wave->db.model), first);
    ASSERT_TRUE(repaint.has_value());
    EXPECT_LE(*repaint, std::chrono::milliseconds(500));
    for (int i = 0; i < 100 && wave::total_change_count(s.wave->db.model) == first; ++i) {
        now += std::chrono::milliseconds(600);
        (void)wave_frame_steps(s, now, repaint);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(wave::total_change_count(s.wave->db.model), first);

    ASSERT_TRUE(wave::finish_wave_writer(*w, m, t).has_value());
    now += std::chrono::milliseconds(600);
    (void)wave_frame_steps(s, now, repaint);
    EXPECT_FALSE(s.wave->following());
    EXPECT_FALSE(has_text(wave_status(s), "recording"));
    EXPECT_EQ(wave::total_change_count(s.wave->db.model), 30000u);
    fs::remove(path);
}

TEST(WaveSession, ReloadKeepsTheRowsAndAnotherSourceResetsThem) {
    WaveSession s{WakeHandle{}};
    Clock::time_point now = Clock::now();
    start_wave_load(s, LoadDemo{false});
    until_loaded(s, now);
    ASSERT_TRUE(s.wave.has_value());
    // The demo's first view: every signal outside /tb once, no row picked, the cursor at 7/200.
    EXPECT_EQ(s.view.rows.size(), 9u);
    EXPECT_EQ(s.view.rows[0].label, "/tb/dut/clk");  // /tb is left out, not the shared traces
    EXPECT_EQ(s.view.focus_row, std::nullopt);
    EXPECT_EQ(s.view.cursor, 200000000u / 200 * 7);
    EXPECT_EQ(s.model_generation, 1u);
    s.view.rows.resize(2);
    s.view.name_width = 300;
    start_wave_load(s, LoadDemo{false});
    until_loaded(s, now);
    EXPECT_EQ(s.model_generation, 2u);  // a reload installs a new model too
    EXPECT_EQ(s.view.rows.size(), 2u);
    EXPECT_EQ(s.view.rows[1].var, 3u);
    start_wave_load(s, LoadVhdlDemo{});
    {
        // The demo's reports come with it, for the Terminal.
        WaveLoadEvents demo = until_loaded(s, now);
        ASSERT_FALSE(demo.report_lines.empty());
        EXPECT_EQ(demo.report_lines.back().text, "983 ns (delta 0) demo.vhd:87:12: note: demo finished");
        EXPECT_EQ(demo.report_lines.back().kind, TerminalKind::Note);
    }
    EXPECT_NE(s.view.rows.size(), 2u);
    EXPECT_EQ(s.view.name_width, 300.0f);  // the column keeps its width
    // A failed load leaves the open waveform as it was.
    start_wave_load(s, LoadRun{});
    WaveLoadEvents ev = until_loaded(s, now);
    EXPECT_EQ(ev.notice, "a simulation is run, not loaded");
    ASSERT_TRUE(s.wave.has_value());
    EXPECT_TRUE(std::holds_alternative<LoadVhdlDemo>(s.wave->source));
    EXPECT_EQ(s.model_generation, 3u);
    EXPECT_EQ(grouped_number(1234567), "1,234,567");
    EXPECT_EQ(grouped_number(12), "12");
}

}  // namespace
}  // namespace vexa::gui
