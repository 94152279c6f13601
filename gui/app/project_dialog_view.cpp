// The project settings dialog's content: the page selector, the four pages, the notice and
// error lines, and the Save and Cancel row.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include "gui/app/project.h"
#include "gui/app/project_dialog.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

namespace {

using ui::pt;

// Draws the settings dialog anew in each frame and writes the user's edits straight into the
// dialog state. Lists, switches and versions change the working copy at once, while the top level,
// stop time, seed and recording paths stay as typed text until Save. Buttons inside a list only
// note what was clicked, and the change is made once the table is closed, so no row disappears
// while it is drawn. Save runs validate_settings and either fills the outcome or shows the fault
// on its page. Widgets and texts are also passed to note_labelled_item and capture_text as they
// are drawn.
constexpr const char* kYears[] = {"1993", "2002", "2008", "2019"};
// In this list and the two around it a word's position is the number stored in the project, so
// reordering the words would change what existing settings mean.
constexpr const char* kSeverities[] = {"note", "warning", "error", "failure"};
constexpr const char* kLevels[] = {"allow", "warn", "deny"};

// Reads the rectangle of the item submitted last, so it has to follow its widget before another
// item is drawn.
void note_last(std::string_view label) {
    note_labelled_item(label, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                       ImGui::GetItemRectMax().y);
}

// The text is passed with its end, so a view without a terminator works and a percent sign is
// drawn as it is.
void label(std::string_view text, std::optional<Pal> colour = std::nullopt) {
    capture_text(text);
    if (colour) ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(*colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (colour) ImGui::PopStyleColor();
}

// The wrap position is measured from the current cursor, 700 points on, which stays inside the
// dialog's width of 720.
void wrapped(std::string_view text, Pal colour) {
    capture_text(text);
    ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(colour));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + pt(700));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// A button with an icon; `words` is what `click "LABEL"` names it by.
bool icon_words_button(uint32_t glyph, std::string_view words, bool frameless) {
    const std::string text = fmt::format("{}  {}", icon_text(glyph), words);
    // A colour of 0 is fully transparent, so the button shows no frame until it is hovered or
    // pressed.
    if (frameless) ImGui::PushStyleColor(ImGuiCol_Button, 0u);
    const bool clicked = ImGui::Button(text.c_str());
    if (frameless) ImGui::PopStyleColor();
    // Registered under the words alone, whereas the captured text includes the icon.
    note_last(words);
    capture_text(text);
    return clicked;
}

// ↑, ↓ and × are text glyphs (of the text font), not icons.
bool row_icon_button(uint32_t glyph, const char* tooltip, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    ImGui::PushStyleColor(ImGuiCol_Button, 0u);
    std::string text;
    // Encodes the glyph as UTF-8: two bytes below 0x800, else three. 0x00D7 gives C3 97 and 0x2191
    // gives E2 86 91. Glyphs above 0xFFFF would need a fourth byte and must not be passed here.
    if (glyph < 0x800) {
        text += static_cast<char>(0xC0 | (glyph >> 6));
        text += static_cast<char>(0x80 | (glyph & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (glyph >> 12));
        text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (glyph & 0x3F));
    }
    // What follows ## is not drawn but counts in the widget's ID. Callers push the row number as
    // well, since the same three buttons recur in each row.
    text += fmt::format("##{}", tooltip);
    const bool clicked = ImGui::Button(text.c_str(), ImVec2(pt(22), 0));
    ImGui::PopStyleColor();
    ImGui::EndDisabled();
    // A disabled item normally reports no hover; the flag lets the greyed arrow at the end of a
    // list still show its tooltip.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tooltip);
    return clicked;
}

// Returns whether the text changed in this frame. An empty field is captured by its hint, because
// that is what the user sees.
bool line_field(const char* id, std::string& text, const char* hint, float width, std::string_view name) {
    ImGui::SetNextItemWidth(pt(width));
    const bool changed = ImGui::InputTextWithHint(id, hint, &text);
    note_last(name);
    capture_text(text.empty() ? std::string_view(hint) : std::string_view(text));
    return changed;
}

// The popup of an optional version: `none_word` first, then the four years.
void optional_std_combo(const char* id, std::optional<api::VhdlVersion>& v, const char* none_word) {
    ImGui::SetNextItemWidth(pt(96));
    // The enumerator's value is used as the index into the four years, and the loop below casts
    // the index back.
    const char* shown = v ? kYears[static_cast<size_t>(*v)] : none_word;
    capture_text(shown);
    // The popup's content is drawn only while it is open, and EndCombo may be called only then,
    // hence the early return.
    if (!ImGui::BeginCombo(id, shown)) return;
    if (ImGui::Selectable(none_word, !v) && v) v.reset();
    for (size_t i = 0; i < 4; ++i)
        if (ImGui::Selectable(kYears[i], v && static_cast<size_t>(*v) == i)) v = static_cast<api::VhdlVersion>(i);
    ImGui::EndCombo();
}

// Edits a number through the word at its position. A value past the end is shown as the last word,
// so 7 among four severities reads "failure", but it is not changed until a word is picked.
// `count` must be at least 1, since count - 1 would wrap.
void word_combo(const char* id, uint8_t& value, const char* const* words, size_t count, float width) {
    ImGui::SetNextItemWidth(pt(width));
    capture_text(words[std::min<size_t>(value, count - 1)]);
    if (!ImGui::BeginCombo(id, words[std::min<size_t>(value, count - 1)])) return;
    for (size_t i = 0; i < count; ++i)
        if (ImGui::Selectable(words[i], value == i)) value = static_cast<uint8_t>(i);
    ImGui::EndCombo();
}

void draw_page_selector(uint8_t& page) {
    static constexpr const char* kPages[] = {"Sources", "Top level", "Simulation", "Waves"};
    for (uint8_t i = 0; i < 4; ++i) {
        if (i) ImGui::SameLine();
        // A Selectable given no size takes the remaining width, which would push the next page
        // name out of the row.
        const ImVec2 size = ImGui::CalcTextSize(kPages[i]);
        if (ImGui::Selectable(kPages[i], page == i, 0, size)) page = i;
        note_last(kPages[i]);
        capture_text(kPages[i]);
    }
}

void draw_sources_page(ProjectDialog& d, FileChecks& files) {
    api::Project& p = d.project;
    wrapped("Analyzed in this order. A file's library is where its units go; its VHDL version is its own, else its "
            "library's, else the project's.",
            Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(4)));
    const size_t n = p.sources.size();
    // Applied after the table: erasing or swapping inside the loop would change the entries that
    // `s` and `n` stand for. A frame carries out at most one action.
    std::optional<std::pair<size_t, int>> action;
    // Six columns: file, library, version and the three row buttons, which have no heading.
    if (ImGui::BeginTable("##project-sources", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(pt(4), pt(2)));
        ImGui::TableNextRow();
        for (const char* head : {"File", "Library", "VHDL"}) {
            ImGui::TableNextColumn();
            label(head, Pal::Muted);
        }
        for (size_t i = 0; i < n; ++i) {
            api::SourceEntry& s = p.sources[i];
            // Makes the widget IDs unique per row; without it the "##library" fields of all rows
            // would share one ID.
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // Looked up in each frame through FileChecks. The path is resolved against the
            // project's folder first, because sources are usually stored relative to it.
            const bool there = files.is_file(api::resolve_path(d.folder, s.path));
            // For display only; the stored path keeps its bytes.
            const std::string shown = lossy_utf8(s.path);
            if (!there) ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Error));
            // The fixed width confines the click to the file column, leaving the fields beside it
            // usable.
            if (ImGui::Selectable((shown + "##file").c_str(), d.selected_source == i, 0, ImVec2(pt(330), 0)))
                d.selected_source = i;
            if (!there) ImGui::PopStyleColor();
            note_last(shown);
            capture_text(shown);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", there ? "Click to select: files are added after it" : "The file is not there");
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(pt(110));
            ImGui::InputText("##library", &s.library);
            capture_text(s.library);
            ImGui::TableNextColumn();
            optional_std_combo(fmt::format("##source-std{}", i).c_str(), s.version, "library's");
            ImGui::TableNextColumn();
            // The first row cannot go up and the last cannot go down, so those arrows are
            // disabled; a single source has both disabled.
            if (row_icon_button(0x2191, "Move up", i > 0)) action = {i, -1};
            ImGui::TableNextColumn();
            if (row_icon_button(0x2193, "Move down", i + 1 < n)) action = {i, +1};
            ImGui::TableNextColumn();
            if (row_icon_button(0x00D7, "Remove from the project", true)) action = {i, 0};
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
        ImGui::EndTable();
    }
    if (action) apply_source_row(d, action->first, action->second);
    if (n == 0) label("No sources yet.", Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(4)));
    // Leaves a request in pending_files; no file chooser is opened here.
    if (icon_words_button(0xF023F, "Add files\u2026", false)) d.pending_files = PendingFiles::Sources;
    // Taken after the row action and the library fields, so a library typed or removed in this
    // frame is already reflected below.
    const std::vector<std::string> libraries = api::source_libraries(p);
    if (libraries.empty()) return;
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("VHDL version of each library", Pal::Muted);
    if (ImGui::BeginTable("##library-versions", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const std::string& name : libraries) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            label(fmt::format("{}  {}", icon_text(0xF0129), name));
            ImGui::TableNextColumn();
            // The combo edits a copy, and the project is written only when the choice differs. An
            // empty value means the library has no version of its own and follows the project's.
            const std::optional<api::VhdlVersion> before = api::project_library_std(p, name);
            std::optional<api::VhdlVersion> now = before;
            optional_std_combo(("##lib-" + name).c_str(), now, "project's");
            if (now != before) api::set_library_std(p, name, now);
        }
        ImGui::EndTable();
    }
}

// Edits the pairs exactly as typed, so half-filled rows and repeated names are allowed here;
// check_named_values judges them at Save. `id` names the table and also scopes the add button.
void draw_named_values(const char* id, std::vector<api::ProjectPair>& rows, const char* add_words, const char* value_hint) {
    std::optional<size_t> remove;
    if (ImGui::BeginTable(id, 4, ImGuiTableFlags_SizingFixedFit)) {
        for (size_t i = 0; i < rows.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(pt(150));
            ImGui::InputTextWithHint("##name", "name", &rows[i].first);
            capture_text(rows[i].first);
            ImGui::TableNextColumn();
            label("=");
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(pt(220));
            ImGui::InputTextWithHint("##value", value_hint, &rows[i].second);
            capture_text(rows[i].second);
            ImGui::TableNextColumn();
            if (row_icon_button(0x00D7, "Remove", true)) remove = i;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Erased once the table is closed, so the loop runs over an unchanged list.
    if (remove) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*remove));
    ImGui::PushID(id);
    // The new row is an empty pair; left blank, it is dropped at Save.
    if (icon_words_button(0xF023F, add_words, true)) rows.emplace_back();
    ImGui::PopID();
}

void draw_top_level_page(ProjectDialog& d) {
    api::Project& p = d.project;
    if (ImGui::BeginTable("##top-rows", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("Top level");
        ImGui::TableNextColumn();
        // Goes into the dialog's text, not into p.top, which is set from it at Save.
        line_field("##top", d.top_text, "library.entity (empty: the last entity analyzed)", 380, "Top level");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("VHDL version");
        ImGui::TableNextColumn();
        // word_combo works on a plain number, so the version is copied out and back. The write in
        // each frame is harmless, as an untouched combo returns the same value.
        uint8_t std = static_cast<uint8_t>(p.std);
        word_combo("##project-std", std, kYears, 4, 96);
        p.std = static_cast<api::VhdlVersion>(std);
        ImGui::EndTable();
    }
    wrapped("The project's version is that of the standard packages, and of every file without a version of its own "
            "or of its library.",
            Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("Generics of the top level (a path such as uut.width for an instance below it)");
    draw_named_values("##project-generics", p.generics, "Add generic", "value, as VHDL writes it");
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("Conditional analysis identifiers (`if NAME = \"VALUE\")");
    draw_named_values("##project-defines", p.defines, "Add identifier", "value");
}

void draw_simulation_page(ProjectDialog& d) {
    api::Project& p = d.project;
    if (ImGui::BeginTable("##simulation-rows", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("Stop time");
        ImGui::TableNextColumn();
        // Typed freely; whether it is a time is decided at Save, so an unfinished entry raises no
        // error here.
        line_field("##stop-time", d.stop_time_text, "such as 1 ms (empty: until nothing is left to do)", 300, "Stop time");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("Stop at reports of");
        ImGui::TableNextColumn();
        // Stored as a position in the severities: 0 for note up to 3 for failure.
        word_combo("##project-stop-level", p.stop_level, kSeverities, 4, 96);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("A command-line run fails at");
        ImGui::TableNextColumn();
        word_combo("##project-exit-level", p.exit_level, kSeverities, 4, 96);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("Process order seed");
        ImGui::TableNextColumn();
        line_field("##order-seed", d.order_seed_text, "empty: the default order", 120, "Process order seed");
        ImGui::EndTable();
    }
    ImGui::Dummy(ImVec2(0, pt(6)));
    // Pairs each text with the address of its setting, so a click changes the working copy
    // directly. The list is rebuilt in each frame and its pointers do not outlive it.
    const std::pair<const char*, bool*> checks[] = {
        {"Compile what qualifies to native code", &p.native_code},
        {"Compatibility mode: code the LRM forbids but whose meaning is clear is a warning", &p.compat},
        {"Read PSL in -- psl comments", &p.psl},
        {"Assertions in the IEEE packages report", &p.ieee_warnings},
    };
    for (const auto& [text, flag] : checks) {
        ImGui::Checkbox(text, flag);
        note_last(text);
        capture_text(text);
    }
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("Diagnostic rules at another level than their default");
    const auto table = syntax::rule_table();
    std::optional<size_t> remove;
    if (ImGui::BeginTable("##project-rules", 3, ImGuiTableFlags_SizingFixedFit)) {
        for (size_t i = 0; i < p.rule_levels.size(); ++i) {
            // Bound by reference, so both combos of the row edit the entry itself.
            auto& [name, level] = p.rule_levels[i];
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(pt(260));
            capture_text(name);
            if (ImGui::BeginCombo(fmt::format("##project-rule{}", i).c_str(), name.c_str())) {
                // Offers the whole rule table, including rules listed in other rows. Two rows may
                // therefore name the same rule for a while; validate_settings refuses that at
                // Save.
                for (const syntax::RuleInfo& r : table) {
                    const std::string rule(r.name);
                    if (ImGui::Selectable(rule.c_str(), rule == name) && rule != name) name = rule;
                    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(r.description).c_str());
                }
                ImGui::EndCombo();
            }
            ImGui::TableNextColumn();
            word_combo(fmt::format("##project-rule-level{}", i).c_str(), level, kLevels, 3, 80);
            ImGui::TableNextColumn();
            if (row_icon_button(0x00D7, "Remove", true)) remove = i;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Comes before the add button, so a rule whose row was just removed is unlisted again when
    // add_rule looks for the first free one.
    if (remove) p.rule_levels.erase(p.rule_levels.begin() + static_cast<std::ptrdiff_t>(*remove));
    if (icon_words_button(0xF023F, "Add rule", true)) add_rule(p);
    wrapped("Allow drops a rule's diagnostics, warn and deny report them as warnings or errors; an error can be lowered "
            "only where the rule allows it (vexa --rules).",
            Pal::Muted);
}

void draw_waves_page(ProjectDialog& d, FileChecks& files) {
    api::Project& p = d.project;
    label("Wave setups (the first is shown when a run's waveform opens)");
    const size_t m = p.wave_setups.size();
    // Kept until the table is closed, as for the sources. The order matters because the first
    // setup is the one shown when a waveform opens.
    std::optional<std::pair<size_t, int>> action;
    if (ImGui::BeginTable("##wave-setups", 4, ImGuiTableFlags_SizingFixedFit)) {
        for (size_t i = 0; i < m; ++i) {
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // A setup whose file is missing is drawn in the error colour but stays in the list and
            // does not block Save.
            const bool there = files.is_file(api::resolve_path(d.folder, p.wave_setups[i]));
            label(lossy_utf8(p.wave_setups[i]), there ? std::nullopt : std::optional<Pal>(Pal::Error));
            ImGui::TableNextColumn();
            if (row_icon_button(0x2191, "Move up", i > 0)) action = {i, -1};
            ImGui::TableNextColumn();
            if (row_icon_button(0x2193, "Move down", i + 1 < m)) action = {i, +1};
            ImGui::TableNextColumn();
            if (row_icon_button(0x00D7, "Remove", true)) action = {i, 0};
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Done here rather than by apply_source_row, as setups have no selection to keep. Moving row 2
    // up swaps it with row 1; the bounds repeat those of the disabled arrows.
    if (action) {
        auto [i, dir] = *action;
        if (dir == 0) p.wave_setups.erase(p.wave_setups.begin() + static_cast<std::ptrdiff_t>(i));
        else if (dir < 0 && i > 0) std::swap(p.wave_setups[i], p.wave_setups[i - 1]);
        else if (dir > 0 && i + 1 < m) std::swap(p.wave_setups[i], p.wave_setups[i + 1]);
    }
    if (icon_words_button(0xF023F, "Add wave setups\u2026", false)) d.pending_files = PendingFiles::WaveSetups;
    ImGui::Dummy(ImVec2(0, pt(10)));
    label("Recording by vexa run (the GUI records each run into a temporary file)");
    if (ImGui::BeginTable("##recording-rows", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("Waveform database");
        ImGui::TableNextColumn();
        // Like the VCD path below, kept as typed until Save, where an empty text means no such
        // file is recorded.
        line_field("##waveform", d.waveform_text, "such as out/run.zvw (empty: none)", 380, "Waveform database");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label("VCD file");
        ImGui::TableNextColumn();
        line_field("##vcd", d.vcd_text, "such as out/run.vcd (empty: none)", 380, "VCD file");
        ImGui::EndTable();
    }
}

void draw_settings_buttons(ProjectDialog& d, std::optional<DialogOutcome>& outcome) {
    const ThemePalette& p = current_palette();
    // Both colours are popped together right after Save, so Cancel keeps the normal button look.
    ImGui::PushStyleColor(ImGuiCol_Button, ui::col(p[Pal::Accent]));
    ImGui::PushStyleColor(ImGuiCol_Text, ui::col(p[Pal::OnAccent]));
    const bool save = ImGui::Button("Save", ImVec2(pt(84), pt(26)));
    ImGui::PopStyleColor(2);
    note_last("Save");
    capture_text("Save");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel", ImVec2(pt(84), pt(26)));
    note_last("Cancel");
    capture_text("Cancel");
    // The settings are checked on the click, not while typing. On success the checked project
    // moves into the outcome; the working copy itself is not handed over.
    if (save) {
        auto checked = validate_settings(d);
        if (checked) {
            outcome = DialogOutcome{true, std::move(*checked)};
        } else {
            // The outcome stays empty, so the dialog goes on. Page and error line were drawn
            // before the buttons, so the switch shows in the next frame: a seed of abc brings up
            // page 2 with its message.
            d.error = checked.error().message;
            d.page = checked.error().page;
        }
    }
    // The project in a cancelled outcome is a default one and carries none of the edits; `saved`
    // tells the two apart.
    if (cancel) outcome = DialogOutcome{false, {}};
}

}  // namespace

// Lays out the heading, page names, page, messages and buttons from top to bottom. `outcome` is
// written only when Save succeeds or Cancel is clicked.
void draw_project_settings(ProjectDialog& d, std::optional<DialogOutcome>& outcome, FileChecks& files) {
    // An item without height that holds the dialog's width at 720 points, whichever page is shown.
    ImGui::Dummy(ImVec2(pt(720), 0));
    ImGui::PushFont(fonts().heading);
    label(fmt::format("{}  Project settings: {}", icon_text(0xF030B), d.name));
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, pt(8)));
    draw_page_selector(d.page);
    ImGui::Separator();
    // The page has a fixed height and scrolls inside it, so a long source list does not push the
    // buttons away.
    if (ImGui::BeginChild("##project-page", ImVec2(pt(720), pt(380)), false)) {
        switch (d.page) {
            case 0: draw_sources_page(d, files); break;
            case 1: draw_top_level_page(d); break;
            case 2: draw_simulation_page(d); break;
            default: draw_waves_page(d, files); break;
        }
    }
    // Called even when BeginChild returns false, as ImGui requires; tables and combos are the
    // opposite and are ended only when they opened.
    ImGui::EndChild();
    // Notice and error stand outside the scrolling page, so they stay visible on whichever page is
    // chosen.
    if (d.notice) {
        ImGui::Dummy(ImVec2(0, pt(4)));
        wrapped(*d.notice, Pal::Muted);
    }
    if (d.error) {
        ImGui::Dummy(ImVec2(0, pt(6)));
        wrapped(fmt::format("{}  {}", icon_text(0xF0193), *d.error), Pal::Error);
    }
    ImGui::Dummy(ImVec2(0, pt(10)));
    draw_settings_buttons(d, outcome);
}

}  // namespace vexa::gui
