// Runs of the real program killed with SIGKILL at seeded random moments: the waveform database
// they leave opens, and holds every change up to its last sync point with no gap.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

pid_t spawn_vexa(const std::filesystem::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {VEXA_PROGRAM, "--wave", "k.zvw", "--no-summary", "clock.vhd"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VEXA_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

TEST(Killed, TheWaveformDatabaseOpensWithEverySyncPoint) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexa_killed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clock.vhd") << kClock;
    std::mt19937 rng(20261229);
    std::uniform_int_distribution<int> delay_ms(150, 900);
    int synced_runs = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::filesystem::remove(folder / "k.zvw");
        const pid_t pid = spawn_vexa(folder);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        auto db = wave::open_wave_db((folder / "k.zvw").string());
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_FALSE(db->complete);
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
    // Most runs got past their first sync point.
    EXPECT_GE(synced_runs, 10);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexa::api
