#include "gui/app/wave_image.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/app/titles.h"
#include "gui/look/fonts.h"
#include "gui/look/theme.h"
#include "gui/wave_view/export.h"
#include "gui/png.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "platform/file.h"

namespace vexa::gui {

std::optional<PixelCrop> waves_pixel_crop(const WaveArea& area, const Screenshot& shot) {
    if (!(area.x1 > area.x0) || !(area.y1 > area.y0)) return std::nullopt;
    auto edge = [](float v, float origin, float scale, uint32_t limit) {
        const double p = std::round(static_cast<double>(v - origin) * scale);
        return static_cast<uint32_t>(std::clamp(std::isfinite(p) ? p : 0.0, 0.0, static_cast<double>(limit)));
    };
    PixelCrop c{edge(area.x0, shot.origin_x, shot.scale_x, shot.width), edge(area.y0, shot.origin_y, shot.scale_y, shot.height),
                edge(area.x1, shot.origin_x, shot.scale_x, shot.width), edge(area.y1, shot.origin_y, shot.scale_y, shot.height)};
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return std::nullopt;
    return c;
}

std::vector<uint8_t> cropped_rgb(const Screenshot& shot, const PixelCrop& c) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(c.x1 - c.x0) * (c.y1 - c.y0) * 4);
    for (uint32_t y = c.y0; y < c.y1; ++y) {
        const uint8_t* row = shot.rgba.data() + (static_cast<size_t>(y) * shot.width + c.x0) * 4;
        rgba.insert(rgba.end(), row, row + static_cast<size_t>(c.x1 - c.x0) * 4);
    }
    std::vector<uint8_t> rgb;
    unpremultiply_rgb(rgba, rgb);
    return rgb;
}

bool is_svg_path(std::string_view path) {
    const std::string name = path_display_name(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    for (char& ch : ext)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return ext == "svg";
}

void GuiApp::save_waves_image(const std::string& path) {
    if (!waves_->wave) {
        set_notice("There are no waves to save: open a waveform first.");
        return;
    }
    if (is_svg_path(path)) {
        start_svg_export(path);
        return;
    }
    // The PNG waits for the pixels of the window that draws the tab.
    pending_png = path;
    const WaveArea& a = waves_->view.last_area;
    if (frame_) {
        frame_->screenshot_at = std::pair((a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2);
        if (!(a.x1 > a.x0)) frame_->screenshot_at = std::pair(0.0f, 0.0f);
        frame_->repaint_now();
    }
}

namespace {

// The baseline below a text's top in the window's fonts, as the draw-list painter picks them.
float font_ascent(TextFont font) {
    const Fonts& fs = fonts();
    ImFont* f = font.face == FontFace::Monospace ? (font.size < 12 ? fs.mono_small : fs.mono)
                                                 : (font.size < 12 ? fs.small : font.size > 20 ? fs.size30 : fs.body);
    if (!f) f = ImGui::GetFont();
    return f && f->FontSize > 0 ? f->Ascent * font.size / f->FontSize : 0.8f * font.size;
}

}  // namespace

void GuiApp::start_svg_export(const std::string& path) {
    svg_export = std::make_unique<SvgExport>(begin_svg_export(waves_->view, waves_->wave->db.model, path));
}

void GuiApp::step_waves_image(Frame& f) {
    WaveSession& w = *waves_;
    w.image_progress.reset();
    if (svg_export && w.wave) {
        int percent = 0;
        if (!advance_svg_export(*svg_export, w.view, w.wave->db.model, percent)) {
            w.image_progress = fmt::format("Preparing the image… {} %", percent);
            f.repaint_now();
        } else {
            auto measure = make_draw_list_painter(ImGui::GetForegroundDrawList());
            const std::string doc = draw_svg_export(*svg_export, w.view, w.wave->db.model, current_palette(), *measure, font_ascent);
            const std::string path = svg_export->path;
            const float width = svg_export->width, height = svg_export->height;
            svg_export.reset();
            if (auto written = platform::write_file_atomic(path, doc); !written)
                set_notice(fmt::format("Could not save {}: {}", lossy_utf8(path), written.error().message));
            else if (trace_)
                trace_->line(fmt::format("export svg {} {} {}", lossy_utf8(path), std::lround(width), std::lround(height)));
        }
    } else if (svg_export) {
        svg_export.reset();  // the waveform closed
    }
    if (!pending_png || !f.screenshot) return;
    const std::string path = std::move(*pending_png);
    pending_png.reset();
    const Screenshot shot = std::move(*f.screenshot);
    f.screenshot.reset();
    if (trace_) {
        // Over an opaque clear every pixel keeps alpha 255, so no channel is divided.
        uint8_t lowest = 255;
        for (size_t i = 3; i < shot.rgba.size(); i += 4) lowest = std::min(lowest, shot.rgba[i]);
        trace_->line(fmt::format("screenshot {} {} {} alpha {}", shot.window, shot.width, shot.height, lowest));
    }
    const WaveView& v = waves_->view;
    std::optional<PixelCrop> crop = v.last_area_frame + 2 >= f.number ? waves_pixel_crop(v.last_area, shot) : std::nullopt;
    if (!crop) {
        set_notice("The waves are not on screen: show their tab, then save them as an image.");
        return;
    }
    const std::vector<uint8_t> rgb = cropped_rgb(shot, *crop);
    const uint32_t width = crop->x1 - crop->x0, height = crop->y1 - crop->y0;
    const std::vector<uint8_t> png = encode_png(width, height, rgb);
    auto written = platform::write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!written) {
        set_notice(fmt::format("Could not save {}: {}", lossy_utf8(path), written.error().message));
        return;
    }
    if (trace_) trace_->line(fmt::format("export png {} {} {}", lossy_utf8(path), width, height));
}

}  // namespace vexa::gui
