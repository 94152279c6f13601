#include "gui/sim_run.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "api/design_setup.h"
#include "api/diagnostics.h"
#include "api/lib.h"
#include "api/live_design.h"
#include "api/memory_watchdog.h"
#include "api/project.h"
#include "gui/editor/run_input.h"
#include "kernel/recording.h"
#include "platform/check.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"
#include "wave/time_text.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vexa::gui {

namespace {
std::atomic<uint32_t> g_recording_counter{0};
}

// What moves into the simulation thread.
struct SimStart {
    platform::Sender<SimEvent> events;
    platform::Receiver<SimCommand> commands;
    std::optional<SimCommand> initial;
    Job job;
    std::function<void()> wake;
    api::StopToken flags;
    std::shared_ptr<std::atomic<uint64_t>> lines_in_flight;
    api::MemoryLimit memory;
};

std::expected<std::string, std::string> temp_recording_folder() {
    std::string folder;
    auto runtime = platform::env_value("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && (*runtime)[0] == '/') {
        folder = *runtime + "/vexara";
    } else {
        auto tmp = platform::env_value("TMPDIR");
        std::string base = tmp && !tmp->empty() && (*tmp)[0] == '/' ? *tmp : std::string("/tmp");
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        folder = fmt::format("{}/vexara-{}", base, platform::user_id());
    }
    if (auto ok = platform::ensure_private_folder(folder); !ok)
        return std::unexpected(fmt::format("the temporary folder {} cannot be used: {}", folder, ok.error()));
    return folder;
}

std::expected<std::string, std::string> run_recording_folder() {
    std::string base;
    if (auto cache = platform::env_value("XDG_CACHE_HOME"); cache && !cache->empty() && (*cache)[0] == '/')
        base = *cache;
    else if (auto home = platform::env_value("HOME"); home && !home->empty() && (*home)[0] == '/')
        base = *home + "/.cache";
    else
        return temp_recording_folder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    (void)::mkdir(base.c_str(), 0700);  // an existing one stays as it is
    for (const std::string& folder : {base + "/vexara", base + "/vexara/recordings"})
        if (auto ok = platform::ensure_private_folder(folder); !ok)
            return std::unexpected(fmt::format("cannot access {}: {}", folder, ok.error()));
    return base + "/vexara/recordings";
}

std::expected<std::string, std::string> temp_recording_path(std::string_view prefix) {
    auto folder = prefix == "run" ? run_recording_folder() : temp_recording_folder();
    if (!folder) return std::unexpected(folder.error());
    std::string last_error;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t n = g_recording_counter.fetch_add(1);
        std::string path = fmt::format("{}/{}-{}-{}.zvw", *folder, prefix, platform::process_id(), n);
        auto made = platform::create_new_file(path);
        if (made) return path;
        last_error = made.error();
    }
    return std::unexpected(fmt::format("no temporary file can be created in {}: {}", *folder, last_error));
}


size_t clean_temp_recordings(const std::string& folder, int64_t now) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    size_t removed = 0;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (!name.ends_with(".zvw") || !(name.starts_with("run-") || name.starts_with("import-"))) continue;
        struct stat st {};
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now < st.st_mtim.tv_sec || now - st.st_mtim.tv_sec < kTempRecordingMaxAge) continue;
        if (::unlinkat(fd, d->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

size_t clean_temp_recordings() {
    const int64_t now = int64_t(::time(nullptr));
    size_t removed = 0;
    if (auto folder = temp_recording_folder()) removed += clean_temp_recordings(*folder, now);
    if (auto folder = run_recording_folder()) removed += clean_temp_recordings(*folder, now);
    return removed;
}

namespace {

using namespace std::chrono;

// Leaves the first `n` lines of `batch` in it and gives the others.
TerminalBatch split_batch(TerminalBatch& batch, size_t n) {
    TerminalBatch rest;
    const uint32_t cut = n ? batch.ends[n - 1] : 0;
    rest.text = batch.text.substr(cut);
    rest.kinds.assign(batch.kinds.begin() + std::ptrdiff_t(n), batch.kinds.end());
    for (size_t i = n; i < batch.size(); ++i) rest.ends.push_back(batch.ends[i] - cut);
    batch.text.resize(cut);
    batch.ends.resize(n);
    batch.kinds.resize(n);
    return rest;
}

// Lines a message carries at most, and its text's bytes at most.
constexpr size_t kBatchLines = 4096;
constexpr size_t kBatchBytes = size_t{256} << 10;

// Where the thread sends: the event channel and the window's wake-up. Lines gather in `pending`
// and go as one message (and one wake-up) when a slice ends, before any other message, or when
// the batch is full.
struct SimEventSink {
    platform::Sender<SimEvent>& events;
    const std::function<void()>& wake;
    const api::StopToken& flags;
    std::atomic<uint64_t>& lines_in_flight;
    TerminalBatch& pending;
    void send(SimEvent event) const {
        flush();
        send_now(std::move(event));
    }
    void line(std::string_view text, TerminalKind kind) const {
        pending.add(text, kind);
        if (pending.size() >= kBatchLines || pending.text.size() >= kBatchBytes) flush();
    }
    // While the window lags kMaxLinesInFlight lines behind, the run waits; after a stop request
    // the lines past the bound are left out.
    void flush() const {
        while (!pending.empty()) {
            const uint64_t in_flight = lines_in_flight.load(std::memory_order_acquire);
            if (in_flight >= kMaxLinesInFlight) {
                if (flags.stop_reason() != api::StopReason::None) {
                    pending = TerminalBatch{};
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // As many lines as the bound leaves room for; the rest waits.
            const uint64_t room = kMaxLinesInFlight - in_flight;
            TerminalBatch rest = room < pending.size() ? split_batch(pending, size_t(room)) : TerminalBatch{};
            lines_in_flight.fetch_add(pending.size(), std::memory_order_acq_rel);
            send_now(sim_event::Lines{std::move(pending)});
            pending = std::move(rest);
        }
    }
    void phase(SimPhase phase) const { send(sim_event::Phase{phase}); }

private:
    void send_now(SimEvent event) const {
        (void)events.send(std::move(event));
        if (wake) wake();
    }
};

double ms_since(steady_clock::time_point start) {
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

// Sends the diagnostics recorded from `from` on as lines; counts the errors, and those that
// compatibility mode accepts with their rules' names.
struct DiagnosticCounts {
    size_t errors = 0;
    size_t compat = 0;
    std::vector<std::string_view> compat_names;
};
void send_diagnostics(const SimEventSink& sink, const sema::Design& design, size_t from, DiagnosticCounts& counts) {
    for (size_t i = from; i < design.diagnostics.size(); ++i) {
        const sema::RecordedDiagnostic& d = design.diagnostics[i];
        const bool error = d.diagnostic.level == syntax::DiagLevel::Error;
        const std::string text = sema::format_diagnostic(design, d);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            sink.line(std::string(line), error ? TerminalKind::Error : TerminalKind::Warning);
            at = end + 1;
        }
        if (!error) continue;
        ++counts.errors;
        if (!syntax::compat_lowers(d.diagnostic.rule)) continue;
        ++counts.compat;
        std::string_view name = syntax::rule_info(d.diagnostic.rule).name;
        if (std::find(counts.compat_names.begin(), counts.compat_names.end(), name) == counts.compat_names.end())
            counts.compat_names.push_back(name);
    }
}

std::string analysis_failure(const DiagnosticCounts& counts) {
    const std::string head =
        fmt::format("analysis failed with {} error{}", counts.errors, counts.errors == 1 ? "" : "s");
    if (counts.compat == 0) return head;
    return fmt::format("{}, {} of them of code the LRM forbids whose meaning is clear ({}), which compatibility "
                       "mode accepts (the Run dialog's Compatibility mode, or vexaw --run ... --compat)",
                       head, counts.compat, fmt::join(counts.compat_names, ", "));
}

// What tells a file's contents apart without reading it: a file restored with an older time
// (`cp -p`) or replaced by another differs too.
struct SourceStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t sec = 0, nsec = 0;
    friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};
using Stamps = std::vector<std::pair<std::string, std::optional<SourceStamp>>>;

std::optional<SourceStamp> source_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return SourceStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
                       int64_t(st.st_mtim.tv_nsec)};
}

bool sources_changed(const Stamps& stamps) {
    for (const auto& [path, stamp] : stamps)
        if (source_stamp(path) != stamp) return true;
    return false;
}

// The largest source file a run reads.
constexpr uint64_t kMaxSourceBytes = uint64_t{256} << 20;

// A prepared run: the simulation and what a restart needs again.
struct RunState {
    std::shared_ptr<const sema::Design> design;
    api::Simulation simulation;
    std::string top;
    std::vector<std::pair<std::string, std::string>> generics;
    api::RunSettings settings;
    uint64_t now = 0;
    uint64_t stop_time = ~uint64_t{0};
    bool finished = false;
    Stamps stamps;  // the job's file and every source, as they were read
};

// One value per generic: names compare as VHDL names (ASCII case folded, an extended name as
// written) and the later value takes the earlier one's place.
std::vector<std::pair<std::string, std::string>> later_generics_win(std::vector<std::pair<std::string, std::string>> given) {
    auto key = [](const std::string& name) {
        if (name.find('\\') != std::string::npos) return name;
        std::string k = name;
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return k;
    };
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> keys;
    for (auto& [name, value] : given) {
        const std::string k = key(name);
        auto at = std::find(keys.begin(), keys.end(), k);
        if (at != keys.end()) {
            out[size_t(at - keys.begin())] = {std::move(name), std::move(value)};
            continue;
        }
        keys.push_back(k);
        out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

// Records the run into a new temporary waveform database that the window follows, else in
// memory (the waves then come with the run's end).
void prepare_run_recording(api::Simulation& sim, const SimEventSink& sink) {
    auto path = temp_recording_path("run");
    if (path) {
        auto started = api::record_to_wave_file(sim, *path);
        if (started) {
            // A full disk stops the waves, not the run: the Terminal says where.
            api::on_recording_write_failure(sim, [&sink, p = *path](const std::string& message, uint64_t time) {
                sink.line(fmt::format("error: the run's recording could not be written ({}): {}; the waves stop at {}", p,
                                      message, wave::format_time(time)),
                          TerminalKind::Error);
            });
            sink.send(sim_event::RecordingReady{*path});
            return;
        }
        (void)platform::remove_file(*path);
        sink.line(fmt::format("{}; recording in memory instead", started.error().display()), TerminalKind::Simulator);
    } else {
        sink.line(fmt::format("{}; recording in memory instead", path.error()), TerminalKind::Simulator);
    }
    api::record_in_memory(sim);
}

// Completes the run's recording: a file is finished (its failures become lines), a recording in
// memory is given back.
std::optional<wave::WaveModel> finish_run_recording(api::Simulation& sim, const SimEventSink& sink) {
    if (!sim.wave_path) return kernel::take_memory_recording(sim.kernel());
    for (const std::string& message : api::complete_recordings(sim))
        sink.line(fmt::format("error: {}", message), TerminalKind::Error);
    sim.wave_path.reset();
    return std::nullopt;
}

api::RunSettings settings_for(const std::optional<api::Project>& project) {
    api::RunSettings s = api::run_settings_from(&platform::env_switch, &platform::env_switch_now);
    if (project) {
        s.ieee_warnings = project->ieee_warnings;
        s.stop_level = kernel::Severity(std::min<uint8_t>(project->stop_level, 3));
        s.exit_level = kernel::Severity(std::min<uint8_t>(project->exit_level, 3));
        s.order_seed = project->order_seed;
        if (!project->native_code) s.jit.enabled = false;
    }
    api::name_default_jit_store(s, platform::env_value("XDG_CACHE_HOME"), platform::home_folder());
    return s;
}

// The job's input analysed and elaborated, with its recording attached; the error is the
// text of the run's `Failed`.
std::expected<RunState, std::string> analyze_and_elaborate(const Job& job, const api::StopToken& flags,
                                                          const SimEventSink& sink) {
    std::optional<uint64_t> stop_time;
    if (job.stop) {
        auto parsed = parse_stop_time(*job.stop);
        if (!parsed) return std::unexpected(parsed.error());
        stop_time = *parsed;
    }
    Stamps stamps{{job.path, source_stamp(job.path)}};
    auto input = load_run_input(job);
    if (!input) return std::unexpected(input.error());
    for (const std::string& warning : input->warnings) sink.line(fmt::format("warning: {}", warning), TerminalKind::Warning);

    const std::optional<api::Project>& project = input->project;
    api::LibrarySet set = api::run_library_set(job.compat, job_version(job.std), project ? &*project : nullptr);
    // A project's rule names were checked when it was read: a message is a level it refused.
    if (!set.messages.empty()) return std::unexpected(set.messages.front());
    std::unique_ptr<sema::Design> design = std::move(set.design);
    std::optional<std::string> top = job.top;
    std::vector<std::pair<std::string, std::string>> generics = job.generics;
    if (project) {
        if (!top) top = project->top;
        generics.clear();
        for (const auto& [name, value] : project->generics) generics.emplace_back(name, value);
        if (!stop_time && project->stop_time) stop_time = api::parse_time(*project->stop_time);
    }
    generics = later_generics_win(std::move(generics));

    const auto analysis_start = steady_clock::now();
    sink.line(fmt::format("Analyzing {} files…", input->sources.size()), TerminalKind::Simulator);
    DiagnosticCounts counts;
    for (const api::ProjectSource& source : input->sources) {
        std::string path = platform::normalize_path(source.path);
        stamps.emplace_back(source.path, source_stamp(source.path));
        // A FIFO or a device would block the thread: only regular files are read.
        auto bytes = platform::read_regular_file(source.path, kMaxSourceBytes);
        if (!bytes) return std::unexpected(fmt::format("cannot access {}: {}", path, bytes.error().message));
        const size_t from = design->diagnostics.size();
        sema::add_source_file(*design, source.library, path, std::move(*bytes), false, source.version);
        send_diagnostics(sink, *design, from, counts);
        if (flags.stop_reason() != api::StopReason::None) return std::unexpected(std::string("stopped during analysis"));
    }
    if (counts.errors > 0) return std::unexpected(analysis_failure(counts));
    sink.line(fmt::format("Analysis done in {:.0f} ms", ms_since(analysis_start)), TerminalKind::Simulator);
    if (!top) top = api::default_top(design->db);
    if (!top) return std::unexpected(std::string("no entity was analyzed"));
    // The entities of components that only a compiled library holds, for the default binding.
    if (const size_t from = design->diagnostics.size(); api::load_component_entities(*design) > 0) {
        send_diagnostics(sink, *design, from, counts);
        if (counts.errors > 0) return std::unexpected(analysis_failure(counts));
    }

    const auto elaboration_start = steady_clock::now();
    RunState state{.design = std::shared_ptr<const sema::Design>(std::move(design)),
                   .simulation = {},
                   .top = *top,
                   .generics = std::move(generics),
                   .settings = settings_for(project)};
    auto built = api::build_simulation(state.design, state.top, state.generics, false, state.settings);
    if (!built) {
        if (const auto* elab = std::get_if<api::ApiError::Elaboration>(&built.error().detail)) {
            for (const kernel::ReportEntry& entry : elab->reports) {
                const TerminalLine line = report_line(entry);
                sink.line(line.text, line.kind);
            }
            for (const std::string& message : elab->messages) sink.line(fmt::format("error: {}", message), TerminalKind::Error);
        } else {
            sink.line(fmt::format("error: {}", built.error().display()), TerminalKind::Error);
        }
        return std::unexpected(fmt::format("elaboration of {} failed", state.top));
    }
    state.simulation = std::move(*built);
    state.stop_time = stop_time.value_or(~uint64_t{0});
    state.stamps = std::move(stamps);
    prepare_run_recording(state.simulation, sink);
    sink.line(fmt::format("Elaborated {} in {:.0f} ms", state.top, ms_since(elaboration_start)), TerminalKind::Simulator);
    return state;
}

// The resident bytes the watchdog found past the window's bound, for the run it stopped.
std::atomic<uint64_t> memory_over_used{0};

// On the watchdog's thread: the run under way stops with its Error line; the window lives on.
void on_window_memory(uint64_t used, uint64_t) {
    if (!api::memory_stop_set()) return;
    uint64_t none = 0;
    memory_over_used.compare_exchange_strong(none, used);
    api::request_memory_stop();
}

// The thread's run loop over a prepared run; returns when the run is stopped.
class RunLoop {
public:
    RunLoop(SimStart& start, const SimEventSink& sink, RunState state)
        : start_(start), sink_(sink), state_(std::move(state)) {
        state_.simulation.stop = start_.flags;
    }

    void loop(std::optional<SimCommand> pending) {
        if (!pending) send_paused(0);
        for (;;) {
            if (!pending) {
                sink_.flush();  // nothing waits unsent while the thread does
                auto received = start_.commands.recv();
                if (!received) return stop_path();
                pending = *received;
            }
            if (start_.flags.stop_reason() != api::StopReason::None) return stop_path();
            const SimCommand command = *pending;
            pending.reset();
            if (command.kind == SimCommand::Kind::Restart) {
                if (!restart()) return;
                continue;
            }
            if (state_.finished) continue;
            uint64_t target = state_.stop_time;
            bool pause_at_target = false;
            if (command.kind == SimCommand::Kind::RunFor) {
                const uint64_t end = state_.now + std::min(command.duration, ~uint64_t{0} - state_.now);
                target = std::min(end, state_.stop_time);
                pause_at_target = state_.stop_time > end;
            }
            if (!run_to(target, pause_at_target)) return;
        }
    }

private:
    kernel::Kernel& kernel() { return state_.simulation.kernel(); }

    void send_paused(uint64_t t) {
        api::flush_recording(state_.simulation);
        sink_.send(sim_event::Time{t});
        phase_ = {SimPhase::Kind::Paused, t, false};
        sink_.phase(phase_);
    }

    std::optional<wave::WaveModel> take_waveform() { return finish_run_recording(state_.simulation, sink_); }

    // False when the run was stopped.
    bool run_to(uint64_t target, bool pause_at_target) {
        start_.flags.clear_pause();
        sink_.phase({SimPhase::Kind::Running});
        const auto stretch_started = steady_clock::now();
        const api::ReportSink reports = [this](const kernel::ReportEntry& entry) {
            const TerminalLine line = report_line(entry);
            sink_.line(line.text, line.kind);
        };
        // The slice's lines go before its time, in one message.
        const api::SliceObserver on_slice = [this](uint64_t time) { sink_.send(sim_event::Time{time}); };
        // The process's memory watchdog stops the run past the window's bound.
        memory_over_used.store(0);
        api::start_memory_watchdog(start_.memory.bytes, on_window_memory);
        api::set_memory_stop(&start_.flags.request_word(), uint32_t(api::StopReason::MemoryLimit) << 8);
        api::RunEnd end = api::run(state_.simulation, target, reports, on_slice);
        api::set_memory_stop(nullptr, 0);
        state_.now = std::max(state_.now, kernel().state.now);
        if (const uint64_t used = memory_over_used.load();
            end.stopped_by == api::StopReason::MemoryLimit && used != 0) {
            const std::string text = fmt::format("error: {}", api::memory_limit_message(used, start_.memory));
            sink_.line(text, TerminalKind::Error);
            api::close_run(state_.simulation, true);
            state_.finished = true;
            sink_.send(sim_event::Finished{text, take_waveform(), true});
            sink_.phase({SimPhase::Kind::Finished, 0, true});
            sink_.send(sim_event::Failed{});
            return false;
        }
        if (end.stopped_by != api::StopReason::None) {
            stop_path();
            return false;
        }
        if (end.paused) {
            send_paused(state_.now);
            return true;
        }
        if (!end.outcome) {
            sink_.line(fmt::format("error: {}", end.outcome.error().display()), TerminalKind::Failure);
            api::close_run(state_.simulation, true);
            state_.finished = true;
            sink_.send(sim_event::Finished{fmt::format("Simulation of {} failed at {}", state_.top,
                                                       wave::format_time(kernel().state.now)),
                                           take_waveform(), true});
            phase_ = {SimPhase::Kind::Finished, 0, true};
            sink_.phase(phase_);
            return true;
        }
        const kernel::RunOutcome outcome = *end.outcome;
        if (outcome == kernel::RunOutcome::StopTime && pause_at_target) {
            state_.now = target;
            send_paused(target);
            return true;
        }
        const uint64_t end_time =
            outcome == kernel::RunOutcome::StopTime ? std::max(target, kernel().state.now) : kernel().state.now;
        const auto file_errors = api::close_run(
            state_.simulation, false,
            outcome == kernel::RunOutcome::StopTime ? std::optional<uint64_t>(end_time) : std::nullopt);
        api::drain_reports(state_.simulation, reports);
        for (const std::string& e : file_errors) sink_.line(fmt::format("error: {}", e), TerminalKind::Error);
        const api::RunSummary summary = api::run_summary(state_.simulation, outcome, end_time);
        std::string reason;
        switch (outcome) {
            case kernel::RunOutcome::StopTime: reason = "stop time reached"; break;
            case kernel::RunOutcome::Finished: reason = "nothing left to simulate"; break;
            default:
                reason = summary.stop_status != 0 ? fmt::format("stopped with status {}", summary.stop_status)
                                                  : std::string("stopped");
        }
        const bool failed = summary.exit_level_reached || summary.stop_status != 0 || !file_errors.empty();
        const double seconds = duration<double>(steady_clock::now() - stretch_started).count();
        state_.finished = true;
        sink_.send(sim_event::Finished{fmt::format("Simulation of {} ended at {} ({}) after {:.2f} s", state_.top,
                                                   wave::format_time(end_time), reason, seconds),
                                       take_waveform(), failed});
        phase_ = {SimPhase::Kind::Finished, 0, failed};
        sink_.phase(phase_);
        return true;
    }

    // A fresh simulation at time 0, of the kept design or, when a source changed, of a new
    // analysis. One that fails leaves the run as it stood, with its reason as a line; a stop
    // during it ends the run (false).
    bool restart() {
        std::optional<RunState> fresh;
        std::string failure;
        if (sources_changed(state_.stamps)) {
            sink_.phase({SimPhase::Kind::Analyzing});
            sink_.line("Sources changed; analyzing again", TerminalKind::Simulator);
            auto state = analyze_and_elaborate(start_.job, start_.flags, sink_);
            if (state) fresh = std::move(*state);
            else failure = std::move(state.error());
        } else {
            auto built = api::build_simulation(state_.design, state_.top, state_.generics, false, state_.settings);
            if (built) {
                fresh = RunState{.design = state_.design,
                                 .simulation = std::move(*built),
                                 .top = state_.top,
                                 .generics = state_.generics,
                                 .settings = state_.settings,
                                 .stop_time = state_.stop_time,
                                 .stamps = state_.stamps};
                prepare_run_recording(fresh->simulation, sink_);
            } else {
                failure = built.error().display();
            }
        }
        if (start_.flags.stop_reason() != api::StopReason::None) {
            stop_path();
            return false;
        }
        if (!fresh) {
            sink_.line(fmt::format("the run was not restarted: {}", failure), TerminalKind::Failure);
            sink_.phase(phase_);
            return true;
        }
        if (!state_.finished) (void)take_waveform();
        state_ = std::move(*fresh);
        state_.simulation.stop = start_.flags;
        sink_.line(fmt::format("Restarted {} at 0", state_.top), TerminalKind::Simulator);
        send_paused(0);
        return true;
    }

    void stop_path() {
        if (!state_.finished) {
            api::close_run(state_.simulation, false);
            state_.finished = true;
            sink_.send(sim_event::Finished{
                fmt::format("stopped by the user at {}", wave::format_time(kernel().state.now)), take_waveform(),
                false});
            sink_.phase({SimPhase::Kind::Finished, 0, false});
        }
        sink_.send(sim_event::Failed{});
    }

    SimStart& start_;
    const SimEventSink& sink_;
    RunState state_;
    SimPhase phase_;  // the last phase the run stood in while waiting
};

void simulation_thread(SimStart& start) {
    TerminalBatch pending;
    const SimEventSink sink{start.events, start.wake, start.flags, *start.lines_in_flight, pending};
    // Last out: the back end (and its compile thread) goes after the simulation.
    struct ReleaseJit {
        ~ReleaseJit() { api::release_thread_jit(); }
    } release_jit;
    try {
        sink.phase({SimPhase::Kind::Analyzing});
        auto state = analyze_and_elaborate(start.job, start.flags, sink);
        if (!state) {
            sink.send(sim_event::Failed{std::move(state.error()), true});
            return;
        }
        RunLoop loop(start, sink, std::move(*state));
        loop.loop(start.initial);
    } catch (const InternalError& e) {
        sink.send(sim_event::Failed{fmt::format("error: internal error in the simulation: {}", e.what()), true});
    } catch (const std::bad_alloc& e) {
        sink.send(sim_event::Failed{fmt::format("error: internal error in the simulation: {}", e.what()), true});
    }
}

}  // namespace

TerminalLine report_line(const kernel::ReportEntry& entry) {
    if (entry.plain) return {kernel::format_report_entry(entry), TerminalKind::Output};
    return {kernel::format_report_entry(entry), TerminalKind(uint8_t(entry.severity) + 1)};
}

std::expected<uint64_t, std::string> parse_stop_time(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\xC2\xB5") == 0) {
            plain += 'u';
            ++i;
        } else {
            plain += text[i];
        }
    }
    if (auto t = api::parse_time(plain)) return *t;
    return std::unexpected(fmt::format("`{}` is not a time (such as 10 us or 250 ns)", text));
}

SimDrain drain_sim_events(SimRun& run, Terminal& terminal, size_t max_events, std::chrono::nanoseconds budget) {
    SimDrain out;
    // A frame's share: the count bound, and a time bound looked at every 32 events.
    // A batch of lines counts as its lines, and the time is looked at after each.
    const auto until = std::chrono::steady_clock::now() + budget;
    size_t since_look = 0;
    for (size_t taken = 0; taken < max_events && !out.ended; ++taken) {
        if (since_look >= 32) {
            if (std::chrono::steady_clock::now() >= until) break;
            since_look = 0;
        }
        ++since_look;
        auto event = run.events.try_recv();
        if (!event) {
            // A thread that ended without its last message ends the run too.
            out.ended = event.error() == platform::RecvError::Closed;
            return out;
        }
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, sim_event::Lines>) {
                    push_terminal_lines(terminal, e.batch);
                    run.lines_in_flight->fetch_sub(e.batch.size(), std::memory_order_acq_rel);
                    taken += e.batch.size() > 0 ? e.batch.size() - 1 : 0;
                    since_look = 32;
                } else if constexpr (std::is_same_v<E, sim_event::Time>) {
                    run.time = e.time;
                } else if constexpr (std::is_same_v<E, sim_event::Phase>) {
                    run.phase = e.phase;
                    if (e.phase.kind == SimPhase::Kind::Paused) out.paused_at = e.phase.time;
                } else if constexpr (std::is_same_v<E, sim_event::RecordingReady>) {
                    out.recordings.push_back(std::move(e.path));
                } else if constexpr (std::is_same_v<E, sim_event::Finished>) {
                    push_terminal_line(terminal, {e.text, e.failed ? TerminalKind::Failure : TerminalKind::Simulator});
                    out.status = std::pair(std::move(e.text), e.failed);
                    if (e.waveform) out.waveform = std::move(e.waveform);
                } else {
                    if (!e.message.empty()) {
                        push_terminal_line(terminal, {e.message, TerminalKind::Failure});
                        out.status = std::pair(std::move(e.message), e.failed);
                    }
                    out.ended = true;
                }
            },
            *event);
    }
    out.more = !out.ended;
    return out;
}

SimRun::~SimRun() {
    if (!thread.joinable()) return;
    stop_simulation(*this);
    events = {};
    commands = {};
    (void)thread.join();
}

void send_sim_command(SimRun& run, SimCommand command) { (void)run.commands.send(command); }

void stop_simulation(SimRun& run) {
    run.flags.request_stop();
    send_sim_command(run, SimCommand{SimCommand::Kind::Continue});
}

std::expected<SimRun, std::string> start_simulation(const Job& job, std::optional<SimCommand> initial,
                                                    std::function<void()> wake, api::MemoryLimit memory) {
    if (job.stop) {
        if (auto parsed = parse_stop_time(*job.stop); !parsed) return std::unexpected(parsed.error());
    }
    auto [command_sender, command_receiver] = platform::make_channel<SimCommand>();
    auto [event_sender, event_receiver] = platform::make_channel<SimEvent>();
    SimRun run;
    run.job = job;
    run.commands = std::move(command_sender);
    run.events = std::move(event_receiver);
    auto start = std::make_shared<SimStart>(SimStart{std::move(event_sender), std::move(command_receiver), initial,
                                                     job, std::move(wake), run.flags, run.lines_in_flight,
                                                     memory});
    auto thread = platform::spawn_thread("simulation", kSimThreadStack, [start] { simulation_thread(*start); });
    if (!thread) return std::unexpected(fmt::format("failed to start the simulation thread: {}", thread.error().message));
    run.thread = std::move(*thread);
    run.started = std::chrono::steady_clock::now();
    return run;
}

}  // namespace vexa::gui
