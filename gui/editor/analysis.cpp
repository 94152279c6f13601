// The UI thread's side of the background analysis: requests, results and the per-frame
// schedule.

#include "gui/editor/analysis.h"

#include <algorithm>

#include "gui/editor/doc.h"
#include "gui/editor/mod.h"
#include "gui/unicode.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

namespace {

constexpr double kTypingRest = 0.8;
constexpr double kContextCheck = 2.0;

void send_request(Editor& e, AnalysisRequest r, WakeHandle wake) {
    AnalysisCounters& counters = *e.analysis_counters;
    if (!e.analysis) e.analysis = start_analysis_worker(wake, e.analysis_options, e.analysis_counters);
    counters.in_flight.fetch_add(1);
    auto sent = e.analysis->requests.send(std::move(r));
    if (sent) return;
    // The worker has ended (and has given back what it held): a new one, and this request
    // once more.
    e.analysis = start_analysis_worker(wake, e.analysis_options, e.analysis_counters);
    counters.in_flight.store(1);
    if (!e.analysis->requests.send(std::move(sent.error()))) counters.in_flight.store(0);
}

// The byte offset of a 1-based row column in one line of the document.
uint64_t row_column(const Document& d, const std::string& line, uint64_t column1) {
    uint64_t c = column1 == 0 ? 0 : column1 - 1;
    if (d.encoding == TextEncoding::Latin1) {
        size_t at = 0;
        for (uint64_t n = 0; n < c && at < line.size(); ++n) decode_utf8(line, at);
        return at;
    }
    return floor_boundary(line, std::min<uint64_t>(c, line.size()));
}

TextPos row_position(const Document& d, uint64_t line1, uint64_t column1) {
    uint64_t last = d.lines.empty() ? 0 : d.lines.size() - 1;
    uint64_t line = std::min<uint64_t>(line1 == 0 ? 0 : line1 - 1, last);
    return TextPos{line, d.lines.empty() ? 0 : row_column(d, d.lines[line], column1)};
}

}  // namespace

SharedText encoded_text(Document& d) {
    if (d.encoded_revision == d.revision) return d.encoded;
    auto bytes = encode_document(d);
    d.encoded = bytes ? std::make_shared<const std::string>(std::move(*bytes)) : nullptr;
    d.encoded_revision = d.revision;
    return d.encoded;
}

void start_analysis(Editor& e, size_t index, WakeHandle wake, const std::optional<Job>& context) {
    if (index >= e.documents.size()) return;
    Document& d = e.documents[index];
    if (!d.is_vhdl || d.read_only) return;
    SharedText text = encoded_text(d);
    // A text the file's encoding cannot hold is tried again after the next edit, not in every
    // frame (saving refuses it with its own message).
    if (!text) {
        d.requested_revision = d.revision;
        return;
    }
    AnalysisRequest r;
    r.document_id = d.id;
    r.revision = d.revision;
    r.path = d.path;
    r.text = std::move(text);
    r.context = context;
    for (Document& o : e.documents) {
        if (o.id == d.id || !o.is_vhdl || !is_modified(o)) continue;
        if (SharedText t = encoded_text(o)) r.overlays.emplace_back(o.path, std::move(t));
    }
    if (e.analysis_options.on_request) e.analysis_options.on_request(r);
    d.requested_revision = d.revision;
    send_request(e, std::move(r), wake);
}

std::vector<Problem> problems_from_rows(const Document& d, const std::vector<api::DiagnosticRow>& rows) {
    std::vector<Problem> out;
    out.reserve(rows.size());
    for (const api::DiagnosticRow& row : rows) {
        Problem p;
        p.message = row.message;
        p.help = row.help;
        p.lrm = row.lrm;
        p.rule = row.rule;
        p.level = row.level;
        p.start = row_position(d, row.start_line, row.start_column);
        p.end = row_position(d, row.end_line, row.end_column);
        if (!(p.start < p.end)) p.end = p.start;
        out.push_back(std::move(p));
    }
    std::stable_sort(out.begin(), out.end(), [](const Problem& a, const Problem& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.level == syntax::DiagLevel::Error && b.level != syntax::DiagLevel::Error;
    });
    return out;
}

std::vector<size_t> apply_analysis_results(Editor& e) {
    std::vector<size_t> replaced;
    if (!e.analysis) return replaced;
    for (auto r = e.analysis->results.try_recv(); r; r = e.analysis->results.try_recv()) {
        e.analysis_counters->in_flight.fetch_sub(1);
        std::optional<size_t> i = e.index_of(r->document_id);
        if (!i) continue;
        Document& d = e.documents[*i];
        if (d.revision != r->revision) continue;
        d.problems = problems_from_rows(d, r->rows);
        replaced.push_back(*i);
    }
    return replaced;
}

void schedule_analysis(Editor& e, double now, const std::optional<Job>& context, WakeHandle wake,
                       std::optional<double>& repaint_after) {
    e.analysis_wake = wake;
    const bool same = context == e.analysis_context;
    if (!same || now - e.context_checked_at >= kContextCheck) {
        e.context_checked_at = now;
        std::optional<FileStamp> stamp = context ? read_file_stamp(context->path) : std::nullopt;
        if (!same || stamp != e.context_stamp) {
            e.analysis_context = context;
            e.context_stamp = stamp;
            for (size_t i = 0; i < e.documents.size(); ++i)
                if (e.documents[i].requested_revision) start_analysis(e, i, wake, context);
        }
    }
    if (!e.check_while_typing) return;
    std::optional<double> wait;
    std::vector<bool> sent(e.documents.size(), false);
    bool changed = false;
    for (size_t i = 0; i < e.documents.size(); ++i) {
        const Document& d = e.documents[i];
        if (!d.is_vhdl || d.read_only || d.requested_revision == d.revision) continue;
        if (d.edited_at + kTypingRest <= now) {
            // A text analysed before has changed: the other documents may use it.
            changed = changed || d.requested_revision.has_value();
            sent[i] = true;
            start_analysis(e, i, wake, context);
        } else {
            double left = d.edited_at + kTypingRest - now;
            wait = wait ? std::min(*wait, left) : left;
        }
    }
    if (changed)
        for (size_t i = 0; i < e.documents.size(); ++i)
            if (!sent[i] && e.documents[i].requested_revision == e.documents[i].revision)
                start_analysis(e, i, wake, context);
    if (wait) repaint_after = repaint_after ? std::min(*repaint_after, *wait) : *wait;
}

bool analysis_busy(const Editor& e) {
    return e.analysis && e.analysis_counters->in_flight.load() > 0;
}

}  // namespace vexa::gui
