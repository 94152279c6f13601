// The "editor-analysis" worker: each request's sources analysed with the engine, in a design
// kept per context and document so that a later request analyses again only what changed.

#include <algorithm>
#include <new>

#include <fmt/format.h>

#include "api/live_design.h"
#include "gui/editor/analysis.h"
#include "gui/editor/doc.h"
#include "gui/editor/mod.h"
#include "gui/editor/run_input.h"
#include "gui/unicode.h"
#include "platform/check.h"
#include "platform/thread.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

namespace {

// The shift is done in size_t: 64 << 20 is 67,108,864 bytes.
constexpr size_t kAnalysisStack = size_t(64) << 20;

// The sources of one request and the design they go into.
struct SourcePlan {
    // True when there is no context, its input does not load, or its rule levels cannot all be
    // applied. start_design then ignores compat, version and project, and the document is the only
    // source.
    bool fallback = true;
    bool compat = false;
    api::VhdlVersion version = api::VhdlVersion::Vhdl2008;
    std::optional<api::Project> project;
    // The document's own source must stay last and the list is never empty; is_doc_source finds it
    // by position alone.
    std::vector<api::ProjectSource> sources;  // cut after the document's own
    // Serves both as the name the document's source is added under and as the filter given to
    // collect_diagnostics, so the two have to be the same string.
    std::string doc_name;
};

// Whether the project's rule levels can all be applied: run_library_set would give no message.
bool settings_apply(const api::Project& p) {
    // The overrides are tried on a throwaway set. An unknown rule name or a refused level makes
    // plan_sources fall back to the document alone.
    syntax::RuleOverrides scratch;
    for (const auto& [name, level] : p.rule_levels) {
        std::optional<syntax::Rule> rule = syntax::rule_from_name(name);
        if (!rule || syntax::set_rule_override(scratch, *rule, static_cast<syntax::RuleAction>(level))) return false;
    }
    return true;
}

SourcePlan plan_sources(const AnalysisRequest& r) {
    SourcePlan plan;
    plan.doc_name = lossy_utf8(r.path);
    if (r.context) {
        auto input = load_run_input(*r.context);
        if (input && (!input->project || settings_apply(*input->project))) {
            plan.fallback = false;
            plan.compat = r.context->compat;
            // Has to come before the project is moved into the plan, because it reads the
            // project's standard.
            plan.version = input->project ? input->project->std : job_version(r.context->std);
            plan.project = std::move(input->project);
            for (api::ProjectSource& s : input->sources) {
                // Compared before the move on the next line, which takes the path out of s.
                bool doc = same_file(s.path, r.path);
                plan.sources.push_back(std::move(s));
                if (doc) {
                    plan.sources.back().path = r.path;
                    return plan;
                }
            }
            // The document is not among the context's sources: it goes after all of them, in
            // library "work" and at the context's version, so it can use what they declare.
            plan.sources.push_back(api::ProjectSource{"work", r.path, plan.version});
            return plan;
        }
    }
    plan.sources.push_back(api::ProjectSource{"work", r.path, api::VhdlVersion::Vhdl2008});
    return plan;
}

// Gives an empty design set up for the plan; the sources are added by the caller. The live and the
// fresh analysis both start here, which keeps their settings equal.
std::unique_ptr<sema::Design> start_design(const SourcePlan& plan) {
    if (plan.fallback) return api::run_library_set(false, api::VhdlVersion::Vhdl2008, nullptr).design;
    return api::run_library_set(plan.compat, plan.version, plan.project ? &*plan.project : nullptr).design;
}

// The pointer points into r.overlays and is valid only as long as the request. Null means the file
// on disk is to be read.
const SharedText* overlay_for(const AnalysisRequest& r, const std::string& path) {
    for (const auto& [p, text] : r.overlays)
        if (same_file(p, path)) return &text;
    return nullptr;
}

bool is_doc_source(const SourcePlan& plan, size_t i) { return i + 1 == plan.sources.size(); }

// Compares position by position, so equal rows in another order count as a difference.
bool same_rows(const std::vector<api::DiagnosticRow>& a, const std::vector<api::DiagnosticRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const api::DiagnosticRow &x = a[i], &y = b[i];
        if (x.file != y.file || x.message != y.message || x.rendered != y.rendered || x.help != y.help ||
            x.lrm != y.lrm || x.rule != y.rule || x.start_line != y.start_line || x.end_line != y.end_line ||
            x.start_column != y.start_column || x.end_column != y.end_column || x.level != y.level)
            return false;
    }
    return true;
}

// Reports only the first differing row, with its 0-based index and "-" where one list has ended.
// Only line, column and message are compared here, so rows that differ in the help text alone
// yield just the two counts.
std::string describe_difference(const AnalysisRequest& r, const std::vector<api::DiagnosticRow>& live,
                                const std::vector<api::DiagnosticRow>& fresh) {
    std::string out = fmt::format("{} revision {}: live {} rows, fresh {} rows", lossy_utf8(r.path), r.revision,
                                  live.size(), fresh.size());
    for (size_t i = 0; i < std::max(live.size(), fresh.size()); ++i) {
        std::string a = i < live.size() ? fmt::format("{}:{} {}", live[i].start_line, live[i].start_column, live[i].message) : "-";
        std::string b = i < fresh.size() ? fmt::format("{}:{} {}", fresh[i].start_line, fresh[i].start_column, fresh[i].message) : "-";
        if (a != b) {
            out += fmt::format("; first difference at row {}: live `{}`, fresh `{}`", i, a, b);
            break;
        }
    }
    return out;
}

// One design kept for a context and a document.
struct KeptDesign {
    // Together with doc_key this identifies the design: one document analysed under two contexts
    // has two designs.
    std::optional<Job> context;
    std::string doc_key;
    // Stamp of the context's file when the design was built; a different stamp discards the
    // design, as rules or version may have changed.
    std::optional<FileStamp> context_stamp;
    api::LiveDesign live;
    struct Meta {
        std::string path;
        std::optional<FileStamp> stamp;
        // The text came from an unsaved buffer, so it must not stand in for the file on disk once
        // the overlay is gone.
        bool overlay = false;
    };
    // Entry i describes live.sources[i]; the two lists must keep the same length and order.
    std::vector<Meta> meta;  // beside live.sources
    // The worker's clock at the last use; make_room evicts the smallest value.
    uint64_t used = 0;
};

// A source as this request gives it; `text` absent when the file is unchanged since the kept
// design read it.
struct CurrentSource {
    api::LiveSource source;
    KeptDesign::Meta meta;
    bool unchanged = false;
};

// Used on the worker thread alone, so its designs need no lock; what other threads read goes
// through the atomic counters.
class Worker {
public:
    Worker(AnalysisOptions options, std::shared_ptr<AnalysisCounters> counters)
        : options_(std::move(options)), counters_(std::move(counters)) {}

    // In differential mode the live rows are still the ones returned; the fresh rows serve only
    // for the comparison.
    std::vector<api::DiagnosticRow> analyse(const AnalysisRequest& r) {
        if (!options_.live) return fresh_analysis_rows(r, &last_sources_);
        std::vector<api::DiagnosticRow> rows = live_rows(r);
        counters_->last_sources.store(last_sources_);
        if (options_.differential) {
            // No count is asked for, so last_sources_ keeps the number from the live run.
            std::vector<api::DiagnosticRow> fresh = fresh_analysis_rows(r);
            if (!same_rows(rows, fresh)) {
                counters_->differences.fetch_add(1);
                if (options_.on_difference) options_.on_difference(describe_difference(r, rows, fresh));
            }
        }
        return rows;
    }

    // A request that faulted leaves no design behind.
    void drop(const AnalysisRequest& r) {
        // Both key and context must match, so designs of the same document under other contexts
        // survive. Any KeptDesign pointer to the erased entry dangles afterwards.
        std::string key = document_key(r.path);
        std::erase_if(kept_, [&](const std::unique_ptr<KeptDesign>& k) { return k->doc_key == key && k->context == r.context; });
        counters_->kept_designs.store(kept_.size());
    }
    uint64_t last_sources() const { return last_sources_; }

private:
    // Finds the kept design for this document and context, then either updates the changed texts
    // in it or builds a new one when the source list itself has changed. It may throw halfway and
    // leave a partly updated design in kept_; analysis_thread then calls drop.
    std::vector<api::DiagnosticRow> live_rows(const AnalysisRequest& r) {
        SourcePlan plan = plan_sources(r);
        std::string key = document_key(r.path);
        // Without a context both stamps are absent and compare equal, so such a design is kept.
        std::optional<FileStamp> context_stamp = r.context ? read_file_stamp(r.context->path) : std::nullopt;
        KeptDesign* kept = nullptr;
        for (std::unique_ptr<KeptDesign>& k : kept_)
            if (k->doc_key == key && k->context == r.context) kept = k.get();
        if (kept && kept->context_stamp != context_stamp) {
            // This destroys the design behind kept, hence the reset to null before current_sources
            // would read it.
            drop(r);
            kept = nullptr;
        }
        std::vector<CurrentSource> current = current_sources(r, plan, kept);
        last_sources_ = current.size();
        // Reuse requires the same library, name and version at each position. A source added,
        // removed, reordered or no longer readable therefore forces a new build; a changed text
        // does not.
        bool same_list = kept && kept->live.sources.size() == current.size();
        for (size_t i = 0; same_list && i < current.size(); ++i) {
            const api::LiveSource& a = kept->live.sources[i];
            const api::LiveSource& b = current[i].source;
            same_list = a.library == b.library && a.name == b.name && a.version == b.version;
        }
        if (!same_list) {
            // Dropped before make_room so that its slot is free and no other document's design is
            // evicted for it.
            if (kept) drop(r);
            kept = make_room();
            kept->context = r.context;
            kept->doc_key = key;
            kept->context_stamp = context_stamp;
            std::vector<api::LiveSource> list;
            for (CurrentSource& c : current) {
                kept->meta.push_back(c.meta);
                list.push_back(std::move(c.source));
            }
            kept->live.build(start_design(plan), std::move(list));
        } else {
            counters_->live_reused.fetch_add(1);
            for (size_t i = 0; i < current.size(); ++i) {
                // The meta is refreshed even if the text turns out equal: a file rewritten with
                // the same contents gets its new stamp here, which spares reading it for the next
                // request.
                kept->meta[i] = current[i].meta;
                if (current[i].unchanged || current[i].source.text == kept->live.sources[i].text) continue;
                kept->live.update(i, std::move(current[i].source.text));
            }
            // The sources already hold the updated texts, so the rebuild needs no further reading.
            if (kept->live.rebuild_due()) kept->live.build(start_design(plan), std::move(kept->live.sources));
        }
        // Stamped after the work, so the design used last has the highest value.
        kept->used = ++clock_;
        counters_->kept_designs.store(kept_.size());
        return api::collect_diagnostics(*kept->live.design, plan.doc_name);
    }

    // Gathers the text of each planned source from the request, an overlay, the kept design or the
    // disk, in that order. Unreadable files are left out, so the result can be shorter than the
    // plan.
    std::vector<CurrentSource> current_sources(const AnalysisRequest& r, const SourcePlan& plan, const KeptDesign* kept) {
        std::vector<CurrentSource> out;
        for (size_t i = 0; i < plan.sources.size(); ++i) {
            const api::ProjectSource& s = plan.sources[i];
            CurrentSource c;
            c.source.library = s.library;
            c.source.version = s.version;
            c.meta.path = s.path;
            if (is_doc_source(plan, i)) {
                c.source.name = plan.doc_name;
                c.source.text = *r.text;
                out.push_back(std::move(c));
                continue;
            }
            c.source.name = lossy_utf8(s.path);
            if (const SharedText* o = overlay_for(r, s.path)) {
                c.source.text = **o;
                c.meta.overlay = true;
                out.push_back(std::move(c));
                continue;
            }
            // Read before the contents. If the file changes in between, the new text is stored
            // with the old stamp and the next request reads it again; the other order could keep
            // old text under a new stamp.
            c.meta.stamp = read_file_stamp(s.path);
            // The kept design's text stands while the file keeps its stamp.
            size_t at = out.size();
            // The index is the position in out, not i. If the first of three sources is
            // unreadable, the second has i = 1 but sits at 0 in the kept design too. A missing
            // stamp never counts as unchanged.
            if (kept && at < kept->meta.size() && kept->meta[at].path == s.path && !kept->meta[at].overlay &&
                c.meta.stamp && kept->meta[at].stamp == c.meta.stamp && kept->live.sources[at].name == c.source.name) {
                c.unchanged = true;
                // A copy, since the kept design still needs its own text and may be dropped before
                // this one is used for a new build.
                c.source.text = kept->live.sources[at].text;
                out.push_back(std::move(c));
                continue;
            }
            auto bytes = read_whole_file(s.path);
            // Skipped without a message, just as fresh_analysis_rows does, so both analyses see
            // the same sources.
            if (!bytes) continue;
            c.source.text = std::move(*bytes);
            out.push_back(std::move(c));
        }
        return out;
    }

    // Evicts the least recently used designs and returns a new empty one for the caller to fill.
    // With a limit of 4 and designs last used at 3, 7, 5 and 9, the one at 3 goes. A limit of 0
    // acts as 1, because the current request needs a design.
    KeptDesign* make_room() {
        while (!kept_.empty() && kept_.size() >= std::max<size_t>(options_.kept_designs, 1)) {
            auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const auto& a, const auto& b) { return a->used < b->used; });
            kept_.erase(oldest);
        }
        kept_.push_back(std::make_unique<KeptDesign>());
        return kept_.back().get();
    }

    AnalysisOptions options_;
    std::shared_ptr<AnalysisCounters> counters_;
    // Held by pointer so that a KeptDesign stays at its address when the vector grows or an
    // earlier entry is erased.
    std::vector<std::unique_ptr<KeptDesign>> kept_;
    uint64_t clock_ = 0;
    uint64_t last_sources_ = 0;
};

}  // namespace

// Builds a design from nothing, reads each source again and discards the design on return. It
// touches no worker state, which makes it the reference that the live rows are compared with.
std::vector<api::DiagnosticRow> fresh_analysis_rows(const AnalysisRequest& r, uint64_t* sources_added) {
    SourcePlan plan = plan_sources(r);
    std::unique_ptr<sema::Design> design = start_design(plan);
    uint64_t added = 0;
    for (size_t i = 0; i < plan.sources.size(); ++i) {
        const api::ProjectSource& s = plan.sources[i];
        if (is_doc_source(plan, i)) {
            sema::add_source_file(*design, s.library, plan.doc_name, *r.text, false, s.version);
            ++added;
            break;
        }
        std::string text;
        if (const SharedText* o = overlay_for(r, s.path)) {
            text = **o;
        } else {
            auto bytes = read_whole_file(s.path);
            if (!bytes) continue;
            text = std::move(*bytes);
        }
        std::string name = lossy_utf8(s.path);
        sema::add_source_file(*design, s.library, name, std::move(text), false, s.version);
        ++added;
        if (name == plan.doc_name) break;
    }
    if (sources_added) *sources_added = added;
    return api::collect_diagnostics(*design, plan.doc_name);
}

// Waits for a request, drains the queue, then works through what is left. Requests that are
// superseded, faulted, dropped or undeliverable are subtracted from in_flight here, each once; a
// delivered result leaves the count alone.
void analysis_thread(platform::Receiver<AnalysisRequest> requests, platform::Sender<AnalysisResult> results,
                     WakeHandle wake, AnalysisOptions options, std::shared_ptr<AnalysisCounters> counters) {
    Worker worker(std::move(options), counters);
    for (;;) {
        auto first = requests.recv();
        // An empty value means the channel has closed, which is the normal way to end the worker.
        if (!first) return;
        std::vector<AnalysisRequest> pending;
        pending.push_back(std::move(*first));
        // Only the newest pending request of each document is analysed.
        for (auto more = requests.try_recv(); more; more = requests.try_recv()) {
            size_t before = pending.size();
            // The newer request goes to the back: with A1 and B1 pending, the arrival of A2 leaves
            // B1, A2 and lowers in_flight by one.
            std::erase_if(pending, [&](const AnalysisRequest& p) { return p.document_id == more->document_id; });
            counters->in_flight.fetch_sub(int64_t(before - pending.size()));
            pending.push_back(std::move(*more));
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            AnalysisRequest& r = pending[i];
            if (r.end_worker) {
                // Counts this request and those after it: with three pending and the end at index
                // 1 that is 2, plus whatever is still queued.
                int64_t dropped = int64_t(pending.size() - i);
                for (auto more = requests.try_recv(); more; more = requests.try_recv()) ++dropped;
                counters->in_flight.fetch_sub(dropped);
                return;
            }
            // Stays empty if anything below throws, which marks the request as faulted.
            std::optional<AnalysisResult> result;
            // An engine fault ends this request only; the worker goes on with the next.
            try {
                if (r.before) r.before();
                result = AnalysisResult{r.document_id, r.revision, worker.analyse(r)};
            } catch (const InternalError&) {
                counters->faults.fetch_add(1);
                // The fault may have left the kept design half updated; without the drop the next
                // request would build on it.
                worker.drop(r);
            } catch (const std::bad_alloc&) {
                counters->faults.fetch_add(1);
                worker.drop(r);
            } catch (const std::exception&) {
                // Any other fault of the engine (a library's range check, say) ends the request
                // the same way rather than the worker.
                counters->faults.fetch_add(1);
                worker.drop(r);
            }
            if (!result) {
                counters->in_flight.fetch_sub(1);
                continue;
            }
            counters->analysed.fetch_add(1);
            // Sending fails once the receiver is gone. Nobody can take later results either, so
            // this request and the rest of the batch are taken off the count and the worker ends.
            if (!results.send(std::move(*result))) {
                counters->in_flight.fetch_sub(int64_t(pending.size() - i));
                return;
            }
            // After the send, so that the woken thread finds the result waiting.
            wake.wake();
        }
    }
}

AnalysisLink start_analysis_worker(WakeHandle wake, const AnalysisOptions& options,
                                   std::shared_ptr<AnalysisCounters> counters) {
    auto [request_sender, request_receiver] = platform::make_channel<AnalysisRequest>();
    auto [result_sender, result_receiver] = platform::make_channel<AnalysisResult>();
    struct Ends {
        platform::Receiver<AnalysisRequest> requests;
        platform::Sender<AnalysisResult> results;
    };
    // Shared ownership lets the thread's callable be copied without copying the channel ends.
    auto ends = std::make_shared<Ends>(Ends{std::move(request_receiver), std::move(result_sender)});
    auto thread = platform::spawn_thread("editor-analysis", kAnalysisStack, [ends, wake, options, counters]() mutable {
        // The ends move into the body's parameters and are destroyed when it returns, which closes
        // the worker's side of both channels.
        analysis_thread(std::move(ends->requests), std::move(ends->results), wake, std::move(options), counters);
    });
    VEXA_CHECK(thread.has_value(), fmt::format("failed to start the analysis thread: {}", thread.error().message));
    AnalysisLink link;
    link.thread = std::make_unique<platform::Thread>(std::move(*thread));
    link.requests = std::move(request_sender);
    link.results = std::move(result_receiver);
    link.counters = std::move(counters);
    return link;
}

}  // namespace vexa::gui
