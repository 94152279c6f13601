// Figures of GUI runs, headless, on the real engine (bench/gui_runs.sh runs it):
//   vexa_bench_gui_runs latency FREE.vhd     pause and stop latency of a busy run
//   vexa_bench_gui_runs phase DESIGN.vhd STOP the run phase of a run to a stop time
//   vexa_bench_gui_runs lines DESIGN.vhd     the worst frame update while lines arrive, the run's time
//   vexa_bench_gui_runs filter N              a filter keystroke over N stored lines
//   vexa_bench_gui_runs defaults DESIGN.vhd TOP the default-values table a recording keeps
// VEXA_BENCH_FRAMES=1 prints each new worst frame of `lines` as it comes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "api/simulation.h"
#include "gui/sim_run.h"
#include "platform/file.h"
#include "sim/default_values.h"
#include "sim/layouts.h"
#include "vhdl-sema/design.h"
#include "gui/terminal.h"

using namespace vexa::gui;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

SimRun start(const std::string& path, std::optional<SimCommand> initial, std::optional<std::string> stop = {}) {
    Job job;
    job.path = path;
    job.stop = stop;
    auto run = start_simulation(job, initial);
    if (!run) {
        std::fprintf(stderr, "%s\n", run.error().c_str());
        std::exit(1);
    }
    return std::move(*run);
}

// Drains like a frame every `frame` until `until` holds; gives the worst drain.
size_t g_frames = 0, g_slow_frames = 0;  // drains, and those over 8 ms

Clock::duration frames(SimRun& run, Terminal& t, bool (*until)(const SimRun&, const SimDrain&),
                       std::chrono::milliseconds frame = std::chrono::milliseconds(0)) {
    Clock::duration worst{};
    for (;;) {
        const auto a = Clock::now();
        timespec c0{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        SimDrain d = drain_sim_events(run, t);
        (void)visible_lines(t);
        const auto took = Clock::now() - a;
        if (took > worst && std::getenv("VEXA_BENCH_FRAMES")) {
            timespec c1{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            fmt::print(stderr, "frame {}: {:.2f} ms ({:.2f} ms on the CPU), {} lines, {} dropped\n", g_frames, ms(took),
                       (c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6, t.lines.size(), t.dropped);
        }
        worst = std::max(worst, took);
        ++g_frames;
        if (took > std::chrono::milliseconds(8)) ++g_slow_frames;
        if (until(run, d)) return worst;
        // As the window: another frame at once while events wait.
        if (frame.count() && !d.more) std::this_thread::sleep_for(frame);
        else std::this_thread::yield();
    }
}

bool running(const SimRun& r, const SimDrain&) { return r.phase.kind == SimPhase::Kind::Running; }
bool paused(const SimRun& r, const SimDrain&) { return r.phase.kind == SimPhase::Kind::Paused; }
bool finished(const SimRun& r, const SimDrain& d) { return d.ended || r.phase.kind == SimPhase::Kind::Finished; }
bool ended(const SimRun&, const SimDrain& d) { return d.ended; }

int latency(const std::string& path) {
    Terminal t;
    SimRun run = start(path, SimCommand{SimCommand::Kind::Continue});
    frames(run, t, running);
    double worst_pause = 0, sum = 0;
    constexpr int kTimes = 10;
    for (int i = 0; i < kTimes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto a = Clock::now();
        run.flags.request_pause();
        frames(run, t, paused);
        const double d = ms(Clock::now() - a);
        worst_pause = std::max(worst_pause, d);
        sum += d;
        send_sim_command(run, SimCommand{SimCommand::Kind::Continue});
        frames(run, t, running);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto a = Clock::now();
    stop_simulation(run);
    frames(run, t, ended);
    fmt::print("pause: {:.2f} ms on average, {:.2f} ms at worst over {} pauses; stop: {:.2f} ms\n", sum / kTimes,
               worst_pause, kTimes, ms(Clock::now() - a));
    return 0;
}

int phase(const std::string& path, const std::string& stop) {
    Terminal t;
    SimRun run = start(path, SimCommand{SimCommand::Kind::Continue}, stop);
    frames(run, t, running);
    const auto a = Clock::now();
    frames(run, t, finished, std::chrono::milliseconds(16));
    fmt::print("run phase: {:.0f} ms from Running to Finished\n", ms(Clock::now() - a));
    for (const TerminalLineView l : t.lines)
        if (l.text.starts_with("Simulation of")) fmt::print("{}\n", l.text);
    return 0;
}

int lines(const std::string& path) {
    Terminal t;
    const auto a = Clock::now();
    SimRun run = start(path, SimCommand{SimCommand::Kind::Continue});
    const Clock::duration worst = frames(run, t, finished, std::chrono::milliseconds(16));
    fmt::print("lines: {} stored, {} dropped; worst frame's drain {:.2f} ms ({} of {} frames over 8 ms); the whole run {:.0f} ms\n",
               t.lines.size(), t.dropped, ms(worst), g_slow_frames, g_frames, ms(Clock::now() - a));
    if (auto note = dropped_note(t)) fmt::print("{}\n", *note);
    return 0;
}

int filter(size_t n) {
    Terminal t;
    std::vector<std::string> copies;  // the reference's own texts, one string each
    for (size_t i = 0; i < n; ++i) {
        TerminalLine line{fmt::format("{} ns (delta 0) tb.vhd:12:5: {}: line {}", i, i % 7 ? "note" : "warning", i),
                          i % 7 ? TerminalKind::Note : TerminalKind::Warning};
        copies.push_back(line.text);
        push_terminal_line(t, line);
    }
    (void)visible_lines(t);
    // Keystrokes as the Terminal tab takes them: the list is looked at again after each.
    double worst = 0;
    std::string each;
    for (const char* typed : {"w", "wa", "war", "warn", "warning", "", "line 1999"}) {
        const auto a = Clock::now();
        t.filter = typed;
        const size_t shown = visible_lines(t).size();
        const double took = ms(Clock::now() - a);
        worst = std::max(worst, took);
        each += fmt::format(" \"{}\" {:.2f} ms ({} lines);", typed, took, shown);
    }
    // A filter pasted whole, or a list built again: every line looked at.
    const auto b = Clock::now();
    t.filter = "warning";
    t.visible.reset();
    (void)visible_lines(t);
    const double whole = ms(Clock::now() - b);
    // The reference in the same run: one std::string::find over every text.
    const auto a = Clock::now();
    size_t found = 0;
    for (const std::string& text : copies) found += text.find("warning") != std::string::npos;
    const double reference = ms(Clock::now() - a);
    fmt::print("filter: the worst keystroke over {} lines took {:.2f} ms, a whole rebuild {:.2f} ms (a plain find over "
               "the texts: {:.2f} ms, {} found)\n  keystrokes:{}\n",
               n, worst, whole, reference, found, each);
    return 0;
}

// The default-values table of a design's shown signals: its bytes, and the time it takes beside
// the recording layouts of the same signals (the reference, made at the same preparation).
int defaults(const std::string& path, const std::string& top) {
    auto text = vexa::platform::read_regular_file(path, uint64_t{1} << 28);
    if (!text) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    auto design = std::make_unique<vexa::sema::Design>(vexa::sema::new_design(vexa::sema::VhdlVersion::Vhdl2008));
    vexa::sema::add_source_file(*design, "work", path, std::move(*text), false, vexa::sema::VhdlVersion::Vhdl2008);
    auto sim = vexa::api::build_simulation(std::move(design), top, {});
    if (!sim) {
        std::fprintf(stderr, "%s\n", sim.error().display().c_str());
        return 1;
    }
    const auto a = Clock::now();
    const auto layouts = vexa::sim::signal_trace_layouts(sim->core);
    const auto b = Clock::now();
    const vexa::sim::SignalDefaults table = vexa::sim::signal_default_values(sim->core);
    const auto c = Clock::now();
    size_t with_value = 0;
    for (size_t i = 0; i < table.offsets.size(); ++i) with_value += table.offsets[i] != vexa::sim::SignalDefaults::kNone;
    fmt::print("defaults: {} of {} signals, {} bytes of values, {} bytes in all; made in {:.2f} ms (the recording "
               "layouts of the same signals: {:.2f} ms, {} layouts)\n",
               with_value, table.offsets.size(), table.bytes.size(), table.size_bytes(), ms(c - b), ms(b - a),
               layouts.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "latency" && argc == 3) return latency(argv[2]);
    if (mode == "phase" && argc == 4) return phase(argv[2], argv[3]);
    if (mode == "lines" && argc == 3) return lines(argv[2]);
    if (mode == "filter" && argc == 3) return filter(std::stoul(argv[2]));
    if (mode == "defaults" && argc == 4) return defaults(argv[2], argv[3]);
    std::fprintf(stderr, "usage: vexa_bench_gui_runs latency FREE.vhd | phase DESIGN.vhd STOP | lines DESIGN.vhd | filter N | defaults DESIGN.vhd TOP\n");
    return 2;
}
