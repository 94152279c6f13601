// The Dataflow tab: the processes that drive and read a signal or a process (dataflow view), or
// the processes of its instance in layers (schematic view), built afresh every frame, laid out in
// columns and drawn through a Painter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gui/insight/mod.h"
#include "gui/toolkit/painter.h"

namespace vexa::gui {

struct ThemePalette;

struct DataflowNode {
    std::string label, detail, tooltip;
    uint32_t kind = 0, id = 0;
    float rect[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    uint8_t level = 0;             // a ValueClass
};

struct DataflowEdge {
    std::optional<std::pair<NodeKey, std::string>> via;
    uint64_t from = 0, to = 0;
    uint8_t level = 0;
};

struct DataflowGraph {
    std::vector<DataflowNode> nodes;
    std::vector<DataflowEdge> edges;
    std::string instance_path;
    uint64_t not_drawn = 0;
};

struct NodeMapKey {
    int32_t column = 0;
    uint32_t kind = 0, id = 0;
    friend bool operator==(const NodeMapKey&, const NodeMapKey&) = default;
};
struct NodeMapHash {
    size_t operator()(const NodeMapKey& k) const {
        return std::hash<uint64_t>()((uint64_t(uint32_t(k.column)) << 33) ^ (uint64_t(k.kind) << 32) ^ k.id);
    }
};
using NodeMap = std::unordered_map<NodeMapKey, uint64_t, NodeMapHash>;
using ColumnMap = std::map<int32_t, std::vector<uint64_t>>;

struct DataflowAction {
    enum Tag : uint32_t { SelectSignal = 0, SelectProcess = 1, Back = 2, SetSchematic = 3, Fit = 4, ShowInWaves = 5 };
    uint32_t tag = 0;
    uint32_t value = 0;
};

inline constexpr size_t kColumnNodes = 40;
inline constexpr size_t kInstanceMembers = 300;

// The node for (column, kind, id), made with its texts and size unless the map holds it.
uint64_t make_dataflow_node(DataflowGraph& graph, NodeMap& map, int32_t column, uint32_t kind, uint32_t id,
                            const wave::WaveModel& model, const wave::DesignStructure& st, bool show_values,
                            uint64_t cursor);

// The graph of a subject with its columns and the count of nodes the columns could not take.
struct DataflowBuild {
    DataflowGraph graph;
    ColumnMap columns;
    uint64_t not_drawn = 0;
};
DataflowBuild build_dataflow_graph(const wave::WaveModel& model, const wave::DesignStructure& st, NodeKey subject,
                                   bool schematic, std::optional<uint64_t> cursor);

// Keeps the listed nodes, sets the columns side by side (column 0 at x = 0) and stacks each
// column about y = 0.
void layout_dataflow(DataflowGraph& graph, ColumnMap columns, uint64_t not_drawn);

// The subject taken over from the waves' selection.
void sync_dataflow_subject(DataflowState& state, const WaveView& view, const wave::WaveModel& model);
void apply_dataflow_actions(DataflowState& state, const std::vector<DataflowAction>& actions, WaveView& view,
                            const wave::WaveModel& model, const TraceVarIndex& vars);

// The canvas's input this frame.
struct SchematicInput {
    Vec2 min, max;  // the canvas
    std::optional<Vec2> pointer;
    bool hovered = false;
    bool dragged = false;
    Vec2 drag_delta;
    float zoom_factor = 1.0f;
    Vec2 scroll;
    bool clicked = false;         // a primary click completed this frame
    bool double_clicked = false;  // ... and it was the second of two
};
struct SchematicOut {
    std::optional<std::string> tooltip;
    bool hand = false;
    // Node labels with their boxes, for scripts that click by label.
    std::vector<std::pair<std::string, std::pair<Vec2, Vec2>>> labelled;
};
void draw_schematic(DataflowState& state, Painter& painter, const ThemePalette& palette,
                    const wave::DesignStructure& st, const DataflowGraph& graph, NodeKey subject,
                    const SchematicInput& input, std::vector<DataflowAction>& actions,
                    std::vector<OpenSourceRequest>& requests, SchematicOut& out);

// "Instance {}", "{} more not drawn" joined by " · "; "" when neither.
std::string instance_line(const DataflowGraph& graph);

inline constexpr std::string_view kDataflowSelectHint =
    "Select a signal in the waves: this shows the processes that drive it and read it, and in schematic mode its "
    "instance.";
inline constexpr std::string_view kNoNeighboursText = "No process drives or reads it.";

void dataflow_tab_body(InsightState& state, const wave::WaveModel& model, WaveView& view, uint64_t generation,
                       std::vector<OpenSourceRequest>& requests);

}  // namespace vexa::gui
