#include "cli/analysis.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "api/design_setup.h"
#include "api/lib.h"
#include "api/live_design.h"
#include "api/project.h"
#include "cli/watchdog.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "vhdl-sema/analysis_cache.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"

namespace vexa::cli {

namespace {

// What the printed diagnostics add up to: errors, and errors of the rules --compat lowers with
// those rules' names in order of first occurrence.
struct DiagnosticCounts {
    size_t errors = 0;
    size_t compat = 0;
    std::vector<std::string_view> compat_names;
};

// Prints the diagnostics recorded since the last call and lets go of all but the errors, so that
// a run holds the diagnostics of one file at a time; the errors stay at the head of the list for
// elaboration, which refuses a top whose units failed.
// With `shown`, the warnings printed are kept there (for the analysis cache).
void print_new_diagnostics(const Console& console, sema::Design& design, DiagnosticCounts& counts,
                           std::vector<sema::RecordedDiagnostic>* shown = nullptr) {
    std::vector<sema::RecordedDiagnostic>& list = design.diagnostics;
    size_t kept = counts.errors;
    for (size_t i = counts.errors; i < list.size(); ++i) {
        const sema::RecordedDiagnostic& d = list[i];
        fmt::print(console.err, "{}", sema::format_diagnostic(design, d));
        if (d.diagnostic.level != syntax::DiagLevel::Error) {
            if (shown) shown->push_back(d);
            continue;
        }
        ++counts.errors;
        if (syntax::compat_lowers(d.diagnostic.rule)) {
            ++counts.compat;
            std::string_view name = syntax::rule_info(d.diagnostic.rule).name;
            if (std::find(counts.compat_names.begin(), counts.compat_names.end(), name) ==
                counts.compat_names.end())
                counts.compat_names.push_back(name);
        }
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
    list.shrink_to_fit();
}

// The warnings a loaded analysis had shown: all with --analyze-only, else a note of how many;
// none with --no-stored-warnings. The files about to be analysed again print their own.
void print_stored_warnings(const Console& console, const sema::Design& design,
                           std::span<const sema::RecordedDiagnostic> shown, const RunOptions& options,
                           std::span<const sema::FileId> again) {
    if (!options.stored_warnings) return;
    size_t kept = 0;
    for (const sema::RecordedDiagnostic& d : shown) {
        if (std::find(again.begin(), again.end(), d.file) != again.end()) continue;
        if (options.analyze_only) {
            fmt::print(console.err, "{}", sema::format_diagnostic(design, d));
        } else {
            ++kept;
        }
    }
    if (kept > 0) {
        fmt::print(console.err,
                   "note: {} warning{} from the analysis, loaded from the cache; "
                   "--analyze-only shows {}\n",
                   kept, kept == 1 ? "" : "s", kept == 1 ? "it" : "them");
    }
}

// True when the process holds more than the limit; then the message is printed.
bool over_memory_limit(const Console& console, uint64_t limit) {
    if (limit == 0) return false;
    std::optional<platform::MemoryCounters> memory = platform::process_memory();
    if (!memory || memory->resident <= limit) return false;
    // The watchdog got there first: it prints the error and ends the process.
    if (!claim_over_limit_report())
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    fmt::print(console.err, "error: {}\n", over_limit_message(memory->resident, limit));
    return true;
}

// A source file may take this many times its size while it is analysed.
constexpr uint64_t kAnalysisBytesPerSourceByte = 16;

uint64_t max_source_size(uint64_t max_memory) {
    if (max_memory == 0) return ~uint64_t{0};
    return max_memory / kAnalysisBytesPerSourceByte;
}

// A size as people read it: whole GiB, MiB or KiB (rounded down), else bytes.
std::string size_text(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0)
        return fmt::format("{} GiB", bytes >> 30);
    if (bytes >= (uint64_t{1} << 20)) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= (uint64_t{1} << 10)) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

AnalysisOutcome::AnalysisOutcome() = default;
AnalysisOutcome::AnalysisOutcome(AnalysisOutcome&&) noexcept = default;
AnalysisOutcome& AnalysisOutcome::operator=(AnalysisOutcome&&) noexcept = default;
AnalysisOutcome::~AnalysisOutcome() = default;

AnalysisOutcome run_analysis(const RunOptions& options, const Console& console) {
    AnalysisOutcome outcome;
    const auto start = std::chrono::steady_clock::now();

    std::unique_ptr<sema::Design> owned = api::run_library_set(options.compat, options.std, nullptr).design;
    sema::Design* design = owned.get();
    design->db.psl_comments = options.psl;
    for (const NameValue& define : options.defines)
        api::replace_named_entry(design->db.defines, define.first, define.second);
    for (const auto& [name, action] : options.rule_overrides) {
        if (std::optional<std::string> message = api::apply_rule_option(*design, name, action)) {
            fmt::print(console.err, "error: {}\n", *message);
            outcome.exit_code = 2;
            return outcome;
        }
    }

    DiagnosticCounts counts;
    print_new_diagnostics(console, *design, counts);
    // Every source is read before any is analysed: a source that cannot be read ends the run
    // with no diagnostic printed.
    std::vector<std::pair<std::string, std::string>> texts;  // normalised path, bytes
    texts.reserve(options.sources.size());
    const uint64_t max_size = max_source_size(options.max_memory);
    for (const RunSource& source : options.sources) {
        std::string path = platform::normalize_path(source.path);
        auto bytes = platform::read_regular_file(source.path, max_size);
        if (!bytes && bytes.error().sys_errno == EFBIG) {
            fmt::print(console.err,
                       "error: {} is larger than the {} of source per file that --max-memory {} "
                       "allows; raise the limit, or give --max-memory 0 for none\n",
                       path, size_text(max_size), size_text(options.max_memory));
            outcome.exit_code = 3;
            return outcome;
        }
        if (!bytes) {
            fmt::print(console.err, "error: cannot access {}: {}\n", path, bytes.error().message);
            outcome.exit_code = 2;
            return outcome;
        }
        texts.emplace_back(std::move(path), std::move(*bytes));
    }
    // A stored analysis of the same sources and settings takes the place of the analysis; one
    // of their first sources is gone on from: the changed files and those after it are analysed.
    bool cache_loaded = false;
    size_t first_new = 0;  // the sources below it are in the design already
    std::vector<sema::FileId> changed_files;
    std::vector<sema::RecordedDiagnostic> shown;  // the warnings the analysis printed
    if (options.cache_path) {
        std::vector<sema::CacheSource> keys;
        keys.reserve(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const RunSource& source = options.sources[i];
            keys.push_back({source.library, texts[i].first, texts[i].second,
                            source.version.value_or(options.std)});
        }
        const sema::CacheRequest request{options.std, design->overrides, keys,
                                           options.cache_any_rules && !options.analyze_only};
        auto same_setup = [&](const sema::Design& loaded) {
            return loaded.db.defines == design->db.defines && loaded.db.psl_comments == design->db.psl_comments;
        };
        auto adopt = [&](sema::LoadedAnalysis& loaded) {
            loaded.design->db.library_records = std::move(design->db.library_records);
            owned = std::move(loaded.design);
            design = owned.get();
            shown = std::move(loaded.shown);
        };
        // The cache's own analysis is used as it is when nothing changed; else the one that
        // leaves the least to analyse again.
        std::optional<sema::AnalysisBase> base;
        bool own = true;
        for (const std::optional<std::string>& path : {options.cache_path, options.cache_from}) {
            if (!path) continue;
            std::optional<sema::AnalysisBase> next = sema::load_analysis_base(*path, request);
            const bool first = own;
            own = false;
            if (!next || !same_setup(*next->loaded.design)) continue;
            if (first && next->covered == keys.size() && next->changed.empty()) {
                adopt(next->loaded);
                cache_loaded = true;
                base.reset();
                break;
            }
            if (!base || next->covered - next->changed.size() > base->covered - base->changed.size())
                base = std::move(next);
        }
        if (base) {
            for (size_t i : base->changed) changed_files.push_back(base->loaded.design->file_order[i].first);
            adopt(base->loaded);
            first_new = base->covered;
        }
    }
    // Else a compiled kit the sources name starts the design with its stored analysis.
    if (!cache_loaded && first_new == 0 && design->db.library_records && design->db.defines.empty() &&
        !design->db.psl_comments) {
        std::vector<std::string_view> sources;
        for (const auto& [path, bytes] : texts) sources.push_back(bytes);
        api::CompiledStart start = api::load_compiled_analysis(sources, options.std);
        if (start.warning) fmt::print(console.err, "warning: {}\n", *start.warning);
        if (start.design) {
            start.design->overrides = design->overrides;
            start.design->db.library_records = std::move(design->db.library_records);
            owned = std::move(start.design);
            design = owned.get();
        }
    }
    if (cache_loaded || first_new > 0) {
        const std::vector<sema::FileId> again =
            changed_files.empty() ? std::vector<sema::FileId>{} : sema::dependent_files(*design, changed_files);
        print_stored_warnings(console, *design, shown, options, again);
    }
    if (!changed_files.empty()) {
        std::vector<std::pair<sema::FileId, std::string>> changes;
        for (sema::FileId f : changed_files) {
            for (size_t i = 0; i < first_new; ++i)
                if (design->file_order[i].first == f) changes.emplace_back(f, std::move(texts[i].second));
        }
        const std::vector<sema::FileId> again = sema::reanalyze_files(*design, changes);
        std::erase_if(shown, [&](const sema::RecordedDiagnostic& d) {
            return std::find(again.begin(), again.end(), d.file) != again.end();
        });
        print_new_diagnostics(console, *design, counts, &shown);
    }
    // Each file's diagnostics are printed when its analysis ends.
    for (size_t i = first_new; i < texts.size() && !cache_loaded; ++i) {
        if (over_memory_limit(console, options.max_memory)) {
            outcome.exit_code = 3;
            return outcome;
        }
        const RunSource& source = options.sources[i];
        sema::add_source_file(*design, source.library, texts[i].first, std::move(texts[i].second),
                              false, source.version.value_or(options.std));
        print_new_diagnostics(console, *design, counts, options.cache_path ? &shown : nullptr);
    }
    if (over_memory_limit(console, options.max_memory)) {
        outcome.exit_code = 3;
        return outcome;
    }
    // Saved unless the analysis has an error or a protected file; a failure only warns.
    if (options.cache_path && !cache_loaded) {
        auto saved = sema::save_analysis_cache(*design, shown, *options.cache_path);
        if (!saved) fmt::print(console.err, "warning: the analysis was not saved: {}\n", saved.error());
    }
    const size_t errors = counts.errors;
    std::optional<std::string> summary = api::compat_summary(errors, counts.compat, counts.compat_names);

    if (errors > 0) {
        if (!options.keep_going) {
            if (summary) fmt::print(console.err, "analysis failed: {}\n", *summary);
            else fmt::print(console.err, "analysis failed\n");
            outcome.exit_code = 1;
            return outcome;
        }
        if (summary) fmt::print(console.err, "note: {}\n", *summary);
        if (options.analyze_only) {
            outcome.exit_code = 1;
            return outcome;
        }
        outcome.failed = true;
    } else if (options.analyze_only) {
        outcome.exit_code = 0;
        return outcome;
    }

    outcome.ms = elapsed_ms(start);
    if (platform::env_switch("VEXA_PHASES")) {
        fmt::print(console.err, "[analysis {} in {:.0f} ms]\n", cache_loaded ? "loaded" : "done",
                   outcome.ms);
    }
    if (options.top) {
        outcome.top = *options.top;
    } else if (std::optional<std::string> top = api::default_top(design->db)) {
        outcome.top = *top;
    } else {
        fmt::print(console.err, "error: no entity was analyzed; give the top with --top\n");
        outcome.exit_code = 1;
        return outcome;
    }
    // The entities of components that only a compiled library holds, for the default binding;
    // after the default top, which is one of the design's own entities.
    if (api::load_component_entities(*design) > 0) {
        print_new_diagnostics(console, *design, counts);
        if (counts.errors > errors && !options.keep_going) {
            fmt::print(console.err, "analysis failed\n");
            outcome.exit_code = 1;
            return outcome;
        }
    }
    outcome.design = std::move(owned);
    return outcome;
}

}  // namespace vexa::cli
