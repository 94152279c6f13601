// The Waves tab's files: wave setups loaded and saved through the dialogs, a drop or --setup.
#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "gui/wave_view/setup.h"

namespace vexa::gui {

void GuiApp::load_wave_setup(const std::string& path) {
    SetupLoad l = read_wave_setup_file(path);
    if (!l.setup) {
        set_notice(std::move(*l.message));
        return;
    }
    if (!waves_->wave) {
        set_notice("Open a waveform before its wave setup.");
        return;
    }
    apply_wave_setup(waves_->view, waves_->wave->db.model, *l.setup);
    setup_path = path;
    if (trace_) trace_->line(fmt::format("setup loaded {} rows {}", lossy_utf8(path), waves_->view.rows.size()));
}

void GuiApp::trace_wave_fit() {
    const WaveView& v = waves_->view;
    if (!trace_ || !waves_->wave || !v.fitted_view || *v.fitted_view != std::pair(v.view_start, v.ticks_per_pixel)) return;
    if (waves_fit_traced_ == v.fitted_view) return;
    waves_fit_traced_ = v.fitted_view;
    trace_->line(fmt::format("waves fit start {} tpp {} end {}", v.view_start, v.ticks_per_pixel, waves_->wave->db.model.end_time));
}

void GuiApp::save_wave_setup(const std::string& path) {
    if (!waves_->wave) {
        set_notice("There is no wave setup to save: open a waveform first.");
        return;
    }
    const WaveSetup setup = capture_wave_setup(waves_->view, waves_->wave->db.model.time_unit);
    if (auto failed = save_wave_setup_file(path, setup)) {
        set_notice(std::move(*failed));
        return;
    }
    setup_path = path;
    if (trace_) trace_->line(fmt::format("setup saved {} version {}", lossy_utf8(path), setup_version(setup)));
}

}  // namespace vexa::gui
