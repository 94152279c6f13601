// The dock's part of a frame's update through the headless frame (no GL): 11 tabs, three of them
// in torn-off windows, drawn again and again in the steady state. Prints the update's median,
// the dock's split (trees and splitters, tab bars, the windows' bookkeeping with drag and drop;
// the tabs' own bodies apart) and the heap allocations per frame, by a counting allocator.
//
//   build/bench/vexa_bench_dock_frame [FRAMES]

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "gui/app/dock_view.h"
#include "gui/app/gui_app.h"
#include "gui/toolkit/store.h"
#include "gui/toolkit/toolkit.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace vexa::gui;

constexpr const char* kManyTabs =
    "(surfaces:[Main((nodes:[Horizontal((fraction:0.22)),Vertical((fraction:0.45)),Vertical((fraction:0.68)),"
    "Leaf((tabs:[Hierarchy,Project])),Leaf((tabs:[Signals])),Leaf((tabs:[Waves])),Leaf((tabs:[Terminal,Problems]))])),"
    "Window((nodes:[Leaf((tabs:[Why]))]),()),Window((nodes:[Leaf((tabs:[Dataflow,Search]))]),()),"
    "Window((nodes:[Leaf((tabs:[Deltas]))]),())])";
constexpr const char* kPlacements =
    "{1:(pos:(500.0,120.0),size:(400.0,300.0)),2:(pos:(560.0,180.0),size:(400.0,300.0)),3:(pos:(620.0,240.0),"
    "size:(400.0,300.0))}";

double us(std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1000; }

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.DisplaySize = ImVec2(1360, 820);
    io.DeltaTime = 1.0f / 60;
    {
        KeyValueStore store;
        store.set("dock", kManyTabs);
        store.set("tab-windows", kPlacements);
        CreationContext ctx;
        ctx.store = &store;
        GuiApp app(ctx, StartRequests{}, false);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        uint64_t number = 0;
        auto frame = [&] {
            Frame f;
            f.number = number++;
            f.start = Clock::now();
            f.width = 1360, f.height = 820;
            f.headless = true;
            f.screen_pos = std::pair<float, float>(0.0f, 0.0f);
            app.before_frame(f);
            ImGui::NewFrame();
            app.update(f);
            ImGui::Render();
        };
        for (int i = 0; i < 50; ++i) frame();  // the layout and the caches settle
        std::vector<double> update, layout, bars, windows, dock;
        uint64_t allocations = 0;
        for (int i = 0; i < frames; ++i) {
            const uint64_t before = g_allocations.load();
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            update.push_back(us(std::chrono::steady_clock::now() - t0));
            allocations += g_allocations.load() - before;
            const DockFrameSplit& s = dock_frame_split(*app.dock_view);
            layout.push_back(us(s.layout));
            bars.push_back(us(s.tab_bars));
            windows.push_back(us(s.windows));
            dock.push_back(us(s.layout + s.tab_bars + s.windows));
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        std::printf("frames %d, 11 tabs, 3 torn-off windows\n", frames);
        std::printf("update         median %8.1f us, worst %8.1f us\n", median(update), worst(update));
        std::printf("dock           median %8.1f us, worst %8.1f us\n", median(dock), worst(dock));
        std::printf("  layout       median %8.1f us\n", median(layout));
        std::printf("  tab bars     median %8.1f us\n", median(bars));
        std::printf("  windows      median %8.1f us\n", median(windows));
        std::printf("heap allocations per frame %.2f\n", static_cast<double>(allocations) / frames);
        app.on_exit();
    }
    ImGui::DestroyContext();
    return 0;
}
