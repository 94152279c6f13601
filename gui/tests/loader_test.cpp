// The waveform loader without a window: outcomes of every source, superseded loads, the
// temporary folder, and the demonstrations' models.
#include "gui/loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui/sim_run.h"
#include "gui/vhdl_demo.h"
#include "wave/format.h"
#include "wave/paths.h"
#include "wave/vcd_write.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vexaw-loader-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "run");
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, std::string_view text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    size_t import_files() const {
        size_t n = 0;
        if (fs::exists(dir_ / "run" / "vexara"))
            for (auto& e : fs::directory_iterator(dir_ / "run" / "vexara")) n += e.path().filename().string().starts_with("import-");
        return n;
    }
    static LoadOutcome wait(WaveLoader& loader) {
        for (int i = 0; i < 60000; ++i) {
            if (auto o = loader.poll()) return std::move(*o);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no outcome";
        return LoadOutcome{std::string("timeout")};
    }
    static std::string failure(const LoadOutcome& o) {
        auto* s = std::get_if<std::string>(&o.result);
        return s ? *s : "(loaded)";
    }
    fs::path dir_;
};

TEST_F(Loader, FailuresOfEverySource) {
    const std::string missing = (dir_ / "missing.vcd").string();
    const std::string damaged = write("damaged.zvw", std::string("VEXAWAVE\x05\0\0\0\x40\x42\x0f\0\0\0\0\0", 20) + std::string("\x09\x01\0\0\0X", 6));
    const std::string bad_vcd = write("bad.vcd", "$var wire 1 ! a $end\n#0\n");
    struct Case {
        WaveSource source;
        std::string text;
    };
    const Case cases[] = {
        {LoadFile{missing}, "Could not open " + missing + ": could not read the file: No such file or directory"},
        {LoadFile{damaged}, "Could not open " + damaged + ": not a valid waveform database"},
        {LoadFile{bad_vcd}, "Could not open " + bad_vcd +
                                ": line 2: unexpected `#0` in the header: expected a `$` keyword such as `$var` or `$enddefinitions`"},
        {LoadRun{}, "a simulation is run, not loaded"},
    };
    WaveLoader loader;
    for (const Case& c : cases) {
        ASSERT_TRUE(loader.start(c.source));
        EXPECT_TRUE(loader.pending());
        EXPECT_EQ(failure(wait(loader)), c.text);
        EXPECT_FALSE(loader.pending());
    }
    EXPECT_EQ(import_files(), 0u);
}

TEST_F(Loader, OpensDatabasesAndImportsVcd) {
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "top", "module");
    wave::add_var(m, top, "a", "wire", wave::add_trace(m, wave::TraceKind::Logic, 1));
    std::vector<uint8_t> scratch;
    for (uint64_t t = 0; t < 100; ++t) {
        uint8_t code = t % 2 ? wave::kLogic1 : wave::kLogic0;
        wave::push_logic_change(m.traces[0], t, std::span(&code, 1), scratch);
    }
    m.end_time = 100;
    std::string vcd;
    wave::write_vcd_text(m, vcd);
    const std::string vcd_path = write("a.vcd", vcd);
    const std::string zvw_path = (dir_ / "a.zvw").string();
    {
        auto w = wave::create_wave_writer(zvw_path, m);
        ASSERT_TRUE(w.has_value());
        ASSERT_TRUE(wave::finish_wave_writer(*w, m, 100).has_value());
    }
    WaveLoader loader;
    for (const std::string& path : {zvw_path, vcd_path}) {
        loader.start(LoadFile{path});
        LoadOutcome o = wait(loader);
        auto* db = std::get_if<wave::WaveFileDb>(&o.result);
        ASSERT_TRUE(db) << failure(o);
        EXPECT_TRUE(db->complete);
        EXPECT_EQ(wave::total_change_count(db->model), 100u);
        EXPECT_EQ(db->model.end_time, 100u);
    }
    // The import was opened with deletion: nothing stays behind.
    EXPECT_EQ(import_files(), 0u);
}

// A second load during an import shows only the second; the import stops and leaves no file.
TEST_F(Loader, ASecondLoadSupersedesAnImport) {
    std::string vcd = "$var wire 1 ! a $end $enddefinitions $end\n";
    for (int t = 0; t < 400000; ++t) vcd += "#" + std::to_string(t) + "\n" + (t % 2 ? "1!\n" : "0!\n");
    const std::string big = write("big.vcd", vcd);
    {
        WaveLoader loader;
        loader.start(LoadFile{big});
        loader.start(LoadDemo{false});
        LoadOutcome o = wait(loader);
        auto* db = std::get_if<wave::WaveFileDb>(&o.result);
        ASSERT_TRUE(db) << failure(o);
        EXPECT_EQ(db->model.end_time, 200000000u);
        EXPECT_FALSE(loader.pending());
        // Escape during an import: the notice names the file, and nothing is left.
        loader.start(LoadFile{big});
        loader.cancel();
        EXPECT_EQ(failure(wait(loader)), "Could not open big.vcd: loading was cancelled");
        loader.start(LoadDemo{true});
        loader.cancel();
        EXPECT_EQ(failure(wait(loader)), "Could not open Stress-test waveform: loading was cancelled");
        {
            WaveLoader dropped;  // dropped with its load running
            dropped.start(LoadFile{big});
        }
    }  // the superseded import may still be removing its file until its loader joins it
    EXPECT_EQ(import_files(), 0u);
}

TEST_F(Loader, SameSource) {
    EXPECT_TRUE(same_source(LoadFile{"/a/b/../c.zvw"}, LoadFile{"/a/c.zvw"}));
    EXPECT_FALSE(same_source(LoadFile{"/a/c.zvw"}, LoadFile{"/a/C.zvw"}));
    EXPECT_TRUE(same_source(LoadDemo{true}, LoadDemo{true}));
    EXPECT_FALSE(same_source(LoadDemo{true}, LoadDemo{false}));
    EXPECT_TRUE(same_source(LoadVhdlDemo{}, LoadVhdlDemo{}));
    EXPECT_FALSE(same_source(LoadVhdlDemo{}, LoadDemo{false}));
}

TEST_F(Loader, TemporaryFolder) {
    auto path = temp_recording_path("import");
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_TRUE(path->starts_with((dir_ / "run" / "vexara").string() + "/import-" + std::to_string(::getpid()) + "-"));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "run" / "vexara").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto second = temp_recording_path("import");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*path, *second);
    // Without XDG_RUNTIME_DIR: a folder of this user's own under TMPDIR; a link there is refused.
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir_.c_str(), 1);
    auto folder = temp_recording_folder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, (dir_ / ("vexara-" + std::to_string(::getuid()))).string());
    fs::remove_all(*folder);
    fs::create_directory_symlink(dir_ / "run", *folder);
    EXPECT_FALSE(temp_recording_folder().has_value());
    ::unsetenv("TMPDIR");
}

uint64_t changes_of(const wave::WaveModel& m, std::string_view path) {
    auto v = wave::find_signal_by_path(m, path);
    return v ? wave::trace_len(m.traces[m.vars[*v].trace]) : UINT64_MAX;
}

TEST(Demo, GeneratedWaveform) {
    auto m = build_demo_waveform(false);
    ASSERT_TRUE(m.has_value());
    struct Count {
        const char* path;
        uint64_t changes;
    };
    for (const Count& c : {Count{"/tb/clk", 40000}, {"/tb/rst", 3}, {"/tb/dut/count[7:0]", 19998},
                           {"/tb/dut/bus_if/data[31:0]", 13327}, {"/tb/dut/bus_if/valid", 8786},
                           {"/tb/dut/bus_if/tri_bus[15:0]", 10625}, {"/tb/dut/state", 939},
                           {"/tb/dut/level", 19596}, {"/tb/dut/wide[127:0]", 2501}, {"/tb/ready", 9999}})
        EXPECT_EQ(changes_of(*m, c.path), c.changes) << c.path;
    EXPECT_EQ(wave::total_change_count(*m), 125774u);
    EXPECT_EQ(m->end_time, 200000000u);
    EXPECT_EQ(m->time_unit, 1000u);
    const wave::Trace& state = m->traces[6];
    EXPECT_EQ(wave::format_value(wave::trace_value_at(state, 0), wave::Radix::of(wave::RadixKind::Hex)), "RESET");
    EXPECT_EQ(wave::trace_time_at(m->traces[8], 2), 85500u);  // wide: U, X, then cycle 8
    auto again = build_demo_waveform(false);
    EXPECT_EQ(wave::total_change_count(*again), 125774u);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(build_demo_waveform(true, &cancel).has_value());
}

TEST(Demo, VhdlDemoSimulated) {
    auto m = run_vhdl_demo();
    ASSERT_TRUE(m.has_value()) << m.error();
    auto v = wave::find_signal_by_path(*m, "/tb/bus_s[7:0]");
    ASSERT_TRUE(v.has_value());
    const wave::Trace& t = m->traces[m->vars[*v].trace];
    std::string seen;
    for (uint64_t i = 0; i < wave::trace_len(t); ++i)
        seen += std::to_string(wave::trace_time_at(t, i) * m->time_unit / 1000000) + ":" +
                wave::format_value(wave::trace_value_at(t, i), wave::Radix::of(wave::RadixKind::Binary)) + " ";
    EXPECT_EQ(seen, "0:ZZZZZZZZ 123:10100101 273:X0X0X1X1 333:00001111 483:ZZZZZZZZ ");
    EXPECT_EQ(m->end_time * m->time_unit, 983000000u);
    EXPECT_NE(m->structure, nullptr);
}

}  // namespace
}  // namespace vexa::gui
