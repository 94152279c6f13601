#pragma once
// Background analysis of the open VHDL documents: the requests the UI thread makes, the
// "editor-analysis" worker that analyses them with the engine, and the results turned into
// each document's problems.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/diagnostics.h"
#include "gui/editor/buffer.h"
#include "gui/look/settings.h"
#include "gui/toolkit/toolkit.h"
#include "platform/channel.h"
#include "platform/thread.h"

namespace vexa::gui {

struct Editor;

using SharedText = std::shared_ptr<const std::string>;

struct AnalysisRequest {
    uint64_t document_id = 0, revision = 0;
    std::string path;
    SharedText text;  // as saving would write it
    std::optional<Job> context;
    // The encoded text of every other open VHDL document with unsaved changes.
    std::vector<std::pair<std::string, SharedText>> overlays;
    // Tests: run on the worker before the analysis (it may throw); `end_worker` ends the
    // worker instead of analysing.
    std::function<void()> before;
    bool end_worker = false;
};

struct AnalysisResult {
    uint64_t document_id = 0, revision = 0;
    std::vector<api::DiagnosticRow> rows;  // of the document's own file, in the engine's order
};

// What the worker counts, shared with the UI thread, the tests and the bench.
struct AnalysisCounters {
    std::atomic<int64_t> in_flight{0};      // requests sent and not yet answered or dropped
    std::atomic<uint64_t> analysed{0};      // requests answered
    std::atomic<uint64_t> faults{0};        // requests that faulted
    std::atomic<uint64_t> differences{0};   // live results that differed from the fresh analysis
    std::atomic<uint64_t> last_sources{0};  // sources added for the latest request
    std::atomic<uint64_t> live_reused{0};   // requests answered from a kept design
    std::atomic<uint64_t> kept_designs{0};
};

struct AnalysisOptions {
    // Each request is also analysed afresh and the rows compared (`differences`).
    bool differential = false;
    // False: every request is analysed afresh and no design is kept.
    bool live = true;
    size_t kept_designs = 4;
    std::function<void(const std::string&)> on_difference;  // called on the worker
    std::function<void(AnalysisRequest&)> on_request;       // tests: each request before it is sent
};

// The editor's end of the worker. The thread is first so that it is joined last, after the
// request channel has closed and the worker has seen it.
struct AnalysisLink {
    std::unique_ptr<platform::Thread> thread;
    platform::Sender<AnalysisRequest> requests;
    platform::Receiver<AnalysisResult> results;
    std::shared_ptr<AnalysisCounters> counters;
};

// Starts the worker: "editor-analysis", a 64 MiB stack.
AnalysisLink start_analysis_worker(WakeHandle wake, const AnalysisOptions& options,
                                   std::shared_ptr<AnalysisCounters> counters);
// The worker's body.
void analysis_thread(platform::Receiver<AnalysisRequest> requests, platform::Sender<AnalysisResult> results,
                     WakeHandle wake, AnalysisOptions options, std::shared_ptr<AnalysisCounters> counters);

// The rows of one request as a fresh design gives them: the engine's own order of work.
std::vector<api::DiagnosticRow> fresh_analysis_rows(const AnalysisRequest& request,
                                                    uint64_t* sources_added = nullptr);

// Requests the analysis of one document (VHDL, not read-only) with the given context.
void start_analysis(Editor& e, size_t index, WakeHandle wake, const std::optional<Job>& context);
// Applies every result that has arrived; the documents whose problems were replaced.
std::vector<size_t> apply_analysis_results(Editor& e);
// Once per frame: a changed context, then the documents due after typing. Asks for a frame at
// the earliest due time through `repaint_after` (seconds).
void schedule_analysis(Editor& e, double now, const std::optional<Job>& context, WakeHandle wake,
                       std::optional<double>& repaint_after);
// A document's rows as problems: 1-based rows to 0-based positions, sorted, errors first.
std::vector<Problem> problems_from_rows(const Document& d, const std::vector<api::DiagnosticRow>& rows);
// True while a request is out or a result waits.
bool analysis_busy(const Editor& e);
// The encoded text of a document at its revision, made once per revision; none when the text
// cannot be encoded.
SharedText encoded_text(Document& d);

}  // namespace vexa::gui
