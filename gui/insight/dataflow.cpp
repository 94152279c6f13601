// The Dataflow tab's graph: nodes, the two builders, the column layout and the subject's history.
#include "gui/insight/dataflow.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "gui/toolkit/painter.h"
#include "platform/check.h"
#include "wave/paths.h"

namespace vexa::gui {

namespace {

// Node boxes are sized from a character count times this width, 6.72 units, so a graph can be
// built without measuring any text.
constexpr float kCharWidth = 12.0f * 0.56f;
constexpr float kColumnGap = 90.0f;
constexpr float kRowGap = 14.0f;

// Counts code points, not bytes, so a name with multi-byte UTF-8 characters does not get too wide
// a box.
float chars(std::string_view s) { return static_cast<float>(count_code_points(s)); }

}  // namespace

// Finds or creates the node for a (column, kind, id) key and returns its index in `graph.nodes`.
// The column is part of the key, so one signal that is both an input and an output gets two
// separate nodes. The node is not entered in any column list here; `Builder::offer` does that. The
// index holds until `layout_dataflow` renumbers the nodes.
uint64_t make_dataflow_node(DataflowGraph& graph, NodeMap& map, int32_t column, uint32_t kind, uint32_t id,
                            const wave::WaveModel& model, const wave::DesignStructure& st, bool show_values,
                            uint64_t cursor) {
    const NodeMapKey key{column, kind, id};
    if (auto it = map.find(key); it != map.end()) return it->second;
    DataflowNode n;
    n.kind = kind;
    n.id = id;
    float width = 0, height = 0;
    if (kind == 1) {
        VEXA_CHECK_INDEX(id, st.processes.size(), "a process node");
        const wave::StructureProcess& p = st.processes[id];
        n.label = leaf_name(p.name);
        n.detail = std::string(wave::process_kind_text(p.kind));
        n.tooltip = fmt::format("{}\n{}\nClick: make it the subject \u00b7 double-click: open its source",
                                process_shown_name(p.name), n.detail);
        height = 40.0f;
        // Only the longer of label and detail counts here. A 12-character label with a shorter
        // detail gives 12 * 6.72 + 24 = 104.64; up to 9 characters stay at the minimum of 90, and
        // 36 or more reach the maximum of 260.
        width = std::clamp(std::max(chars(n.label), chars(n.detail)) * kCharWidth + 24.0f, 90.0f, 260.0f);
    } else {
        VEXA_CHECK_INDEX(id, st.signals.size(), "a signal node");
        const std::string_view name = shown_name(st.signals[id].name);
        InsightValue v;
        if (show_values) {
            v = insight_value_text(model, st.signals, id, cursor, false);
            // Set even when the value text turns out empty, because the edges leaving this signal
            // copy their level from the node.
            n.level = static_cast<uint8_t>(v.value_class);
        }
        if (show_values && !v.text.empty()) {
            const std::string since = v.changed_at ? " since " + model_time_text(model, *v.changed_at) : std::string();
            n.tooltip = fmt::format("{} = {}{}\nClick: make it the subject \u00b7 double-click: show it in the waves", name,
                                    v.text, since);
            // Keeps the detail to 24 code points at most: a 24-character value is shown whole, a
            // 25-character one becomes its first 23 plus the ellipsis. The tooltip above holds the
            // full text.
            n.detail = count_code_points(v.text) < 25 ? v.text : first_code_points(v.text, 23) + "\u2026";
        } else {
            n.tooltip = fmt::format("{}\nClick: make it the subject \u00b7 double-click: show it in the waves", name);
        }
        n.label = leaf_name(st.signals[id].name);
        height = 24.0f;
        // Label and detail widths add up here, unlike for a process. The detail must therefore be
        // final by now: 3 characters of name and 4 of value give 7 * 6.72 + 30 = 77.04.
        width = std::clamp(chars(n.label) * kCharWidth + chars(n.detail) * kCharWidth + 30.0f, 70.0f, 300.0f);
    }
    // Until the layout runs, the rectangle carries only a size. `layout_dataflow` recovers it as
    // [2] - [0] and [3] - [1], so the first two elements have to be zero until then.
    n.rect[2] = width;
    n.rect[3] = height;
    graph.nodes.push_back(std::move(n));
    const uint64_t index = graph.nodes.size() - 1;
    map.emplace(key, index);
    return index;
}

namespace {

// Collects the nodes, edges and column lists for one subject. Edges run in the direction of the
// data, from signal to reading process and from driving process to signal, and higher columns lie
// downstream. It holds references to the model and the structure, so it must not outlive them.
struct Builder {
    const wave::WaveModel& model;
    const wave::DesignStructure& st;
    bool show_values;
    uint64_t cursor;
    DataflowBuild out;
    NodeMap map;

    // Makes the node and lists it in its column while there is room. In a full column the node
    // still exists and its index is still returned, so callers can add edges without testing;
    // `layout_dataflow` later drops unlisted nodes together with their edges.
    uint64_t offer(int32_t column, uint32_t kind, uint32_t id) {
        const uint64_t n = make_dataflow_node(out.graph, map, column, kind, id, model, st, show_values, cursor);
        std::vector<uint64_t>& list = out.columns[column];
        // A node reached by several paths, such as a process that drives two of the inputs, is
        // listed once and gathers several edges.
        if (std::find(list.begin(), list.end(), n) != list.end()) return n;
        if (list.size() < kColumnNodes) list.push_back(n);
        else ++out.not_drawn;
        return n;
    }
    void edge(uint64_t from, uint64_t to, uint8_t level) { out.graph.edges.push_back(DataflowEdge{std::nullopt, from, to, level}); }
    // A signal without traces has nothing in the waveform to show, so the builders leave it out.
    // The subject itself is not put to this test.
    bool recorded(uint32_t s) const {
        VEXA_CHECK_INDEX(s, st.signals.size(), "a signal of the structure");
        return !st.signals[s].traces.empty();
    }
    // The table may be shorter than the signal list; a signal past its end counts as having no
    // drivers. The shared static vector keeps the returned reference valid in that case.
    const std::vector<uint32_t>& drivers(uint32_t s) const {
        static const std::vector<uint32_t> none;
        return s < st.drivers.size() ? st.drivers[s] : none;
    }
    const std::vector<uint32_t>& readers(uint32_t s) const {
        static const std::vector<uint32_t> none;
        return s < st.readers.size() ? st.readers[s] : none;
    }
    const wave::StructureProcess& process(uint32_t p) const {
        VEXA_CHECK_INDEX(p, st.processes.size(), "a process of the structure");
        return st.processes[p];
    }
    uint8_t level_of(uint64_t node) const { return out.graph.nodes[node].level; }

    // Two steps each way around a signal: inputs of its drivers (-2), drivers (-1), the signal
    // (0), readers (1), what the readers drive (2). If process d reads a and drives s, the result
    // is a -> d -> s. A process that both drives and reads s appears in columns -1 and 1.
    void signal_subject(uint32_t s) {
        // Comes first because making the node also checks that the index is in range, before
        // anything else uses it.
        const uint64_t sn = offer(0, 0, s);
        for (uint32_t d : drivers(s)) {
            const uint64_t dn = offer(-1, 1, d);
            edge(dn, sn, 0);
            for (const wave::ReadEntry& r : process(d).reads) {
                // A process that reads back the signal it drives would otherwise put the subject
                // into column -2 a second time.
                if (r.signal == s || !recorded(r.signal)) continue;
                const uint64_t rn = offer(-2, 0, r.signal);
                edge(rn, dn, level_of(rn));
            }
        }
        for (uint32_t q : readers(s)) {
            const uint64_t qn = offer(1, 1, q);
            edge(sn, qn, level_of(sn));
            for (const wave::DriveEntry& w : process(q).drives) {
                if (w.signal == s || !recorded(w.signal)) continue;
                const uint64_t wn = offer(2, 0, w.signal);
                edge(qn, wn, 0);
            }
        }
    }

    // The mirror case with a process in the middle: its inputs (-1) and their drivers (-2) on one
    // side, its outputs (1) and their readers (2) on the other. A signal the process both drives
    // and reads appears on both sides.
    void process_subject(uint32_t p) {
        const uint64_t pn = offer(0, 1, p);
        for (const wave::ReadEntry& r : process(p).reads) {
            if (!recorded(r.signal)) continue;
            const uint64_t rn = offer(-1, 0, r.signal);
            edge(rn, pn, level_of(rn));
            for (uint32_t d : drivers(r.signal)) {
                // The subject may drive its own input; it is already in column 0 and is not
                // repeated as a driver.
                if (d == p) continue;
                const uint64_t dn = offer(-2, 1, d);
                edge(dn, rn, 0);
            }
        }
        for (const wave::DriveEntry& w : process(p).drives) {
            if (!recorded(w.signal)) continue;
            const uint64_t wn = offer(1, 0, w.signal);
            edge(pn, wn, 0);
            for (uint32_t q : readers(w.signal)) {
                if (q == p) continue;
                const uint64_t qn = offer(2, 1, q);
                edge(wn, qn, level_of(wn));
            }
        }
    }

    // Draws the whole instance that holds the subject; the subject serves only to find that
    // instance. Column 0 takes the signals entering from outside, the member processes follow in
    // layers, and the last column takes the outputs. Signals between two members become labelled
    // edges instead of nodes.
    void schematic(NodeKey subject) {
        if (subject.kind != 1) VEXA_CHECK_INDEX(subject.id, st.signals.size(), "the subject signal");
        const std::string& name = subject.kind == 1 ? process(subject.id).name : st.signals[subject.id].name;
        const std::string instance = wave::parent_path(name);
        out.graph.instance_path = instance.empty() ? std::string("(top)") : instance;
        // Members: the named processes directly in the instance, the first 300 of them.
        std::vector<uint32_t> members;
        std::unordered_map<uint32_t, uint32_t> position;
        uint64_t more = 0;
        for (uint32_t p = 0; p < st.processes.size(); ++p) {
            const std::string& pn = st.processes[p].name;
            if (pn.empty() || wave::parent_path(pn) != instance) continue;
            if (members.size() < kInstanceMembers) {
                position.emplace(p, static_cast<uint32_t>(members.size()));
                members.push_back(p);
            } else {
                ++more;
            }
        }
        // An assignment, so it has to stand before the first `offer`, which adds the nodes refused
        // by full columns to the same counter.
        out.not_drawn = more;
        // Translates a process index into its position in `members`; empty for a process of
        // another instance, an unnamed one or one past the member limit.
        auto member_at = [&](uint32_t p) -> std::optional<uint32_t> {
            auto it = position.find(p);
            return it == position.end() ? std::nullopt : std::optional<uint32_t>(it->second);
        };
        const size_t n = members.size();
        // `succ[i]` lists the members that read a recorded signal driven by member i, without i
        // itself and without duplicates. All numbers from here on are positions in `members`, not
        // process indexes.
        std::vector<std::vector<uint32_t>> succ(n);
        for (uint32_t i = 0; i < n; ++i)
            for (const wave::DriveEntry& d : process(members[i]).drives) {
                if (!recorded(d.signal)) continue;
                for (uint32_t r : readers(d.signal)) {
                    const std::optional<uint32_t> j = member_at(r);
                    if (j && *j != i && std::find(succ[i].begin(), succ[i].end(), *j) == succ[i].end()) succ[i].push_back(*j);
                }
            }
        // Layers: a depth-first search drops the arcs that close a cycle; then the longest path.
        enum : uint8_t { Fresh, OnPath, Done };
        std::vector<uint8_t> mark(n, Fresh);
        std::vector<std::vector<uint32_t>> kept(n);
        std::vector<uint32_t> finished;
        for (uint32_t start = 0; start < n; ++start) {
            if (mark[start] != Fresh) continue;
            std::vector<std::pair<uint32_t, size_t>> stack{{start, 0}};
            mark[start] = OnPath;
            while (!stack.empty()) {
                // These references point into the stack, so the `push_back` below may invalidate
                // them. `next` is advanced before that, and neither is used again until the next
                // round binds them anew.
                auto& [v, next] = stack.back();
                if (next == succ[v].size()) {
                    mark[v] = Done;
                    finished.push_back(v);
                    stack.pop_back();
                    continue;
                }
                const uint32_t w = succ[v][next++];
                if (mark[w] == OnPath) continue;  // closes a cycle
                // An arc to a finished member is kept too: that member has no open path back to v,
                // so it cannot close a cycle.
                kept[v].push_back(w);
                if (mark[w] == Fresh) {
                    mark[w] = OnPath;
                    stack.push_back({w, 0});
                }
            }
        }
        std::vector<uint32_t> layer(n, 0);
        // Reverse finishing order puts each member before its kept successors, so its layer is
        // final when it is passed on. With A -> B, B -> C and A -> C the order is A, B, C and the
        // layers are 0, 1 and 2: C takes the longer path.
        for (auto it = finished.rbegin(); it != finished.rend(); ++it)
            for (uint32_t w : kept[*it]) layer[w] = std::max(layer[w], layer[*it] + 1);
        uint32_t top = 0;
        for (uint32_t l : layer) top = std::max(top, l);
        // Members occupy columns 1 to top + 1, so outputs go one further. Three layers give top =
        // 2, members in columns 1 to 3 and outputs in column 4.
        const int32_t output_column = n == 0 ? 1 : static_cast<int32_t>(top) + 2;
        std::vector<uint64_t> member_node(n);
        for (uint32_t i = 0; i < n; ++i) member_node[i] = offer(static_cast<int32_t>(layer[i]) + 1, 1, members[i]);
        auto driven_by_member = [&](uint32_t s) {
            for (uint32_t d : drivers(s))
                if (member_at(d)) return true;
            return false;
        };
        for (uint32_t i = 0; i < n; ++i) {
            const wave::StructureProcess& m = process(members[i]);
            for (const wave::ReadEntry& r : m.reads) {
                // A signal driven by any member, even by the reader itself, is internal and gets
                // no input node.
                if (!recorded(r.signal) || driven_by_member(r.signal)) continue;
                const uint64_t sn = offer(0, 0, r.signal);
                edge(sn, member_node[i], level_of(sn));
            }
            for (const wave::DriveEntry& d : m.drives) {
                if (!recorded(d.signal)) continue;
                std::string label = leaf_name(st.signals[d.signal].name);
                uint8_t level = 0;
                if (show_values) {
                    // The value is looked up here because a signal passed between members has no
                    // node to take its level from.
                    const InsightValue v = insight_value_text(model, st.signals, d.signal, cursor, false);
                    label = fmt::format("{} = {}", label, v.text);
                    level = static_cast<uint8_t>(v.value_class);
                }
                bool to_member = false, outside = false;
                for (uint32_t r : readers(d.signal)) {
                    const std::optional<uint32_t> j = member_at(r);
                    if (!j) {
                        outside = true;
                        continue;
                    }
                    if (*j == i) continue;
                    // The edge carries the signal's key and label, since no signal node stands
                    // between the two processes.
                    out.graph.edges.push_back(DataflowEdge{std::make_pair(NodeKey{0, d.signal}, label), member_node[i],
                                                           member_node[*j], level});
                    to_member = true;
                }
                // An output node appears if a non-member reads the signal or if no other member
                // does. A signal read by one member and one outside process thus gets both a
                // labelled edge and an output node; one read only by its own driver gets just the
                // output node.
                if (outside || !to_member) {
                    const uint64_t sn = offer(output_column, 0, d.signal);
                    edge(member_node[i], sn, level);
                }
            }
        }
    }
};

}  // namespace

// Without a cursor, no values are looked up and the 0 passed in its place goes unused. The nodes
// come back with sizes but no positions; the returned columns are what `layout_dataflow` needs to
// place them.
DataflowBuild build_dataflow_graph(const wave::WaveModel& model, const wave::DesignStructure& st, NodeKey subject,
                                   bool schematic, std::optional<uint64_t> cursor) {
    Builder b{model, st, cursor.has_value(), cursor.value_or(0), {}, {}};
    if (schematic) b.schematic(subject);
    else if (subject.kind == 1) b.process_subject(subject.id);
    else b.signal_subject(subject.id);
    b.out.graph.not_drawn = b.out.not_drawn;
    return std::move(b.out);
}

// Reduces the graph to the nodes named in `columns`, then places them: column 0 is centred on x =
// 0 and each column is centred vertically on y = 0. Node indexes taken before this call are no
// longer valid afterwards.
void layout_dataflow(DataflowGraph& g, ColumnMap columns, uint64_t not_drawn) {
    const uint64_t count = g.nodes.size();
    std::vector<uint8_t> keep(count, 0);
    for (const auto& [c, list] : columns)
        for (uint64_t i : list) {
            VEXA_CHECK_INDEX(i, count, "a node of a column");
            keep[i] = 1;
        }
    std::vector<uint64_t> renumber(count, UINT64_MAX);
    std::vector<DataflowNode> nodes;
    for (uint64_t i = 0; i < count; ++i)
        if (keep[i]) {
            renumber[i] = nodes.size();
            nodes.push_back(std::move(g.nodes[i]));
        }
    g.nodes = std::move(nodes);
    std::vector<DataflowEdge> edges;
    for (DataflowEdge& e : g.edges) {
        // Drops edges with an end that was not kept. `count` is still the old node count, matching
        // the old indexes in the edges, and the range tests must precede the lookups in
        // `renumber`.
        if (e.from >= count || e.to >= count || renumber[e.from] == UINT64_MAX || renumber[e.to] == UINT64_MAX) continue;
        e.from = renumber[e.from];
        e.to = renumber[e.to];
        edges.push_back(std::move(e));
    }
    g.edges = std::move(edges);
    // The columns in ascending order (the map's own), their widths and centre lines.
    std::vector<std::vector<uint64_t>> lists;
    std::vector<int32_t> numbers;
    for (auto& [c, list] : columns) {
        for (uint64_t& i : list) i = renumber[i];
        numbers.push_back(c);
        lists.push_back(std::move(list));
    }
    const size_t k = lists.size();
    std::vector<float> width(k, 0.0f), centre(k, 0.0f);
    for (size_t c = 0; c < k; ++c)
        for (uint64_t i : lists[c]) {
            const float w = g.nodes[i].rect[2] - g.nodes[i].rect[0];
            if (!std::isnan(w)) width[c] = std::max(width[c], w);
        }
    // Without a column 0, the first column becomes the fixed point.
    size_t anchor = 0;
    for (size_t c = 0; c < k; ++c)
        if (numbers[c] == 0) anchor = c;
    // Works outwards from the anchor, leaving 90 units between the box edges of the widest nodes:
    // widths 100 and 60 put the next centre at 0 + 50 + 90 + 30 = 170.
    for (size_t c = anchor + 1; c < k; ++c) centre[c] = centre[c - 1] + width[c - 1] / 2 + kColumnGap + width[c] / 2;
    for (size_t c = anchor; c-- > 0;) centre[c] = centre[c + 1] - width[c + 1] / 2 - kColumnGap - width[c] / 2;
    for (size_t c = 0; c < k; ++c) {
        float total = 0;
        for (uint64_t i : lists[c]) total += (g.nodes[i].rect[3] - g.nodes[i].rect[1]) + kRowGap;
        // `total` includes a gap after the last node, which is taken off again. Heights 40 and 24
        // give 92 - 14 = 78, so the nodes start at y = -39 and 15 and the column ends at 39.
        float y = -(total - kRowGap) / 2;
        for (uint64_t i : lists[c]) {
            DataflowNode& n = g.nodes[i];
            // The size must be read before the lines below overwrite the rectangle with real
            // corners.
            const float w = n.rect[2] - n.rect[0], h = n.rect[3] - n.rect[1];
            n.rect[0] = centre[c] - w / 2;
            n.rect[1] = y;
            n.rect[2] = n.rect[0] + w;
            n.rect[3] = y + h;
            y += h + kRowGap;
        }
    }
    g.not_drawn = not_drawn;
}

// Makes the signal selected in the waves the subject, but only when the selection changes, so that
// steps taken inside the graph are not undone by the next call.
void sync_dataflow_subject(DataflowState& s, const WaveView& view, const wave::WaveModel& model) {
    const std::optional<uint32_t> trace = selection_trace(view, model);
    if (!trace) {
        // Forgetting the trace lets the same signal be picked again after a deselection; the graph
        // keeps its subject meanwhile.
        s.synced_trace.reset();
        return;
    }
    if (s.synced_trace == trace) return;
    s.synced_trace = trace;
    if (!model.structure) return;
    if (const uint32_t* sig = model.structure->trace_signal.get(*trace)) {
        // Replaces the whole history, so Back does not lead to subjects from before the new
        // selection. A trace without a signal in the structure leaves the history alone.
        s.history.assign(1, NodeKey{0, *sig});
        s.fit_pending = true;
    }
}

// Applies the actions in order. The last entry of `history` is the current subject: selecting
// pushes, Back pops.
void apply_dataflow_actions(DataflowState& s, const std::vector<DataflowAction>& actions, WaveView& view,
                            const wave::WaveModel& model, const TraceVarIndex& vars) {
    for (const DataflowAction& a : actions) {
        switch (a.tag) {
            case DataflowAction::SelectSignal:
            case DataflowAction::SelectProcess: {
                // The action's tag doubles as the node kind, so `SelectSignal` must equal 0 and
                // `SelectProcess` 1, the kinds the builders and `sync_dataflow_subject` use.
                const NodeKey k{a.tag, a.value};
                if (!s.history.empty() && s.history.back() == k) break;  // the subject already: not even a fit
                s.history.push_back(k);
                s.fit_pending = true;
                break;
            }
            case DataflowAction::Back:
                // The first entry stays, so Back cannot leave the graph without a subject.
                if (s.history.size() > 1) {
                    s.history.pop_back();
                    s.fit_pending = true;
                }
                break;
            case DataflowAction::SetSchematic:
                s.schematic = a.value != 0;
                s.fit_pending = true;
                break;
            case DataflowAction::Fit: s.fit_pending = true; break;
            case DataflowAction::ShowInWaves:
                if (model.structure) reveal_in_waves(view, model, vars.first_var, model.structure->signals, a.value);
                break;
            default: break;
        }
    }
}

std::string instance_line(const DataflowGraph& g) {
    std::string text = g.instance_path.empty() ? std::string() : fmt::format("Instance {}", g.instance_path);
    if (g.not_drawn > 0) {
        if (!text.empty()) text += " \u00b7 ";
        text += fmt::format("{} more not drawn", g.not_drawn);
    }
    return text;
}

}  // namespace vexa::gui
