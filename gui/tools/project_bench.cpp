// The project side's figures, headless (ImGui without GL), each beside a reference of the same
// run: a generated project of 2,000 sources in 20 libraries opened and its Project tab drawn,
// beside a bare parse of its text; the tab's frame with every group open, beside a frame of the
// tab without a project; an unchanged periodic save of the window's state, beside a save that
// writes the state file.
//
//   build/bench/vexa_bench_project [SOURCES] [FRAMES]

#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "api/project.h"
#include "gui/app/gui_app.h"
#include "gui/app/project.h"
#include "platform/file.h"

namespace {

using namespace vexa;
using namespace vexa::gui;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double timed(const std::function<void()>& body) {
    const auto t0 = Clock::now();
    body();
    return ms(Clock::now() - t0);
}

void panel_frame(GuiApp& app) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 900));
    ImGui::Begin("tab", nullptr, ImGuiWindowFlags_NoDecoration);
    std::vector<UiAction> actions;
    app.draw_project_tab(actions);
    ImGui::End();
    ImGui::Render();
}

int64_t mtime_ns(const std::string& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const int sources = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    const fs::path dir = fs::temp_directory_path() / fmt::format("vexa-project-bench-{}", ::getpid());
    fs::create_directories(dir / "src");
    api::Project p;
    for (int i = 0; i < sources; ++i) {
        const std::string name = fmt::format("src/unit_{:04}.vhd", i);
        if (!platform::write_file_replacing((dir / name).string(), "entity e is end;\n")) return 1;
        p.sources.push_back({name, fmt::format("lib_{}", i % 20), std::nullopt});
    }
    p.top = "lib_0.tb";
    const std::string path = (dir / "big.vexaproj").string();
    const std::string text = api::write_project(p);
    if (!platform::write_file_replacing(path, text)) return 1;

    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(1000, 900);
    CreationContext ctx;
    GuiApp app(ctx, StartRequests{}, false);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    std::fprintf(stderr, "\n");

    // Opening and the first drawing (the file checks not cached yet), beside a bare parse.
    std::vector<double> parse, open;
    for (int round = 0; round < 21; ++round) {
        parse.push_back(timed([&] {
            auto r = api::parse_project(text);
            if (!r) std::abort();
        }));
        app.close_project();
        app.file_checks.clear();
        open.push_back(timed([&] {
            app.open_project(path);
            panel_frame(app);
        }));
        if (!app.project) std::abort();
    }
    const double parse_ms = median(parse), open_ms = median(open);
    std::printf("open %d sources and draw the tab: %.2f ms; bare parse_project %.2f ms (%.1fx); aim 300 ms\n", sources,
                open_ms, parse_ms, open_ms / parse_ms);

    // The tab's frame with every group open (their rows drawn), beside the tab without a project.
    std::vector<double> full, empty;
    for (int i = 0; i < frames; ++i) full.push_back(timed([&] { panel_frame(app); }));
    std::optional<OpenProject> kept = std::move(app.project);
    app.project.reset();
    for (int i = 0; i < frames; ++i) empty.push_back(timed([&] { panel_frame(app); }));
    app.project = std::move(kept);
    std::printf("tab frame, %d rows open: %.3f ms; without a project %.3f ms; aim 2 ms\n", sources, median(full),
                median(empty));

    // The periodic save: unchanged (nothing written), beside one that writes the state file.
    const std::string state = (dir / ".vexa" / "big.state").string();
    app.save_project_state();
    std::vector<double> unchanged, changed;
    const int64_t before = mtime_ns(state);
    for (int i = 0; i < 50; ++i) unchanged.push_back(timed([&] { app.save_project_state(); }));
    const bool untouched = mtime_ns(state) == before;
    for (int i = 0; i < 50; ++i) {
        app.last_state_text.reset();
        changed.push_back(timed([&] { app.save_project_state(); }));
    }
    std::printf("unchanged save: %.3f ms, file %s; a save that writes: %.3f ms; aim 1 ms\n", median(unchanged),
                untouched ? "untouched" : "WRITTEN", median(changed));
    app.close_project();
    fs::remove_all(dir);
    return 0;
}
