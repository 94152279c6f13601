#include "gui/wave_session.h"

#include <fmt/format.h>

#include "gui/app/command_line.h"
#include "wave/paths.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

bool start_wave_load(WaveSession& s, WaveSource source) {
    s.keep_view_on_load = s.wave && same_source(s.wave->source, source);
    s.failed_load.reset();
    return s.loader.start(std::move(source));
}

WaveLoadEvents take_loaded(WaveSession& s, wave::WaveFileDb db, const WaveSource& source,
                           std::chrono::nanoseconds load_time, Clock::time_point now,
                           std::optional<uint64_t> change_count) {
    WaveLoadEvents ev;
    LoadedWave w;
    w.db = std::move(db);
    w.source = source;
    w.load_time = load_time;
    if (w.following()) w.next_refresh = now + std::chrono::milliseconds(500);
    const wave::WaveModel& m = w.db.model;
    if (s.keep_view_on_load) {
        rebind_rows(s.view.rows, m);
    } else {
        reset_wave_view(s.view);
        s.hierarchy = HierarchyState{};
        const bool demo = std::holds_alternative<LoadDemo>(source);
        if (demo || std::holds_alternative<LoadVhdlDemo>(source)) {
            std::vector<bool> shown(m.traces.size(), false);
            for (uint32_t v = 0; v < m.vars.size(); ++v) {
                const uint32_t t = m.vars[v].trace;
                if (t < shown.size() && shown[t]) continue;
                if (demo && wave::scope_path(m, m.vars[v].scope) == "/tb") continue;
                if (t < shown.size()) shown[t] = true;
                add_signal_row(s.view, m, v);
            }
            s.view.focus_row.reset();
            s.view.picked.clear();
            s.view.cursor = m.end_time / 200 * 7;
        }
    }
    if (auto* f = std::get_if<LoadFile>(&source)) ev.recent_wave = f->path;
    const std::string title = waveform_title(source);
    ev.title = fmt::format("{} — Vexara {}", title, kVersion);
    // Counted once (a walk over every trace, on the loader thread when it sends the count), for
    // the trace line and the status line.
    w.change_count = std::pair(m.end_time, change_count ? *change_count : wave::total_change_count(m));
    ev.trace_line = fmt::format("loaded {} {} {} {}", title, m.traces.size(), w.change_count->second,
                                m.end_time * m.time_unit);
    s.wave = std::move(w);
    ++s.model_generation;
    ev.loaded = true;
    forget_model_caches(s.view);
    return ev;
}

WaveLoadEvents wave_frame_steps(WaveSession& s, Clock::time_point now,
                                std::optional<std::chrono::milliseconds>& repaint) {
    auto ask = [&](std::chrono::milliseconds d) {
        if (!repaint || d < *repaint) repaint = d;
    };
    WaveLoadEvents ev;
    if (s.loader.pending()) {
        const WaveSource source = *s.loader.pending_source();
        const Clock::time_point since = s.loader.pending_since();
        if (auto outcome = s.loader.poll()) {
            if (auto* text = std::get_if<std::string>(&outcome->result)) {
                ev.notice = *text;
                s.failed_load = *text;  // no Recent entry: only a loaded file gives one
            } else {
                const auto took = now > since ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - since)
                                              : std::chrono::nanoseconds(0);
                ev = take_loaded(s, std::move(std::get<wave::WaveFileDb>(outcome->result)), source, took, now,
                                 outcome->change_count);
                ev.report_lines = std::move(outcome->report_lines);
            }
        } else {
            ask(std::chrono::milliseconds(50));
        }
    }
    if (s.wave && s.wave->following() && !s.wave->held) {
        LoadedWave& w = *s.wave;
        if (w.next_refresh && now < *w.next_refresh) {
            ask(std::chrono::duration_cast<std::chrono::milliseconds>(*w.next_refresh - now) +
                std::chrono::milliseconds(1));
        } else {
            w.next_refresh = now + std::chrono::milliseconds(500);
            // An error: the next refresh tries again. New changes move a fitted view's end along.
            const auto took = wave::refresh_wave_file(w.db);
            if (took && *took && s.view.fitted_view == std::pair(s.view.view_start, s.view.ticks_per_pixel))
                s.view.fit_pending = true;
            if (w.db.complete) w.next_refresh.reset();
            else ask(std::chrono::milliseconds(500));
        }
    }
    // Decoded pages stay under the budget; the trim also advances the clock of page use. Under
    // the budget only the clock moves, without a walk over every trace.
    if (s.wave && s.wave->db.source) {
        wave::PageSource& source = *s.wave->db.source;
        if (source.decoded_size.load(std::memory_order_relaxed) > wave::kDefaultPageBudget)
            wave::trim_page_cache(s.wave->db.model, wave::kDefaultPageBudget);
        else
            source.use_clock.fetch_add(1, std::memory_order_relaxed);
    }
    return ev;
}

std::string grouped_number(uint64_t n) {
    std::string digits = fmt::format("{}", n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

WaveStatus wave_status(const WaveSession& s) {
    WaveStatus st;
    if (const WaveSource* pending = s.loader.pending_source()) {
        st.texts.push_back(fmt::format("Loading {}…", waveform_title(*pending)));
        auto [read, total] = s.loader.progress();
        if (total != 0) st.progress = std::min(1.0f, static_cast<float>(static_cast<double>(read) / static_cast<double>(total)));
        return st;
    }
    if (s.failed_load) st.texts.push_back(*s.failed_load);
    if (!s.wave) return st;
    const wave::WaveModel& m = s.wave->db.model;
    st.texts.push_back(waveform_title(s.wave->source));
    // Counted again only when the waveform grows.
    auto& counted = s.wave->change_count;
    if (!counted || counted->first != m.end_time) counted = std::pair(m.end_time, wave::total_change_count(m));
    st.texts.push_back(fmt::format("{} signals · {} changes · end {}", grouped_number(m.traces.size()),
                                   grouped_number(counted->second),
                                   wave::format_time(static_cast<unsigned __int128>(m.end_time) * m.time_unit)));
    if (s.wave->following())
        st.texts.push_back("recording");
    else if (!std::holds_alternative<LoadRun>(s.wave->source))
        st.texts.push_back(fmt::format("loaded in {:.2f} s", std::chrono::duration<double>(s.wave->load_time).count()));
    if (s.image_progress) st.texts.push_back(*s.image_progress);
    return st;
}

}  // namespace vexa::gui
