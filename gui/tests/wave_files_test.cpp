// The application's wave setup files and a reload onto a smaller design.

#include <gtest/gtest.h>

#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gui/app/gui_app.h"
#include "gui/look/theme.h"
#include "gui/toolkit/painter.h"
#include "gui/wave_session.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/export.h"
#include "gui/wave_view/setup.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/toolkit.h"
#include "platform/file.h"
#include "wave/trace_pages.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

void until_loaded(WaveSession& s) {
    for (int i = 0; i < 20000 && s.loader.pending(); ++i) {
        std::optional<std::chrono::milliseconds> repaint;
        (void)wave_frame_steps(s, Clock::now(), repaint);
        if (s.loader.pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(s.loader.pending());
}

fs::path scratch_dir(std::string_view what) {
    fs::path d = fs::temp_directory_path() / fmt::format("vexa-{}-{}", what, ::getpid());
    fs::create_directories(d);
    return d;
}

std::string vcd(int signals) {
    std::string t = "$timescale 1 ns $end\n$scope module tb $end\n";
    for (int i = 0; i < signals; ++i) t += fmt::format("$var wire 4 {} s{} [3:0] $end\n", char('!' + i), i);
    t += "$upscope $end\n$enddefinitions $end\n";
    for (int time = 0; time < 20; ++time) {
        t += fmt::format("#{}\n", time * 10);
        for (int i = 0; i < signals; ++i) t += fmt::format("b{:04b} {}\n", (time + i) & 15, char('!' + i));
    }
    return t;
}

// A reload keeps the rows; what held the old model's trace indexes starts over.
TEST(WaveFiles, ReloadOntoASmallerDesignDropsTheOldIndexes) {
    const fs::path dir = scratch_dir("reload");
    const std::string path = (dir / "w.vcd").string();
    std::ofstream(path) << vcd(6);
    WaveSession s{WakeHandle{}};
    start_wave_load(s, LoadFile{path});
    until_loaded(s);
    ASSERT_TRUE(s.wave);
    const wave::WaveModel& m0 = s.wave->db.model;
    add_signal_row(s.view, m0, 5);
    WaveRow bit = s.view.rows[0];
    bit.bit = 1;
    s.view.rows.push_back(bit);
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(s.view, m0, WaveArea{0, 0, 1000, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), 1, out);
    ASSERT_FALSE(s.view.derived_traces.empty());
    s.view.time_samples[5] = {1, 2};

    std::ofstream(path, std::ios::trunc) << vcd(1);
    start_wave_load(s, LoadFile{path});
    until_loaded(s);
    const wave::WaveModel& m1 = s.wave->db.model;
    ASSERT_EQ(m1.traces.size(), 1u);
    EXPECT_TRUE(s.view.derived_traces.empty());
    EXPECT_TRUE(s.view.time_samples.empty());
    ASSERT_EQ(s.view.rows.size(), 2u);
    EXPECT_FALSE(s.view.rows[0].var);  // /tb/s5 is gone: a missing row
    out = WaveFrameOut{};
    draw_waves_frame(s.view, m1, WaveArea{0, 0, 1000, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), 2, out);
    fs::remove_all(dir);
}

// A file still being written: each refresh that takes in changes moves a fitted view's end along;
// after a zoom the view stays where the user put it.
TEST(WaveFiles, AFittedViewFollowsAGrowingFile) {
    const fs::path dir = scratch_dir("growing");
    const std::string path = (dir / "g.zvw").string();
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "tb", "entity");
    wave::add_var(m, top, "clk", "", wave::add_trace(m, wave::TraceKind::Logic, 1));
    auto w = wave::create_wave_writer(path, m);
    ASSERT_TRUE(w.has_value());
    uint64_t t = 0;
    std::vector<uint8_t> scratch;
    auto run_to = [&](uint64_t end) {
        for (; t < end; ++t) {
            const uint8_t c = t % 2 ? wave::kLogic1 : wave::kLogic0;
            wave::push_logic_change(m.traces[0], t * 10, std::span(&c, 1), scratch);
            wave::flush_trace_pages(*w, m, 0, t * 10);
        }
        wave::flush_all_pages(*w, m, t * 10);
        for (int k = 0; k < 2000 && wave::wave_writer_queued_pages(*w) > 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    run_to(20000);
    WaveSession s{WakeHandle{}};
    start_wave_load(s, LoadFile{path});
    until_loaded(s);
    ASSERT_TRUE(s.wave && s.wave->following());
    add_signal_row(s.view, s.wave->db.model, 0);
    RecordingPainter p;
    WaveFrameOut out;
    uint64_t frame = 1;
    auto draw = [&] {
        out = WaveFrameOut{};
        draw_waves_frame(s.view, s.wave->db.model, WaveArea{0, 0, 1000, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), frame++, out);
    };
    auto refresh = [&] {
        std::optional<std::chrono::milliseconds> repaint;
        (void)wave_frame_steps(s, Clock::now() + std::chrono::seconds(1), repaint);
    };
    draw();
    const double first = s.view.ticks_per_pixel;
    run_to(40000);
    refresh();
    draw();
    EXPECT_GT(s.view.ticks_per_pixel, first * 1.5);  // the end followed
    const double followed = s.view.ticks_per_pixel;
    s.view.ticks_per_pixel /= 4;  // a zoom
    const double zoomed = s.view.ticks_per_pixel;
    run_to(60000);
    refresh();
    draw();
    EXPECT_EQ(s.view.ticks_per_pixel, zoomed);
    EXPECT_NE(zoomed, followed);
    ASSERT_TRUE(wave::finish_wave_writer(*w, m, t * 10).has_value());
    fs::remove_all(dir);
}

TEST(WaveFiles, SaveAndLoadThroughTheApplication) {
    ImGui::CreateContext();
    const fs::path dir = scratch_dir("setups");
    const std::string good = (dir / "s.wavesetup").string();
    std::ofstream(good) << "vexa-wave-setup 1\nsignal /tb/dut/clk\n";
    {
        CreationContext ctx;
        GuiApp app(ctx, StartRequests{}, false);
        app.run_command(CommandId::OpenWaveSetup);
        EXPECT_EQ(app.notice, "Open a waveform before its wave setup.");
        EXPECT_FALSE(app.dialogs.request);
        app.notice.reset();
        app.open_path(good);  // a dropped setup without a waveform
        EXPECT_EQ(app.notice, "Open a waveform before its wave setup.");
        EXPECT_FALSE(app.setup_path);
        app.save_wave_setup(good);
        EXPECT_EQ(app.notice, "There is no wave setup to save: open a waveform first.");

        app.run_command(CommandId::OpenDemoWaveform);
        until_loaded(app.waves());
        ASSERT_TRUE(app.wave_open());
        WaveView& v = app.waves().view;
        app.notice.reset();
        app.run_command(CommandId::OpenWaveSetup);
        EXPECT_EQ(app.dialogs.request, FileDialogKind::OpenWaveSetup);
        v.markers.push_back({"m1", 1234});
        v.cursor2 = 99;
        v.canvas_known = true;
        const std::string saved = (dir / "saved.wavesetup").string();
        app.save_wave_setup(saved);
        EXPECT_FALSE(app.notice);
        EXPECT_EQ(app.setup_path, saved);
        auto text = platform::read_file(saved);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->starts_with("vexa-wave-setup 3\n")) << *text;
        const std::vector<WaveRow> rows = v.rows;
        const double start = v.view_start, tpp = v.ticks_per_pixel;

        app.open_path(good);
        EXPECT_EQ(v.rows.size(), 1u);
        EXPECT_EQ(app.setup_path, good);
        // A failed load changes nothing, the remembered path included.
        const std::string empty = (dir / "e.wavesetup").string();
        std::ofstream(empty) << "\n";
        app.load_wave_setup(empty);
        EXPECT_EQ(app.notice, fmt::format("Could not open {}: not a wave setup (the first line must be `vexa-wave-setup 3`)", empty));
        EXPECT_EQ(v.rows.size(), 1u);
        EXPECT_EQ(app.setup_path, good);

        app.load_wave_setup(saved);
        ASSERT_EQ(v.rows.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(v.rows[i].label, rows[i].label);
            EXPECT_EQ(v.rows[i].var, rows[i].var);
        }
        EXPECT_EQ(v.markers.size(), 1u);
        EXPECT_EQ(v.cursor2, 99u);
        EXPECT_NEAR(v.view_start, start, 1e-6 * std::max(1.0, start));
        EXPECT_NEAR(v.ticks_per_pixel, tpp, 1e-9 * tpp);

        // An SVG being prepared stops on Escape.
        app.notice.reset();
        app.svg_export = std::make_unique<SvgExport>(begin_svg_export(v, app.waves().wave->db.model, (dir / "w.svg").string()));
        Frame f;
        f.events = *chord_events("Escape");
        app.before_frame(f);
        EXPECT_FALSE(app.svg_export);
        EXPECT_FALSE(fs::exists(dir / "w.svg"));

        const std::string nowhere = (dir / "no" / "x.wavesetup").string();
        app.save_wave_setup(nowhere);
        EXPECT_EQ(app.notice, fmt::format("Could not save {}: No such file or directory", nowhere));
    }
    fs::remove_all(dir);
    ImGui::DestroyContext();
}

// A --setup waits through a waveform that fails to load and applies to the next one that loads.
TEST(WaveFiles, ASetupWaitsThroughAFailedLoad) {
    const fs::path dir = scratch_dir("setup-wait");
    const std::string bad = (dir / "bad.vcd").string(), good = (dir / "good.vcd").string();
    const std::string setup = (dir / "s.wavesetup").string(), trace_path = (dir / "trace.txt").string();
    std::ofstream(bad) << "this is no VCD\n";
    std::ofstream(good) << vcd(3);
    std::ofstream(setup) << "vexa-wave-setup 1\nsignal /tb/s2[3:0]\nsignal /tb/s0[3:0]\n";
    auto steps = parse_gui_script(fmt::format("wait idle\nopen {}\nwait idle\nquit\n", good), "t");
    ASSERT_TRUE(steps.has_value()) << steps.error();
    {
        GuiTrace trace{std::optional<std::string>(trace_path)};
        ToolkitOptions options;
        options.store_path = (dir / "state").string();
        options.trace = &trace;
        options.script = *steps;
        StartRequests start;
        start.open = LoadFile{bad};
        start.setup = setup;
        auto ran = run_headless(options, [&](CreationContext& ctx) -> std::unique_ptr<Application> {
            return std::make_unique<GuiApp>(ctx, std::move(start), false);
        }, 20000);
        ASSERT_TRUE(ran.has_value()) << ran.error();
    }
    std::vector<std::string> lines;
    std::ifstream in(trace_path);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("notice ") || line.starts_with("loaded ") || line.starts_with("setup ")) lines.push_back(line);
    // The failure, then the good file's load, then the setup: once, on the good file's rows.
    ASSERT_EQ(lines.size(), 3u) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_TRUE(lines[0].starts_with("notice ")) << lines[0];
    EXPECT_NE(lines[0].find("bad.vcd"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("loaded good.vcd ")) << lines[1];
    EXPECT_EQ(lines[2], fmt::format("setup loaded {} rows 2", setup));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vexa::gui
