#include "gui/hierarchy.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "wave/paths.h"
#include "wave/structure.h"

namespace vexa::gui {

namespace {

constexpr uint32_t kFilterGlyph = 0xF0460, kAddGlyph = 0xF023F, kArrayGlyph = 0xF0443,
                   kRecordGlyph = 0xF036A, kBitGlyph = 0xF0038, kVectorGlyph = 0xF01F2,
                   kTextGlyph = 0xF0061, kEventGlyph = 0xF0087, kPackageGlyph = 0xF0529,
                   kPackageScopeGlyph = 0xF0129, kScopeGlyph = 0xF0061, kFilesGlyph = 0xF00C3;

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string_view entry_name(const wave::WaveModel& model, const ScopeEntry& e) {
    return e.kind == ScopeEntry::Kind::Signal ? std::string_view(model.vars[e.index].name)
                                              : std::string_view(model.scopes[e.index].name);
}

}  // namespace

std::vector<ScopeEntry> scope_entries(const wave::WaveModel& model, uint32_t scope) {
    const wave::WaveScope& s = model.scopes[scope];
    // The scope's own variables come by ascending index (a model appends them so); only the
    // composite children need sorting, and the two runs are merged.
    std::vector<std::pair<uint32_t, uint32_t>> composites;  // (key, scope)
    for (uint32_t c : s.children)
        if (wave::scope_is_composite(model, c))
            if (auto k = wave::first_signal_in_subtree(model, c)) composites.push_back({*k, c});
    std::sort(composites.begin(), composites.end());
    const bool vars_sorted = std::is_sorted(s.vars.begin(), s.vars.end());
    std::vector<uint32_t> sorted_vars;
    if (!vars_sorted) {
        sorted_vars = s.vars;
        std::sort(sorted_vars.begin(), sorted_vars.end());
    }
    const std::vector<uint32_t>& vars = vars_sorted ? s.vars : sorted_vars;
    std::vector<ScopeEntry> out;
    out.reserve(vars.size() + composites.size());
    size_t c = 0;
    for (uint32_t v : vars) {
        for (; c < composites.size() && composites[c].first < v; ++c)
            out.push_back({ScopeEntry::Kind::Composite, composites[c].second});
        out.push_back({ScopeEntry::Kind::Signal, v});
    }
    for (; c < composites.size(); ++c) out.push_back({ScopeEntry::Kind::Composite, composites[c].second});
    return out;
}

namespace {
// Whether scope_entries would list anything, without building the list.
bool has_entries(const wave::WaveModel& model, uint32_t scope) {
    if (!model.scopes[scope].vars.empty()) return true;
    for (uint32_t c : model.scopes[scope].children)
        if (wave::scope_is_composite(model, c) && wave::first_signal_in_subtree(model, c)) return true;
    return false;
}
}  // namespace

void ensure_selected_scope(HierarchyState& state, const wave::WaveModel& model) {
    if (state.selected_scope || model.scopes.empty()) return;
    const std::vector<uint32_t> top = plain_child_scopes(model, 0);
    if (top.empty()) return;
    uint32_t candidate = top.front();
    for (uint32_t s : top)
        if (!is_package_scope(model, s)) {
            candidate = s;
            break;
        }
    for (uint32_t s = candidate;;) {
        if (has_entries(model, s)) {
            state.selected_scope = s;
            return;
        }
        const std::vector<uint32_t> below = plain_child_scopes(model, s);
        if (below.empty()) break;
        s = below.front();
    }
    state.selected_scope = candidate;
}

const std::vector<ScopeEntry>& filtered_scope_entries(HierarchyState& state, const wave::WaveModel& model) {
    HierarchyState::Listing& l = state.listing;
    if (!state.selected_scope) {
        l = {};
        return l.shown;
    }
    const bool same_scope = l.model == &model && l.vars == model.vars.size() && l.scope == *state.selected_scope;
    if (!same_scope) {
        l = {};
        l.model = &model;
        l.vars = model.vars.size();
        l.scope = *state.selected_scope;
        l.all = scope_entries(model, l.scope);
        // Names are lower-cased once per listing, so that a new filter only searches them.
        l.name_ends.reserve(l.all.size());
        for (const ScopeEntry& e : l.all) {
            const std::string_view name = entry_name(model, e);
            const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii) {
                const size_t at = l.names.size();
                l.names.append(name);
                for (size_t k = at; k < l.names.size(); ++k)
                    if (l.names[k] >= 'A' && l.names[k] <= 'Z') l.names[k] = static_cast<char>(l.names[k] + 32);
            } else {
                l.names += to_lower_full(name);
            }
            l.name_ends.push_back(static_cast<uint32_t>(l.names.size()));
        }
        l.filter = "\x01";  // forces the filtering below
    }
    if (l.filter != state.filter) {
        l.filter = state.filter;
        const std::string needle = to_lower_full(state.filter);
        l.shown.clear();
        uint32_t begin = 0;
        for (size_t i = 0; i < l.all.size(); ++i) {
            const std::string_view name(l.names.data() + begin, l.name_ends[i] - begin);
            begin = l.name_ends[i];
            if (needle.empty() || name.find(needle) != std::string_view::npos) l.shown.push_back(l.all[i]);
        }
    }
    return l.shown;
}

std::string_view empty_entries_text(HierarchyState& state, const wave::WaveModel& model) {
    filtered_scope_entries(state, model);
    return state.selected_scope && !state.listing.all.empty() ? "No signal matches the filter"
                                                              : "This scope has no signals";
}

EntryText entry_text(const wave::WaveModel& model, const ScopeEntry& e) {
    EntryText t;
    if (e.kind == ScopeEntry::Kind::Composite) {
        const wave::WaveScope& s = model.scopes[e.index];
        t.icon = std::string_view(s.kind).starts_with("array") ? kArrayGlyph : kRecordGlyph;
        t.name = s.name;
        t.type = s.kind;
        return t;
    }
    const wave::WaveVar& v = model.vars[e.index];
    t.name = v.name;
    const wave::Trace* trace = v.trace < model.traces.size() ? &model.traces[v.trace] : nullptr;
    const wave::TraceKind kind = trace ? trace->kind : wave::TraceKind::Event;
    switch (kind) {
        case wave::TraceKind::Logic:
            if (trace->width == 1) {
                t.icon = kBitGlyph;
                t.type = v.type;
            } else {
                t.icon = kVectorGlyph;
                t.type = v.type.find('(') != std::string::npos ? v.type : fmt::format("{} [{}]", v.type, trace->width);
            }
            break;
        case wave::TraceKind::Real:
            t.icon = kBitGlyph;
            t.type = v.type;
            break;
        case wave::TraceKind::Text:
            t.icon = kTextGlyph;
            t.type = v.type.empty() ? "string" : v.type;
            break;
        case wave::TraceKind::Event:
            t.icon = kEventGlyph;
            t.type = "event";
            break;
    }
    return t;
}

bool entry_in_view(const WaveView& view, const ScopeEntry& e) {
    for (const WaveRow& r : view.rows) {
        if (e.kind == ScopeEntry::Kind::Signal && r.var == e.index) return true;
        if (e.kind == ScopeEntry::Kind::Composite && r.scope == e.index) return true;
    }
    return false;
}

void add_entry_row(WaveView& view, const wave::WaveModel& model, const ScopeEntry& e) {
    if (e.kind == ScopeEntry::Kind::Composite)
        add_scope_row(view, model, e.index);
    else
        add_signal_row(view, model, e.index);
}

void add_all_listed(HierarchyState& state, WaveView& view, const wave::WaveModel& model) {
    const std::vector<ScopeEntry> listed = filtered_scope_entries(state, model);
    for (const ScopeEntry& e : listed) add_entry_row(view, model, e);
}

std::pair<std::vector<uint32_t>, std::vector<uint32_t>> top_level_scopes(const wave::WaveModel& model) {
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> out;
    if (model.scopes.empty()) return out;
    for (uint32_t s : plain_child_scopes(model, 0)) (is_package_scope(model, s) ? out.second : out.first).push_back(s);
    return out;
}

std::optional<OpenSourceRequest> scope_source_location(const wave::WaveModel& model, uint32_t scope) {
    if (!model.structure) return std::nullopt;
    const wave::DesignStructure& st = *model.structure;
    const std::string p = ascii_lower(wave::scope_path(model, scope));
    auto at = [&](const wave::StructureProcess& proc) {
        OpenSourceRequest r;
        r.path = proc.position->file < st.files.size() ? st.files[proc.position->file] : std::string();
        r.line = proc.position->line;
        return r;
    };
    for (const wave::StructureProcess& proc : st.processes)
        if (proc.position && ascii_lower(wave::parent_path(proc.name)) == p) return at(proc);
    for (const wave::StructureProcess& proc : st.processes)
        if (proc.position && ascii_lower(wave::parent_path(proc.name)).starts_with(p + "/")) return at(proc);
    return std::nullopt;
}

std::vector<std::pair<std::string, std::vector<size_t>>> file_libraries(const std::vector<DesignFile>& files) {
    std::vector<std::pair<std::string, std::vector<size_t>>> out;
    for (size_t i = 0; i < files.size(); ++i) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& l) { return l.first == files[i].library; });
        if (it == out.end()) {
            out.push_back({files[i].library, {}});
            it = out.end() - 1;
        }
        it->second.push_back(i);
    }
    return out;
}

std::string packages_label(size_t count) { return fmt::format("{}  Packages ({})", icon_text(kPackageGlyph), count); }

// ---------------------------------------------------------------------------------------------
// Drawing.

void draw_signals_panel(HierarchyState& state, const wave::WaveModel& model, WaveView& view) {
    using ui::pal;
    using ui::pt;
    ensure_selected_scope(state, model);
    ImGui::Dummy(ImVec2(0, pt(2)));
    const std::string hint = fmt::format("{}  Filter (Ctrl+F)", icon_text(kFilterGlyph));
    ImGui::SetNextItemWidth(std::max(pt(40), ImGui::GetContentRegionAvail().x - pt(34)));
    if (state.focus_filter) {
        state.focus_filter = false;
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::InputTextWithHint("##signal-filter", hint.c_str(), &state.filter);
    ImGui::SameLine();
    if (ImGui::Button(icon_text(kAddGlyph).c_str())) add_all_listed(state, view, model);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Add every listed signal to the wave view");
    ImGui::Dummy(ImVec2(0, pt(2)));
    const std::vector<ScopeEntry>& entries = filtered_scope_entries(state, model);
    if (entries.empty()) {
        ImGui::Dummy(ImVec2(0, pt(8)));
        const std::string_view text = empty_entries_text(state, model);
        const float w = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
        ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetContentRegionAvail().x - w) / 2));
        capture_text(text);
        ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopStyleColor();
        return;
    }
    ImGui::BeginChild("##signal-list", ImVec2(0, 0), false);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()), ImGui::GetFrameHeightWithSpacing());
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const ScopeEntry& e = entries[static_cast<size_t>(i)];
            const EntryText t = entry_text(model, e);
            const bool shown = entry_in_view(view, e);
            capture_text(t.name);
            capture_text(t.type);
            ImGui::PushID(i);
            ImGui::PushStyleColor(ImGuiCol_Text, pal(shown ? Pal::Accent : Pal::Muted));
            ImGui::TextUnformatted(icon_text(t.icon).c_str());
            ImGui::PopStyleColor();
            ImGui::SameLine();
            const float name_w = ImGui::CalcTextSize(t.name.c_str()).x + pt(8);
            if (ImGui::Selectable(t.name.c_str(), shown, ImGuiSelectableFlags_AllowDoubleClick, ImVec2(name_w, 0)) &&
                ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                add_entry_row(view, model, e);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Double-click to add to the wave view");
            ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
            ImGui::TextUnformatted(t.type.c_str());
            ImGui::PopStyleColor();
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

namespace {

// An item the scripts may click by its label.
void note_item(const std::string& label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
}

// A tree of at most this many scopes opens two levels deep; a larger one (a whole design dumped)
// opens its first level only.
constexpr size_t kTwoOpenLevelsScopes = 256;

struct TreeDrawer {
    HierarchyState& state;
    const wave::WaveModel& model;
    std::vector<OpenSourceRequest>& requests;
    uint32_t open_depth = model.scopes.size() <= kTwoOpenLevelsScopes ? 1 : 0;

    // One scope's row: the tree node with the icon and the name. A click selects, a double
    // click opens the source, the context menu offers "Go to source".
    bool row(uint32_t scope, bool has_children, uint32_t depth) {
        using ui::pal;
        const wave::WaveScope& s = model.scopes[scope];
        const bool selected = state.selected_scope == scope;
        const uint32_t glyph = is_package_scope(model, scope) ? kPackageScopeGlyph : kScopeGlyph;
        const std::string text = fmt::format("{}  {}", icon_text(glyph), s.name);
        capture_text(s.name);
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (!has_children) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
        if (selected) flags |= ImGuiTreeNodeFlags_Selected;
        if (has_children) ImGui::SetNextItemOpen(depth <= open_depth, ImGuiCond_Once);
        if (!selected) ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Text));
        const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(scope) + 1), flags, "%s",
                                            text.c_str());
        if (!selected) ImGui::PopStyleColor();
        note_item(s.name);
        const std::optional<OpenSourceRequest> at = scope_source_location(model, scope);
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) {
            state.selected_scope = scope;
            if (at && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) requests.push_back(*at);
        }
        ImGui::PushID(static_cast<int>(scope));
        if (ImGui::BeginPopupContextItem("##scope-menu")) {
            if (ImGui::MenuItem("Go to source", nullptr, false, at.has_value()) && at) requests.push_back(*at);
            note_item("Go to source");
            ImGui::EndPopup();
        }
        ImGui::PopID();
        return open && has_children;
    }

    // One scope with its subtree, walked with an explicit stack so that any depth is safe; nodes
    // deeper than kMaxTreeDepth are left out.
    void node(uint32_t top, uint32_t depth0) {
        struct Level {
            std::vector<uint32_t> children;
            size_t next = 0;
        };
        std::vector<Level> stack;
        auto enter = [&](uint32_t scope, uint32_t depth) {
            std::vector<uint32_t> children = plain_child_scopes(model, scope);
            if (depth + 1 >= kMaxTreeDepth) children.clear();
            if (row(scope, !children.empty(), depth)) stack.push_back(Level{std::move(children), 0});
        };
        enter(top, depth0);
        while (!stack.empty()) {
            Level& l = stack.back();
            if (l.next == l.children.size()) {
                ImGui::TreePop();
                stack.pop_back();
                continue;
            }
            const uint32_t child = l.children[l.next++];
            enter(child, depth0 + static_cast<uint32_t>(stack.size()));
        }
    }
};

bool section(const char* id, const std::string& label, bool open_by_default) {
    capture_text(label);
    ImGui::SetNextItemOpen(open_by_default, ImGuiCond_Once);
    ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Muted));
    const bool open = ImGui::TreeNodeEx(id, ImGuiTreeNodeFlags_SpanAvailWidth, "%s", label.c_str());
    ImGui::PopStyleColor();
    return open;
}

}  // namespace

void draw_hierarchy_panel(HierarchyState& state, const wave::WaveModel* model,
                          const std::vector<DesignFile>& files, std::vector<OpenSourceRequest>& requests) {
    using ui::pt;
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> top;
    if (model) {
        ensure_selected_scope(state, *model);
        top = top_level_scopes(*model);
    }
    ImGui::BeginChild("##hierarchy-tree", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::Dummy(ImVec2(0, pt(2)));
    if (model) {
        TreeDrawer d{state, *model, requests};
        for (uint32_t s : top.first) d.node(s, 0);
        if (!top.second.empty() && section("##packages", packages_label(top.second.size()), false)) {
            for (uint32_t s : top.second) d.node(s, 1);
            ImGui::TreePop();
        }
    }
    if (!files.empty()) {
        ImGui::Dummy(ImVec2(0, pt(6)));
        if (section("##files", fmt::format("{}  Files ({})", icon_text(kFilesGlyph), files.size()), true)) {
            for (const auto& [library, members] : file_libraries(files)) {
                const std::string label = fmt::format("{}  {} ({})", icon_text(kPackageGlyph), library, members.size());
                if (!section(("##lib-" + library).c_str(), label, true)) continue;
                for (size_t i : members) {
                    const std::string& path = files[i].path;
                    const size_t cut = path.find_last_of("/\\");
                    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::Selectable(name.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
                        ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                        requests.push_back(OpenSourceRequest{path, 1});
                    note_item(name);
                    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s\nDouble-click to open it", path.c_str());
                    ImGui::PopID();
                }
                ImGui::TreePop();
            }
            ImGui::TreePop();
        }
    }
    ImGui::EndChild();
}

}  // namespace vexa::gui
