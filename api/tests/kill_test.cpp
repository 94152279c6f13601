// Runs of the real program killed with SIGKILL at seeded random moments: the waveform database
// they leave opens, and holds every change up to its last sync point with no gap. Runs
// interrupted with SIGINT leave a VCD file complete up to the interrupt time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/tests/spawn_vexa.h"
#include "wave/reader.h"

namespace vexa::api {
namespace {

constexpr const char* kClock = R"(entity clock is end entity;
architecture a of clock is
  signal clk : bit := '0';
  signal count : natural := 0;
begin
  clk <= not clk after 1 ns;
  count <= count + 1 when clk'event and clk = '1';
end architecture;
)";

// What a VCD file of the clock design holds, read up to its last whole line.
struct ClockVcd {
    bool defined = false;     // the definitions are complete
    bool in_order = true;     // clk's changes are 0, 1, 0, ... at 0 ns, 1 ns, 2 ns, ...
    uint64_t changes = 0;     // of clk
    uint64_t last_time = 0;   // of the last time line
};

ClockVcd read_clock_vcd(const std::filesystem::path& path) {
    std::ostringstream all;
    all << std::ifstream(path).rdbuf();
    std::string text = all.str();
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    ClockVcd out;
    std::istringstream lines(text);
    std::string line, clk_code;
    uint64_t time = 0;
    while (std::getline(lines, line)) {
        if (!out.defined) {
            std::istringstream words(line);
            std::string var, kind, size, code, name;
            if (words >> var >> kind >> size >> code >> name && var == "$var" && name == "clk")
                clk_code = code;
            out.defined = line == "$enddefinitions $end" && !clk_code.empty();
            continue;
        }
        if (line.starts_with('#')) {
            time = out.last_time = std::stoull(line.substr(1));
        } else if (line.size() == 1 + clk_code.size() && line.substr(1) == clk_code) {
            if (time != out.changes * 1'000'000 || line[0] != (out.changes % 2 == 0 ? '0' : '1'))
                out.in_order = false;
            ++out.changes;
        }
    }
    return out;
}

TEST(Killed, TheWaveformDatabaseOpensWithEverySyncPoint) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexa_killed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clock.vhd") << kClock;
    std::mt19937 rng(20261229);
    std::uniform_int_distribution<int> delay_ms(150, 900);
    int synced_runs = 0;
    int vcd_runs = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::filesystem::remove(folder / "k.zvw");
        std::filesystem::remove(folder / "k.vcd");
        const pid_t pid = spawn_vexa(folder, {"--wave", "k.zvw", "--vcd", "k.vcd", "--no-summary", "clock.vhd"},
                                     "/dev/null");
        ASSERT_GT(pid, 0);
        // The random moment counts from the database's creation: a loaded machine (a sanitizer
        // build) may take longer than the delay to start the run.
        for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "k.zvw"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        auto db = wave::open_wave_db((folder / "k.zvw").string());
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_FALSE(db->complete);
        // The VCD file is written as the run goes: what it holds is a whole prefix.
        const ClockVcd vcd = read_clock_vcd(folder / "k.vcd");
        EXPECT_TRUE(vcd.in_order);
        if (vcd.defined && vcd.changes > 1) ++vcd_runs;
        if (!db->synced_until) continue;
        ++synced_runs;
        // clk changes every nanosecond: its trace is whole up to the sync point.
        const wave::WaveVar* clk = nullptr;
        for (const wave::WaveVar& v : db->model.vars)
            if (v.name == "clk") clk = &v;
        ASSERT_NE(clk, nullptr);
        const wave::Trace& trace = db->model.traces[clk->trace];
        ASSERT_GT(db->model.time_unit, 0u);
        const uint64_t step = 1'000'000 / db->model.time_unit;  // 1 ns in the file's unit
        const uint64_t len = wave::trace_len(trace);
        ASSERT_GE(len, 1u);
        for (uint64_t i = 0; i < len; ++i) ASSERT_EQ(wave::trace_time_at(trace, i), i * step) << i;
        EXPECT_GE((len - 1) * step + step, *db->synced_until);
    }
    // Most runs got past their first sync point and wrote changes into the VCD file.
    EXPECT_GE(synced_runs, 10);
    EXPECT_GE(vcd_runs, 10);
    std::filesystem::remove_all(folder);
}

// Femtoseconds of the time of an "interrupted at 12.5 ns" line; none without one.
std::optional<uint64_t> interrupt_time(const std::string& err) {
    const std::string_view lead = "interrupted at ";
    const size_t at = err.find(lead);
    if (at == std::string::npos) return std::nullopt;
    std::istringstream in(err.substr(at + lead.size()));
    std::string number, unit;
    in >> number >> unit;
    const std::pair<std::string_view, uint64_t> units[] = {
        {"fs", 1}, {"ps", 1000}, {"ns", 1000000}, {"\xC2\xB5s", 1000000000}, {"ms", 1000000000000}};
    uint64_t scale = 0;
    for (const auto& [name, fs] : units)
        if (unit == name) scale = fs;
    if (number == "0") return 0;
    if (scale == 0) return std::nullopt;
    const size_t dot = number.find('.');
    uint64_t whole = std::stoull(number.substr(0, dot)) * scale;
    if (dot != std::string::npos) {
        uint64_t place = scale;
        for (char c : number.substr(dot + 1)) whole += (place /= 10) * uint64_t(c - '0');
    }
    return whole;
}

TEST(Interrupted, TheVcdFileIsCompleteToTheInterruptTime) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexa_interrupted_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clock.vhd") << kClock;
    std::mt19937 rng(20261230);
    std::uniform_int_distribution<int> delay_ms(150, 600);
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The last run's file would end the wait below before this run has its handler.
        std::filesystem::remove(folder / "k.vcd");
        const pid_t pid = spawn_vexa(folder, {"--vcd", "k.vcd", "--no-summary", "clock.vhd"}, "/dev/null", "k.err");
        ASSERT_GT(pid, 0);
        // The delay counts from the VCD file's creation, as above.
        for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "k.vcd"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 130);
        std::ostringstream err;
        err << std::ifstream(folder / "k.err").rdbuf();
        const std::optional<uint64_t> stopped = interrupt_time(err.str());
        ASSERT_TRUE(stopped.has_value()) << err.str();
        // clk toggles every nanosecond: each change is there, in order, up to the interrupt time,
        // and the file ends at that time.
        const ClockVcd vcd = read_clock_vcd(folder / "k.vcd");
        ASSERT_TRUE(vcd.defined);
        EXPECT_TRUE(vcd.in_order);
        EXPECT_EQ(vcd.last_time, *stopped);
        ASSERT_GE(vcd.changes, 1u);
        EXPECT_GE(vcd.changes * 1'000'000, *stopped);
    }
    std::filesystem::remove_all(folder);
}

// A signal as soon as the VCD file exists (the recordings starting) stops the run like any other:
// the handler is in place before the files are made.
TEST(Interrupted, AnInterruptAsTheRecordingsStartStopsTheRun) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexa_interrupted_early_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clock.vhd") << kClock;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::filesystem::remove(folder / "k.vcd");
        const pid_t pid = spawn_vexa(folder, {"--vcd", "k.vcd", "--no-summary", "clock.vhd"}, "/dev/null", "k.err");
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 300000 && !std::filesystem::exists(folder / "k.vcd"); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
        std::ostringstream err;
        err << std::ifstream(folder / "k.err").rdbuf();
        EXPECT_TRUE(interrupt_time(err.str()).has_value()) << err.str();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexa::api
