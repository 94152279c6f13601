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

// `before` runs untimed ahead of each timed `f`.
template <class B, class F>
double median_ms(B&& before, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < 15; ++i) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    ImGui::CreateContext();
    for (float scale : {1.f, 2.f}) {
        auto bake_at = [](float points) {
            EditorBake first;  // a first look bakes at once
            Frame f;
            f.start = Clock::now();
            settle_editor_font(first, points, f);
            build_atlas();
        };
        const double start = median_ms([&] { bake_at(13); }, [&] {
            install_fonts(scale);
            build_atlas();
        });
        // From 13 points each time.
        for (float points : {32.f, 8.f}) {
            const double bake = median_ms([&] { bake_at(13); }, [&] { bake_at(points); });
            int w = 0, h = 0;
            unsigned char* px = nullptr;
            bake_at(points);
            ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
            std::printf("scale %.0f: the start's atlas %7.2f ms; a bake at %2.0f points %7.2f ms (atlas %dx%d)\n", scale, start,
                        points, bake, w, h);
        }
        bake_at(13);
    }
    ImGui::DestroyContext();
    return 0;
}
