// Runs on the simulation thread, on the real engine, driven over their channels.
#include "gui/sim_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "wave/wave_file.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using Kind = SimPhase::Kind;

constexpr uint64_t kNs = 1'000'000;

// A scratch folder that also holds the temporary files (in its "rt" folder) and the runs'
// recordings (under "cache").
struct Folder {
    fs::path dir;
    std::optional<std::string> kept_runtime, kept_cache;
    explicit Folder(std::string_view name) {
        dir = fs::temp_directory_path() / fmt::format("vexaw-sim-run-{}-{}", name, ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir / "rt");
        fs::create_directories(dir / "cache");
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) kept_runtime = v;
        if (const char* v = std::getenv("XDG_CACHE_HOME")) kept_cache = v;
        ::setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }
    ~Folder() {
        if (kept_runtime) ::setenv("XDG_RUNTIME_DIR", kept_runtime->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        if (kept_cache) ::setenv("XDG_CACHE_HOME", kept_cache->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, std::string_view text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

// What a run said, up to the phase or the end waited for.
struct Seen {
    std::vector<TerminalLine> lines;
    std::optional<sim_event::Finished> finished;
    std::optional<sim_event::Failed> failed;
    std::vector<std::string> recordings;
    SimPhase phase;
    uint64_t time = 0;

    bool has_line(std::string_view text) const {
        for (const auto& l : lines)
            if (l.text == text) return true;
        return false;
    }
};

// Takes events until `until` holds for the newest phase or the thread has ended.
Seen wait_for(SimRun& run, std::function<bool(const SimPhase&)> until) {
    Seen seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        auto event = run.events.recv_for(std::chrono::milliseconds(100));
        if (!event) {
            if (event.error() == platform::RecvError::Closed) break;
            continue;
        }
        if (auto* lines = std::get_if<sim_event::Lines>(&*event))
            for (size_t i = 0; i < lines->batch.size(); ++i)
                seen.lines.push_back({std::string(lines->batch.line(i)), lines->batch.kinds[i]});
        if (auto* time = std::get_if<sim_event::Time>(&*event)) seen.time = time->time;
        if (auto* ready = std::get_if<sim_event::RecordingReady>(&*event)) seen.recordings.push_back(ready->path);
        if (auto* finished = std::get_if<sim_event::Finished>(&*event)) seen.finished = std::move(*finished);
        if (auto* failed = std::get_if<sim_event::Failed>(&*event)) {
            seen.failed = *failed;
            break;
        }
        if (auto* phase = std::get_if<sim_event::Phase>(&*event)) {
            seen.phase = phase->phase;
            if (until(seen.phase)) break;
        }
    }
    return seen;
}
bool is_paused(const SimPhase& p) { return p.kind == Kind::Paused; }
bool is_finished(const SimPhase& p) { return p.kind == Kind::Finished; }
bool never(const SimPhase&) { return false; }

SimRun start(const std::string& path, std::optional<SimCommand> initial, std::optional<std::string> stop = {}) {
    Job job;
    job.path = path;
    job.stop = stop;
    auto run = start_simulation(job, initial);
    EXPECT_TRUE(run.has_value()) << run.error();
    return std::move(*run);
}

SimCommand run_for(uint64_t fs) { return {SimCommand::Kind::RunFor, fs}; }
const SimCommand kContinue{SimCommand::Kind::Continue};

constexpr std::string_view kSteps = R"(
entity tb is end;
architecture a of tb is
begin
  process begin
    wait for 8 ns;
    report "at 8";
    wait for 7 ns;
    wait for 100 ns;
    wait;
  end process;
end;
)";

constexpr std::string_view kClock = R"(
entity tb is end;
architecture a of tb is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns;
end;
)";

TEST(SimRun, RunForPausesAtItsTargetBetweenEvents) {
    Folder f("run-for");
    SimRun run = start(f.write("tb.vhd", kSteps), run_for(10 * kNs));
    Seen first = wait_for(run, is_paused);
    ASSERT_FALSE(first.failed) << first.failed->message;
    EXPECT_EQ(first.phase, (SimPhase{Kind::Paused, 10 * kNs}));
    EXPECT_EQ(first.time, 10 * kNs);
    EXPECT_TRUE(first.has_line("Analyzing 1 files…"));
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines.back().text, "8 ns (delta 0) " + (f.dir / "tb.vhd").string() + ":7:12: note: at 8");
    EXPECT_EQ(first.lines.back().kind, TerminalKind::Note);
    send_sim_command(run, run_for(10 * kNs));
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 20 * kNs}));
    // To the end: the last event is at 115 ns.
    send_sim_command(run, kContinue);
    Seen end = wait_for(run, is_finished);
    ASSERT_TRUE(end.finished);
    EXPECT_TRUE(std::regex_match(end.finished->text,
                                 std::regex(R"(Simulation of work\.tb ended at 115 ns \(nothing left to simulate\) after \d+\.\d\d s)")))
        << end.finished->text;
    EXPECT_FALSE(end.finished->failed);
    // The waves went to the file the run announced, complete now.
    EXPECT_FALSE(end.finished->waveform.has_value());
    ASSERT_EQ(first.recordings.size(), 1u);
    EXPECT_TRUE(std::regex_match(first.recordings[0],
                                 std::regex(fmt::format("{}/cache/vexara/recordings/run-{}-[0-9]+\\.zvw", f.dir.string(), ::getpid()))))
        << first.recordings[0];
    auto db = wave::open_wave_file(first.recordings[0]);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_TRUE(db->complete);
    // After the end, Continue does nothing; Restart runs again from 0.
    send_sim_command(run, kContinue);
    send_sim_command(run, {SimCommand::Kind::Restart});
    Seen restarted = wait_for(run, is_paused);
    EXPECT_TRUE(restarted.has_line("Restarted work.tb at 0"));
    // A restart records into a new file.
    ASSERT_EQ(restarted.recordings.size(), 1u);
    EXPECT_NE(restarted.recordings[0], first.recordings[0]);
    EXPECT_EQ(restarted.phase, (SimPhase{Kind::Paused, 0}));
    send_sim_command(run, run_for(10 * kNs));
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 10 * kNs}));
}

TEST(SimRun, RestartAnalysesAgainOnlyWhenASourceChanged) {
    Folder f("restart");
    const std::string tb = f.write("tb.vhd", kSteps);
    const std::string list = f.write("files.f", "tb.vhd\n");
    SimRun run = start(list, run_for(10 * kNs));
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 10 * kNs}));
    const auto restart = [&] {
        send_sim_command(run, {SimCommand::Kind::Restart});
        Seen seen = wait_for(run, is_paused);
        EXPECT_EQ(seen.phase, (SimPhase{Kind::Paused, 0}));
        EXPECT_TRUE(seen.has_line("Restarted work.tb at 0"));
        return seen.has_line("Sources changed; analyzing again");
    };
    EXPECT_FALSE(restart());
    // The same bytes written again, then the older time put back (as `cp -p` restores a file).
    const auto old_time = fs::last_write_time(tb);
    f.write("tb.vhd", kSteps);
    fs::last_write_time(tb, old_time + std::chrono::seconds(1));  // past a coarse clock's tick
    EXPECT_TRUE(restart());
    EXPECT_FALSE(restart());
    fs::last_write_time(tb, old_time);
    EXPECT_TRUE(restart());
    // The list itself counts.
    f.write("files.f", "tb.vhd\n\n");
    EXPECT_TRUE(restart());
    // A restart whose analysis fails leaves the run where it stood, and says why.
    send_sim_command(run, run_for(10 * kNs));
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 10 * kNs}));
    f.write("tb.vhd", "entity tb is end;\narchitecture a of tb is begin nothing <= 1; end;\n");
    send_sim_command(run, {SimCommand::Kind::Restart});
    Seen failed = wait_for(run, is_paused);
    EXPECT_FALSE(failed.failed);
    EXPECT_EQ(failed.phase, (SimPhase{Kind::Paused, 10 * kNs}));
    ASSERT_FALSE(failed.lines.empty());
    EXPECT_EQ(failed.lines.back().text, "the run was not restarted: analysis failed with 1 error");
    EXPECT_EQ(failed.lines.back().kind, TerminalKind::Failure);
    send_sim_command(run, run_for(10 * kNs));
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 20 * kNs}));
    // Mended, it restarts.
    f.write("tb.vhd", kSteps);
    EXPECT_TRUE(restart());
}

TEST(SimRun, RecordsInMemoryWhenNoFileCanBeMade) {
    Folder f("memory");
    f.write("cache/vexara", "not a folder");
    SimRun run = start(f.write("clock.vhd", kClock), kContinue, "100 ns");
    Seen end = wait_for(run, is_finished);
    ASSERT_TRUE(end.finished);
    EXPECT_TRUE(end.recordings.empty());
    bool told = false;
    const std::string said = fmt::format("cannot access {}/cache/vexara: it is not a folder; recording in memory instead",
                                         f.dir.string());
    for (const auto& l : end.lines) told |= l.text == said && l.kind == TerminalKind::Simulator;
    EXPECT_TRUE(told);
    ASSERT_TRUE(end.finished->waveform);
    EXPECT_FALSE(end.finished->waveform->traces.empty());
}

TEST(SimRun, OverTheMemoryLimitTheRunStopsAndTheProcessGoesOn) {
    Folder f("memory-limit");
    Job job;
    job.path = f.write("clock.vhd", kClock);  // runs without end
    auto run = start_simulation(job, kContinue, {}, api::MemoryLimit{1, uint64_t{1} << 30});
    ASSERT_TRUE(run.has_value());
    Seen end = wait_for(*run, [](const SimPhase&) { return false; });
    ASSERT_TRUE(end.finished);
    EXPECT_TRUE(end.finished->failed);
    EXPECT_TRUE(std::regex_match(end.finished->text,
                                 std::regex(R"(error: the simulation uses \d+ MiB of the machine's 1024 MiB; stopped so that the window keeps running)")))
        << end.finished->text;
    EXPECT_TRUE(end.has_line(end.finished->text));
    ASSERT_TRUE(end.failed);
    EXPECT_TRUE(end.failed->message.empty());
}

TEST(SimRun, ARecordingThatCannotBeWrittenSaysSoAndTheRunGoesOn) {
    Folder f("full");
    const std::string clock = f.write("clock.vhd", kClock);
    // Files of this process may not grow past 16 KiB while the run records, as on a full disk.
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The pause hands the waves to the file; the next step finds the write failed.
    SimRun run = start(clock, run_for(10'000'000'000'000), "20 ms");
    Seen end = wait_for(run, is_paused);
    send_sim_command(run, kContinue);
    Seen rest = wait_for(run, is_finished);
    end.lines.insert(end.lines.end(), rest.lines.begin(), rest.lines.end());
    end.finished = std::move(rest.finished);
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(end.finished);
    EXPECT_TRUE(end.finished->text.starts_with("Simulation of work.tb ended at 20 ms (stop time reached)")) << end.finished->text;
    ASSERT_EQ(end.recordings.size(), 1u);
    size_t told = 0;
    const std::regex said(fmt::format(R"(error: the run's recording could not be written \({}\): .+; the waves stop at .+)",
                                      end.recordings[0]));
    for (const auto& l : end.lines) told += l.kind == TerminalKind::Error && std::regex_match(l.text, said);
    EXPECT_EQ(told, 1u);
}

TEST(SimRun, TheLaterOfTwoSpellingsOfAGenericHolds) {
    Folder f("generics");
    Job job;
    job.path = f.write("tb.vhd", R"(
entity tb is generic (width : integer := 1); end;
architecture a of tb is
begin
  process begin report "width " & integer'image(width); wait; end process;
end;
)");
    job.generics = {{"WIDTH", "8"}, {"width", "16"}};
    auto run = start_simulation(job, kContinue);
    ASSERT_TRUE(run.has_value());
    Seen end = wait_for(*run, is_finished);
    bool said = false;
    for (const auto& l : end.lines) said |= l.text.ends_with("note: width 16");
    EXPECT_TRUE(said);
}

TEST(SimRun, EndsOfARun) {
    Folder f("ends");
    {
        // RunFor past the stop time ends the run there instead of pausing.
        SimRun run = start(f.write("clock.vhd", kClock), run_for(250 * kNs), "300 ns");
        Seen paused = wait_for(run, is_paused);
        EXPECT_EQ(paused.phase, (SimPhase{Kind::Paused, 250 * kNs}));
        // The waves so far are in the file while the run pauses.
        ASSERT_EQ(paused.recordings.size(), 1u);
        auto db = wave::open_wave_file(paused.recordings[0]);
        ASSERT_TRUE(db) << db.error().message;
        EXPECT_FALSE(db->complete);
        // The 250 ns step ran whole: the file comes to hold it, up to just past it (the writer
        // has its own thread).
        const uint64_t unit = std::max<uint64_t>(db->model.time_unit, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((!db->synced_until || *db->synced_until * unit < 250 * kNs + 1) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(wave::refresh_wave_file(*db));
        }
        ASSERT_TRUE(db->synced_until);
        EXPECT_EQ(*db->synced_until * unit, 250 * kNs + 1);
        send_sim_command(run, run_for(100 * kNs));
        Seen end = wait_for(run, is_finished);
        ASSERT_TRUE(end.finished);
        EXPECT_TRUE(std::regex_match(end.finished->text,
                                     std::regex(R"(Simulation of work\.tb ended at 300 ns \(stop time reached\) after \d+\.\d\d s)")))
            << end.finished->text;
        EXPECT_EQ(end.phase, (SimPhase{Kind::Finished, 0, false}));
    }
    struct Case {
        const char* body;
        const char* reason;
        bool failed;
    };
    for (const Case& c : {Case{"std.env.stop(3);", "stopped with status 3", true},
                          Case{"std.env.stop(0);", "stopped", false},
                          Case{"report \"bad\" severity error; std.env.stop(0);", "stopped", true}}) {
        const std::string text = fmt::format("entity tb is end;\narchitecture a of tb is\nbegin\n  process begin\n"
                                             "    wait for 4 ns;\n    {}\n    wait;\n  end process;\nend;\n",
                                             c.body);
        SimRun run = start(f.write("stop.vhd", text), kContinue);
        Seen end = wait_for(run, is_finished);
        ASSERT_TRUE(end.finished) << c.body;
        EXPECT_TRUE(end.finished->text.starts_with(fmt::format("Simulation of work.tb ended at 4 ns ({}) after ", c.reason)))
            << end.finished->text;
        EXPECT_EQ(end.finished->failed, c.failed) << c.body;
        EXPECT_EQ(end.phase, (SimPhase{Kind::Finished, 0, c.failed}));
    }
}

TEST(SimRun, StopsByTheUser) {
    Folder f("stop");
    const std::string clock = f.write("clock.vhd", kClock);
    for (bool close : {false, true}) {
        // With no initial command the run pauses at 0 and waits.
        SimRun run = start(clock, std::nullopt);
        EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 0}));
        if (close) run.commands = {};
        else stop_simulation(run);
        Seen end = wait_for(run, never);
        ASSERT_TRUE(end.finished) << close;
        EXPECT_EQ(end.finished->text, "stopped by the user at 0");
        EXPECT_FALSE(end.finished->failed);
        ASSERT_TRUE(end.failed);
        EXPECT_EQ(end.failed->message, "");
        EXPECT_FALSE(end.failed->failed);
    }
    // An endless loop without a wait ends on Stop; a pause before it is cleared when the run goes on.
    SimRun run = start(f.write("loop.vhd", R"(
entity tb is end;
architecture a of tb is
begin
  process
    variable n : integer := 0;
  begin
    wait for 3 ns;
    loop
      n := (n + 1) mod 7;
    end loop;
  end process;
end;
)"), std::nullopt);
    EXPECT_EQ(wait_for(run, is_paused).phase, (SimPhase{Kind::Paused, 0}));
    run.flags.request_pause();
    send_sim_command(run, kContinue);
    EXPECT_EQ(wait_for(run, [](const SimPhase& p) { return p.kind == Kind::Running; }).phase.kind, Kind::Running);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop_simulation(run);
    Seen end = wait_for(run, never);
    ASSERT_TRUE(end.finished);
    EXPECT_EQ(end.finished->text, "stopped by the user at 3 ns");
    ASSERT_TRUE(end.failed);
    EXPECT_EQ(end.failed->message, "");
}

TEST(SimRun, PreparationFailures) {
    Folder f("prepare");
    const std::string a = f.write("a.vhd", "entity a is end;\narchitecture x of a is begin end;\n");
    const std::string c = f.write("c.vhd", "entity c is end;\narchitecture x of c is begin end;\n");
    const std::string missing = (f.dir / "missing.vhd").string();
    const std::string list = f.write("files.f", "a.vhd\nmissing.vhd\nc.vhd\n");
    ASSERT_EQ(::mkfifo((f.dir / "fifo.vhd").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((f.dir / "fifo.vexaproj").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((f.dir / "fifo.f").c_str(), 0600), 0);
    const std::string two_errors = f.write("errors.vhd", R"(
entity tb is end;
architecture a of tb is
begin
  process begin
    nothing_1 := 1;
    nothing_2 := 2;
    wait;
  end process;
end;
)");
    const std::string compat = f.write("compat.vhd", R"(
entity tb is end;
architecture a of tb is
  constant d : time := 10ns;
begin
  process begin
    nothing_1 := 1;
    wait;
  end process;
end;
)");
    const std::string package = f.write("pkg.vhd", "package p is\n  constant k : integer := 1;\nend package;\n");
    const std::string generic = f.write("generic.vhd", "entity tb is\n  generic (n : integer);\nend;\narchitecture a of tb is begin end;\n");
    struct Case {
        std::string path;
        std::string failure;
        std::vector<std::string> lines;  // among the lines before it
    };
    for (const Case& c : {Case{list, "cannot access " + missing + ": No such file or directory", {"Analyzing 3 files…"}},
                          Case{(f.dir / "fifo.vhd").string(), "cannot access " + (f.dir / "fifo.vhd").string() + ": not a regular file", {}},
                          Case{(f.dir / "fifo.vexaproj").string(), "cannot access " + (f.dir / "fifo.vexaproj").string() + ": not a regular file", {}},
                          Case{(f.dir / "fifo.f").string(), (f.dir / "fifo.f").string() + " is a FIFO, not a file", {}},
                          Case{two_errors, "analysis failed with 2 errors", {}},
                          Case{compat,
                               "analysis failed with 2 errors, 1 of them of code the LRM forbids whose meaning is "
                               "clear (missing-separator), which compatibility mode accepts (the Run dialog's "
                               "Compatibility mode, or vexaw --run ... --compat)",
                               {}},
                          Case{package, "no entity was analyzed", {}},
                          Case{generic, "elaboration of work.tb failed", {}}}) {
        SimRun run = start(c.path, kContinue);
        Seen end = wait_for(run, never);
        ASSERT_TRUE(end.failed) << c.path;
        EXPECT_EQ(end.failed->message, c.failure);
        EXPECT_TRUE(end.failed->failed);
        EXPECT_FALSE(end.finished);
        for (const std::string& line : c.lines) EXPECT_TRUE(end.has_line(line)) << line;
        if (c.path == generic) {
            ASSERT_FALSE(end.lines.empty());
            EXPECT_TRUE(end.lines.back().text.starts_with("error: ")) << end.lines.back().text;
            EXPECT_EQ(end.lines.back().kind, TerminalKind::Error);
        }
        if (c.path == two_errors) {
            size_t errors = 0;
            for (const auto& l : end.lines) errors += l.kind == TerminalKind::Error && l.text.starts_with("error");
            EXPECT_EQ(errors, 2u);
        }
    }
    (void)a;
    (void)c;
    // In compatibility mode the separator is accepted, as a warning.
    Job job;
    job.path = f.write("lenient.vhd", "entity tb is end;\narchitecture a of tb is\n  constant d : time := 10ns;\nbegin\nend;\n");
    job.compat = true;
    auto run = start_simulation(job, kContinue);
    ASSERT_TRUE(run);
    Seen end = wait_for(*run, is_finished);
    ASSERT_TRUE(end.finished) << (end.failed ? end.failed->message : "");
    EXPECT_FALSE(end.finished->failed);
    bool warned = false;
    for (const auto& l : end.lines) warned |= l.kind == TerminalKind::Warning && l.text.starts_with("warning");
    EXPECT_TRUE(warned);
}

TEST(SimRun, DrainTakesABoundedShareAndKeepsTheNewestTimeAndPhase) {
    SimRun run;
    auto [sender, receiver] = platform::make_channel<SimEvent>();
    run.events = std::move(receiver);
    for (uint64_t i = 1; i <= 1000; ++i) {
        (void)sender.send(sim_event::Time{i});
        if (i % 400 == 0) (void)sender.send(sim_event::Phase{{Kind::Paused, i}});
    }
    (void)sender.send(sim_event::Phase{{Kind::Running}});
    TerminalBatch batch;
    for (int i = 0; i < 3; ++i) batch.add(fmt::format("line {}", i), TerminalKind::Output);
    run.lines_in_flight->fetch_add(3);
    (void)sender.send(sim_event::Lines{std::move(batch)});
    Terminal t;
    // The count bound alone: no time bound that a loaded machine could meet first.
    SimDrain first = drain_sim_events(run, t, 1002, std::chrono::hours(1));
    EXPECT_TRUE(first.more);
    EXPECT_EQ(run.time, 1000u);
    EXPECT_EQ(run.phase, (SimPhase{Kind::Paused, 800}));
    EXPECT_EQ(first.paused_at, 800u);
    EXPECT_TRUE(t.lines.empty());
    SimDrain second = drain_sim_events(run, t);
    EXPECT_FALSE(second.ended);
    EXPECT_EQ(run.phase, (SimPhase{Kind::Running}));
    EXPECT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(*run.lines_in_flight, 0u);
    // The end: the status text as a line of its kind; an empty Failed adds nothing.
    (void)sender.send(sim_event::Finished{"Simulation of work.tb ended", std::nullopt, true});
    (void)sender.send(sim_event::Failed{});
    SimDrain end = drain_sim_events(run, t);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, (std::pair<std::string, bool>("Simulation of work.tb ended", true)));
    EXPECT_EQ(t.lines.size(), 4u);
    EXPECT_EQ(t.lines.back().kind, TerminalKind::Failure);
    // A thread gone without its last message ends the run as well.
    sender = {};
    EXPECT_TRUE(drain_sim_events(run, t).ended);
}

TEST(SimRun, ARunWaitsWhileTheWindowLags) {
    Folder f("lag");
    SimRun run = start(f.write("many.vhd", R"(
entity tb is end;
architecture a of tb is
begin
  process begin
    for i in 1 to 210000 loop
      report "line";
    end loop;
    wait;
  end process;
end;
)"), kContinue);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (*run.lines_in_flight < kMaxLinesInFlight && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(*run.lines_in_flight, kMaxLinesInFlight);
    Terminal t;
    std::optional<std::pair<std::string, bool>> status;
    while (!status && std::chrono::steady_clock::now() < deadline) {
        SimDrain d = drain_sim_events(run, t);
        if (d.status) status = d.status;
        EXPECT_FALSE(d.ended);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->first.starts_with("Simulation of work.tb ended at 0 (nothing left to simulate)")) << status->first;
    EXPECT_EQ(t.lines.size(), kTerminalMaxLines);
    EXPECT_EQ(t.lines.back().text, status->first);
    EXPECT_EQ(dropped_note(t), "10004 earlier lines dropped (the terminal keeps the last 200000)");
    // Stop ends the wait.
    SimRun again = start((f.dir / "many.vhd").string(), kContinue);
    while (*again.lines_in_flight < kMaxLinesInFlight && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop_simulation(again);
    Seen end = wait_for(again, never);
    ASSERT_TRUE(end.finished);
    EXPECT_EQ(end.finished->text, "stopped by the user at 0");
    EXPECT_TRUE(end.failed);
}

TEST(SimRun, CleansOldRecordingsOnly) {
    Folder f("clean");
    const fs::path d = f.dir / "rt";
    const int64_t now = 2'000'000'000;
    struct Case {
        const char* name;
        int64_t age_hours;  // negative: in the future
        bool deleted;
    };
    const Case cases[] = {{"run-1-0.zvw", 25, true},   {"import-1-1.zvw", 25, true}, {"run-1-2.zvw", 23, false},
                          {"run-1-3.zvw", -2, false},  {"Run-1-0.zvw", 25, false},   {"run-1-0.vcd", 25, false},
                          {"other.zvw", 25, false}};
    for (const Case& c : cases) {
        f.write(fmt::format("rt/{}", c.name), "x");
        const timespec times[2] = {{now - c.age_hours * 3600, 0}, {now - c.age_hours * 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (d / c.name).c_str(), times, 0), 0);
    }
    // A link keeps its target and stays itself.
    fs::create_symlink(d / "other.zvw", d / "run-9-9.zvw");
    const timespec old[2] = {{now - 30 * 3600, 0}, {now - 30 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (d / "run-9-9.zvw").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(clean_temp_recordings(d.string(), now), 2u);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(d / c.name), !c.deleted) << c.name;
    EXPECT_TRUE(fs::is_symlink(d / "run-9-9.zvw"));
    EXPECT_EQ(clean_temp_recordings((d / "none").string(), now), 0u);
}

TEST(SimRun, AnErrorInTheRunFailsIt) {
    Folder f("error");
    SimRun run = start(f.write("tb.vhd", R"(
entity tb is end;
architecture a of tb is
  type arr is array (0 to 3) of integer;
begin
  process
    variable v : arr := (others => 0);
    variable i : integer := 2;
  begin
    wait for 6 ns;
    i := i + 5;
    v(i) := 1;
    wait;
  end process;
end;
)"), kContinue);
    Seen end = wait_for(run, is_finished);
    ASSERT_TRUE(end.finished) << (end.failed ? end.failed->message : "");
    ASSERT_FALSE(end.lines.empty());
    EXPECT_EQ(end.lines.back().kind, TerminalKind::Failure);
    EXPECT_TRUE(end.lines.back().text.starts_with("6 ns (delta 0): failure: [")) << end.lines.back().text;
    EXPECT_TRUE(end.finished->text.starts_with("Simulation of work.tb ended at 6 ns (stopped) after ")) << end.finished->text;
    EXPECT_TRUE(end.finished->failed);
    EXPECT_EQ(end.phase, (SimPhase{Kind::Finished, 0, true}));
}

TEST(SimRun, ProjectSettings) {
    Folder f("project");
    f.write("tb.vhd", R"(
entity tb is
  generic (n : integer := 1);
end;
architecture a of tb is
  constant d : time := 10ns;
begin
  process begin
    wait for d;
    report "n is " & integer'image(n) severity warning;
    wait;
  end process;
end;
entity other is end;
architecture a of other is begin end;
)");
    const std::string project = f.write("p.vexaproj",
                                        "vexa-project 1\nsource tb.vhd\ntop work.tb\ngeneric n=5\nstop-time 20 ns\n"
                                        "warn missing-separator\nexit-level warning\nnative-code off\n");
    SimRun run = start(project, kContinue);
    Seen end = wait_for(run, is_finished);
    ASSERT_TRUE(end.finished) << (end.failed ? end.failed->message : "");
    EXPECT_TRUE(end.has_line("10 ns (delta 0) " + (f.dir / "tb.vhd").string() + ":10:12: warning: n is 5"));
    EXPECT_TRUE(end.finished->text.starts_with("Simulation of work.tb ended at 10 ns (nothing left to simulate)"))
        << end.finished->text;
    // A warning fails the run at the project's exit level.
    EXPECT_TRUE(end.finished->failed);
}

// With native code on, the JIT's trace names each unit it compiles; a project's `native-code off`
// compiles none, the thresholds at their lowest.
TEST(SimRun, NativeCodeOffCompilesNothing) {
    Folder f("native");
    f.write("tb.vhd", R"(
entity tb is end;
architecture a of tb is
  signal clk : bit := '0';
  signal n : integer := 0;
begin
  clk <= not clk after 1 ns when now < 40 ns;
  process (clk) begin
    if clk = '1' then n <= n + 1; end if;
  end process;
end;
)");
    struct Env {
        const char* name;
        std::optional<std::string> kept;
    } env[] = {{"VEXA_JIT_HOT"}, {"VEXA_JIT_TRACE"}, {"VEXA_JIT_CACHE"}};
    for (Env& e : env) {
        if (const char* v = std::getenv(e.name)) e.kept = v;
    }
    ::setenv("VEXA_JIT_HOT", "1", 1);
    ::setenv("VEXA_JIT_TRACE", "1", 1);
    ::setenv("VEXA_JIT_CACHE", "off", 1);
    auto trace_of = [&](const char* native) {
        const std::string project = f.write(
            "p.vexaproj", fmt::format("vexa-project 1\nsource tb.vhd\ntop work.tb\nnative-code {}\n", native));
        testing::internal::CaptureStderr();
        {
            SimRun run = start(project, kContinue);
            Seen end = wait_for(run, is_finished);
            EXPECT_TRUE(end.finished) << native;
        }
        return testing::internal::GetCapturedStderr();
    };
    const std::string on = trace_of("on");
    const std::string off = trace_of("off");
    for (Env& e : env) {
        if (e.kept) ::setenv(e.name, e.kept->c_str(), 1);
        else ::unsetenv(e.name);
    }
    EXPECT_NE(on.find("[jit] process /tb/"), std::string::npos) << on;
    EXPECT_EQ(off.find("[jit]"), std::string::npos) << off;
}

TEST(SimRun, StopTimes) {
    EXPECT_EQ(parse_stop_time("10 \xC2\xB5s"), parse_stop_time("10 us"));
    EXPECT_EQ(parse_stop_time("250 ns"), 250 * kNs);
    EXPECT_EQ(parse_stop_time("ten").error(), "`ten` is not a time (such as 10 us or 250 ns)");
    Job job;
    job.path = "/nowhere/tb.vhd";
    job.stop = "ten";
    auto refused = start_simulation(job, kContinue);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "`ten` is not a time (such as 10 us or 250 ns)");
}

}  // namespace
}  // namespace vexa::gui
