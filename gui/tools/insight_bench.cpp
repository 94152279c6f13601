// The insight tabs' cost in a frame, headless (ImGui without GL): each tab's frame beside the
// frame of an empty tab (its hint) in the same run, on a recording given on the command line
// (OSVVM's UART testbench recorded with `vexa --wave`) and on built models: a signal with 1,000
// drivers and 1,000 readers, an instance of 400 processes, a time step of 1,000,000 changes, and
// the value text of a 65,536-trace array.
//
//   build/bench/vexa_bench_insight [RECORDING.zvw] [FRAMES]

#include <imgui.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/insight/dataflow.h"
#include "gui/insight/explain.h"
#include "gui/insight/mod.h"
#include "gui/tools/insight_models.h"
#include "wave/delta_read.h"
#include "wave/wave_file.h"

namespace {

using namespace vexa;
using namespace vexa::gui;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One ImGui frame with a full-size window around `body`; its time in ms.
double frame(const std::function<void()>& body) {
    // The clock covers NewFrame and Render as well as the body, so a tab's own cost only shows
    // once the frame of an empty tab is subtracted, as `report` does.
    const auto t0 = Clock::now();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1060, 460));
    ImGui::Begin("tab", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
    ImGui::Render();
    return ms(Clock::now() - t0);
}

// Five untimed frames come first, so what the body builds on its first draw stays out of the
// figure. `frames` must be at least 1, or the last line reads from an empty vector; with 200 it
// returns the 101st smallest time.
double median_frame(int frames, const std::function<void()>& body) {
    for (int i = 0; i < 5; ++i) frame(body);
    std::vector<double> t;
    for (int i = 0; i < frames; ++i) t.push_back(frame(body));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A view whose selected row shows the signal's first trace, with the cursor at `time`.
WaveView view_on(const wave::WaveModel& model, uint32_t signal, uint64_t time) {
    // The signal must have a trace, since `at(0)` throws on an empty list. A trace that no
    // variable names gives a view without a row, which then has nothing selected.
    WaveView v = new_wave_view();
    TraceVarIndex idx;
    sync_trace_vars(idx, model, 0);
    const uint32_t trace = model.structure->signals[signal].traces.at(0);
    if (idx.first_var[trace]) add_signal_row(v, model, *idx.first_var[trace]);
    v.cursor = time;
    return v;
}

// Dataflow and Schematic are drawn by the same function and differ only in a flag that `report`
// sets.
enum class Body { Why, Dataflow, Schematic, Deltas };
// Measures one tab twice with the same state, on a view without a selection and on one showing
// `signal`, and prints the second median, the first and their difference. The difference is of two
// medians, so for a very cheap tab it can be lost in the noise.
void report(const char* what, const wave::WaveModel& model, uint32_t signal, uint64_t time, Body body, int frames) {
    InsightState s;
    std::vector<OpenSourceRequest> requests;
    WaveView empty = new_wave_view();  // no selection: the tab's hint
    WaveView v = view_on(model, signal, time);
    auto run = [&](WaveView& view) {
        return median_frame(frames, [&] {
            // Emptied on each frame, so requests from earlier frames cannot pile up and slow the
            // later ones.
            requests.clear();
            if (body == Body::Why) why_tab_body(s, model, view, 1, requests);
            else if (body == Body::Deltas) deltas_tab_body(s, model, view, 1, requests);
            else {
                s.dataflow.schematic = body == Body::Schematic;
                dataflow_tab_body(s, model, view, 1, requests);
            }
        });
    };
    // The empty view goes first, while the state `s` has not yet been used for any signal.
    const double base = run(empty);
    const double tab = run(v);
    std::printf("%-44s %8.3f ms a frame (empty tab %6.3f ms, tab's own %7.3f ms)\n", what, tab, base, tab - base);
}

// Returns the first match in index order. Signals without traces are passed over because `view_on`
// needs a first trace.
std::optional<uint32_t> signal_named(const wave::DesignStructure& st, std::string_view suffix) {
    for (uint32_t i = 0; i < st.signals.size(); ++i)
        if (!st.signals[i].traces.empty() && st.signals[i].name.ends_with(suffix)) return i;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // A "-" in place of the recording skips that part, so a frame count can still be given for the
    // built models alone.
    const char* recording = argc > 1 && std::string(argv[1]) != "-" ? argv[1] : nullptr;
    // Text that is not a number becomes 0 and is raised to 5, which keeps `median_frame` supplied
    // with samples.
    const int frames = argc > 2 ? std::max(5, std::atoi(argv[2])) : 200;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Tells ImGui that draw commands may carry a vertex offset, so one window can go past the
    // 65,536 vertices that 16-bit indices reach. The large models may draw that much.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.DisplaySize = ImVec2(1360, 820);
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // No renderer backend is there to build the font atlas, so this call does it ahead of the
    // first NewFrame. The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    if (recording) {
        // A file that fails to open and one without a design structure end the same way, since
        // each figure below reads signals and processes from the structure.
        auto db = wave::open_wave_file(recording);
        if (!db || !db->model.structure) {
            std::fprintf(stderr, "vexa_bench_insight: %s holds no design structure\n", recording);
            return 2;
        }
        const wave::WaveModel& m = db->model;
        const wave::DesignStructure& st = *m.structure;
        const uint64_t mid = m.end_time / 2;
        std::optional<uint32_t> bus, rec = signal_named(st, "/uarttxrec");
        // Without the record as one signal, the field of the record with the most traces.
        for (uint32_t i = 0; i < st.signals.size() && !rec; ++i)
            if (st.signals[i].name.find("/uarttxrec") != std::string::npos && st.signals[i].traces.size() > 1) rec = i;
        // The last choice, reached when no signal of the record has more than one trace.
        if (!rec) rec = signal_named(st, "/uarttxrec.rdy");
        // The bus is the first signal with a single logic trace of 8 bits or more and at least one
        // driver. The size check comes before `st.drivers[i]` because the drivers' list may be
        // shorter than the signals' list.
        for (uint32_t i = 0; i < st.signals.size() && !bus; ++i)
            if (st.signals[i].traces.size() == 1 && m.traces[st.signals[i].traces[0]].kind == wave::TraceKind::Logic &&
                m.traces[st.signals[i].traces[0]].width >= 8 && i < st.drivers.size() && !st.drivers[i].empty())
                bus = i;
        std::printf("%s: %zu signals, %zu processes; bus %s, record %s, cursor at the middle\n", recording,
                    st.signals.size(), st.processes.size(), bus ? st.signals[*bus].name.c_str() : "-",
                    rec ? st.signals[*rec].name.c_str() : "-");
        // Empty when there is no such step, and then the deltas figures are left out.
        const std::optional<uint64_t> step = wave::previous_delta_time(m, mid);
        // The transmitter's instance as a schematic, its handler process the subject.
        for (uint32_t p = 0; p < st.processes.size(); ++p) {
            if (!st.processes[p].name.ends_with("/uarttransmithandler")) continue;
            InsightState s;
            std::vector<OpenSourceRequest> requests;
            begin_insight_frame(s, m, 1);
            // The subject is put into the history by hand, so the view `v` needs no signal row,
            // just the cursor.
            s.dataflow.history = {NodeKey{1, p}};
            s.dataflow.schematic = true;
            WaveView v = new_wave_view(), none = new_wave_view();
            v.cursor = mid;
            const double tab = median_frame(frames, [&] { dataflow_tab_body(s, m, v, 1, requests); });
            // The empty tab gets a state of its own, because `s` still holds the process in its
            // history.
            InsightState e;
            const double base = median_frame(frames, [&] { dataflow_tab_body(e, m, none, 1, requests); });
            std::printf("%-44s %8.3f ms a frame (empty tab %6.3f ms, tab's own %7.3f ms)\n",
                        "UART schematic, the transmitter's instance", tab, base, tab - base);
            // One instance is enough: later processes with the same ending are not measured.
            break;
        }
        // Either signal may be absent from the recording, and its figures are then skipped.
        for (auto [name, sig] : {std::pair{"bus", bus}, std::pair{"record", rec}}) {
            if (!sig) continue;
            const std::string n = name;
            // The joined string is a temporary that lives until `report` returns, so its `c_str()`
            // stays valid for the whole measurement.
            report(("UART why, " + n).c_str(), m, *sig, mid, Body::Why, frames);
            report(("UART dataflow, " + n).c_str(), m, *sig, mid, Body::Dataflow, frames);
            report(("UART schematic, " + n).c_str(), m, *sig, mid, Body::Schematic, frames);
            if (step) report(("UART deltas (the step before the middle), " + n).c_str(), m, *sig, *step, Body::Deltas, frames);
        }
    }

    // A signal with 1,000 drivers and 1,000 readers (40 drawn a column).
    {
        testing::Model m;
        const uint32_t t = m.logic("s", 8), u = m.logic("u", 1);
        m.set(t, 0, "01010101");
        const uint32_t s = m.signal("/top/s", {t}), in = m.signal("/top/in", {u});
        // Each driver drives `s` and is woken by `in`; the processes of the next line only read
        // `s`. So `s` has exactly 1,000 on either side.
        for (int i = 0; i < 1000; ++i) m.process("/top/d" + std::to_string(i), 1, {{s, {}}}, {{in, true}});
        for (int i = 0; i < 1000; ++i) m.process("/top/r" + std::to_string(i), 0, {}, {{s, true}});
        m.finish();
        report("dataflow, 1,000 drivers and 1,000 readers", m.m, s, 1, Body::Dataflow, frames);
        // A tenth of the frames, but never under 5: the default of 200 gives 20.
        report("why, 1,000 drivers", m.m, s, 1, Body::Why, std::max(5, frames / 10));
    }
    // An instance of 400 processes in a chain (300 members drawn).
    {
        testing::Model m;
        std::vector<uint32_t> sigs;
        // One signal more than there are processes, as process i reads signal i and drives signal
        // i + 1; the last, p399, drives n400.
        for (int i = 0; i <= 400; ++i) {
            const uint32_t t = m.logic("n" + std::to_string(i), 1);
            m.set(t, 0, "1");
            sigs.push_back(m.signal("/top/u1/n" + std::to_string(i), {t}));
        }
        for (int i = 0; i < 400; ++i)
            m.process("/top/u1/p" + std::to_string(i), 0, {{sigs[i + 1], {}}}, {{sigs[i], true}});
        m.finish();
        // Signal 1 has a neighbour on both sides: p0 drives it and p1 reads it.
        report("schematic, 400 processes (300 members)", m.m, sigs[1], 1, Body::Schematic, frames);
    }
    // A time step of 1,000,000 changes: 1,000 delta cycles of 1,000 changes each.
    {
        testing::Model m;
        std::vector<uint32_t> traces;
        for (int i = 0; i < 1000; ++i) traces.push_back(m.logic("t" + std::to_string(i), 1));
        const uint32_t s = m.signal("/top/t0", {traces[0]});
        // `change` names process 0 as having run in each cycle unless told otherwise, so that
        // process has to exist.
        m.process("/top/p", 0, {}, {});
        // Must come before the first `change`, which writes through the recorder this creates.
        m.deltas();
        // The value flips with each cycle, "0" in the even ones and "1" in the odd, so from cycle
        // 1 on every entry differs from the one before it.
        for (uint32_t d = 0; d < 1000; ++d)
            for (uint32_t t : traces) m.change(t, 10, d, d % 2 ? "1" : "0");
        m.finish();
        m.m.end_time = 10;
        InsightState st;
        std::vector<OpenSourceRequest> requests;
        WaveView v = view_on(m.m, s, 10);
        {
            // Where the first draw goes: decoding the block (the reader's, cached), then the tab's read.
            const auto t0 = Clock::now();
            // Called for its side effect: the decoded block stays in the cache, so the read timed
            // next does not pay for decoding.
            wave::cycles_at(m.m, 10);
            const auto t1 = Clock::now();
            wave::read_step_deltas(m.m, 10, kDeltaRowsShown);
            const auto t2 = Clock::now();
            std::printf("%-44s %8.3f ms decoding the block (the reader's), %.3f ms reading every cycle's 500 rows "
                        "at once (before the lazy read)\n",
                        "deltas, 1,000,000 changes:", ms(t1 - t0), ms(t2 - t1));
            // A fresh state with the block already decoded leaves just the tab's own work in this
            // figure.
            InsightState warm;
            const double own = frame([&] { deltas_tab_body(warm, m.m, v, 1, requests); });
            std::printf("%-44s %8.3f ms (the block decoded already)\n", "deltas, first draw, the tab's own part", own);
            // Empties the cache so that the first draw below decodes the block again. The lock
            // ends with this scope, before that draw runs.
            std::lock_guard lock(m.m.delta_index.cache->mutex);
            m.m.delta_index.cache->blocks.clear();
        }
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        // The first use of `st`; the draw above went to `warm`, so nothing is prepared here.
        const double first = frame([&] { deltas_tab_body(st, m.m, v, 1, requests); });
        const size_t after = mallinfo2().uordblks;
        size_t kept = 0, all = 0;
        // `kept` counts the rows actually held and `all` the changes the cycles report, which
        // shows how much the lazy read leaves unread.
        for (const wave::StepCycle& c : st.deltas.deltas.cycles) kept += c.changes.size(), all += c.change_count;
        const double steady = median_frame(frames / 4 + 5, [&] { deltas_tab_body(st, m.m, v, 1, requests); });
        const auto f0 = Clock::now();
        // Index 999 is the last of the 1,000 cycles. It relies on the draws above having filled
        // `st.deltas.deltas`.
        wave::fill_step_cycle(m.m, st.deltas.deltas, 999, kDeltaRowsShown);
        std::printf("%-44s %8.3f ms (the last of 1,000 cycles: 500 rows with their values)\n",
                    "deltas, opening one section of 1,000 changes", ms(Clock::now() - f0));
        std::printf("%-44s %8.3f ms (then %.3f ms a frame); %zu of %zu changes kept, heap +%.1f MiB "
                    "(the reader's decoded block included)\n",
                    "deltas, first draw of 1,000,000 changes", first, steady, kept, all,
                    static_cast<double>(after - before) / 1048576.0);
    }
    // The value text of an array recorded as 65,536 traces.
    {
        testing::Model m;
        std::vector<uint32_t> traces;
        // The changes are spread over times 0 to 99, for example trace 65,535 at time 35, so at
        // time 500 below each trace has its "1".
        for (int i = 0; i < 65536; ++i) {
            traces.push_back(m.logic("e" + std::to_string(i), 1));
            m.set(traces.back(), static_cast<uint64_t>(i % 100), "1");
        }
        const uint32_t s = m.signal("/top/mem", traces);
        m.finish();
        const int calls = 50;
        const auto t0 = Clock::now();
        size_t n = 0;
        // Adding up the lengths puts each result to use and gives the characters per call printed
        // below.
        for (int i = 0; i < calls; ++i) n += insight_value_text(m.m, m.st().signals, s, 500, false).text.size();
        std::printf("%-44s %8.3f ms a call (%zu characters)\n", "insight_value_text, 65,536 traces",
                    ms(Clock::now() - t0) / calls, n / calls);
    }
    ImGui::DestroyContext();
    return 0;
}
