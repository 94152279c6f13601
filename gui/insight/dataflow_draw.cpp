// The Dataflow tab's canvas (through a Painter, so tests read what it drew) and its header row and
// body as ImGui widgets.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/insight/dataflow.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/wave_view/draw.h"
#include "platform/check.h"

namespace vexa::gui {

namespace {

// Added to both the width and the height of the graph's bounds, in graph units, so a fit leaves 30
// units free on either side unless the zoom is clamped.
constexpr float kFitMargin = 60.0f;
// Below this zoom texts are left out, as the 12-unit body font would be about 4 pixels high. Edge
// labels then cannot be hovered or clicked either, since their hit boxes are made along with their
// texts.
constexpr float kTextZoom = 0.35f;
constexpr int kCurveSegments = 20;

PackedColor slot(const ThemePalette& p, Pal s) { return packed(p[s]); }

// Levels 1 and 2 have fixed colours. For other levels the caller picks the colour, so an ordinary
// edge and an ordinary text can differ.
PackedColor level_colour(const ThemePalette& p, uint8_t level, Pal clean) {
    return level == 1 ? slot(p, Pal::Removed) : level == 2 ? slot(p, Pal::Changed) : slot(p, clean);
}

// A box in screen pixels and the node or signal it stands for. Boxes are stored in drawing order,
// so a later one lies on top.
struct Hit {
    Vec2 min, max;
    NodeKey key;
};

// Boxes that merely touch count as meeting, so a node at the very border of the canvas is still
// drawn.
bool meets(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) { return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y; }

}  // namespace

// Pan and zoom are updated first, the picture is drawn with the result, and the pointer is then
// tested against the boxes just drawn, so a click acts on what this frame shows. Clicks are queued
// in actions and requests for the caller.
void draw_schematic(DataflowState& s, Painter& painter, const ThemePalette& palette, const wave::DesignStructure& st,
                    const DataflowGraph& g, NodeKey subject, const SchematicInput& in,
                    std::vector<DataflowAction>& actions, std::vector<OpenSourceRequest>& requests, SchematicOut& out) {
    // Invariants first, so that a broken graph stops before anything is drawn.
    for (const DataflowEdge& e : g.edges) {
        VEXA_CHECK_INDEX(e.from, g.nodes.size(), "the start of an edge");
        VEXA_CHECK_INDEX(e.to, g.nodes.size(), "the end of an edge");
    }
    const float cw = in.max.x - in.min.x, ch = in.max.y - in.min.y;
    // The pan holds the graph point that is shown here, in the middle of the canvas.
    const Vec2 centre{(in.min.x + in.max.x) / 2, (in.min.y + in.max.y) / 2};
    painter.push_clip(in.min, in.max);
    painter.rect_filled(in.min, in.max, slot(palette, Pal::Field));
    // Fit.
    if (s.fit_pending && !g.nodes.empty() && cw > 10) {
        // The bounds start from the first node and not from zero, which would pull the origin into
        // every fit. Until there are nodes and enough width, fit_pending stays set and the fit is
        // tried again next frame.
        float x0 = g.nodes[0].rect[0], y0 = g.nodes[0].rect[1], x1 = g.nodes[0].rect[2], y1 = g.nodes[0].rect[3];
        for (const DataflowNode& n : g.nodes) {
            x0 = std::min(x0, n.rect[0]), y0 = std::min(y0, n.rect[1]);
            x1 = std::max(x1, n.rect[2]), y1 = std::max(y1, n.rect[3]);
        }
        if (x1 > x0 && y1 > y0) {
            // The tighter axis decides: a graph of 940 by 240 units in a canvas of 800 by 600
            // gives 800/1000 = 0.8 and 600/300 = 2, so the zoom is 0.8. After the clamp a very
            // large graph may still reach beyond the canvas.
            s.zoom = std::clamp(std::min(cw / (x1 - x0 + kFitMargin), ch / (y1 - y0 + kFitMargin)), 0.2f, 1.5f);
            s.pan[0] = (x0 + x1) / 2;
            s.pan[1] = (y0 + y1) / 2;
            s.fit_pending = false;
        }
    }
    // Drag, zoom and scroll.
    if (in.dragged) {
        // The drag comes in pixels and the pan is in graph units: at zoom 0.5 a drag of 10 pixels
        // moves the pan by 20 units, and the picture follows the pointer exactly.
        s.pan[0] -= in.drag_delta.x / s.zoom;
        s.pan[1] -= in.drag_delta.y / s.zoom;
    }
    if (in.hovered) {
        if (in.zoom_factor != 1.0f) {
            if (in.pointer) {
                // Zooming keeps the graph point under the pointer in place. With the pointer 100
                // pixels right of the centre and the zoom going from 1 to 2, the pan grows by 100
                // - 50 = 50, so that point is still 100 pixels from the centre. At a limit old
                // equals now and nothing moves.
                const float old = s.zoom, now = std::clamp(old * in.zoom_factor, 0.1f, 4.0f);
                const float dx = in.pointer->x - centre.x, dy = in.pointer->y - centre.y;
                s.pan[0] += dx / old - dx / now;
                s.pan[1] += dy / old - dy / now;
                s.zoom = now;
            }
        } else if (in.scroll.x != 0 || in.scroll.y != 0) {
            // A frame that zooms does not scroll as well, since this is the other branch.
            s.pan[0] -= in.scroll.x / s.zoom;
            s.pan[1] -= in.scroll.y / s.zoom;
        }
    }
    // Read after all changes to the view, so edges, nodes and hit boxes share one zoom.
    const float z = s.zoom;
    auto screen = [&](float x, float y) { return Vec2{(x - s.pan[0]) * z + centre.x, (y - s.pan[1]) * z + centre.y}; };
    const bool texts = z >= kTextZoom;
    std::vector<Hit> hits;
    // Edges, each label right after its curve.
    const TextFont small{FontFace::Proportional, 10.5f * z}, body{FontFace::Proportional, 12.0f * z};
    const Rgba lb = scale_color(palette[Pal::Field], 0.85f);
    const PackedColor label_back = packed(lb);
    std::vector<Vec2> curve(kCurveSegments + 1);
    for (const DataflowEdge& e : g.edges) {
        const DataflowNode& a = g.nodes[e.from];
        const DataflowNode& b = g.nodes[e.to];
        // An edge leaves the middle of the right side of its start and enters the middle of the
        // left side of its end.
        const Vec2 p0 = screen(a.rect[2], (a.rect[1] + a.rect[3]) / 2), p3 = screen(b.rect[0], (b.rect[1] + b.rect[3]) / 2);
        // The control points lie half the horizontal distance out, but at least 20 units. An edge
        // to a node straight above or to the left therefore still leaves rightwards and arrives
        // from the left.
        const float dx = std::max(std::fabs(p3.x - p0.x) / 2, 20.0f * z);
        const Vec2 p1{p0.x + dx, p0.y}, p2{p3.x - dx, p3.y};
        for (int i = 0; i <= kCurveSegments; ++i) {
            const float t = static_cast<float>(i) / kCurveSegments, u = 1 - t;
            // The weights of a cubic Bezier curve; they sum to 1, and t = 0 and t = 1 give exactly
            // p0 and p3.
            const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            curve[static_cast<size_t>(i)] = {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                                             w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
        }
        // The width shrinks with the zoom down to 0.75 pixels, so that edges stay visible in a
        // small picture.
        painter.polyline(curve, level_colour(palette, e.level, Pal::Added), std::max(z, 0.5f) * 1.5f, false);
        if (texts && e.via) {
            const std::string& text = e.via->second;
            const Vec2 size = painter.text_size(small, text);
            const float x = p0.x + 6 * z, y = p0.y - 1 - size.y;
            painter.rect_filled({x - 1, y - 1}, {x + size.x + 1, y + size.y + 1}, label_back, 2);
            painter.text({x, y}, small, level_colour(palette, e.level, Pal::Text), text);
            // The label's box carries the key of the signal or process in via, which need not be a
            // node of the graph. Node boxes are added later and win where the two overlap.
            hits.push_back({{x, y}, {x + size.x, y + size.y}, e.via->first});
        }
    }
    // Nodes.
    for (const DataflowNode& n : g.nodes) {
        const Vec2 a = screen(n.rect[0], n.rect[1]), b = screen(n.rect[2], n.rect[3]);
        // A node outside the canvas gets no hit box and no entry in labelled, so scripts cannot
        // click what is not visible.
        if (!meets(a, b, in.min, in.max)) continue;
        const NodeKey key{n.kind, n.id};
        const bool process = n.kind == 1;
        const float rounding = process ? 6.0f : 3.0f;
        painter.rect_filled(a, b, slot(palette, process ? Pal::Code : Pal::Panel), rounding);
        const bool is_subject = key == subject;
        // Being the subject takes precedence over level 1, in the width as in the colour.
        const float w = is_subject ? 2.0f : n.level == 1 ? 1.5f : 1.0f;
        const PackedColor outline = slot(palette, is_subject ? Pal::Accent : n.level == 1 ? Pal::Removed : Pal::Border);
        // The outline is moved in by half its width, so that the stroke stays inside the node's
        // box.
        painter.rect_outline({a.x + w / 2, a.y + w / 2}, {b.x - w / 2, b.y - w / 2}, outline, rounding, w);
        // Recorded before the check for texts, so nodes stay clickable at zooms that hide their
        // labels.
        hits.push_back({a, b, key});
        out.labelled.push_back({n.label, {a, b}});
        if (!texts) continue;
        // Keeps long names inside the node. The skip above comes before this push, so pushes and
        // pops stay paired.
        painter.push_clip({a.x + 2, a.y + 2}, {b.x - 2, b.y - 2});
        const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        if (process) {
            const Vec2 l = painter.text_size(body, n.label), d = painter.text_size(small, n.detail);
            painter.text({mx - l.x / 2, my - 7 * z - l.y / 2}, body, slot(palette, Pal::Text), n.label);
            painter.text({mx - d.x / 2, my + 8 * z - d.y / 2}, small, slot(palette, Pal::Muted), n.detail);
        } else {
            const Vec2 l = painter.text_size(body, n.label), v = painter.text_size(body, n.detail);
            const float gap = 8 * z;
            // Name and value are centred as one row: with widths 40 and 20 at zoom 1 the row is 68
            // wide and starts 34 pixels left of the middle.
            const float x1 = mx - (l.x + gap + v.x) / 2, x2 = x1 + l.x + gap, top = my - l.y / 2;
            if (n.level == 1 && !n.detail.empty())
                painter.rect_filled({x2 - 1, top - 1}, {x2 + v.x + 1, top + v.y + 1}, slot(palette, Pal::RemovedFill), 2);
            painter.text({x1, top}, body, slot(palette, Pal::Text), n.label);
            if (!n.detail.empty()) painter.text({x2, top}, body, level_colour(palette, n.level, Pal::Text), n.detail);
        }
        painter.pop_clip();
    }
    // The instance line and the empty view's message.
    if (const std::string line = instance_line(g); !line.empty()) {
        // This font size is not scaled, so the line stays legible at any zoom.
        const TextFont f{FontFace::Proportional, 11.5f};
        const Vec2 size = painter.text_size(f, line);
        painter.text({in.min.x + 8, in.max.y - 6 - size.y}, f, slot(palette, Pal::Muted), line);
    }
    if (!s.schematic && g.nodes.size() < 2) {
        const TextFont f{FontFace::Proportional, 12.5f};
        const Vec2 size = painter.text_size(f, kNoNeighboursText);
        painter.text({centre.x - size.x / 2, centre.y + 40}, f, slot(palette, Pal::Muted), kNoNeighboursText);
    }
    painter.pop_clip();
    // Hover and clicks.
    std::optional<NodeKey> under;
    if (in.hovered && in.pointer) {
        // Searched from the back, so the box drawn last, on top, wins.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (in.pointer->x >= it->min.x && in.pointer->x <= it->max.x && in.pointer->y >= it->min.y &&
                in.pointer->y <= it->max.y) {
                under = it->key;
                break;
            }
    }
    if (under) {
        out.hand = true;
        const DataflowNode* node = nullptr;
        // The same signal or process may stand in several columns; the first match supplies the
        // tooltip.
        for (const DataflowNode& n : g.nodes)
            if (n.kind == under->kind && n.id == under->id) {
                node = &n;
                break;
            }
        if (node) {
            out.tooltip = node->tooltip;
        } else if (under->kind == 0) {
            // The key came from an edge label without a node of its own, so the name is taken from
            // the design.
            VEXA_CHECK_INDEX(under->id, st.signals.size(), "a hovered signal");
            out.tooltip = std::string(shown_name(st.signals[under->id].name));
        } else {
            VEXA_CHECK_INDEX(under->id, st.processes.size(), "a hovered process");
            out.tooltip = st.processes[under->id].name;
        }
    }
    // Tested before the single click, because the canvas input sets clicked for a double click
    // too. Empty canvas means fit, a process opens its source and a signal is shown in the waves.
    if (in.double_clicked) {
        if (!under) {
            actions.push_back({DataflowAction::Fit, 0});
        } else if (under->kind == 1) {
            VEXA_CHECK_INDEX(under->id, st.processes.size(), "a process to open");
            if (const auto& pos = st.processes[under->id].position)
                requests.push_back(OpenSourceRequest{pos->file < st.files.size() ? st.files[pos->file] : std::string(), pos->line});
        } else {
            actions.push_back({DataflowAction::ShowInWaves, under->id});
        }
    } else if (in.clicked && under) {
        // The node kind serves directly as the action's tag: 0 is SelectSignal and 1 is
        // SelectProcess. Both numberings have to stay in step.
        actions.push_back({under->kind, under->id});
    }
}

namespace {

constexpr uint32_t kBackGlyph = 0xF0457;
constexpr uint32_t kShowGlyph = 0xF023F;

// Indexes the design with the subject unchecked, so the caller must have checked it. Buttons only
// queue actions; the state stays as it is while the row is drawn.
void header_row(const DataflowState& s, NodeKey subject, const wave::DesignStructure& st, const wave::WaveModel& model,
                std::optional<uint64_t> cursor, std::vector<DataflowAction>& actions, std::vector<OpenSourceRequest>& requests) {
    using ui::pal;
    const std::string back = fmt::format("{}  Back", icon_text(kBackGlyph));
    // The last entry of the history is the subject itself, so going back needs two.
    ImGui::BeginDisabled(s.history.size() < 2);
    if (ImGui::Button(back.c_str())) actions.push_back({DataflowAction::Back, 0});
    ImGui::EndDisabled();
    note_insight_item("Back");
    for (uint32_t v = 0; v < 2; ++v) {
        ImGui::SameLine();
        const char* label = v == 0 ? "Dataflow" : "Schematic";
        // The explicit size keeps the item as wide as its text; by default a Selectable fills the
        // rest of the row.
        if (ImGui::Selectable(label, s.schematic == (v == 1), ImGuiSelectableFlags_None, ImGui::CalcTextSize(label)))
            actions.push_back({DataflowAction::SetSchematic, v});
        note_insight_item(label);
    }
    ImGui::SameLine();
    if (ImGui::Button("Fit")) actions.push_back({DataflowAction::Fit, 0});
    note_insight_item("Fit");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Show all of it");
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    if (subject.kind == 1) {
        const wave::StructureProcess& p = st.processes[subject.id];
        const std::string_view name = process_shown_name(p.name);
        capture_text(name);
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
        if (p.position) {
            ImGui::SameLine();
            open_source_at(st.files, p.position->file, p.position->line, requests);
        }
    } else {
        const std::string_view name = shown_name(st.signals[subject.id].name);
        capture_text(name);
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
        ImGui::SameLine();
        if (ImGui::SmallButton(icon_text(kShowGlyph).c_str())) actions.push_back({DataflowAction::ShowInWaves, subject.id});
        note_insight_item("Show it in the waves", false);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Show it in the waves");
    }
    ImGui::SameLine();
    const std::string at = cursor ? fmt::format("values at {}", model_time_text(model, *cursor))
                                  : std::string("no cursor: values not shown");
    capture_text(at);
    ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
    ImGui::TextUnformatted(at.c_str());
    ImGui::PopStyleColor();
}

// Takes all the space left in the window, so it has to run after the header row. The press is kept
// in the state because press and release fall in different frames.
SchematicInput canvas_input(DataflowState& s) {
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 at = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
    SchematicInput in;
    in.min = {at.x, at.y};
    // At least one pixel each way, since ImGui asserts on an invisible button of size zero.
    in.max = {at.x + std::max(avail.x, 1.0f), at.y + std::max(avail.y, 1.0f)};
    ImGui::InvisibleButton("canvas", ImVec2(in.max.x - in.min.x, in.max.y - in.min.y),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
    in.hovered = ImGui::IsItemHovered();
    if (ImGui::IsMousePosValid()) in.pointer = Vec2{io.MousePos.x, io.MousePos.y};
    if (in.hovered) {
        // The power makes steps cancel out: one notch up gives 1.25, one down 0.8, and together
        // they restore the zoom.
        if (io.KeyCtrl && io.MouseWheel != 0) in.zoom_factor = std::pow(1.25f, io.MouseWheel);
        else if (io.KeyShift && io.MouseWheel != 0) in.scroll.x = io.MouseWheel * 48;
        else in.scroll.y = io.MouseWheel * 48;  // the wheel up shows what lies above
        if (io.MouseWheelH != 0) in.scroll.x += io.MouseWheelH * 48;
    }
    if (ImGui::IsItemActivated() && in.pointer) {
        s.press = std::make_pair(in.pointer->x, in.pointer->y);
        // ImGui holds this count only in the frame of the press, so it is saved for the release.
        s.press_clicks = io.MouseClickedCount[0];
    }
    // The frame of the press is left out, as its mouse movement came before the drag.
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated() && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) {
        in.dragged = true;
        in.drag_delta = {io.MouseDelta.x, io.MouseDelta.y};
    }
    if (ImGui::IsItemDeactivated() && s.press && io.MouseReleased[0]) {
        // A release less than 4 pixels from the press is a click: an offset of (3, 2) is about 3.6
        // and counts, (3, 3) is about 4.2 and does not.
        if (in.pointer && std::hypot(in.pointer->x - s.press->first, in.pointer->y - s.press->second) < 4) {
            in.clicked = true;
            in.double_clicked = s.press_clicks == 2;
        }
        s.press.reset();
    }
    return in;
}

}  // namespace

// One frame of the tab: take over the subject, build and lay out the graph, draw, and apply the
// queued actions last, when nothing drawn depends on the old history any more.
void dataflow_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                       std::vector<OpenSourceRequest>& requests) {
    begin_insight_frame(state, model, generation);
    DataflowState& s = state.dataflow;
    if (!model.structure) {
        insight_hint(kNoStructureHint);
        return;
    }
    const wave::DesignStructure& st = *model.structure;
    sync_dataflow_subject(s, view, model);
    if (s.history.empty()) {
        insight_hint(kDataflowSelectHint);
        return;
    }
    // A copy, so it does not hang on the history.
    const NodeKey subject = s.history.back();
    // The kind decides which table the id indexes. Everything below relies on this check.
    VEXA_CHECK_INDEX(subject.id, subject.kind == 1 ? st.processes.size() : st.signals.size(), "the dataflow subject");
    DataflowBuild b = build_dataflow_graph(model, st, subject, s.schematic, view.cursor);
    layout_dataflow(b.graph, std::move(b.columns), b.not_drawn);
    const std::string_view subject_name =
        subject.kind == 1 ? process_shown_name(st.processes[subject.id].name) : shown_name(st.signals[subject.id].name);
    state.trace_text[s.schematic ? 3 : 2] =
        s.schematic ? fmt::format("insight schematic {} {}", b.graph.instance_path, b.graph.nodes.size())
                    : fmt::format("insight dataflow {} {}", subject_name, b.graph.nodes.size());

    std::vector<DataflowAction> actions;
    header_row(s, subject, st, model, view.cursor, actions, requests);
    const SchematicInput in = canvas_input(s);
    auto painter = make_draw_list_painter(ImGui::GetWindowDrawList());
    SchematicOut out;
    draw_schematic(s, *painter, current_palette(), st, b.graph, subject, in, actions, requests, out);
    for (const auto& [label, box] : out.labelled)
        note_labelled_item(label, box.first.x, box.first.y, box.second.x, box.second.y);
    // The text goes through "%s", so a percent sign in a name is not read as a format.
    if (out.tooltip) ImGui::SetTooltip("%s", out.tooltip->c_str());
    if (out.hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    apply_dataflow_actions(s, actions, view, model, state.vars);
    // An action may have changed the waves' selection. Noting it as already synced keeps it from
    // counting as a new choice of the user next frame.
    if (std::optional<uint32_t> t = selection_trace(view, model)) s.synced_trace = t;
}

}  // namespace vexa::gui
