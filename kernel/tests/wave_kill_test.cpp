// A recording whose process is killed at a random moment opens as incomplete and ends at its
// last sync point, where every trace holds all its changes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "kernel/recording.h"
#include "wave/reader.h"
#include "wave/wave_model.h"

namespace vexa::kernel {
namespace {

constexpr uint32_t kSignals = 40;
constexpr uint64_t kPeriod = 1000;

// Signal i toggles every (1 + 97 i) periods: a fast first trace and ever slower ones.
uint64_t spacing(uint32_t i) {
    return (1 + 97 * uint64_t{i}) * kPeriod;
}

class Toggler final : public KernelProcess {
public:
    explicit Toggler(std::vector<DriverId> drivers) : drivers_(std::move(drivers)) {}

    ProcessOutcome run(KernelState& state) override {
        for (uint32_t i = 0; i < drivers_.size(); ++i) {
            if (state.now == 0 || state.now % spacing(i) != 0) continue;
            const uint8_t v = signal_value(state, state.signals[i])[0] == std_logic::L1 ? std_logic::L0
                                                                           : std_logic::L1;
            WaveformElement e{ValueBuf::from_bytes({v}), 0};
            schedule_waveform(state, drivers_[i], std::span<WaveformElement>(&e, 1),
                              DelayMechanism::inertial(), std::nullopt);
        }
        return ProcessOutcome::after(kPeriod);
    }

private:
    std::vector<DriverId> drivers_;
};

Kernel toggle_kernel() {
    KernelDesign d = new_kernel_design();
    for (uint32_t i = 0; i < kSignals; ++i)
        add_signal(d, fmt::format("/top/s{}", i), SignalRepr::logic(1),
                   ValueBuf::from_bytes({std_logic::L0}));
    std::vector<DriverId> drivers;
    ProcessDrivers h = next_process_drivers(d);
    for (uint32_t i = 0; i < kSignals; ++i) drivers.push_back(h.add_driver_part(SignalId{i}, 0, 1));
    DesignProcess p;
    p.name = "toggle";
    p.body = std::make_unique<Toggler>(std::move(drivers));
    append_process(d, std::move(p));
    auto k = build_kernel(std::move(d));
    if (!k) std::abort();
    return std::move(*k);
}

// The child: records until it is killed, after telling the parent the file is created.
[[noreturn]] void record_forever(const std::string& path, int ready_fd) {
    alarm(30);  // never outlive a parent that failed
    Kernel k = toggle_kernel();
    if (!record_to_file(k, path, {})) _exit(3);
    const char byte = 1;
    if (write(ready_fd, &byte, 1) != 1) _exit(4);
    for (;;)
        if (!run_until(k, UINT64_MAX, 1000)) _exit(5);
}

TEST(KilledRecording, EveryTraceReachesTheLastSyncPoint) {
    const std::string path =
        (std::filesystem::temp_directory_path() / fmt::format("vexa-kill-{}.zvw", getpid()))
            .string();
    std::mt19937 rng(2026);
    int synced_late = 0;
    for (int trial = 0; trial < 20; ++trial) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            record_forever(path, fds[1]);
        }
        close(fds[1]);
        char byte = 0;
        ASSERT_EQ(read(fds[0], &byte, 1), 1) << "the child did not start recording";
        close(fds[0]);
        const int delay_ms = 5 + static_cast<int>(rng() % 700);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        const int sig = trial % 2 ? SIGTERM : SIGKILL;
        ASSERT_EQ(kill(child, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial;

        auto db = wave::open_wave_db(path);
        ASSERT_TRUE(db.has_value()) << "trial " << trial << ": " << db.error().message;
        EXPECT_FALSE(db->complete);
        ASSERT_TRUE(db->synced_until.has_value());
        const uint64_t end = *db->synced_until;
        EXPECT_EQ(db->model.end_time, end);
        ASSERT_EQ(db->model.traces.size(), kSignals);
        if (end > 0) ++synced_late;
        for (uint32_t i = 0; i < kSignals; ++i) {
            const wave::Trace& t = db->model.traces[i];
            // The value at 0, then one change per spacing before the sync point.
            const uint64_t expected = end == 0 ? 0 : 1 + (end - 1) / spacing(i);
            ASSERT_EQ(wave::trace_len(t), expected)
                << "trial " << trial << " trace " << i << " sync " << end;
            for (uint64_t j = 0; j < expected; ++j) {
                ASSERT_EQ(wave::trace_time_at(t, j), j * spacing(i));
                const uint8_t code = wave::logic_code_at(wave::trace_value_at(t, j).bytes, 0);
                ASSERT_EQ(code, j % 2 ? wave::kLogic1 : wave::kLogic0);
            }
        }
    }
    // The first time step is flushed at once, so nearly every kill leaves values to see.
    EXPECT_GE(synced_late, 15);
    std::filesystem::remove(path);
}

// The first time step comes late: the initial values reach the file when the initialisation
// ends, so that a run cut off before that step still shows them.
TEST(KilledRecording, InitialValuesAreSyncedWhenTheInitialisationEnds) {
    const std::string path =
        (std::filesystem::temp_directory_path() / fmt::format("vexa-init-{}.zvw", getpid()))
            .string();
    {
        Kernel k = toggle_kernel();
        ASSERT_TRUE(record_to_file(k, path, {}).has_value());
        auto outcome = run_until(k, 0, 1000);  // the initialisation only
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, RunOutcome::StopTime);
        // The writer thread writes when it is idle; the file is read as a killed run leaves it.
        // (A sync point at 0, which keeps nothing, may come first.)
        std::optional<wave::WaveDb> db;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            auto read = wave::open_wave_db(path);
            if (read && read->synced_until.value_or(0) > 0) {
                db = std::move(*read);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(db.has_value()) << "no sync point after time 0";
        EXPECT_FALSE(db->complete);
        EXPECT_EQ(db->synced_until, kPeriod);
        ASSERT_EQ(db->model.traces.size(), kSignals);
        for (const wave::Trace& t : db->model.traces) {
            ASSERT_EQ(wave::trace_len(t), 1u);
            EXPECT_EQ(wave::trace_time_at(t, 0), 0u);
            EXPECT_EQ(wave::logic_code_at(wave::trace_value_at(t, 0).bytes, 0), wave::kLogic0);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vexa::kernel
