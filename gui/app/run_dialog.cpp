#include "gui/app/run_dialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "api/project.h"
#include "gui/app/titles.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/units.h"
#include "gui/sim_run.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "platform/folders.h"

namespace vexa::gui {

RunDialog new_run_dialog(const std::optional<Job>& job) {
    RunDialog d;
    if (job) d.path = lossy_utf8(job->path);
    d.applied_path = d.path;
    if (job) apply_job_to_run_dialog(d, *job);
    return d;
}

void apply_job_to_run_dialog(RunDialog& d, const Job& job) {
    d.top = job.top.value_or("");
    d.stop = job.stop.value_or("");
    d.std = job.std;
    d.compat = job.compat;
    d.generics.clear();
    for (size_t i = 0; i < job.generics.size(); ++i) {
        if (i) d.generics += '\n';
        d.generics += fmt::format("{}={}", job.generics[i].first, job.generics[i].second);
    }
}

std::string trimmed_text(std::string_view text) {
    std::string t(trim_white_space(text));
    size_t begin = 0, end = t.size();
    while (begin < end && t[begin] == '"') ++begin;
    while (end > begin && t[end - 1] == '"') --end;
    return t.substr(begin, end - begin);
}

void refresh_run_dialog(RunDialog& d, const std::vector<Job>& file_runs) {
    std::string path = trimmed_text(d.path);
    if (path == d.applied_path) return;
    d.applied_path = path;
    if (path.empty()) return;
    if (const Job* j = find_file_run(file_runs, path)) apply_job_to_run_dialog(d, Job(*j));
}

std::expected<Job, std::string> validate_run_dialog(const RunDialog& d) {
    const std::string path = trimmed_text(d.path);
    if (path.empty()) return std::unexpected("Choose a project (.vexaproj), a file list (.f) or a VHDL file.");
    auto kind = platform::item_kind(path, true);
    if (!kind || *kind != platform::ItemKind::File) return std::unexpected(fmt::format("{} does not exist.", path));
    Job job;
    job.path = path;
    if (std::string top(trim_white_space(d.top)); !top.empty()) job.top = top;
    if (std::string stop(trim_white_space(d.stop)); !stop.empty()) {
        if (auto t = parse_stop_time(stop); !t) return std::unexpected(t.error());
        job.stop = stop;
    }
    if (api::is_project_file(path)) return job;
    job.std = d.std;
    job.compat = d.compat;
    std::string_view rest = d.generics;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string line(trim_white_space(raw));
        if (line.empty()) continue;
        size_t eq = line.find('=');
        std::string name = eq == std::string::npos ? std::string() : std::string(trim_white_space(std::string_view(line).substr(0, eq)));
        std::string value = eq == std::string::npos ? std::string() : std::string(trim_white_space(std::string_view(line).substr(eq + 1)));
        bool blank_in_name = false;
        for (size_t p = 0; p < name.size();)
            if (is_white_space(decode_utf8(name, p))) blank_in_name = true;
        if (eq == std::string::npos || name.empty() || blank_in_name || value.empty())
            return std::unexpected(fmt::format(
                "Generics: `{}` is not NAME=VALUE; write one generic per line, such as width=8 or uut.depth=16.", line));
        job.generics.emplace_back(std::move(name), std::move(value));
    }
    return job;
}

namespace {

using ui::col;
using ui::pt;

void note_item(const std::string& label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
    capture_text(label);
}

void label(std::string_view text, ImU32 colour, ImFont* font = nullptr) {
    capture_text(text);
    if (font) ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    if (font) ImGui::PopFont();
}

// A single-line field; true when Enter was pressed in it.
bool line_field(const char* id, std::string& text, const char* hint, float width) {
    ImGui::SetNextItemWidth(width);
    bool enter = ImGui::InputTextWithHint(id, hint, &text, ImGuiInputTextFlags_EnterReturnsTrue);
    note_labelled_item(id + 2, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                       ImGui::GetItemRectMax().y);
    capture_text(text.empty() ? std::string_view(hint) : std::string_view(text));
    return enter;
}

void draw_std_choice(Std& std) {
    static constexpr std::pair<const char*, Std> kChoices[] = {
        {"1993", Std::V1993}, {"2002", Std::V2002}, {"2008", Std::V2008}, {"2019", Std::V2019}};
    for (size_t i = 0; i < 4; ++i) {
        if (i) ImGui::SameLine(0, pt(2));
        const bool selected = std == kChoices[i].second;
        ImGui::PushStyleColor(ImGuiCol_Button, selected ? ImGui::GetColorU32(ImGuiCol_ButtonActive) : 0u);
        if (ImGui::Button(kChoices[i].first)) std = kChoices[i].second;
        ImGui::PopStyleColor();
        note_item(kChoices[i].first);
    }
}

}  // namespace

void draw_run_dialog(RunDialog& d, const ThemePalette& p, const std::vector<Job>& recent, RunDialogRequests& rq) {
    const float width = pt(580);
    ImGui::Dummy(ImVec2(width, 0));
    label(fmt::format("{}  Run simulation", icon_text(0xF013C)), col(p[Pal::Text]), fonts().heading);
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("Project (.vexaproj), file list (.f) or VHDL file", col(p[Pal::Text]));
    // The path row.
    {
        ImGui::SetNextItemWidth(std::max(width - pt(96), pt(50)));
        if (d.focus_path) {
            d.focus_path = false;
            ImGui::SetKeyboardFocusHere();
        }
        if (ImGui::InputTextWithHint("##run-path", "path to a .vexaproj, .f, .vhd or .vhdl file", &d.path,
                                     ImGuiInputTextFlags_EnterReturnsTrue))
            rq.run = true;
        note_labelled_item("Path", ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                           ImGui::GetItemRectMax().y);
        capture_text(d.path);
        ImGui::SameLine();
        const std::string browse = fmt::format("{}  Browse…", icon_text(0xF0247));
        if (ImGui::Button(browse.c_str())) rq.browse = true;
        note_item(browse);
        note_labelled_item("Browse…", ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                           ImGui::GetItemRectMax().y);
    }
    if (!recent.empty()) {
        ImGui::Dummy(ImVec2(0, pt(4)));
        label("Recent:", col(p[Pal::Muted]), fonts().small);
        for (size_t i = 0; i < recent.size() && i < 4; ++i) {
            ImGui::SameLine();
            const std::string text = job_label(recent[i]);
            ImGui::PushFont(fonts().small);
            ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Accent]));
            ImGui::PushStyleColor(ImGuiCol_Button, 0);
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::SmallButton(text.c_str())) rq.picked = recent[i];
            ImGui::PopID();
            ImGui::PopStyleColor(2);
            ImGui::PopFont();
            note_item(text);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", lossy_utf8(recent[i].path).c_str());
        }
    }
    ImGui::Dummy(ImVec2(0, pt(8)));
    const bool project = api::is_project_file(trimmed_text(d.path));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(pt(16), pt(6)));
    if (ImGui::BeginTable("##run-fields", 2)) {
        ImGui::TableSetupColumn("##l", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("##w", ImGuiTableColumnFlags_WidthFixed, pt(380));
        auto row = [&](const char* name) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            label(name, col(p[Pal::Text]));
            ImGui::TableSetColumnIndex(1);
        };
        row("Top entity");
        if (line_field("##Top entity", d.top,
                       project ? "library.entity (empty: the project's)" : "library.entity (empty: the last one analyzed)",
                       pt(380)))
            rq.run = true;
        row("Stop time");
        if (line_field("##Stop time", d.stop,
                       project ? "such as 1 ms (empty: the project's)" : "such as 1 ms (empty: until nothing is left to do)",
                       pt(380)))
            rq.run = true;
        if (!project) {
            row("VHDL version");
            draw_std_choice(d.std);
            row("Generics");
            const char* hint = "one per line: width=8, uut.depth=16, msg=\"hi\"";
            ImGui::InputTextMultiline("##Generics", &d.generics,
                                      ImVec2(pt(380), ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2));
            note_labelled_item("Generics", ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                               ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
            if (d.generics.empty() && !ImGui::IsItemActive()) {
                const ImVec2 a = ImGui::GetItemRectMin();
                ImGui::GetWindowDrawList()->AddText(
                    ImVec2(a.x + ImGui::GetStyle().FramePadding.x, a.y + ImGui::GetStyle().FramePadding.y),
                    col(p[Pal::Muted]), hint);
            }
            capture_text(d.generics.empty() ? std::string_view(hint) : std::string_view(d.generics));
            row("");
            const char* compat = "Compatibility mode: code the LRM forbids but whose meaning is clear is a warning";
            ImGui::Checkbox(compat, &d.compat);
            note_item(compat);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::PushFont(fonts().small);
    label(project ? "The project's VHDL versions, generics and settings apply (File → Project settings…)."
                  : "Remembered for this file: choosing it again fills these in.",
          col(p[Pal::Muted]));
    ImGui::PopFont();
    if (d.error) {
        ImGui::Dummy(ImVec2(0, pt(6)));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        const std::string text = fmt::format("{}  {}", icon_text(0xF0193), *d.error);
        capture_text(text);
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Error]));
        ImGui::TextWrapped("%s", text.c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }
    ImGui::Dummy(ImVec2(0, pt(12)));
    // The buttons from the right edge: Run, then Cancel to its left.
    const ImVec2 size(pt(84), pt(26));
    const std::string run = fmt::format("{}  Run", icon_text(0xF013C));
    const float run_w = std::max(size.x, ImGui::CalcTextSize(run.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    const float left = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(left + width - run_w - ImGui::GetStyle().ItemSpacing.x - size.x);
    if (ImGui::Button("Cancel", size)) rq.cancel = true;
    note_item("Cancel");
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, col(p[Pal::Accent]));
    ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::OnAccent]));
    if (ImGui::Button(run.c_str(), ImVec2(run_w, size.y))) rq.run = true;
    ImGui::PopStyleColor(2);
    note_item(run);
    note_labelled_item("Run", ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                       ImGui::GetItemRectMax().y);
}

}  // namespace vexa::gui
