// Figures of the code editor on large files, through the headless frame (input, edit and the
// drawing of the visible rows into ImGui's draw lists; no GL):
//   1. per-keystroke update, median and worst of 1,000 (letters, Enter, Backspace, a 10-line
//      paste, Ctrl+Z), at the top, the middle and the end of a generated 1 MB, 20,000-line VHDL
//      file, beside the same keystrokes on a 1 KB file of the same run;
//   2. the document's heap after opening, after every line was drawn once and after the
//      keystrokes (live bytes, by a counting allocator);
//   3. the time from opening the file to the first drawn frame;
//   4. a 1 MB single-line file scrolled sideways, per frame.
// With VEXA_BENCH_ANALYSIS_PRO naming OSVVM's osvvm.pro, the keystrokes at the top again while
// another thread analyses the library, as the background analysis does.
//
//   build/bench/vexa_bench_editor_keys [DIR]   (DIR for the generated files, /tmp by default),
//   or bench/editor_keys.sh

#include <imgui.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api/pro.h"
#include "gui/editor/analysis.h"
#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/mod.h"
#include "gui/editor/view.h"
#include "gui/look/fonts.h"
#include "gui/look/theme.h"
#include "gui/toolkit/toolkit.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

std::atomic<int64_t> g_live{0};

void* operator new(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    g_live.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (p) g_live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace vexa::gui;
using Clock = std::chrono::steady_clock;

// A VHDL file of about `bytes` in `lines` lines: comments, block comments, strings, long and
// short lines.
std::string generate(size_t lines, size_t bytes) {
    std::mt19937 rng(78);
    std::string out;
    out.reserve(bytes + 4096);
    size_t per = bytes / lines;
    for (size_t i = 0; i < lines; ++i) {
        size_t start = out.size();
        switch (i % 10) {
        case 0: out += "-- a comment line that explains the next few statements of the design"; break;
        case 1: out += "  signal s" + std::to_string(i) + " : std_logic_vector(31 downto 0) := (others => '0');"; break;
        case 2: out += "  /* a block comment"; break;
        case 3: out += "     that ends here */ constant c" + std::to_string(i) + " : integer := 16#FF#;"; break;
        case 4: out += "  report \"a string with -- no comment /* inside\" severity note;"; break;
        case 5: out += ""; break;
        case 6: out += "  x <= a when b = '1' else c;"; break;
        default:
            out += "  y" + std::to_string(i) + " <= f(x, y) + g(z) * 3;";
            break;
        }
        // Long and short lines around the average length.
        size_t want = (rng() % 4 == 0) ? per * 3 : per / 2;
        if (out.size() - start < want && i % 10 > 5) out += std::string(want - (out.size() - start), ' ') + "-- pad";
        out += '\n';
    }
    return out;
}

struct Bench {
    Editor editor;
    std::optional<std::string> clipboard;

    double frame(Document& d, std::vector<InputEvent> events) {
        Frame f;
        f.headless = true;
        f.events = std::move(events);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1360, 820);
        io.DeltaTime = 1.0f / 60;
        auto t0 = Clock::now();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1360, 820));
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoScrollbar);
        draw_editor_view(editor, d, f, Rect{300, 85, 1360, 540}, true);
        ImGui::End();
        ImGui::Render();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
};

InputEvent key(Key k, bool ctrl = false) { return InputEvent::key_press(k, Modifiers{ctrl, false, false}); }
InputEvent ch(char c) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.codepoint = uint32_t(c);
    return e;
}

struct Stats {
    double median = 0, worst = 0;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// 1,000 keystrokes of five kinds, 200 each, at a line; the times by kind.
std::vector<Stats> keystrokes(Bench& b, Document& d, uint64_t line) {
    std::vector<std::vector<double>> t(5);
    select_range(d, line, 0);
    b.frame(d, {});
    std::string paste;
    for (int i = 0; i < 10; ++i) paste += "  pasted <= line(" + std::to_string(i) + ");\n";
    for (int i = 0; i < 200; ++i) {
        t[0].push_back(b.frame(d, {ch(char('a' + i % 26))}));
        t[1].push_back(b.frame(d, {key(Key::Enter)}));
        t[2].push_back(b.frame(d, {key(Key::Backspace)}));
        InputEvent v = key(Key::V, true);
        ImGui::SetClipboardText(paste.c_str());
        t[3].push_back(b.frame(d, {v}));
        t[4].push_back(b.frame(d, {key(Key::Z, true)}));
    }
    std::vector<Stats> out;
    for (auto& v : t) out.push_back(stats(v));
    return out;
}

void print_row(const char* where, const std::vector<Stats>& s) {
    std::printf("  %-8s", where);
    for (const Stats& x : s) std::printf("  %6.3f / %6.3f", x.median, x.worst);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    install_fonts(1);
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
    apply_style(current_palette());

    std::string big = generate(20000, 1 << 20);
    std::string small = generate(25, 1024);
    std::string one_line(1 << 20, 'x');
    for (size_t i = 0; i < one_line.size(); i += 7) one_line[i] = ' ';
    std::string big_path = dir + "/vexa-editor-bench-big.vhd", small_path = dir + "/vexa-editor-bench-small.vhd",
                line_path = dir + "/vexa-editor-bench-line.vhd";
    std::ofstream(big_path, std::ios::binary) << big;
    std::ofstream(small_path, std::ios::binary) << small;
    std::ofstream(line_path, std::ios::binary) << one_line;

    Bench b;
    std::printf("editor figures (ms; median / worst of 200 per kind)\n");
    int64_t before = g_live.load();
    auto t0 = Clock::now();
    open_file_in_editor(b.editor, big_path);
    Document& d = b.editor.documents.back();
    b.frame(d, {});
    double open_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    int64_t after_open = g_live.load() - before;
    std::printf("file: %zu bytes, %zu lines; open to first drawn frame %.1f ms\n", big.size(), d.lines.size(), open_ms);
    // Draw every line once.
    for (uint64_t row = 0; row < d.lines.size(); row += 20) {
        d.view.scroll_y = float(row) * 17;
        b.frame(d, {});
    }
    int64_t after_scroll = g_live.load() - before;
    std::printf("                 letters            Enter              Backspace          paste 10 lines     Ctrl+Z\n");
    print_row("top", keystrokes(b, d, 10));
    print_row("middle", keystrokes(b, d, d.lines.size() / 2));
    print_row("end", keystrokes(b, d, d.lines.size() - 5));
    if (const char* pro = std::getenv("VEXA_BENCH_ANALYSIS_PRO")) {
        // The same keystrokes while another thread analyses OSVVM's library again and again,
        // as the background analysis does.
        vexa::api::ProRun run = vexa::api::run_osvvm_scripts(pro, dir);
        std::string list;
        for (const auto& src : run.sources) list += "library " + src.library + "\n" + src.path + "\n";
        std::ofstream(dir + "/vexa-editor-bench-lib.f") << list;
        AnalysisRequest r;
        r.path = run.sources.empty() ? big_path : run.sources.back().path;
        r.text = std::make_shared<const std::string>(read_whole_file(r.path).value_or(std::string()));
        r.context = Job{dir + "/vexa-editor-bench-lib.f"};
        std::atomic<bool> stop{false};
        std::atomic<int> analyses{0};
        std::thread worker([&] {
            while (!stop.load()) {
                (void)fresh_analysis_rows(r);
                ++analyses;
            }
        });
        print_row("top, analysing", keystrokes(b, d, 10));
        stop = true;
        worker.join();
        std::printf("  (the other thread analysed %zu sources %d times meanwhile)\n", run.sources.size(), analyses.load());
    }
    int64_t after_keys = g_live.load() - before;
    open_file_in_editor(b.editor, small_path);
    Document& s = b.editor.documents.back();
    print_row("1 KB", keystrokes(b, s, 5));
    std::printf("heap of the 1 MB document: after opening %.2f MB, after drawing every line %.2f MB, after 3,000 "
                "keystrokes %.2f MB (with their undo history)\n",
                after_open / 1048576.0, after_scroll / 1048576.0, after_keys / 1048576.0);
    open_file_in_editor(b.editor, line_path);
    Document& l = b.editor.documents.back();
    b.frame(l, {});
    std::vector<double> side;
    for (int i = 0; i < 200; ++i) {
        l.view.scroll_x = float(i) * 5000;
        side.push_back(b.frame(l, {}));
    }
    Stats sx = stats(side);
    std::printf("1 MB single line scrolled sideways: %.3f / %.3f ms per frame\n", sx.median, sx.worst);
    ImGui::DestroyContext();
    std::remove(big_path.c_str());
    std::remove(small_path.c_str());
    std::remove(line_path.c_str());
    return 0;
}
