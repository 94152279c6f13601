// Figures of the background analysis, each beside a reference taken in the same run (the
// machine's load inflates both alike), over OSVVM's library as the context:
//   1. the answer to an edit of a leaf package (ReportPkg, late in the library's order, used by
//      none) and of a deep one (TextUtilPkg, early in it, used by most): the kept design beside the fresh analysis of every
//      source up to the document; the time to the underline is the 0.8 s rest plus this;
//   2. a keystroke's UI work (the edit and the frame's schedule) while the worker analyses,
//      beside the same with the worker idle; and a request's UI work with thirty unsaved
//      1 MB documents, beside encoding them all (what each request copied before);
//   3. the memory of four kept designs, beside the first one's.
//
//   build/bench/vexa_bench_editor_analysis DIR OSVVM_PRO

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "api/pro.h"
#include "gui/editor/analysis.h"
#include "gui/editor/commands.h"
#include "gui/editor/doc.h"
#include "gui/editor/mod.h"

namespace {

using namespace vexa::gui;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double rss_mb() {
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void wait_answered(Editor& e, uint64_t count) {
    while (e.analysis_counters->analysed.load() + e.analysis_counters->faults.load() < count)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    apply_analysis_results(e);
}

// Median time from a request after an edit to its answer applied, on the kept design.
double live_answer_ms(Editor& e, size_t index, const Job& ctx, int n) {
    uint64_t done = e.analysis_counters->analysed.load();
    start_analysis(e, index, WakeHandle(), ctx);  // builds the kept design
    wait_answered(e, ++done);
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        Document& d = e.documents[index];
        replace_ranges(d, {{TextPos{0, 0}, TextPos{0, 0}}}, i % 2 ? "-- x\n" : "-- y\n", 0.0);
        auto t0 = Clock::now();
        start_analysis(e, index, WakeHandle(), ctx);
        wait_answered(e, ++done);
        t.push_back(ms_since(t0));
    }
    return median(t);
}

double fresh_answer_ms(Editor& e, size_t index, const Job& ctx, int n) {
    std::vector<double> t;
    Document& d = e.documents[index];
    AnalysisRequest r;
    r.document_id = d.id;
    r.path = d.path;
    r.text = encoded_text(d);
    r.context = ctx;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        (void)fresh_analysis_rows(r);
        t.push_back(ms_since(t0));
    }
    return median(t);
}

std::string find_source(const std::vector<vexa::api::ProSource>& sources, const char* name) {
    for (const auto& s : sources)
        if (s.path.ends_with(std::string("/") + name)) return s.path;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vexa_bench_editor_analysis DIR OSVVM_PRO\n");
        return 2;
    }
    const std::string dir = argv[1];
    vexa::api::ProRun run = vexa::api::run_osvvm_scripts(argv[2], dir);
    if (run.sources.empty()) {
        std::fprintf(stderr, "no sources from %s\n", argv[2]);
        return 1;
    }
    std::string list;
    for (const auto& s : run.sources) list += fmt::format("library {}\n{}\n", s.library, s.path);
    std::ofstream(dir + "/lib.f") << list;
    Job ctx;
    ctx.path = dir + "/lib.f";
    std::string leaf = find_source(run.sources, "ReportPkg.vhd");
    if (leaf.empty()) leaf = run.sources.back().path;
    const std::string deep = find_source(run.sources, "TextUtilPkg.vhd");
    std::printf("Background analysis over %zu sources (ms, medians; load inflates both columns alike)\n",
                run.sources.size());

    // 3. Memory: four kept designs of the library's last four files, beside the first alone.
    {
        Editor e;
        const double b = rss_mb();
        double first = 0;
        uint64_t done = 0;
        for (size_t k = run.sources.size() - 4; k < run.sources.size(); ++k) {
            size_t i = *e.index_of(*open_file_in_editor(e, run.sources[k].path));
            start_analysis(e, i, WakeHandle(), ctx);
            wait_answered(e, ++done);
            if (first == 0) first = rss_mb() - b;
        }
        std::printf("  four kept designs %8.1f MB   the first one %8.1f MB   (the process held %0.1f MB before)\n",
                    rss_mb() - b, first, b);
    }
    // 1. The answer after an edit.
    {
        Editor e;
        for (const std::string& path : {leaf, deep}) {
            if (path.empty()) continue;
            size_t i = *e.index_of(*open_file_in_editor(e, path));
            double live = live_answer_ms(e, i, ctx, 9);
            double fresh = fresh_answer_ms(e, i, ctx, 5);
            std::printf("  %-28s kept design %8.2f   fresh analysis %8.2f   underline at %6.0f (aim 1200)\n",
                        path.substr(path.rfind('/') + 1).c_str(), live, fresh, 800 + live);
        }
    }

    // 2. A keystroke's UI work while the worker analyses, and a request's with 30 unsaved
    //    1 MB documents.
    {
        Editor e;
        size_t i = *e.index_of(*open_file_in_editor(e, leaf));
        auto keystrokes = [&](int n) {
            std::vector<double> t;
            std::optional<double> wait;
            for (int k = 0; k < n; ++k) {
                auto t0 = Clock::now();
                Document& d = e.documents[i];
                d.view.cursors = CursorSet{{Cursor::caret({0, 0})}, 0};
                typed_text(d, "a", 100.0 + k);
                schedule_analysis(e, 100.0 + k, ctx, WakeHandle(), wait);
                t.push_back(ms_since(t0));
            }
            return median(t);
        };
        double idle = keystrokes(200);
        // The worker busy with fresh analyses of the leaf while the keys come.
        e.analysis_options.live = false;
        for (int k = 0; k < 3; ++k) start_analysis(e, i, WakeHandle(), ctx);
        double busy = keystrokes(200);
        std::printf("  keystroke with the worker analysing %8.3f   with it idle %8.3f   (aim 2)\n", busy, idle);
        while (analysis_busy(e)) {
            apply_analysis_results(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        std::string big;
        while (big.size() < (1u << 20)) big += "-- a comment line of the unsaved document, to fill a megabyte\n";
        for (int k = 0; k < 30; ++k) {
            std::string p = fmt::format("{}/unsaved{}.vhd", dir, k);
            std::ofstream(p) << "entity x is end;\n";
            size_t j = *e.index_of(*open_file_in_editor(e, p));
            replace_ranges(e.documents[j], {{TextPos{0, 0}, TextPos{0, 0}}}, big, 0.0);
        }
        e.analysis_options.on_request = [](AnalysisRequest& r) { r.end_worker = false; };
        std::vector<double> req, enc;
        for (int k = 0; k < 9; ++k) {
            replace_ranges(e.documents[i], {{TextPos{0, 0}, TextPos{0, 0}}}, "x", 0.0);
            auto t0 = Clock::now();
            start_analysis(e, i, WakeHandle(), std::nullopt);
            req.push_back(ms_since(t0));
            t0 = Clock::now();
            size_t bytes = 0;
            for (const Document& d : e.documents)
                if (d.id != e.documents[i].id && is_modified(d)) bytes += encode_document(d)->size();
            enc.push_back(ms_since(t0));
            if (bytes == 0) std::printf("?\n");
        }
        std::printf("  request with 30 unsaved 1 MB documents %8.3f   encoding them all %8.3f\n", median(req),
                    median(enc));
        while (analysis_busy(e)) {
            apply_analysis_results(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    return 0;
}
