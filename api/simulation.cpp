/*
 * Turns an analysed design into a running simulation and carries it through recording, running and
 * closing. Building first decides whether analysis errors refuse the design, then elaborates it;
 * the overloads that take settings install the per-thread switches before elaboration and apply
 * the rest to the finished kernel afterwards. Recordings are prepared and attached before the run,
 * which then alternates short kernel slices with checks of the stop token and hand-overs of
 * reports. Closing the run and completing the recordings are separate later steps. The state they
 * share lives in the Simulation: its kernel, the paths and recorder ids of its recordings, and the
 * flag saying how the last slice ended.
 */
#include "api/simulation.h"
#include "api/vcd_recorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "kernel/kernel.h"
#include "kernel/recording.h"
#include "kernel/wave_recorder.h"
#include "platform/interrupt.h"
#include "platform/path.h"
#include "platform/process.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "sim/interp/psl.h"
#include "sim/jit/runtime.h"
#include "wave/reader.h"
#include "wave/vcd_write.h"
#include "wave/wave_model.h"
#include "sim/layouts.h"
#include "sim/structure_export.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::api {

namespace {

// Merges several lambdas into one callable, so that std::visit picks a branch by the alternative's
// type. An alternative added to the variant without a matching lambda is a compile error, not a
// silent gap.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The regions of the design units of every library, with the file that declares each unit.
struct UnitFiles {
    std::vector<std::pair<sema::RegionId, sema::FileId>> region_files;  // sorted by region
    std::vector<std::pair<sema::FileId, sema::DeclId>> file_units;      // sorted by file

    // Climbs from the region through its parents until one is the region of a listed unit, so a
    // region nested inside a package resolves to the package's file. Gives nullopt when the
    // outermost region is passed without a match.
    std::optional<sema::FileId> file_of_region(const sema::Db& db, sema::RegionId r) const {
        for (std::optional<sema::RegionId> at = r; at; at = db.regions[*at].parent) {
            // The search key pairs the region with a default FileId, which must not order after a
            // real one, or the search would step past the region's entry. The equality test on the
            // next line is needed because lower_bound also lands on the next larger region.
            auto it = std::lower_bound(region_files.begin(), region_files.end(),
                                       std::make_pair(*at, sema::FileId{}));
            if (it != region_files.end() && it->first == *at) return it->second;
        }
        return std::nullopt;
    }
};

// A declaration of another kind, a configuration for example, gives nullopt; such a unit is then
// listed by file but cannot be found by region.
std::optional<sema::RegionId> unit_region(const sema::Decl& d) {
    if (const auto* p = d.get_if<sema::PackageData>()) return p->region;
    if (const auto* e = d.get_if<sema::EntityData>()) return e->region;
    if (const auto* a = d.get_if<sema::ArchitectureData>()) return a->region;
    if (const auto* c = d.get_if<sema::ContextData>()) return c->region;
    return std::nullopt;
}

// Collects the units, architectures and package bodies of each library into both tables. Sorting
// comes last because the lookups are binary searches; an entry added later without sorting again
// could be missed.
UnitFiles unit_files(const sema::Db& db) {
    UnitFiles out;
    auto add = [&](sema::DeclId u) {
        const sema::Decl& d = db.decls[u];
        const sema::FileId file = sema::decl_file(db, u);
        out.file_units.emplace_back(file, u);
        if (std::optional<sema::RegionId> r = unit_region(d))
            out.region_files.emplace_back(*r, file);
    };
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        for (const auto& [name, u] : lib.units) add(u);
        sema::for_each_library_architecture(db, lib, [&](sema::Symbol, sema::DeclId u) { add(u); });
        for (const auto& [name, u] : lib.package_bodies) add(u);
    }
    std::sort(out.region_files.begin(), out.region_files.end());
    std::sort(out.file_units.begin(), out.file_units.end());
    return out;
}

// Appends the files of directly instantiated units, going down into blocks and generate bodies but
// not into the instantiated units, which the caller reaches by following the files. No generate
// condition is evaluated: each alternative counts, so the result may name files that elaboration
// would not need. Duplicates are left in.
void instance_files(const sema::Db& db, const sema::ConcurrentPart& part,
                    std::vector<sema::FileId>& out) {
    for (const sema::ConcStmt& s : part.statements) {
        if (const auto* i = s.get_if<sema::ConcInstance>()) {
            out.push_back(sema::decl_file(db, i->unit.decl));
        } else if (const auto* b = s.get_if<sema::ConcBlock>()) {
            instance_files(db, b->part, out);
        } else if (const auto* g = s.get_if<sema::ForGenerate>()) {
            instance_files(db, g->part, out);
        } else if (const auto* g = s.get_if<sema::IfGenerate>()) {
            for (const auto& alt : g->alternatives) instance_files(db, alt.part, out);
            if (g->otherwise) instance_files(db, *g->otherwise, out);
        } else if (const auto* g = s.get_if<sema::CaseGenerate>()) {
            for (const auto& alt : g->alternatives) instance_files(db, alt.part, out);
        }
    }
}

// The files a file's units depend on: those of the units its use clauses name, of the entity
// an architecture completes, and of the units its statement parts instantiate.
std::vector<sema::FileId> file_dependencies(const sema::Db& db, const UnitFiles& units,
                                            sema::FileId file) {
    std::vector<sema::FileId> out;
    // Finds the file's first unit; the loop then covers the whole run of equal file ids, since one
    // file may declare several units and each contributes its own dependencies.
    auto first = std::lower_bound(units.file_units.begin(), units.file_units.end(),
                                  std::make_pair(file, sema::DeclId{}));
    for (auto it = first; it != units.file_units.end() && it->first == file; ++it) {
        const sema::Decl& d = db.decls[it->second];
        if (const auto* a = d.get_if<sema::ArchitectureData>())
            out.push_back(sema::decl_file(db, a->entity));
        if (const auto* c = d.get_if<sema::ConfigurationData>())
            out.push_back(sema::decl_file(db, c->entity));
        // The walk starts at the unit's own region and goes outwards, so use clauses held by
        // enclosing regions count as well.
        for (std::optional<sema::RegionId> r = unit_region(d); r; r = db.regions[*r].parent) {
            for (const sema::UseEntry& u : sema::region_uses(db, db.regions[*r])) {
                // A use entry for a whole region has to be mapped back to a file and is skipped if
                // no listed unit encloses it; an entry that lists declarations gives their files
                // directly.
                if (u.kind == sema::UseKind::Region) {
                    if (auto f = units.file_of_region(db, u.region)) out.push_back(*f);
                } else if (u.kind == sema::UseKind::Decls) {
                    for (sema::DeclId used : u.decls) out.push_back(sema::decl_file(db, used));
                }
            }
        }
        if (const auto* part = sema::statement_part(db, it->second)) instance_files(db, *part, out);
    }
    return out;
}

// With --keep-going: whether the top is a unit that failed to analyse, or a file that declares
// it (its primary unit or an architecture of that name), or any file those depend on through
// use clauses, entities and instances, carries an error.
bool top_failed(const sema::Design& design, std::string_view top) {
    const sema::Db& db = design.db;
    std::string name = sema::ascii_lower(top);
    // Keeps what follows the last dot, so "Work.Top" becomes "top". The library prefix is lost,
    // which is why the loop below looks in every library.
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    std::optional<sema::Symbol> sym = db.symbols.lookup(name);
    if (!sym) return false;  // the elaborator reports the missing top
    std::vector<sema::FileId> error_files;
    for (const sema::RecordedDiagnostic& d : design.diagnostics)
        if (d.diagnostic.level == syntax::DiagLevel::Error) error_files.push_back(d.file);
    std::vector<sema::FileId> work;
    bool primary = false;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        if (const sema::DeclId* u = lib.units.get(*sym)) {
            primary = true;
            work.push_back(sema::decl_file(db, *u));
        }
        for (sema::DeclId arch : sema::library_architectures(db, lib, *sym))
            work.push_back(sema::decl_file(db, arch));
    }
    // Failed units are consulted just when no library holds a primary unit of this name. If one
    // exists, the walk over the files below decides, as it also catches errors in dependencies.
    if (!primary) {
        for (const auto& [key, failed] : db.failed_units)
            if (key.second == *sym) return true;
    }
    const UnitFiles units = unit_files(db);
    std::vector<sema::FileId> visited;
    while (!work.empty()) {
        const sema::FileId f = work.back();
        work.pop_back();
        // Dependencies can form cycles: an architecture in the same file as its entity makes that
        // file depend on itself. Without this check the loop would not end.
        if (std::find(visited.begin(), visited.end(), f) != visited.end()) continue;
        visited.push_back(f);
        if (std::find(error_files.begin(), error_files.end(), f) != error_files.end()) return true;
        for (sema::FileId dep : file_dependencies(db, units, f)) work.push_back(dep);
    }
    return false;
}

}  // namespace

std::string ApiError::display() const {
    return std::visit(
        Overloaded{
            [](const Io& e) { return fmt::format("cannot access {}: {}", e.path, e.error); },
            [](const Input& e) { return e.message; },
            [](const RuleLevel& e) { return e.message; },
            [](const Analysis&) { return std::string("analysis failed"); },
            [](const Elaboration& e) {
                return fmt::format("elaboration failed: {}", fmt::join(e.messages, "; "));
            },
            [](const Run& e) { return e.message; },
        },
        detail);
}

namespace {

// Whether analysis errors refuse the design.
bool analysis_refuses(const sema::Design& design, std::string_view top, bool keep_going) {
    const bool errors = std::any_of(design.diagnostics.begin(), design.diagnostics.end(),
                                    [](const sema::RecordedDiagnostic& d) {
                                        return d.diagnostic.level == syntax::DiagLevel::Error;
                                    });
    // Without errors the design is accepted at once; the dependency walk runs only when there are
    // errors and keep_going is set.
    return errors && (!keep_going || top_failed(design, top));
}

sim::GenericOverrides generic_overrides(
    std::span<const std::pair<std::string, std::string>> generics) {
    sim::GenericOverrides overrides;
    for (const auto& [name, value] : generics) overrides.push_back(sim::GenericOverride{name, value});
    return overrides;
}

// Packs the outcome of either kind of elaboration. The collected errors and reports are used on
// failure only, where they travel inside the ApiError; on success the Simulation takes over the
// core, and its other fields keep their defaults.
std::expected<Simulation, ApiError> elaborated(sim::ElabResult core,
                                               std::vector<sim::SimError> elab_errors,
                                               std::vector<kernel::ReportEntry> reports) {
    if (!core) {
        return std::unexpected(ApiError{ApiError::Elaboration{
            std::move(core.error()), std::move(elab_errors), std::move(reports)}});
    }
    Simulation sim;
    sim.core = std::move(*core);
    return sim;
}

}  // namespace

std::expected<Simulation, ApiError> build_simulation(
    std::unique_ptr<sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going) {
    if (analysis_refuses(*design, top, keep_going))
        return std::unexpected(ApiError{ApiError::Analysis{}});
    std::vector<sim::SimError> elab_errors;
    std::vector<kernel::ReportEntry> reports;
    sim::ElabResult core =
        sim::elaborate(*design, top, generic_overrides(generics), &elab_errors, &reports);
    // Frees the analysed design as soon as elaboration is over, so nothing in the core may refer
    // to it from here on.
    design.reset();
    return elaborated(std::move(core), std::move(elab_errors), std::move(reports));
}

std::expected<Simulation, ApiError> build_simulation(
    std::shared_ptr<const sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going) {
    // Has to come before the call below, which moves the shared pointer away and leaves `design`
    // empty.
    if (analysis_refuses(*design, top, keep_going))
        return std::unexpected(ApiError{ApiError::Analysis{}});
    std::vector<sim::SimError> elab_errors;
    std::vector<kernel::ReportEntry> reports;
    sim::ElabResult core = sim::elaborate_shared(std::move(design), top, generic_overrides(generics),
                                                 &elab_errors, &reports);
    return elaborated(std::move(core), std::move(elab_errors), std::move(reports));
}

// Sets `finished` from each slice: true for Finished and StopTime, false for an error and for
// other outcomes such as Budget or Stopped. flush_recording relies on it to decide whether the
// current time step is complete.
std::expected<kernel::RunOutcome, ApiError> finish_run(
    Simulation& sim, std::expected<kernel::RunOutcome, kernel::KernelError> slice) {
    if (!slice) {
        sim.finished = false;
        return std::unexpected(ApiError{ApiError::Run{slice.error().message()}});
    }
    sim.finished = *slice == kernel::RunOutcome::Finished || *slice == kernel::RunOutcome::StopTime;
    return *slice;
}

// Call this before attaching a recorder: the layouts, the design structure and the delta setting
// are put into the kernel here, and the returned list is what the recorder must leave out.
// `record_deltas` is copied, so changing it in the Simulation afterwards has no effect on the
// kernel until this runs again.
std::vector<kernel::SignalId> prepare_recording(Simulation& sim) {
    sim.recording = true;
    kernel::Kernel& k = sim.kernel();
    k.state.record_shapes = sim::signal_trace_layouts(sim.core);
    sim.default_values = sim::signal_default_values(sim.core);
    kernel::attach_design_structure(k, sim::export_design_structure(sim.core));
    k.wave_deltas = sim.record_deltas;
    std::vector<kernel::SignalId> hidden;
    for (const sim::SignalRow& row : sim.core.signal_rows) {
        if (row.hidden) hidden.push_back(row.signal);
    }
    return hidden;
}

uint32_t record_in_memory(Simulation& sim) {
    // Forgets an earlier database path, so that complete_recordings neither tries to finish a file
    // nor reads the VCD's contents from one.
    sim.wave_path.reset();
    const std::vector<kernel::SignalId> hidden = prepare_recording(sim);
    return kernel::record_to_memory(sim.kernel(), hidden);
}

namespace {

std::expected<void, ApiError> start_wave_file(Simulation& sim, const std::string& path,
                                              std::span<const kernel::SignalId> hidden) {
    auto started = kernel::record_to_file(sim.kernel(), path, hidden);
    if (!started)
        return std::unexpected(ApiError{ApiError::Io{platform::normalize_path(path), std::move(started.error())}});
    // Set only once the file has been started, because complete_recordings takes a present path to
    // mean that there is a database to finish. The path is stored as given; the normalised form is
    // used for the error alone.
    sim.wave_path = path;
    return {};
}

}  // namespace

std::expected<void, ApiError> record_to_wave_file(Simulation& sim, const std::string& path) {
    // The list returned by prepare_recording is a temporary that lives until the end of this full
    // expression, so the span made from it stays valid throughout the call.
    return start_wave_file(sim, path, prepare_recording(sim));
}

// ---------------------------------------------------------------------------------------------
// Stop requests

namespace {
// The word holds the pause in bit 0 and the reason from bit 8 up. Interrupt (2) is stored as 2 <<
// 8 = 512; with a pause set as well the word is 513, and 513 >> 8 gives 2 again.
constexpr uint32_t kPauseBit = 1;
constexpr uint32_t kReasonShift = 8;  // as platform::request_stop_bits takes it
}  // namespace

sim::EngineSwitches engine_switches_from(sim::SwitchLookup lookup) {
    return sim::parse_engine_switches(lookup);
}

RunSettings run_settings_from(sim::SwitchLookup lookup, jit::JitLookup jit_lookup) {
    RunSettings s;
    s.stats = kernel::kernel_stats_setting(lookup("VEXA_KSTATS"));
    s.engine = engine_switches_from(lookup);
    s.jit = jit::parse_jit_settings(jit_lookup);
    return s;
}

void name_default_jit_store(RunSettings& s, const std::optional<std::string>& xdg_cache_home,
                            const std::optional<std::string>& home) {
    // A folder that was named explicitly is kept, and nothing is filled in while the store is
    // switched off.
    if (s.jit.store && s.jit.store_folder.empty()) s.jit.store_folder = jit::default_store_folder(xdg_cache_home, home);
}

StopToken::StopToken() : state_(std::make_shared<std::atomic<uint32_t>>(0)) {}

void StopToken::request_stop(StopReason reason) const {
    // None is turned into Request, since a reason of 0 would leave the word looking as if no stop
    // had been asked for.
    const uint32_t bits = uint32_t(reason == StopReason::None ? StopReason::Request : reason)
                          << kReasonShift;
    platform::request_stop_bits(*state_, bits);
}

// Setting and clearing the pause touch bit 0 alone, so a stop reason written at the same time by
// another thread is not lost. Relaxed order is enough for the flag itself, but it publishes no
// other data to the running thread.
void StopToken::request_pause() const { state_->fetch_or(kPauseBit, std::memory_order_relaxed); }

void StopToken::clear_pause() const { state_->fetch_and(~kPauseBit, std::memory_order_relaxed); }

StopReason StopToken::stop_reason() const {
    return StopReason(state_->load(std::memory_order_relaxed) >> kReasonShift);
}

bool StopToken::pause_requested() const {
    return (state_->load(std::memory_order_relaxed) & kPauseBit) != 0;
}

// ---------------------------------------------------------------------------------------------
// Runs

namespace {

// The settings installed on this thread before elaborating: the engine's switches, and the JIT
// settings the thread's back end comes from at its first compile.
void install_thread_settings(const RunSettings& settings) {
    sim::set_engine_switches(settings.engine);
    jit::set_jit_settings(settings.jit);
    // Dropping the back end comes after the new settings are in place, so the one made at the next
    // compile on this thread picks them up.
    sim::reset_thread_jit();
}

// The settings that apply to an elaborated simulation.
void apply_settings(Simulation& sim, const RunSettings& settings) {
    sim.settings = settings;
    // A core without an interpreter has nowhere to keep these two settings, so they are skipped.
    if (sim.core.interp) {
        sim.core.interp->stop_severity = static_cast<uint64_t>(settings.stop_level);
        sim.core.interp->ieee_warnings = settings.ieee_warnings;
    }
    kernel::Kernel& k = sim.kernel();
    // A report at or above the stop level made while elaborating stops the run before any
    // process runs, as one made by a process would.
    if (k.state.report_counts.reach(settings.stop_level)) k.state.stop_requested = true;
    if (settings.order_seed) k.order_policy = {kernel::OrderPolicyKind::Shuffle, *settings.order_seed};
    k.options.stats = settings.stats;
    // The table is created only if absent, so times already gathered are not thrown away.
    if (k.options.stats == kernel::KernelStats::ProcessTimes && !k.state.process_times)
        k.state.process_times.emplace();
}

}  // namespace

std::expected<Simulation, ApiError> build_simulation(
    std::unique_ptr<sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going,
    const RunSettings& settings) {
    // Must run on the thread that elaborates, and before it does so. If the build then fails, the
    // settings remain installed on the thread, although no Simulation receives them.
    install_thread_settings(settings);
    std::expected<Simulation, ApiError> built =
        build_simulation(std::move(design), top, generics, keep_going);
    if (built) apply_settings(*built, settings);
    return built;
}

std::expected<Simulation, ApiError> build_simulation(
    std::shared_ptr<const sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going,
    const RunSettings& settings) {
    install_thread_settings(settings);
    std::expected<Simulation, ApiError> built =
        build_simulation(std::move(design), top, generics, keep_going);
    if (built) apply_settings(*built, settings);
    return built;
}

std::expected<void, std::string> start_recordings(Simulation& sim) {
    const RunSettings& s = sim.settings;
    if (!s.wave_path && !s.vcd_path) return {};
    // A VCD alone keeps no delta cycles.
    sim.record_deltas = s.wave_path ? s.wave_deltas : false;
    const std::vector<kernel::SignalId> hidden = prepare_recording(sim);
    if (s.wave_path) {
        // A database that cannot be started ends the function here, so the VCD recorder is not
        // attached either. A VCD failure further down is stored instead, and the call still
        // succeeds.
        if (auto started = start_wave_file(sim, *s.wave_path, hidden); !started)
            return std::unexpected(
                fmt::format("the waveform database cannot be written: {}", started.error().display()));
    }
    if (s.vcd_path) {
        auto started = record_to_vcd(sim.kernel(), *s.vcd_path, hidden, s.vcd_states);
        if (started)
            sim.vcd_recorder = *started;
        else
            sim.vcd_failure = std::move(started.error().message);
    }
    return {};
}

std::span<const sim::SimError> run_errors(const Simulation& sim) {
    // The span looks into the interpreter's own list; do not hold it across further running, which
    // may add entries and move the storage.
    if (!sim.core.interp) return {};
    return sim.core.interp->run_errors;
}

void drain_reports(Simulation& sim, const ReportSink& reports) {
    kernel::KernelState& st = sim.kernel().state;
    std::vector<kernel::ReportEntry>& list = st.reports;
    // `i` counts entries since the start of the simulation, while the list holds just those not
    // yet dropped. With 5 shown, 5 dropped and 3 in the list, `i` goes from 5 to 7 and reads
    // list[0] to list[2]; afterwards both counters are 8. Without a sink the entries are dropped
    // all the same.
    for (uint64_t i = sim.reports_shown; i < st.reports_dropped + list.size(); ++i) {
        if (reports) reports(list[i - st.reports_dropped]);
    }
    // Handed over: dropped, so that memory stays flat in the number of reports.
    st.reports_dropped += list.size();
    list.clear();
    sim.reports_shown = st.reports_dropped;
}

namespace {

// Clears the stop hook of this thread when the run returns.
struct StopHook {
    kernel::KernelState& state;
    StopHook(kernel::KernelState& st, const std::atomic<uint32_t>& word) : state(st) {
        sim::set_stop_request(&word);
        state.stop_word = &word;
    }
    ~StopHook() {
        sim::set_stop_request(nullptr);
        state.stop_word = nullptr;
    }
    StopHook(const StopHook&) = delete;
    StopHook& operator=(const StopHook&) = delete;
};

// During a run, a full report list is handed over at once, inside the slice.
struct ReportHook {
    Simulation& sim;
    const ReportSink& sink;
    ReportHook(Simulation& s, const ReportSink& r) : sim(s), sink(r) {
        kernel::KernelState& st = sim.kernel().state;
        st.reports_full = [](void* context) {
            auto* hook = static_cast<ReportHook*>(context);
            drain_reports(hook->sim, hook->sink);
        };
        st.reports_full_context = this;
    }
    ~ReportHook() {
        kernel::KernelState& st = sim.kernel().state;
        st.reports_full = nullptr;
        st.reports_full_context = nullptr;
    }
    ReportHook(const ReportHook&) = delete;
    ReportHook& operator=(const ReportHook&) = delete;
};

}  // namespace

RunEnd run(Simulation& sim, uint64_t stop_time, const ReportSink& reports) {
    return run(sim, stop_time, reports, SliceObserver());
}

RunEnd run(Simulation& sim, uint64_t stop_time, const ReportSink& reports, const SliceObserver& on_slice) {
    kernel::Kernel& k = sim.kernel();
    StopHook hook(k.state, sim.stop.request_word());
    ReportHook report_hook(sim, reports);
    RunEnd end{kernel::RunOutcome::Budget};
    for (;;) {
        // Tested before the pause, so a stop wins when both are set, and before the first slice,
        // so a request made ahead of the run ends it without a step. Reports still waiting are
        // handed over first.
        if (StopReason reason = sim.stop.stop_reason(); reason != StopReason::None) {
            drain_reports(sim, reports);
            end.outcome = kernel::RunOutcome::Stopped;
            end.stopped_by = reason;
            sim.finished = false;
            return end;
        }
        // The pause bit is not cleared here: calling run again before clear_pause returns at once.
        // `finished` keeps the value of the last slice.
        if (sim.stop.pause_requested()) {
            drain_reports(sim, reports);
            end.outcome = kernel::RunOutcome::Budget;
            end.paused = true;
            return end;
        }
        // Running out of the step budget is the one outcome that continues the loop. A run that
        // ends during its third slice has had two Budget slices, so the observer is told the time
        // twice; reports are drained after the last slice too, even if it failed.
        end.outcome = finish_run(sim, kernel::run_until(k, stop_time, kSliceSteps));
        drain_reports(sim, reports);
        if (!end.outcome || *end.outcome != kernel::RunOutcome::Budget) {
            // A stop the request set ends the run as interrupted, whatever else the slice did.
            if (end.outcome && *end.outcome == kernel::RunOutcome::Stopped)
                end.stopped_by = sim.stop.stop_reason();
            return end;
        }
        if (on_slice) on_slice(k.state.now);
    }
}

RunSummary run_summary(const Simulation& sim, kernel::RunOutcome outcome, uint64_t stop_time) {
    const kernel::Kernel& k = sim.kernel();
    RunSummary out;
    out.outcome = outcome;
    // A run cut at its limit is given the limit as its end, whatever the kernel's clock shows;
    // other outcomes use the clock.
    out.end_time = outcome == kernel::RunOutcome::StopTime ? stop_time : k.state.now;
    out.stop_status = k.state.stop_status;
    out.exit_level_reached = k.state.report_counts.reach(sim.settings.exit_level);
    return out;
}

void release_thread_jit() { sim::reset_thread_jit(); }

// Takes no report sink, and the hook of run is gone by now, so reports made while finishing the
// PSL checks stay in the kernel until the caller uses drain_reports.
std::vector<std::string> close_run(Simulation& sim, bool run_failed, std::optional<uint64_t> end_time) {
    kernel::Kernel& k = sim.kernel();
    std::vector<std::string> file_errors;
    if (sim.core.interp) {
        // A run cut at its stop time ends there, at delta 0; any other end at the kernel's time.
        sim::finish_psl_run(k.state, *sim.core.interp, end_time.value_or(k.state.now),
                            end_time ? 0 : k.state.delta);
    }
    if (sim.core.interp) file_errors = sim::finish_run_files(k.state, *sim.core.interp);
    if (!run_failed) kernel::finish_kernel_stats(k);
    return file_errors;
}

void on_recording_write_failure(Simulation& sim, std::function<void(const std::string&, uint64_t)> told) {
    kernel::Kernel& k = sim.kernel();
    // Without a recording there is nothing to watch and `told` is dropped unused. Call this after
    // the recording has started.
    if (!k.recording_id) return;
    for (kernel::RecorderSlot& slot : k.state.recorders) {
        if (slot.id != *k.recording_id) continue;
        // The callback keeps a bare pointer to the recorder, which is sound because the recorder
        // itself owns the callback. It is read when the failure happens, so `last_time` is the
        // value at that moment.
        if (kernel::WaveRecorder* w = kernel::as_wave_recorder(slot.recorder.get()))
            w->on_write_failure = [told = std::move(told), w](const wave::WaveError& e) { told(e.message, w->last_time); };
        return;
    }
}

MemoryLimit machine_memory_limit(unsigned percent) {
    const std::optional<uint64_t> machine = platform::physical_memory();
    if (!machine) return {};
    // Multiplying before dividing keeps the precision, and 128 bits keep the product from
    // overflowing: 16 GiB at 75 percent gives 12 GiB. The percentage is not clamped, and 0 yields
    // 0 bytes, which means no bound.
    return MemoryLimit{static_cast<uint64_t>(static_cast<unsigned __int128>(*machine) * percent / 100), *machine};
}

std::string memory_limit_message(uint64_t used, const MemoryLimit& limit) {
    // Shifting by 20 bits rounds down to whole MiB, so 1.5 MiB is shown as 1.
    return fmt::format("the simulation uses {} MiB of the machine's {} MiB; stopped so that the window keeps running",
                       used >> 20, limit.machine >> 20);
}

void flush_recording(Simulation& sim) {
    kernel::KernelState& st = sim.kernel().state;
    // After a finished slice the current time can gain no more changes, so the point moves one
    // past it: at time 50 it is 51, otherwise 50. The largest time value is left alone, as adding
    // 1 would wrap it to 0.
    const uint64_t point = sim.finished && st.now != ~uint64_t{0} ? st.now + 1 : st.now;
    for (kernel::RecorderSlot& slot : st.recorders)
        if (slot.recorder) slot.recorder->flush(point);
}

std::vector<std::string> complete_recordings(Simulation& sim) {
    kernel::Kernel& k = sim.kernel();
    std::vector<std::string> failures;
    // The database is finished before the VCD is dealt with, because one of the branches below
    // reads it back from disk.
    if (sim.wave_path) {
        auto finished = kernel::finish_recording_labeled(k, sim.wave_path);
        if (!finished)
            failures.push_back(fmt::format("the waveform database was not completed: cannot access {}: {}",
                                           finished.error().label, finished.error().message));
    }
    const std::optional<std::string>& vcd = sim.settings.vcd_path;
    if (!vcd) return failures;
    std::expected<void, wave::WaveError> written;
    // The recorder id is cleared and the result kept in `vcd_failure`, so a second call does not
    // finish the file twice. It then takes the next branch: an empty text means success and adds
    // no message, while any other text is reported again.
    if (sim.vcd_recorder) {
        written = finish_vcd_recording(k, *sim.vcd_recorder, k.state.now);
        sim.vcd_recorder.reset();
        sim.vcd_failure = written ? std::string() : written.error().message;
    } else if (sim.vcd_failure) {
        if (!sim.vcd_failure->empty())
            written = std::unexpected(wave::WaveError{wave::WaveErrorKind::Io, *sim.vcd_failure});
    } else if (sim.wave_path) {
        // No recorder wrote the VCD during the run, so it is converted now, from the database on
        // disk if there is one, else from the recording in memory.
        auto db = wave::open_wave_db(*sim.wave_path);
        written = db ? wave::write_vcd(*vcd, *db, sim.settings.vcd_states)
                     : std::unexpected(std::move(db.error()));
    } else if (std::optional<wave::WaveModel> model = kernel::take_memory_recording(k)) {
        written = wave::write_vcd(*vcd, *model, sim.settings.vcd_states);
    } else {
        written = std::unexpected(wave::WaveError{wave::WaveErrorKind::Other, "nothing was recorded"});
    }
    if (!written)
        failures.push_back(fmt::format("the VCD file was not written: {}", written.error().message));
    return failures;
}

}  // namespace vexa::api
