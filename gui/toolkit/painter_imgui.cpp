// The painter over ImGui's draw list.
#include <imgui.h>

#include "gui/look/fonts.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/painter.h"

namespace vexa::gui {

namespace {

class DrawListPainter final : public Painter {
public:
    explicit DrawListPainter(ImDrawList* list) : dl_(list), first_vertex_(list->VtxBuffer.Size) {}

    void rect_filled(Vec2 a, Vec2 b, PackedColor color, float rounding) override {
        dl_->AddRectFilled(v(a), v(b), color, rounding);
    }
    void rect_outline(Vec2 a, Vec2 b, PackedColor color, float rounding, float thickness) override {
        dl_->AddRect(v(a), v(b), color, rounding, 0, thickness);
    }
    void line(Vec2 a, Vec2 b, PackedColor color, float thickness) override {
        // ImGui moves a line by half a pixel to its own pixel centres; points here are already there.
        dl_->AddLine(ImVec2(a.x - 0.5f, a.y - 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f), color, thickness);
    }
    void polyline(std::span<const Vec2> points, PackedColor color, float thickness, bool closed) override {
        if (points.size() < 2) return;
        dl_->AddPolyline(reinterpret_cast<const ImVec2*>(points.data()), static_cast<int>(points.size()), color,
                         closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness);
    }
    void convex_polygon(std::span<const Vec2> points, PackedColor color) override {
        if (points.size() < 3) return;
        dl_->AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(points.data()), static_cast<int>(points.size()),
                                 color);
    }
    void text(Vec2 at, TextFont font, PackedColor color, std::string_view text) override {
        ImFont* f = pick(font);
        capture_text(text);
        dl_->AddText(f, font.size, v(at), color, text.data(), text.data() + text.size());
    }
    Vec2 text_size(TextFont font, std::string_view text) override {
        ImFont* f = pick(font);
        ImVec2 s = f->CalcTextSizeA(font.size, FLT_MAX, 0, text.data(), text.data() + text.size());
        return {s.x, s.y};
    }
    void push_clip(Vec2 a, Vec2 b) override { dl_->PushClipRect(v(a), v(b), true); }
    void pop_clip() override { dl_->PopClipRect(); }
    uint64_t vertex_count() const override {
        return static_cast<uint64_t>(dl_->VtxBuffer.Size - first_vertex_);
    }

private:
    static ImVec2 v(Vec2 p) { return ImVec2(p.x, p.y); }
    static ImFont* pick(TextFont font) {
        const Fonts& f = fonts();
        ImFont* out = font.face == FontFace::Monospace ? (font.size < 12 ? f.mono_small : f.mono)
                                                       : (font.size < 12 ? f.small : font.size > 20 ? f.size30 : f.body);
        return out ? out : ImGui::GetFont();
    }
    ImDrawList* dl_;
    int first_vertex_;
};

}  // namespace

std::unique_ptr<Painter> make_draw_list_painter(ImDrawList* list) { return std::make_unique<DrawListPainter>(list); }

}  // namespace vexa::gui
