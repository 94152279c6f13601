#include "gui/editor/search_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

#include <fmt/format.h>

#include "gui/editor/mod.h"
#include "gui/editor/run_input.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/settings.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "platform/check.h"

namespace vexa::gui {

namespace {

// The stack Linux gives a thread by default.
constexpr size_t kSearchStack = size_t(8) << 20;
constexpr uint32_t kSearchGlyph = 0xF0151, kMatchCase = 0xF03D9, kWholeWord = 0xF03DF, kFileGlyph = 0xF00CC;

}  // namespace

SearchPanel::~SearchPanel() {
    for (Worker& w : workers)
        if (w.cancel) w.cancel->store(true);
}

std::string search_summary(const std::vector<SearchHit>& hits, uint64_t files, bool truncated) {
    uint64_t distinct = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        bool seen = false;
        for (size_t k = i; k-- > 0 && !seen;) seen = same_path(hits[k].path, hits[i].path);
        if (!seen) ++distinct;
    }
    return fmt::format("{} {} in {} of {} files{}", hits.size(), hits.size() == 1 ? "match" : "matches", distinct, files,
                       truncated ? " (stopped at the first 20,000)" : "");
}

std::vector<SearchRow> search_rows(const std::vector<SearchHit>& hits) {
    std::vector<SearchRow> out;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i == 0 || !same_path(hits[i].path, hits[i - 1].path)) out.push_back({i, true});
        out.push_back({i, false});
    }
    return out;
}

std::string file_name_or_path(const std::string& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    size_t slash = p.rfind('/');
    std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return lossy_utf8(path);
    return lossy_utf8(name);
}

std::optional<std::string> search_folder(const Editor& e) {
    const Document* d = nullptr;
    if (e.focused)
        for (const Document& x : e.documents)
            if (x.id == e.focused->document) d = &x;
    if (!d && !e.documents.empty()) d = &e.documents.back();
    if (!d || d->read_only) return std::nullopt;
    size_t slash = d->path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return slash == 0 ? std::string("/") : d->path.substr(0, slash);
}

void start_file_search(Editor& e, const std::optional<Job>& run, WakeHandle wake) {
    SearchPanel& p = e.search;
    SearchScope scope;
    if (!p.folder_scope && run) {
        auto input = load_run_input(*run);
        if (!input) {
            p.status = fmt::format("Could not read the files of the run: {}. Fix it, or search the folder instead.", input.error());
            return;
        }
        for (const api::ProjectSource& s : input->sources) {
            std::string key = document_key(s.path);
            bool taken = std::any_of(scope.files.begin(), scope.files.end(), [&](const std::string& f) { return same_path(f, key); });
            if (!taken) scope.files.push_back(std::move(key));
        }
    } else if (std::optional<std::string> folder = search_folder(e)) {
        scope.folder = true;
        scope.folder_path = *folder;
    } else {
        p.status = "Run a simulation or open a file in the editor: the search looks in its files.";
        return;
    }
    SearchRequest r;
    for (const Document& d : e.documents) {
        if (!is_modified(d)) continue;
        std::string text;
        for (size_t i = 0; i < d.lines.size(); ++i) {
            if (i) text += '\n';
            text += d.lines[i];
        }
        auto same = std::find_if(r.open_texts.begin(), r.open_texts.end(), [&](const auto& t) { return same_path(t.first, d.path); });
        if (same != r.open_texts.end())
            same->second = std::move(text);
        else
            r.open_texts.emplace_back(d.path, std::move(text));
    }
    p.hits.clear();
    p.rows.reset();
    p.status.reset();
    auto [sender, receiver] = platform::make_channel<SearchMessage>();
    r.sender = std::move(sender);
    r.query = p.query;
    r.match_case = p.match_case;
    r.whole_word = p.whole_word;
    r.scope = std::move(scope);
    r.wake = wake;
    auto cancel = r.cancel;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto thread = platform::spawn_thread("find-in-files", kSearchStack, [req = std::make_shared<SearchRequest>(std::move(r)), done]() mutable {
        find_in_files_thread(std::move(*req));
        done->store(true);
    });
    VEXA_CHECK(thread.has_value(), "failed to start the search thread");
    if (p.cancel) p.cancel->store(true);
    std::erase_if(p.workers, [](const SearchPanel::Worker& w) { return w.done->load(); });
    p.workers.push_back({std::move(*thread), done, cancel});
    p.receiver = std::move(receiver);
    p.cancel = cancel;
}

std::optional<std::string> drain_search(SearchPanel& p) {
    std::erase_if(p.workers, [](const SearchPanel::Worker& w) { return w.done->load(); });
    while (p.receiver) {
        auto m = p.receiver->try_recv();
        if (!m) {
            if (m.error() == platform::RecvError::Closed) {  // the thread stopped without a summary
                p.receiver.reset();
                p.cancel.reset();
            }
            return std::nullopt;
        }
        if (auto* hits = std::get_if<std::vector<SearchHit>>(&*m)) {
            for (SearchHit& h : *hits) p.hits.push_back(std::move(h));
            p.rows.reset();
            continue;
        }
        const SearchDone& done = std::get<SearchDone>(*m);
        p.status = search_summary(p.hits, done.files, done.truncated);
        if (p.cancel) p.cancel->store(true);
        p.receiver.reset();
        p.cancel.reset();
        return p.status;
    }
    return std::nullopt;
}

void find_in_files_command(Editor& e) {
    if (e.focused)
        if (Document* d = e.find(e.focused->document); d && switch_view(*d, e.focused->view)) {
            const Cursor& c = d->view.cursors.main();
            if (!c.empty() && c.anchor.line == c.head.line) e.search.query = text_between(d->lines, c.start(), c.end());
        }
    e.search.focus_query = true;
    e.events.push_back(DockRequest{DockRequest::Kind::ShowSearch, false, 0, 0, std::nullopt});
}

namespace {

using ui::pal;
using ui::pt;

ImU32 scaled_round(ImU32 c, float k) {
    auto ch = [&](int shift) { return ImU32(std::floor(float((c >> shift) & 0xFF) * k + 0.5f)) << shift; };
    return ch(0) | ch(8) | ch(16) | ch(24);
}

void note_item(std::string_view label) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
}

bool toggle(uint32_t glyph, const char* label, bool& option) {
    if (option) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    bool clicked = ImGui::Button(fmt::format("{} {}", icon_text(glyph), label).c_str());
    note_item(label);
    if (option) ImGui::PopStyleColor();
    if (clicked) option = !option;
    return clicked;
}

void spinner(double time) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    float r = pt(6), h = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(pt(12), h));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float a0 = float(std::fmod(time * 6.0, 2 * M_PI));
    dl->PathArcTo(ImVec2(at.x + r, at.y + h / 2), r - pt(1), a0, a0 + float(M_PI) * 1.5f, 12);
    dl->PathStroke(pal(Pal::Accent), 0, pt(2));
}

void header(SearchPanel& p, const std::optional<std::string>& run_label, const std::optional<std::string>& folder_label,
            double time, PanelAction& action) {
    ImGui::SetNextItemWidth(pt(260));
    if (p.focus_query) {
        p.focus_query = false;
        ImGui::SetKeyboardFocusHere();
    }
    std::string hint = fmt::format("{}  Find in files", icon_text(kSearchGlyph));
    bool enter = ImGui::InputTextWithHint("##find-in-files", hint.c_str(), &p.query, ImGuiInputTextFlags_EnterReturnsTrue);
    note_item("Find in files");
    ImGui::SameLine();
    toggle(kMatchCase, "Match case", p.match_case);
    ImGui::SameLine();
    toggle(kWholeWord, "Match whole word", p.whole_word);
    ImGui::SameLine();
    std::string run_text = run_label ? fmt::format("Files of {}", *run_label) : std::string("Files of the run");
    std::string folder_text = folder_label ? fmt::format("Folder {}", *folder_label) : std::string("Folder of the file");
    ImGui::SetNextItemWidth(pt(220));
    if (ImGui::BeginCombo("##search-scope", (p.folder_scope ? folder_text : run_text).c_str())) {
        if (ImGui::Selectable(run_text.c_str(), !p.folder_scope, run_label ? 0 : ImGuiSelectableFlags_Disabled)) p.folder_scope = false;
        if (ImGui::Selectable(folder_text.c_str(), p.folder_scope, folder_label ? 0 : ImGuiSelectableFlags_Disabled))
            p.folder_scope = true;
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    bool can = !p.query.empty();
    if (!can) ImGui::BeginDisabled();
    bool clicked = ImGui::Button(fmt::format("{}  Search", icon_text(kSearchGlyph)).c_str());
    if (!can) ImGui::EndDisabled();
    note_item("Search");
    ImGui::SameLine();
    if (p.running()) {
        spinner(time);
    } else if (p.status) {
        capture_text(*p.status);
        ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(p.status->c_str());
        ImGui::PopStyleColor();
    } else {
        ImGui::NewLine();
    }
    if ((clicked || enter) && can) action.kind = PanelAction::Kind::Search;
}

void results(SearchPanel& p, PanelAction& action) {
    if (p.hits.empty()) {
        std::string_view text = p.status ? "Nothing found."
                                         : "Type what to find and press Enter: in the files of the current run, or in the "
                                           "folder of the file being edited.";
        capture_text(text);
        ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
        ImGui::TextWrapped("%.*s", int(text.size()), text.data());
        ImGui::PopStyleColor();
        return;
    }
    if (!p.rows) p.rows = search_rows(p.hits);
    const std::vector<SearchRow>& rows = *p.rows;
    ImGui::BeginChild("##search-results");
    float row_h = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    ImGuiListClipper clip;
    clip.Begin(int(rows.size()), row_h);
    ImFont* mono = fonts().mono ? fonts().mono : ImGui::GetFont();
    ImU32 text = pal(Pal::Text), muted = pal(Pal::Muted);
    while (clip.Step()) {
        for (int i = clip.DisplayStart; i < clip.DisplayEnd; ++i) {
            const SearchRow& r = rows[size_t(i)];
            const SearchHit& h = p.hits[r.hit];
            ImGui::PushID(i);
            ImVec2 at = ImGui::GetCursorScreenPos();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            float w = ImGui::GetContentRegionAvail().x;
            if (r.header) {
                ImGui::Dummy(ImVec2(w, ImGui::GetFrameHeight()));
                draw_file_header(at.x, at.y, h.path);
            } else {
                if (ImGui::Selectable("##hit", false, 0, ImVec2(w, ImGui::GetFrameHeight()))) {
                    action.kind = PanelAction::Kind::Open;
                    action.path = h.path;
                    action.start = {h.line, h.start};
                    action.end = {h.line, h.end};
                }
                std::string number = fmt::format("{:>5}  ", h.line + 1);
                note_item(fmt::format("{}:{}", file_name_or_path(h.path), h.line + 1));
                if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                float size = mono->FontSize;
                float y = at.y + (ImGui::GetFrameHeight() - size) / 2;
                float x = at.x + pt(22);
                auto put = [&](std::string_view s, ImU32 c, bool mark) {
                    float tw = mono->CalcTextSizeA(size, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
                    if (mark) dl->AddRectFilled(ImVec2(x, at.y + pt(2)), ImVec2(x + tw, at.y + ImGui::GetFrameHeight() - pt(2)),
                                                scaled_round(pal(Pal::Warning), 0.3f), pt(2));
                    dl->AddText(mono, size, ImVec2(x, y), c, s.data(), s.data() + s.size());
                    x += tw;
                };
                std::string_view pv = h.preview;
                put(number, muted, false);
                put(pv.substr(0, h.preview_start), text, false);
                put(pv.substr(h.preview_start, h.preview_end - h.preview_start), text, true);
                put(pv.substr(h.preview_end), text, false);
                capture_text(fmt::format("{}{}", number, pv));
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

}  // namespace

float draw_file_header(float left, float top, const std::string& path) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 text = pal(Pal::Text), muted = pal(Pal::Muted);
    std::string name = file_name_or_path(path), shown = lossy_utf8(path);
    capture_text(name);
    float y = top + (ImGui::GetFrameHeight() - ImGui::GetFontSize()) / 2;
    std::string icon = icon_text(kFileGlyph);
    dl->AddText(ImVec2(left, y), muted, icon.c_str());
    float x = left + ImGui::CalcTextSize(icon.c_str()).x + pt(6);
    ImFont* strong = fonts().size14 ? fonts().size14 : ImGui::GetFont();
    dl->AddText(strong, ImGui::GetFontSize(), ImVec2(x, y), text, name.c_str());
    x += strong->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, name.c_str()).x + pt(8);
    dl->AddText(ImVec2(x, y), muted, shown.c_str());
    return x + ImGui::CalcTextSize(shown.c_str()).x;
}

PanelAction draw_search_panel(SearchPanel& p, const std::optional<std::string>& run_label,
                              const std::optional<std::string>& folder_label, double time) {
    PanelAction action;
    if (!run_label) p.folder_scope = true;
    ImGui::Dummy(ImVec2(0, pt(2)));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + pt(6));
    header(p, run_label, folder_label, time, action);
    ImGui::Dummy(ImVec2(0, pt(2)));
    results(p, action);
    return action;
}

}  // namespace vexa::gui
