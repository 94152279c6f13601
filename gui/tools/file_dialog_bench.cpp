// The in-app file dialog on a big folder through the headless frame (no GL): the time from the
// dialog's start to the first frame that draws the listed, sorted rows, the worst frame update
// while the folder is read, and the worst while Down scrolls the list. Frames while the folder is
// read come 60 a second, as the window draws them; with --spin they follow one another without a
// pause (then the system's scheduling of the two busy threads shows in the worst frames).
//
//   build/bench/vexa_bench_file_dialog FOLDER [SCROLL_FRAMES] [--spin]

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "gui/app/file_dialog_view.h"
#include "gui/look/fonts.h"

namespace {

using namespace vexa::gui;
using Ms = std::chrono::duration<double, std::milli>;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexa_bench_file_dialog FOLDER [SCROLL_FRAMES]\n");
        return 2;
    }
    const std::string folder = argv[1];
    int scroll_frames = 300;
    bool spin = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--spin") spin = true;
        else scroll_frames = std::max(10, std::atoi(argv[i]));
    }
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.DisplaySize = ImVec2(1360, 820);
    io.DeltaTime = 1.0f / 60;
    install_fonts(1.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    InAppDialogs dialogs{WakeHandle{}};
    FileDialogRequest r = make_dialog_request(FileDialogKind::OpenWaveform, std::nullopt);
    r.start_folder = folder;
    auto [sender, receiver] = vexa::platform::make_channel<DialogAnswer>();
    const auto started = Clock::now();
    if (!dialogs.start(std::move(r), std::move(sender))) return 1;
    auto frame = [&](InputEvents events) {
        const auto t0 = Clock::now();
        dialogs.take_keys(events);
        ImGui::NewFrame();
        dialogs.poll();
        dialogs.draw({});
        ImGui::Render();
        return Ms(Clock::now() - t0).count();
    };
    // The first frame makes the window and its table; the last takes the listing.
    double worst_listing = 0, first_list = 0, first_frame = 0, taking = 0;
    int listing_frames = 0, over_4ms = 0;
    auto next = Clock::now();
    for (;;) {
        if (!spin) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        const double ms = frame({});
        if (listing_frames++ == 0) first_frame = ms;
        if (!dialogs.chooser()->reading) {
            taking = ms;
            // The frame after it draws the rows.
            frame({});
            first_list = Ms(Clock::now() - started).count();
            break;
        }
        if (listing_frames > 1) worst_listing = std::max(worst_listing, ms);
        if (ms > 4) ++over_4ms;
    }
    const size_t rows = dialogs.chooser()->rows.size();
    double worst_scroll = 0, total = 0;
    for (int i = 0; i < scroll_frames; ++i) {
        InputEvents down;
        for (int k = 0; k < 40; ++k) down.push_back(InputEvent::key_press(Key::Down, {}));
        const double ms = frame(std::move(down));
        worst_scroll = std::max(worst_scroll, ms);
        total += ms;
    }
    std::printf("file dialog: %zu rows listed, sorted and drawn %.1f ms after the start; first frame %.2f ms, %d "
                "frames while reading (%s; %d above 4 ms), worst %.2f ms, the frame that takes the listing %.2f ms; scrolling %d frames "
                "of 40 rows, mean %.2f ms, worst %.2f ms\n",
                rows, first_list, first_frame, listing_frames, spin ? "without pause" : "60 a second", over_4ms,
                worst_listing, taking, scroll_frames,
                total / scroll_frames, worst_scroll);
    dialogs.answer_now({});
    ImGui::DestroyContext();
    return 0;
}
