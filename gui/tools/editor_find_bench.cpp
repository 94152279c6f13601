// Figures of the editor's find, folds, find in files and restore, each beside a reference
// taken in the same run (the machine's load inflates both alike):
//   1. a find-bar query change on a 1 MB, 20,000-line VHDL file: the matches recomputed and
//      the frame drawn, beside a memmem count of the same bytes;
//   2. a frame with 100,000 cached matches, beside the same frame without the find bar;
//   3. the fold pass over the file, beside the lexer alone on the same text;
//   4. find in files over a folder (OSVVM's sources when given), beside reading the same files
//      and counting with memmem (bench/editor_find.sh adds grep -rc);
//   5. restoring 20 open files of 50 KB, beside reading them.
//
//   build/bench/vexa_bench_editor_find DIR [FOLDER QUERY]

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gui/editor/bars.h"
#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/find.h"
#include "gui/editor/find_in_files.h"
#include "gui/editor/fold.h"
#include "gui/editor/mod.h"
#include "gui/editor/restore.h"
#include "gui/editor/view.h"
#include "gui/look/fonts.h"
#include "gui/look/theme.h"
#include "gui/toolkit/toolkit.h"
#include "vhdl-syntax/lexer.h"

namespace {

using namespace vexa::gui;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

template <class F>
double median_ms(int n, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        f(i);
        t.push_back(ms_since(t0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// About 1 MB in 20,000 lines: architectures of processes with if statements, comments and
// signals, so that the fold pass has constructs at every depth.
std::string generate() {
    std::string out;
    int n = 0;
    while (out.size() < (1u << 20) - 400) {
        out += "-- unit " + std::to_string(n) + " of the generated design, with its processes and signals\n";
        out += "-- each process counts the events of one source; the counts are read by the tests\n";
        out += "architecture rtl" + std::to_string(n) + " of e is  -- the architecture of this unit\n";
        out += "  signal count_value : unsigned(7 downto 0) := (others => '0');  -- the count\n";
        out += "begin  -- the statements of the architecture follow\n";
        for (int p = 0; p < 4; ++p) {
            out += "  p" + std::to_string(p) + ": process (clk)  -- one process of the unit, on the clock\n";
            out += "  begin  -- the process waits for the rising edge of the clock\n";
            out += "    if rising_edge(clk) then  -- count on the rising edge of the clock\n";
            out += "      count_value <= count_value + 1;  -- counts AlertLogID events\n";
            out += "    end if;  -- the end of the clocked part\n  end process;  -- the end of the process\n";
        }
        out += "end architecture;  -- the end of the unit\n\n";
        ++n;
    }
    return out;
}

struct View {
    Editor editor;
    double frame(Document& d) {
        Frame f;
        f.headless = true;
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
        return ms_since(t0);
    }
};

size_t memmem_count(std::string_view text, std::string_view q) {
    size_t n = 0;
    for (size_t at = 0; at < text.size();) {
        const void* p = ::memmem(text.data() + at, text.size() - at, q.data(), q.size());
        if (!p) break;
        ++n;
        at = size_t(static_cast<const char*>(p) - text.data()) + q.size();
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexa_bench_editor_find DIR [FOLDER QUERY]\n");
        return 2;
    }
    std::string dir = argv[1];
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    install_fonts(1);
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
    apply_style(current_palette());

    std::string text = generate();
    std::string path = dir + "/vexa-find-bench.vhd";
    std::ofstream(path, std::ios::binary) << text;
    View v;
    open_file_in_editor(v.editor, path);
    Document& d = v.editor.documents.back();
    v.frame(d);
    std::printf("editor find figures (ms, medians), file of %zu bytes and %zu lines\n", text.size(), d.lines.size());

    // 1. Query changes: each a new query, so the cache misses.
    const char* queries[] = {"AlertLogID", "alertlogid e", "count_value", "rising_edge(c", "zzzq"};
    find_from_selection(d, false);
    double change = median_ms(25, [&](int i) {
        d.view.find_bar->query = queries[i % 5];
        if (i % 5 == 0) d.view.find_bar->query += std::to_string(i);  // not cached from the round before
        FindRequests r;
        r.query_changed = true;
        apply_find_requests(d, false, false, r, 0);
        v.frame(d);
    });
    volatile size_t sink = 0;
    double mm = median_ms(25, [&](int i) { sink = sink + memmem_count(text, queries[i % 5]); });
    std::printf("  query change, recomputed and drawn   %8.2f   (memmem count of the same bytes %.3f)\n", change, mm);

    // 2. A frame with 100,000 cached matches, beside the frame without the bar.
    d.view.find_bar->query = " ";
    (void)document_matches(d, false, false);
    std::printf("  cached matches: %zu\n", d.view.match_cache->matches.size());
    double cached = median_ms(100, [&](int) { v.frame(d); });
    d.view.find_bar.reset();
    double plain = median_ms(100, [&](int) { v.frame(d); });
    std::printf("  frame with the cached matches        %8.2f   (the frame without the find bar %.2f)\n", cached, plain);

    // 3. The fold pass.
    double fold = median_ms(9, [&](int) {
        d.lexed_revision = d.revision + 1;
        relex_document(d);
    });
    double lex = median_ms(9, [&](int) { (void)vexa::syntax::lex_source(text, vexa::syntax::VhdlVersion::Vhdl2008, false); });
    std::printf("  fold pass (%zu ranges)              %8.2f   (the lexer alone %.2f)\n", d.folds.ranges.size(), fold, lex);

    // 4. Find in files.
    if (argc >= 4) {
        std::string query = argv[3];
        std::atomic<bool> never{false};
        std::vector<std::string> files = collect_folder_files(argv[2], never);
        uint64_t hits = 0, bytes = 0;
        double fif = median_ms(5, [&](int) {
            auto [tx, rx] = vexa::platform::make_channel<SearchMessage>();
            SearchRequest r;
            r.sender = std::move(tx);
            r.query = query;
            r.scope = SearchScope{true, {}, argv[2]};
            find_in_files_thread(std::move(r));
            hits = 0;
            while (auto m = rx.try_recv())
                if (auto* h = std::get_if<std::vector<SearchHit>>(&*m)) hits += h->size();
        });
        double reads = median_ms(5, [&](int) {
            bytes = 0;
            for (const std::string& f : files)
                if (auto b = read_whole_file(f)) {
                    bytes += b->size();
                    sink = sink + memmem_count(*b, query);
                }
        });
        std::printf("  find in files: %zu files, %llu bytes, %llu hits %8.2f   (reading them and memmem %.2f)\n",
                    files.size(), (unsigned long long)bytes, (unsigned long long)hits, fif, reads);
    }

    // 5. Restoring 20 open files.
    std::vector<OpenFile> open;
    std::string body;
    while (body.size() < 50000) body += "  signal s : std_logic_vector(7 downto 0); -- a line of a restored file\n";
    for (int i = 0; i < 20; ++i) {
        std::string p = dir + "/vexa-restore-" + std::to_string(i) + ".vhd";
        std::ofstream(p, std::ios::binary) << body;
        open.push_back(OpenFile{uint64_t(i + 1), p, 100, 4, {}});
    }
    double restore = median_ms(9, [&](int) {
        Editor e;
        (void)restore_open_files(e, open);
    });
    double read20 = median_ms(9, [&](int) {
        for (const OpenFile& f : open) (void)read_whole_file(f.path);
    });
    std::printf("  restore of 20 files of 50 KB          %8.2f   (reading them %.2f)\n", restore, read20);
    ImGui::DestroyContext();
    return 0;
}
