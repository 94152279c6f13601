// The background analysis with the real engine: requests, the worker's drain, the context's
// sources, overlays, row conversions, the schedule, the worker's faults, and the kept designs
// checked against a fresh analysis of every request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "api/pro.h"
#include "gui/editor/analysis.h"
#include "gui/editor/commands.h"
#include "gui/editor/doc.h"
#include "gui/editor/edit.h"
#include "gui/editor/run_input.h"
#include "gui/editor/mod.h"
#include "platform/check.h"
#include "platform/thread.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using syntax::DiagLevel;

void write(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Five files in `work` listed by ctx.f (pkg.vhd first, top.vhd third), one outside the list,
// a Latin-1 file and a script.
struct Fixture {
    fs::path dir;
    explicit Fixture(const std::string& name) {
        dir = fs::temp_directory_path() / fmt::format("vexa_analysis_{}_{}", name, ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(dir / "pkg.vhd", "package pkg is\n  constant k : integer := 1;\nend package;\n");
        write(dir / "b.vhd", "entity b is\nend entity;\narchitecture a of b is\nbegin\nend architecture;\n");
        write(dir / "top.vhd",
              "use work.pkg.all;\nentity top is\nend entity;\narchitecture a of top is\n"
              "  signal s : integer := k;\nbegin\nend architecture;\n");
        write(dir / "d.vhd", "entity d is\nend entity;\narchitecture a of d is\nbegin\nend architecture;\n");
        write(dir / "e.vhd", "entity e is\nend entity;\narchitecture a of e is\nbegin\nend architecture;\n");
        write(dir / "ctx.f", "pkg.vhd\nb.vhd\ntop.vhd\nd.vhd\ne.vhd\n");
        write(dir / "outside.vhd",
              "use work.pkg.all;\nentity outside is\nend entity;\narchitecture a of outside is\n"
              "  signal s : integer := k;\nbegin\nend architecture;\n");
        write(dir / "latin1.vhd", "-- caf\xe9\nentity l is\nend entity;\n");
        write(dir / "run.do", "vcom top.vhd\n");
    }
    ~Fixture() { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    Job context() const {
        Job j;
        j.path = path("ctx.f");
        return j;
    }
};

// The differential switch is on for every editor of these tests: each request is also
// analysed afresh and must give the same rows.
Editor make_editor(bool differential = true) {
    Editor e;
    e.analysis_options.differential = differential;
    e.analysis_options.on_difference = [](const std::string& what) { ADD_FAILURE() << "live and fresh differ: " << what; };
    return e;
}

size_t open(Editor& e, const std::string& path) {
    std::optional<uint64_t> id = open_file_in_editor(e, path);
    EXPECT_TRUE(id.has_value()) << path;
    return *e.index_of(*id);
}

// Waits until the worker has answered `count` requests in all (or faulted on them).
void wait_answered(const Editor& e, uint64_t count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (e.analysis_counters->analysed.load() + e.analysis_counters->faults.load() < count &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(e.analysis_counters->analysed.load() + e.analysis_counters->faults.load(), count);
}

// Takes answers until no request is out.
void wait_idle(Editor& e) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (analysis_busy(e) && std::chrono::steady_clock::now() < until) {
        apply_analysis_results(e);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(analysis_busy(e));
}

// One request for the document, its answer applied; the number of requests answered so far.
uint64_t analyse(Editor& e, size_t index, const std::optional<Job>& context) {
    uint64_t before = e.analysis_counters->analysed.load() + e.analysis_counters->faults.load();
    start_analysis(e, index, WakeHandle(), context);
    wait_answered(e, before + 1);
    apply_analysis_results(e);
    return before + 1;
}

size_t errors(const Document& d, std::string_view rule = {}) {
    size_t n = 0;
    for (const Problem& p : d.problems) n += p.level == DiagLevel::Error && (rule.empty() || p.rule == rule);
    return n;
}

void replace_text(Document& d, TextPos a, TextPos b, std::string_view text) { replace_ranges(d, {{a, b}}, text, 0.0); }

TEST(AnalysisWorker, TheDrainKeepsTheNewestRequestOfEachDocumentInArrivalOrder) {
    Fixture fx("drain");
    auto counters = std::make_shared<AnalysisCounters>();
    AnalysisLink link = start_analysis_worker(WakeHandle(), AnalysisOptions{}, counters);
    auto text = std::make_shared<const std::string>("entity x is end;\n");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busy{false};
    auto request = [&](uint64_t doc, uint64_t revision) {
        AnalysisRequest r;
        r.document_id = doc;
        r.revision = revision;
        r.path = fx.path(doc == 1 ? "top.vhd" : doc == 2 ? "b.vhd" : "d.vhd");
        r.text = text;
        return r;
    };
    AnalysisRequest first = request(3, 1);
    first.before = [&] {
        busy = true;
        released.wait();
    };
    ASSERT_TRUE(link.requests.send(std::move(first)));
    while (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto [doc, rev] : {std::pair<uint64_t, uint64_t>{1, 1}, {1, 2}, {2, 1}, {1, 3}})
        ASSERT_TRUE(link.requests.send(request(doc, rev)));
    release.set_value();
    std::vector<std::pair<uint64_t, uint64_t>> got;
    while (got.size() < 3) {
        auto r = link.results.recv();
        ASSERT_TRUE(r.has_value());
        got.emplace_back(r->document_id, r->revision);
    }
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, uint64_t>>{{3, 1}, {2, 1}, {1, 3}}));
}

TEST(Analysis, StaleAndClosedResultsAreDropped) {
    Fixture fx("stale");
    Editor e = make_editor();
    size_t top = open(e, fx.path("top.vhd"));
    // Revision moves on while the request is out: the answer is dropped.
    Document& d = e.documents[top];
    replace_text(d, {4, 24}, {4, 25}, "missing");
    uint64_t n = e.analysis_counters->analysed.load();
    start_analysis(e, top, WakeHandle(), std::nullopt);
    replace_text(e.documents[top], {0, 0}, {0, 0}, " ");
    wait_answered(e, n + 1);
    EXPECT_TRUE(apply_analysis_results(e).empty());
    EXPECT_TRUE(e.documents[top].problems.empty());
    // Closed while its request is out.
    start_analysis(e, top, WakeHandle(), std::nullopt);
    close_document(e, e.documents[top].id);
    wait_answered(e, n + 2);
    EXPECT_TRUE(apply_analysis_results(e).empty());
    EXPECT_FALSE(analysis_busy(e));
}

TEST(Analysis, TheContextsSourcesComeBeforeTheDocument) {
    Fixture fx("context");
    Editor e = make_editor();
    const Job ctx = fx.context();
    // The third of five: files 1 and 2 before it, 4 and 5 not added.
    size_t top = open(e, fx.path("top.vhd"));
    analyse(e, top, ctx);
    EXPECT_EQ(e.analysis_counters->last_sources.load(), 3u);
    EXPECT_EQ(errors(e.documents[top]), 0u);
    // Outside the list: every source, then the document in `work`.
    size_t out = open(e, fx.path("outside.vhd"));
    analyse(e, out, ctx);
    EXPECT_EQ(e.analysis_counters->last_sources.load(), 6u);
    EXPECT_EQ(errors(e.documents[out]), 0u);
    // No context: the document alone, so `work.pkg` is missing.
    analyse(e, top, std::nullopt);
    EXPECT_EQ(e.analysis_counters->last_sources.load(), 1u);
    EXPECT_GT(errors(e.documents[top]), 0u);
    // An unsaved edit of pkg.vhd is what top.vhd sees; undoing it mends top.vhd.
    size_t pkg = open(e, fx.path("pkg.vhd"));
    replace_text(e.documents[pkg], {1, 11}, {1, 12}, "k2");
    analyse(e, top, ctx);
    EXPECT_EQ(errors(e.documents[top]), 1u);
    ASSERT_EQ(e.documents[top].problems.size(), 1u);
    EXPECT_EQ(e.documents[top].problems[0].start, (TextPos{4, 24}));
    undo(e.documents[pkg], 0.0);
    analyse(e, top, ctx);
    EXPECT_EQ(errors(e.documents[top]), 0u);
    EXPECT_GE(e.analysis_counters->live_reused.load(), 2u);
    EXPECT_EQ(e.analysis_counters->differences.load(), 0u);
}

api::DiagnosticRow row(uint64_t line, uint32_t column, uint64_t end_line, uint32_t end_column,
                       DiagLevel level = DiagLevel::Error, std::string message = "m") {
    api::DiagnosticRow r;
    r.message = std::move(message);
    r.rule = "undeclared";
    r.start_line = line, r.start_column = column, r.end_line = end_line, r.end_column = end_column;
    r.level = level;
    return r;
}

TEST(Analysis, RowsBecomeProblems) {
    Document d = open_document(1, "/x/a.vhd", "ab\nx\xc3\xa9yz\nlast", LineEnding::Lf, TextEncoding::Utf8, 2);
    struct Case {
        api::DiagnosticRow row;
        TextPos start, end;
    };
    const Case cases[] = {
        {row(1, 1, 1, 1), {0, 0}, {0, 0}},
        {row(0, 0, 1, 2), {0, 0}, {0, 1}},
        {row(9, 1, 12, 3), {2, 0}, {2, 2}},     // past the end: the last line
        {row(1, 2, 1, 1), {0, 1}, {0, 1}},      // an end before its start
        {row(2, 5, 2, 9), {1, 4}, {1, 5}},      // é is bytes 1-2: column 5 is byte 4, 9 is cut
        {row(2, 3, 2, 4), {1, 1}, {1, 3}},      // column 3 falls inside é: back to its start
        {row(3, 2, 3, 99), {2, 1}, {2, 4}},     // cut at the line's end
    };
    for (const Case& c : cases) {
        std::vector<Problem> p = problems_from_rows(d, {c.row});
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].start, c.start) << c.row.start_line << ":" << c.row.start_column;
        EXPECT_EQ(p[0].end, c.end) << c.row.end_line << ":" << c.row.end_column;
    }
    // UTF-8: column 5 with a two-byte letter at byte 3 is byte 3 (the letter's start).
    Document u = open_document(2, "/x/u.vhd", "abc\xc3\xa9z", LineEnding::Lf, TextEncoding::Utf8, 2);
    EXPECT_EQ(problems_from_rows(u, {row(1, 5, 1, 5)})[0].start, (TextPos{0, 3}));
    // Latin-1: column 5 is after four characters, the two-byte one counted once.
    Document l = open_document(3, "/x/l.vhd", "abc\xc3\xa9z", LineEnding::Lf, TextEncoding::Latin1, 2);
    EXPECT_EQ(problems_from_rows(l, {row(1, 5, 1, 5)})[0].start, (TextPos{0, 5}));
    // At one start an error comes before a warning; otherwise by position, stably.
    std::vector<Problem> p = problems_from_rows(d, {row(2, 1, 2, 2, DiagLevel::Warning, "w"), row(1, 2, 1, 2),
                                                    row(2, 1, 2, 2, DiagLevel::Error, "e")});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].start, (TextPos{0, 1}));
    EXPECT_EQ(p[1].message, "e");
    EXPECT_EQ(p[2].message, "w");
}

// Requests made by the schedule, by document id.
struct RequestLog {
    std::shared_ptr<std::vector<uint64_t>> ids = std::make_shared<std::vector<uint64_t>>();
    void attach(Editor& e) {
        auto ids_ = ids;
        e.analysis_options.on_request = [ids_](AnalysisRequest& r) { ids_->push_back(r.document_id); };
    }
};

TEST(Analysis, TheScheduleTypingSavingAndTheContextFile) {
    Fixture fx("schedule");
    Editor e = make_editor();
    RequestLog log;
    log.attach(e);
    const Job ctx = fx.context();
    std::optional<double> wait;
    e.check_while_typing = false;
    size_t top = open(e, fx.path("top.vhd"));
    size_t pkg = open(e, fx.path("pkg.vhd"));
    open(e, fx.path("run.do"));
    schedule_analysis(e, 10.0, ctx, WakeHandle(), wait);
    replace_text(e.documents[top], {4, 24}, {4, 25}, "missing");
    e.documents[top].edited_at = 10.0;
    schedule_analysis(e, 11.0, ctx, WakeHandle(), wait);
    EXPECT_TRUE(log.ids->empty());  // typing requests nothing with the setting off
    ASSERT_TRUE(save_document(e, top));
    ASSERT_EQ(log.ids->size(), 1u);
    // Edited again before the save's answer: that answer is dropped.
    replace_text(e.documents[top], {0, 0}, {0, 0}, " ");
    wait_answered(e, 1);
    EXPECT_TRUE(apply_analysis_results(e).empty());
    EXPECT_TRUE(e.documents[top].problems.empty());

    // Touching ctx.f: within one 2 s check, only documents with a requested revision.
    log.ids->clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write(fx.dir / "ctx.f", "pkg.vhd\nb.vhd\ntop.vhd\nd.vhd\ne.vhd\n\n");
    schedule_analysis(e, 11.5, ctx, WakeHandle(), wait);
    EXPECT_TRUE(log.ids->empty());  // less than 2 s after the last check
    schedule_analysis(e, 12.1, ctx, WakeHandle(), wait);
    EXPECT_EQ(*log.ids, (std::vector<uint64_t>{e.documents[top].id}));

    // With the setting on: due 0.8 s after the last edit, a frame asked for before then.
    e.check_while_typing = true;
    log.ids->clear();
    replace_text(e.documents[top], {0, 0}, {0, 0}, " ");
    e.documents[pkg].edited_at = 12.0;
    e.documents[top].edited_at = 12.5;
    wait.reset();
    schedule_analysis(e, 12.9, ctx, WakeHandle(), wait);
    EXPECT_EQ(*log.ids, (std::vector<uint64_t>{e.documents[pkg].id}));
    ASSERT_TRUE(wait.has_value());
    EXPECT_NEAR(*wait, 0.4, 1e-9);
    // top.vhd changed since its last request: the documents analysed before are asked again,
    // since they may use it.
    schedule_analysis(e, 13.3, ctx, WakeHandle(), wait);
    EXPECT_EQ(*log.ids, (std::vector<uint64_t>{e.documents[pkg].id, e.documents[top].id, e.documents[pkg].id}));
    wait_idle(e);
}

TEST(Analysis, ALatin1TextThatCannotBeEncodedWaitsForTheNextEdit) {
    Fixture fx("latin1");
    Editor e = make_editor();
    RequestLog log;
    log.attach(e);
    size_t l = open(e, fx.path("latin1.vhd"));
    ASSERT_EQ(e.documents[l].encoding, TextEncoding::Latin1);
    replace_text(e.documents[l], {0, 0}, {0, 0}, "\xe2\x82\xac");  // a euro sign
    std::optional<double> wait;
    schedule_analysis(e, 5.0, std::nullopt, WakeHandle(), wait);
    schedule_analysis(e, 5.1, std::nullopt, WakeHandle(), wait);
    EXPECT_TRUE(log.ids->empty());
    EXPECT_EQ(e.documents[l].requested_revision, e.documents[l].revision);
    EXPECT_EQ(e.documents[l].encoded_revision, e.documents[l].revision);  // encoded once
    replace_text(e.documents[l], {0, 0}, {0, 3}, "");
    schedule_analysis(e, 6.0, std::nullopt, WakeHandle(), wait);
    EXPECT_EQ(log.ids->size(), 1u);
    wait_idle(e);
}

TEST(Analysis, OverlaysAreEncodedOncePerRevisionAndShared) {
    Fixture fx("overlays");
    Editor e = make_editor(false);
    std::vector<SharedText> seen;
    e.analysis_options.on_request = [&](AnalysisRequest& r) {
        for (auto& [path, text] : r.overlays) seen.push_back(text);
    };
    size_t top = open(e, fx.path("top.vhd"));
    size_t pkg = open(e, fx.path("pkg.vhd"));
    replace_text(e.documents[pkg], {0, 0}, {0, 0}, "-- x\n");
    start_analysis(e, top, WakeHandle(), std::nullopt);
    start_analysis(e, top, WakeHandle(), std::nullopt);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].get(), seen[1].get());
    EXPECT_EQ(seen[0]->substr(0, 5), "-- x\n");
    wait_idle(e);
}

TEST(Analysis, AStoppedWorkerIsStartedAgainAndAFaultEndsOnlyItsRequest) {
    Fixture fx("faults");
    Editor e = make_editor();
    size_t top = open(e, fx.path("top.vhd"));
    replace_text(e.documents[top], {4, 24}, {4, 25}, "missing");
    // The first request ends the worker; the next send finds it gone, starts another and is
    // answered.
    int made = 0;
    e.analysis_options.on_request = [&](AnalysisRequest& r) {
        if (made++ == 0) r.end_worker = true;
    };
    start_analysis(e, top, WakeHandle(), std::nullopt);
    const platform::Thread* first = e.analysis->thread.get();
    while (e.analysis_counters->in_flight.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    analyse(e, top, std::nullopt);
    EXPECT_NE(e.analysis->thread.get(), first);
    EXPECT_EQ(errors(e.documents[top], "undeclared"), 1u);
    // An internal fault, a failed allocation and a library's exception: no answer, the
    // problems stay, the next request is answered.
    for (int kind = 0; kind < 3; ++kind) {
        e.analysis_options.on_request = [kind](AnalysisRequest& r) {
            r.before = [kind] {
                if (kind == 0) VEXA_CHECK(false, "a fault of the test");
                if (kind == 1) throw std::bad_alloc();
                throw std::out_of_range("a range check of the test");
            };
        };
        replace_text(e.documents[top], {0, 0}, {0, 0}, " ");
        const size_t before = e.documents[top].problems.size();
        uint64_t faults = e.analysis_counters->faults.load();
        analyse(e, top, std::nullopt);
        EXPECT_EQ(e.analysis_counters->faults.load(), faults + 1);
        EXPECT_EQ(e.documents[top].problems.size(), before);
        e.analysis_options.on_request = nullptr;
        // Problems followed the edit; the new answer agrees.
        TextPos was = e.documents[top].problems[0].start;
        analyse(e, top, std::nullopt);
        EXPECT_EQ(errors(e.documents[top], "undeclared"), 1u);
        EXPECT_EQ(e.documents[top].problems[0].start, was);
    }
    EXPECT_FALSE(analysis_busy(e));
}

TEST(Analysis, DeepNestsTypedIntoADocumentBecomeDiagnostics) {
    Fixture fx("nests");
    Editor e = make_editor();
    size_t top = open(e, fx.path("top.vhd"));
    const size_t n = 100000;
    std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
    std::string ifs;
    for (size_t i = 0; i < n; ++i) ifs += "if true then ";
    ifs += "null; ";
    for (size_t i = 0; i < n; ++i) ifs += "end if; ";
    Document& d = e.documents[top];
    replace_text(d, {4, 24}, {4, 25}, parens);
    analyse(e, top, std::nullopt);
    EXPECT_GE(errors(e.documents[top], "syntax"), 1u);
    undo(e.documents[top], 0.0);
    replace_text(e.documents[top], {5, 5}, {5, 5}, "\n  process begin " + ifs + " wait; end process;\n");
    analyse(e, top, std::nullopt);
    EXPECT_GE(errors(e.documents[top], "syntax"), 1u);
    EXPECT_EQ(e.analysis_counters->faults.load(), 0u);
}

// The kept designs against a fresh analysis over a real library: VEXA_TEST_OSVVM_PRO names a
// build script (OSVVM's osvvm.pro); its sources in order become the context's file list, and
// every file is requested, then broken and mended, each request checked against a fresh one.
TEST(Analysis, TheLiveDesignAgreesWithAFreshAnalysisOverALibrary) {
    const char* script = std::getenv("VEXA_TEST_OSVVM_PRO");
    if (!script) GTEST_SKIP() << "VEXA_TEST_OSVVM_PRO names no build script";
    Fixture fx("library");
    api::ProRun run = api::run_osvvm_scripts(script, fx.dir.string());
    ASSERT_FALSE(run.sources.empty());
    std::string list;
    for (const api::ProSource& s : run.sources) list += fmt::format("library {}\n{}\n", s.library, s.path);
    write(fx.dir / "lib.f", list);
    Job ctx;
    ctx.path = fx.path("lib.f");
    auto input = load_run_input(ctx);
    ASSERT_TRUE(input.has_value()) << input.error();
    Editor e = make_editor();
    uint64_t requests = 0;
    for (const api::ProjectSource& s : input->sources) {
        size_t i = open(e, s.path);
        ++requests;
        analyse(e, i, ctx);
        // Breaks a name the file uses and mends it: two more requests on the kept design.
        Document& d = e.documents[i];
        for (size_t line = 0; line < d.lines.size(); ++line) {
            size_t at = d.lines[line].find(":= ");
            if (at == std::string::npos) continue;
            replace_text(d, {line, at + 3}, {line, at + 3}, "zz_");
            analyse(e, i, ctx);
            undo(e.documents[i], 0.0);
            analyse(e, i, ctx);
            requests += 2;
            break;
        }
    }
    EXPECT_EQ(e.analysis_counters->differences.load(), 0u) << "of " << requests << " requests";
    std::printf("differential: %llu requests, %llu differences, %llu on kept designs\n",
                (unsigned long long)requests, (unsigned long long)e.analysis_counters->differences.load(),
                (unsigned long long)e.analysis_counters->live_reused.load());
}

}  // namespace
}  // namespace vexa::gui
