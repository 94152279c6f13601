// The editor font baked again at a zoomed size: the whole atlas is built anew (the UI fonts with
// it) before the frame's texture upload. Beside it, the atlas of the start, built the same way.
// Medians of 15 runs, in milliseconds, at 1 and 2 pixels a point.
//
//   build/bench/vexa_bench_editor_font

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "gui/look/fonts.h"
#include "gui/toolkit/toolkit.h"

namespace {

using namespace vexa::gui;

void build_atlas() {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
}

template <class F>
double median_ms(F&& f) {
    std::vector<double> t;
    for (int i = 0; i < 15; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f(i);
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    ImGui::CreateContext();
    for (float scale : {1.f, 2.f}) {
        const double start = median_ms([&](int) {
            install_fonts(scale);
            build_atlas();
        });
        // Alternating 32 and 8 points, so that each run is a change; then 13 again.
        for (float points : {32.f, 8.f}) {
            const double bake = median_ms([&](int i) {
                EditorBake first;  // a first look bakes at once
                Frame f;
                f.start = Clock::now();
                settle_editor_font(first, i % 2 ? 13.f : points, f);
                build_atlas();
            });
            int w = 0, h = 0;
            unsigned char* px = nullptr;
            EditorBake first;
            Frame f;
            settle_editor_font(first, points, f);
            ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
            std::printf("scale %.0f: the start's atlas %7.2f ms; a bake at %2.0f points %7.2f ms (atlas %dx%d)\n", scale, start,
                        points, bake, w, h);
        }
        EditorBake back;
        Frame f;
        settle_editor_font(back, 13, f);
    }
    ImGui::DestroyContext();
    return 0;
}
