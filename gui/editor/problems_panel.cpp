/*
 * Lists the problems of the open documents, grouped under a header for each file, and reports a
 * click as an action for the caller to carry out. In each frame draw_problems_panel either shows
 * the text of problems_empty_text or flattens the documents into rows, so that one index
 * identifies a header or a problem and only the rows in sight are drawn. Nothing is kept between
 * frames, and the editor is only read.
 */
#include "gui/editor/problems_panel.h"

#include <imgui.h>

#include <fmt/format.h>

#include "gui/editor/mod.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

namespace {

using ui::pal;
using ui::pt;

constexpr uint32_t kWarningGlyph = 0xF0193, kErrorGlyph = 0xF0084;

// Any other level is shown as a warning.
bool is_error(const Problem& p) { return p.level == syntax::DiagLevel::Error; }

}  // namespace

// nullopt means there is something to list. The test matches the one in documents_with_problems,
// so the panel does not reach an empty list.
std::optional<std::string> problems_empty_text(const Editor& e) {
    bool vhdl = false;
    for (const Document& d : e.documents) {
        if (!d.problems.empty()) return std::nullopt;
        vhdl = vhdl || d.is_vhdl;
    }
    return vhdl ? "No problems in the files open in the editor." : "Problems in the VHDL files open in the editor show here.";
}

// The pointers lead into e.documents and hold only while that list is unchanged.
std::vector<const Document*> documents_with_problems(const Editor& e) {
    std::vector<const Document*> out;
    for (const Document& d : e.documents)
        if (!d.problems.empty()) out.push_back(&d);
    return out;
}

// ProblemRow's document index refers to the list passed in, not to e.documents. Two documents with
// 2 and 1 problems give 5 rows, with headers at 0 and 3; a header's problem index is unused.
std::vector<ProblemRow> problem_rows(const std::vector<const Document*>& documents) {
    std::vector<ProblemRow> rows;
    for (size_t i = 0; i < documents.size(); ++i) {
        rows.push_back({true, i, 0});
        for (size_t k = 0; k < documents[i]->problems.size(); ++k) rows.push_back({false, i, k});
    }
    return rows;
}

std::string problem_row_text(const Problem& p) {
    std::string label = fmt::format("{}[{}]: {}", is_error(p) ? "error" : "warning", p.rule, p.message);
    return fmt::format("{}  [{}:{}]", label, p.start.line + 1, p.start.column + 1);
}

PanelAction problem_open_action(const Document& d, const Problem& p) {
    PanelAction a;
    a.kind = PanelAction::Kind::Open;
    a.path = d.path;
    a.start = p.start;
    a.end = p.end;
    return a;
}

PanelAction draw_problems_panel(const Editor& e) {
    PanelAction action;
    if (std::optional<std::string> empty = problems_empty_text(e)) {
        capture_text(*empty);
        ImGui::Dummy(ImVec2(0, pt(8)));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + pt(8));
        ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
        ImGui::TextWrapped("%s", empty->c_str());
        ImGui::PopStyleColor();
        return action;
    }
    const std::vector<const Document*> docs = documents_with_problems(e);
    const std::vector<ProblemRow> rows = problem_rows(docs);
    ImGui::BeginChild("##problems");
    // The clipper works out positions from this one height, so headers and problems must both take
    // up exactly a frame height plus the spacing.
    const float row_h = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    ImGuiListClipper clip;
    clip.Begin(int(rows.size()), row_h);
    const ImU32 muted = pal(Pal::Muted), text = pal(Pal::Text);
    while (clip.Step()) {
        for (int i = clip.DisplayStart; i < clip.DisplayEnd; ++i) {
            const ProblemRow& r = rows[size_t(i)];
            const Document& d = *docs[r.document];
            // The selectables share the label "##problem", so the row number is what keeps their
            // ids apart.
            ImGui::PushID(i);
            ImVec2 at = ImGui::GetCursorScreenPos();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const float w = ImGui::GetContentRegionAvail().x;
            const float y = at.y + (ImGui::GetFrameHeight() - ImGui::GetFontSize()) / 2;
            if (r.header) {
                ImGui::Dummy(ImVec2(w, ImGui::GetFrameHeight()));
                std::string count = fmt::format("{}", d.problems.size());
                float x = draw_file_header(at.x, at.y, d.path) + pt(8);
                dl->AddText(ImVec2(x, y), muted, count.c_str());
                // The path need not be valid UTF-8, so it is converted before being captured.
                capture_text(lossy_utf8(d.path));
                capture_text(count);
            } else {
                const Problem& p = d.problems[r.problem];
                const std::string label = problem_row_text(p);
                // The selectable shows no text of its own; icon and label are painted over it
                // below.
                if (ImGui::Selectable("##problem", false, 0, ImVec2(w, ImGui::GetFrameHeight())))
                    action = problem_open_action(d, p);
                // The rectangle and the hover test below refer to the last item submitted, so no
                // other item may come between them and the selectable.
                note_labelled_item(label, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y,
                                   ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
                if (ImGui::IsItemHovered()) {
                    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                    if (p.help) {
                        std::string help = fmt::format("help: {}", *p.help);
                        // Passed through "%s" so that a percent sign in the help is not read as a
                        // format.
                        ImGui::SetTooltip("%s", help.c_str());
                        capture_text(help);
                    }
                }
                std::string icon = icon_text(is_error(p) ? kErrorGlyph : kWarningGlyph);
                float x = at.x + pt(18);
                dl->AddText(ImVec2(x, y), pal(is_error(p) ? Pal::Error : Pal::Warning), icon.c_str());
                x += ImGui::CalcTextSize(icon.c_str()).x + pt(6);
                dl->AddText(ImVec2(x, y), text, label.c_str());
                capture_text(label);
            }
            ImGui::PopID();
        }
    }
    // ImGui requires this call whatever BeginChild returned.
    ImGui::EndChild();
    return action;
}

}  // namespace vexa::gui
