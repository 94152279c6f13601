#include "kernel/recording.h"

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/path.h"
#include "wave/delta.h"
#include "wave/paths.h"
#include "wave/structure.h"

namespace vexa::kernel {

namespace {

// Layouts with more leaves than this are not recorded leaf by leaf.
constexpr uint64_t kMaxRecordedLeaves = 4096;

void recompute_record_deltas(KernelState& state) {
    state.record_deltas = false;
    for (const RecorderSlot& slot : state.recorders) {
        if (slot.recorder->records_deltas()) {
            state.record_deltas = true;
            return;
        }
    }
}

// Number of leaves; the count stops soon after passing `limit`.
uint64_t leaf_count(const RecordingLayout& node, uint64_t limit) {
    if (node.kind != LayoutKind::Composite) return 1;
    uint64_t total = 0;
    for (const LayoutChild& child : node.children) {
        total += leaf_count(child.node, limit);
        if (total > limit) break;
    }
    return total;
}

LeafRecord leaf_record(const RecordingLayout& node, uint32_t trace) {
    LeafRecord leaf;
    leaf.trace = trace;
    leaf.offset = node.offset;
    switch (node.kind) {
        case LayoutKind::LogicLeaf:
        case LayoutKind::LogicVector:
            leaf.kind = wave::ElementKind::Logic;
            leaf.count = node.count;
            leaf.stride = node.step;
            leaf.two_valued = node.two_valued;
            break;
        case LayoutKind::IntegerLeaf:
            leaf.kind = wave::ElementKind::Integer;
            break;
        case LayoutKind::RealLeaf:
            leaf.kind = wave::ElementKind::Real;
            break;
        case LayoutKind::EnumLeaf:
            leaf.kind = wave::ElementKind::Enumeration;
            leaf.literals = node.literals;
            break;
        case LayoutKind::PhysicalLeaf:
            leaf.kind = wave::ElementKind::Physical;
            leaf.unit = node.unit;
            leaf.is_time = node.is_time;
            break;
        case LayoutKind::TextLeaf:
            leaf.kind = wave::ElementKind::String;
            leaf.count = node.count;
            leaf.stride = node.step;
            break;
        case LayoutKind::Composite:
            leaf.kind = wave::ElementKind::Composite;
            break;
    }
    return leaf;
}

// Builds scopes, traces and variables of one recording model.
class ModelBuilder {
public:
    explicit ModelBuilder(wave::WaveModel& model) : model_(model) {}

    struct Split {
        uint32_t scope = 0;
        std::string_view leaf;
    };

    // Splits a hierarchical name into its scope (created on first use) and its leaf name.
    // Leading slashes and empty pieces name no scope.
    Split split(std::string_view name) {
        size_t start = name.find_first_not_of('/');
        if (start == std::string_view::npos) return {0, std::string_view()};
        name.remove_prefix(start);
        size_t last = wave::rfind_path_separator(name, '/');
        if (last == std::string_view::npos) return {0, name};
        return {scope_below(0, name.substr(0, last)), name.substr(last + 1)};
    }

    // The same for a name of the tree: each node's scope is made once, so that a deep
    // hierarchy's names are split in time linear in its size.
    Split split(const PathTree& tree, PathId id) {
        if (id == PathTree::kRoot) return {0, std::string_view()};
        const std::string_view segment = tree.segment(id);
        const size_t last = wave::rfind_path_separator(segment, '/');
        const uint32_t parent = node_scope(tree, tree.parent(id));
        if (last == std::string_view::npos) return {parent, segment};
        return {scope_below(parent, segment.substr(0, last)), segment.substr(last + 1)};
    }

    // The scope of the tree's node, made with the scopes above it.
    uint32_t node_scope(const PathTree& tree, PathId id) {
        if (node_scopes_.size() < tree.size()) node_scopes_.resize(tree.size(), UINT32_MAX);
        pending_.clear();
        PathId at = id;
        while (at != PathTree::kRoot && node_scopes_[at.value] == UINT32_MAX) {
            pending_.push_back(at);
            at = tree.parent(at);
        }
        uint32_t scope = at == PathTree::kRoot ? 0 : node_scopes_[at.value];
        for (size_t k = pending_.size(); k-- > 0;) {
            scope = scope_below(scope, tree.segment(pending_[k]));
            node_scopes_[pending_[k].value] = scope;
        }
        return scope;
    }

    // The scope of the slash-separated pieces `path` below `scope`, each made on first use.
    uint32_t scope_below(uint32_t scope, std::string_view path) {
        size_t pos = 0;
        while (pos <= path.size()) {
            size_t end = wave::find_path_separator(path, '/', pos);
            if (end == std::string_view::npos) end = path.size();
            std::string_view part = path.substr(pos, end - pos);
            pos = end + 1;
            if (part.empty()) continue;
            auto [it, added] = scopes_.try_emplace({scope, std::string(part)}, 0);
            if (added) it->second = wave::add_scope(model_, scope, part, "process");
            scope = it->second;
        }
        return scope;
    }

    // Walks a layout under `parent`, naming its top node `name`, and appends one leaf record per
    // leaf to `out`. With `reuse`, leaf k takes the trace of reuse[k] instead of a new one.
    void walk(const RecordingLayout& node, uint32_t parent, std::string_view name,
              std::vector<LeafRecord>& out, const std::vector<LeafRecord>* reuse) {
        stopped_ = false;
        walk_node(node, parent, name, out, reuse);
    }

private:
    void walk_node(const RecordingLayout& node, uint32_t parent, std::string_view name,
                   std::vector<LeafRecord>& out, const std::vector<LeafRecord>* reuse) {
        if (stopped_) return;
        if (node.kind == LayoutKind::Composite) {
            uint32_t scope = wave::add_scope(
                model_, parent, name,
                fmt::format("{} {}", node.is_record ? "record" : "array", node.name));
            for (const LayoutChild& child : node.children)
                walk_node(child.node, scope, child.name, out, reuse);
            return;
        }
        uint32_t trace;
        if (reuse) {
            if (out.size() >= reuse->size()) {
                stopped_ = true;
                return;
            }
            trace = (*reuse)[out.size()].trace;
        } else if (node.kind == LayoutKind::RealLeaf) {
            trace = wave::add_trace(model_, wave::TraceKind::Real, 0);
        } else if (node.kind == LayoutKind::LogicLeaf || node.kind == LayoutKind::LogicVector) {
            trace = wave::add_trace(model_, wave::TraceKind::Logic, node.count);
        } else {
            trace = wave::add_trace(model_, wave::TraceKind::Text, 0);
        }
        if (node.kind == LayoutKind::LogicVector && node.count >= 2 &&
            (name.empty() || name.front() != '(')) {
            wave::add_var(model_, parent, fmt::format("{}[{}:{}]", name, node.left, node.right),
                          node.name, trace);
        } else {
            wave::add_var(model_, parent, name, node.name, trace);
        }
        out.push_back(leaf_record(node, trace));
    }

    wave::WaveModel& model_;
    // (parent row, piece) -> row: the same scope for the same path, however it is reached.
    platform::HashMap<std::pair<uint32_t, std::string>, uint32_t> scopes_;
    std::vector<uint32_t> node_scopes_;  // tree node -> row (UINT32_MAX: not yet made)
    std::vector<PathId> pending_;
    bool stopped_ = false;
};

// The variable name of a whole signal: a logic vector carries its index range.
std::string direct_name(std::string_view leaf, const SignalRepr& repr) {
    if (repr.kind == ReprKind::Logic && repr.count >= 2)
        return fmt::format("{}[{}:0]", leaf, repr.count - 1);
    return std::string(leaf);
}

// Detaches the current recording, finishing an open database so that it is complete.
void end_current_recording(Kernel& kernel) {
    std::optional<uint32_t> id = std::exchange(kernel.recording_id, std::nullopt);
    if (!id) return;
    std::unique_ptr<Recorder> previous = remove_recorder(kernel, *id);
    if (WaveRecorder* wave = as_wave_recorder(previous.get()); wave && wave->has_open_writer())
        (void)wave->finish_writer(kernel.state.now);
}

uint32_t attach_recording(Kernel& kernel, std::unique_ptr<WaveRecorder> recorder) {
    end_current_recording(kernel);
    uint32_t id = add_recorder(kernel, std::move(recorder));
    kernel.recording_id = id;
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recorders

uint32_t add_recorder(Kernel& kernel, std::unique_ptr<Recorder> recorder) {
    VEXA_CHECK(recorder != nullptr, "add_recorder: no recorder");
    KernelState& state = kernel.state;
    if (kernel.started) {
        recorder->begin_cycle(state.now, state.delta);
        ChangeLog log;
        for (size_t i = 0; i < state.signals.size(); ++i) {
            const KernelSignal& signal = state.signals[i];
            if (!signal_hidden(state, signal))
                log.add(SignalId{static_cast<uint32_t>(i)}, signal_value(state, signal).bytes());
        }
        if (!log.empty()) recorder->record_changes(log.batch(state.now));
    }
    uint32_t id = state.next_recorder_id++;
    state.recorders.push_back(RecorderSlot{id, std::move(recorder)});
    recompute_record_deltas(state);
    return id;
}

std::unique_ptr<Recorder> remove_recorder(Kernel& kernel, uint32_t id) {
    KernelState& state = kernel.state;
    for (auto it = state.recorders.begin(); it != state.recorders.end(); ++it) {
        if (it->id != id) continue;
        std::unique_ptr<Recorder> recorder = std::move(it->recorder);
        state.recorders.erase(it);
        recompute_record_deltas(state);
        return recorder;
    }
    return nullptr;
}

void attach_design_structure(Kernel& kernel, wave::DesignStructure structure) {
    kernel.design_structure = std::move(structure);
}

// ---------------------------------------------------------------------------------------------
// The recording model

std::unique_ptr<WaveRecorder> build_record_model(const Kernel& kernel,
                                                 std::span<const SignalId> excluded) {
    const KernelState& state = kernel.state;
    const size_t signal_count = state.signals.size();
    auto recorder = std::make_unique<WaveRecorder>();
    wave::WaveModel& model = recorder->model;
    model = wave::new_wave_model();
    model.time_unit = 1;
    model.version = std::string(kRecordingToolText);
    wave::RecordTables& tables = recorder->tables;

    std::vector<bool> left_out(signal_count, false);
    for (SignalId s : excluded) {
        if (idx(s) < signal_count) left_out[idx(s)] = true;
    }

    ModelBuilder builder(model);
    tables.signals.resize(signal_count);
    for (size_t i = 0; i < signal_count; ++i) {
        const KernelSignal& signal = state.signals[i];
        if (signal_hidden(state, signal) || left_out[i]) continue;
        SignalEntry& entry = tables.signals[i];
        auto [scope, leaf] = builder.split(state.names, state.signal_paths[i]);

        auto shape = state.record_shapes.find(SignalId{static_cast<uint32_t>(i)});
        if (shape != state.record_shapes.end() &&
            leaf_count(shape->second, kMaxRecordedLeaves) <= kMaxRecordedLeaves) {
            entry.kind = wave::SignalRecordKind::Parts;
            builder.walk(shape->second, scope, leaf, entry.elements, nullptr);
            continue;
        }

        entry.kind = wave::SignalRecordKind::Whole;
        switch (signal.repr.kind) {
            case ReprKind::Int:
                entry.encoding = wave::WholeEncoding::Integer;
                entry.trace = wave::add_trace(model, wave::TraceKind::Text, 0);
                wave::add_var(model, scope, leaf, "integer", entry.trace);
                break;
            case ReprKind::Bytes:
                entry.encoding = wave::WholeEncoding::Raw;
                entry.trace = wave::add_trace(model, wave::TraceKind::Text, 0);
                wave::add_var(model, scope, leaf, "composite", entry.trace);
                break;
            case ReprKind::Logic:
                entry.encoding = wave::WholeEncoding::Logic;
                entry.trace = wave::add_trace(model, wave::TraceKind::Logic, signal.repr.count);
                wave::add_var(model, scope, direct_name(leaf, signal.repr), "signal", entry.trace);
                break;
        }
    }

    // Ports that share the signal of their actual: a second variable on the same traces.
    std::vector<LeafRecord> discarded;
    for (const PortAlias& alias : state.port_aliases) {
        const uint32_t s = idx(alias.signal);
        if (s >= signal_count) continue;
        const SignalEntry& entry = tables.signals[s];
        if (entry.kind == wave::SignalRecordKind::NotRecorded) continue;
        auto [scope, leaf] = builder.split(state.names, alias.path);
        if (entry.kind == wave::SignalRecordKind::Whole) {
            wave::add_var(model, scope, direct_name(leaf, state.signals[s].repr), "port",
                          entry.trace);
        } else {
            discarded.clear();
            builder.walk(state.record_shapes.at(alias.signal), scope, leaf, discarded,
                         &entry.elements);
        }
    }

    // Composite ports whose bytes lie in several signals.
    for (const PortBinding& binding : state.port_bindings) {
        bool skip = false;
        for (const PortBindingPart& part : binding.parts)
            skip = skip || (idx(part.signal) < signal_count && left_out[idx(part.signal)]);
        if (skip || leaf_count(binding.layout, kMaxRecordedLeaves) > kMaxRecordedLeaves) continue;

        auto [scope, leaf] = builder.split(state.names, binding.path);
        PortComposite composite;
        builder.walk(binding.layout, scope, leaf, composite.elements, nullptr);
        uint64_t offset = 0;
        for (const PortBindingPart& part : binding.parts) {
            composite.parts.push_back(
                wave::CompositePart{idx(part.signal), part.lo, part.hi, offset});
            if (part.lo < part.hi) offset += part.hi - part.lo;
        }
        composite.assembled.assign(offset, 0);
        const auto index = static_cast<uint32_t>(tables.composites.size());
        tables.composites.push_back(std::move(composite));
        for (const PortBindingPart& part : binding.parts) {
            std::vector<uint32_t>& list = tables.composite_index[idx(part.signal)];
            if (list.empty() || list.back() != index) list.push_back(index);
        }
    }

    if (kernel.design_structure) {
        wave::DesignStructure structure = *kernel.design_structure;
        for (size_t i = 0; i < structure.signals.size(); ++i) {
            std::vector<uint32_t>& traces = structure.signals[i].traces;
            traces.clear();
            if (i >= tables.signals.size()) continue;
            const SignalEntry& entry = tables.signals[i];
            if (entry.kind == wave::SignalRecordKind::Whole) {
                traces.push_back(entry.trace);
            } else if (entry.kind == wave::SignalRecordKind::Parts) {
                for (const LeafRecord& leaf : entry.elements) traces.push_back(leaf.trace);
            }
        }
        wave::set_design_structure(model, std::move(structure));
    }
    if (kernel.wave_deltas) wave::enable_delta_recording(model);
    return recorder;
}

// ---------------------------------------------------------------------------------------------
// Starting and finishing a recording

uint32_t record_to_memory(Kernel& kernel, std::span<const SignalId> excluded) {
    return attach_recording(kernel, build_record_model(kernel, excluded));
}

std::expected<void, std::string> record_to_sink(Kernel& kernel,
                                                std::unique_ptr<wave::WaveSink> sink,
                                                std::span<const SignalId> excluded) {
    std::unique_ptr<WaveRecorder> recorder = build_record_model(kernel, excluded);
    auto writer = wave::create_wave_writer(std::move(sink), recorder->model);
    if (!writer) return std::unexpected(std::move(writer.error().message));
    recorder->writer = std::move(*writer);
    attach_recording(kernel, std::move(recorder));
    return {};
}

std::expected<void, std::string> record_to_file(Kernel& kernel, const std::string& path,
                                                std::span<const SignalId> excluded) {
    auto sink = wave::open_file_sink(path);
    if (!sink) return std::unexpected(std::move(sink.error().message));
    return record_to_sink(kernel, std::move(*sink), excluded);
}

std::expected<void, std::string> finish_recording(Kernel& kernel) {
    std::optional<uint32_t> id = std::exchange(kernel.recording_id, std::nullopt);
    if (!id) return {};
    std::unique_ptr<Recorder> recorder = remove_recorder(kernel, *id);
    WaveRecorder* wave = as_wave_recorder(recorder.get());
    if (wave == nullptr || !wave->writer) return {};
    auto finished = wave->finish_writer(kernel.state.now);
    if (!finished) return std::unexpected(std::move(finished.error().message));
    return {};
}

std::optional<wave::WaveModel> take_memory_recording(Kernel& kernel) {
    std::optional<uint32_t> id = std::exchange(kernel.recording_id, std::nullopt);
    if (!id) return std::nullopt;
    std::unique_ptr<Recorder> recorder = remove_recorder(kernel, *id);
    WaveRecorder* wave = as_wave_recorder(recorder.get());
    if (wave == nullptr) return std::nullopt;
    if (wave->writer) {
        (void)wave->finish_writer(kernel.state.now);
        return std::nullopt;
    }
    wave->model.end_time = kernel.state.now;
    wave::flush_delta_block(wave->model);
    return std::move(wave->model);
}

std::expected<void, RecordingFailure> finish_recording_labeled(
    Kernel& kernel, const std::optional<std::string>& wave_path) {
    auto finished = finish_recording(kernel);
    if (finished) return {};
    std::string label =
        wave_path ? platform::normalize_path(*wave_path) : std::string(kDefaultWaveLabel);
    return std::unexpected(RecordingFailure{std::move(label), std::move(finished.error())});
}

}  // namespace vexa::kernel
