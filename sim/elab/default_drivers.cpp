#include "sim/elab/default_drivers.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/drive.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/port_values.h"
#include "sim/elab/subtypes.h"
#include "sim/interp/interp.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

// A byte range of a signal that a process (or an earlier default driver) covers, and the scope
// path of what covers it.
struct Cover {
    const ScopeNames* names = nullptr;  // the tree `path` is in; none: the empty path
    kernel::PathId path{0};
    uint32_t lo = 0;
    uint32_t hi = 0;
};

using CoverMap = platform::HashMap<SignalId, std::vector<Cover>>;

// The segments of scopes' paths; in the tree of the first scope asked about, each node's count
// is made once from its parent's.
class Depths {
public:
    size_t of(const DeclScope& scope) {
        if (!scope.names) return 0;
        const kernel::PathTree& tree = scope.names->paths;
        if (!names_) names_ = scope.names.get();
        if (names_ != scope.names.get()) {
            size_t n = 0;
            for (kernel::PathId at = scope.path_id; at != kernel::PathTree::kRoot;
                 at = tree.parent(at))
                ++n;
            return n;
        }
        if (known_.size() < tree.size()) known_.resize(tree.size(), kUnknown);
        known_[0] = 0;
        missing_.clear();
        for (uint32_t at = scope.path_id.value; known_[at] == kUnknown;
             at = tree.parent(kernel::PathId(at)).value)
            missing_.push_back(at);
        for (auto it = missing_.rbegin(); it != missing_.rend(); ++it)
            known_[*it] = known_[tree.parent(kernel::PathId(*it)).value] + 1;
        return known_[scope.path_id.value];
    }

private:
    static constexpr uint32_t kUnknown = UINT32_MAX;
    const ScopeNames* names_ = nullptr;
    std::vector<uint32_t> known_;
    std::vector<uint32_t> missing_;
};

// Whether the cover's path is the port's scope path or lies below it.
bool within(const Cover& c, const DeclScope& port_scope) {
    if (c.names && c.names == port_scope.names.get()) {
        // Paths of one tree are split at every '/': a prefix is an ancestor.
        for (kernel::PathId at = c.path;; at = c.names->paths.parent(at)) {
            if (at == port_scope.path_id) return true;
            if (at == kernel::PathTree::kRoot) return false;
        }
    }
    const std::string path = c.names ? c.names->paths.text(c.path) : std::string();
    const std::string port_path = port_scope.path();
    return std::string_view(path).starts_with(port_path) &&
           (path.size() == port_path.size() || path[port_path.size()] == '/');
}

// The driven ranges of one signal sorted by lo, and the length of the longest.
struct SortedCovers {
    std::vector<Cover> list;
    uint32_t longest = 0;

    // The covers that may meet [lo, hi): from the first that can reach past lo to the last that
    // starts below hi.
    std::span<const Cover> near(uint32_t lo, uint32_t hi) const {
        const uint32_t from = lo > longest ? lo - longest : 0;
        auto first = std::partition_point(list.begin(), list.end(),
                                          [&](const Cover& c) { return c.lo < from; });
        auto last =
            std::partition_point(first, list.end(), [&](const Cover& c) { return c.lo < hi; });
        return {first, last};
    }
};

// The driven ranges of every declared process, by signal, each with its process's scope path.
platform::HashMap<SignalId, SortedCovers> driver_map(const Elaborator& el) {
    std::vector<const ElabScope*> paths(el.design.processes.size(), nullptr);
    for (const ProcessModel& m : el.process_models)
        if (kernel::idx(m.process) < paths.size()) paths[kernel::idx(m.process)] = &el.scopes[m.scope_row];
    platform::HashMap<SignalId, SortedCovers> map;
    for (const kernel::DesignDriver& d : el.design.drivers)
        for (const kernel::ByteRange& r : d.parts) {
            SortedCovers& covers = map[d.signal];
            const ElabScope* row = paths[kernel::idx(d.process)];
            covers.list.push_back(row ? Cover{row->names.get(), row->path_id, r.lo, r.hi}
                                      : Cover{nullptr, kernel::PathTree::kRoot, r.lo, r.hi});
            covers.longest = std::max(covers.longest, r.hi - r.lo);
        }
    for (auto& [signal, covers] : map)
        std::stable_sort(covers.list.begin(), covers.list.end(),
                         [](const Cover& a, const Cover& b) { return a.lo < b.lo; });
    return map;
}

// The parts of a mode-view port that its view makes inputs: they never get a default driver.
std::vector<SignalRange> view_parts(Elaborator& el, const PortPath& entry,
                                    const sema::ObjectData& port) {
    std::vector<SignalRange> out;
    const sema::Db& db = el.db();
    const auto* view = db.port_views.get(entry.port);
    if (!view) return out;
    std::optional<Value> held = decl_scope_lookup(*entry.scope, entry.port);
    if (!held || !held->is_signal()) return out;
    EvalResult value =
        elab_declared_value(*el.interp, port.type, port.default_value, entry.scope);
    if (value)
        view_input_parts(el, held->signal(), *value, port.type, view->first, view->second, out);
    return out;
}

// The ranges of [lo, hi) that no cover reaches; `covers` sorted by lo.
std::vector<kernel::ByteRange> gaps(uint32_t lo, uint32_t hi, std::span<const Cover> covers) {
    std::vector<kernel::ByteRange> out;
    uint32_t cursor = lo;
    for (const Cover& c : covers) {
        if (c.lo >= hi || c.hi <= cursor) continue;
        if (cursor < c.lo) out.push_back(kernel::ByteRange{cursor, c.lo});
        cursor = c.hi;
    }
    if (cursor < hi) out.push_back(kernel::ByteRange{cursor, hi});
    return out;
}

}  // namespace

void declare_port_default_drivers(Elaborator& el) {
    std::vector<PortPath> ports = std::exchange(el.port_paths, {});
    if (ports.empty()) return;
    const sema::Db& db = el.db();
    const platform::HashMap<SignalId, SortedCovers> drivers = driver_map(el);
    // Inner instances first: a port whose actual is the port of an enclosing instance is that
    // port's source, so the innermost default is the one the signal takes. Equal depths keep
    // their order.
    {
        std::vector<std::pair<size_t, uint32_t>> order;  // (depth, index)
        order.reserve(ports.size());
        Depths depths;
        for (uint32_t i = 0; i < ports.size(); ++i)
            order.emplace_back(depths.of(*ports[i].scope), i);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<PortPath> sorted;
        sorted.reserve(ports.size());
        for (const auto& [d, i] : order) sorted.push_back(std::move(ports[i]));
        ports = std::move(sorted);
    }
    // Ranges given to default drivers so far; the paths live in `ports`.
    CoverMap defaults;
    std::vector<Cover> covers;

    for (const PortPath& entry : ports) {
        const auto* port = db.decls[entry.port].get_if<sema::ObjectData>();
        if (!port) continue;
        const std::vector<SignalRange> inputs = view_parts(el, entry, *port);
        const std::vector<PortPart> items =
            port_default_parts(el, entry.port, entry.scope, port->type, port->default_value);
        for (const PortPart& item : items) {
            const SignalId signal = item.signal;
            const kernel::SignalRepr* repr = el.signal_reprs.get(signal);
            const bool resolved =
                el.resolved_signals.contains(signal) || (repr && repr->is_resolved_logic());
            const uint64_t end64 = item.offset + item.bytes.size();
            VEXA_CHECK(end64 <= UINT32_MAX, "a port part lies within its signal");
            const auto lo = static_cast<uint32_t>(item.offset);
            const auto hi = static_cast<uint32_t>(end64);

            // Only covers that meet [lo, hi) can close a gap.
            covers.clear();
            auto take = [&](std::span<const Cover> list) {
                for (const Cover& c : list)
                    if (c.hi > lo && c.lo < hi && (!resolved || within(c, *entry.scope)))
                        covers.push_back(c);
            };
            if (const SortedCovers* driven = drivers.get(signal)) take(driven->near(lo, hi));
            if (const std::vector<Cover>* list = defaults.get(signal)) take(*list);
            for (const SignalRange& r : inputs)
                if (r.id == signal) covers.push_back(Cover{nullptr, kernel::PathTree::kRoot, r.start, r.end});
            std::stable_sort(covers.begin(), covers.end(),
                             [](const Cover& a, const Cover& b) { return a.lo < b.lo; });
            const std::vector<kernel::ByteRange> open = gaps(lo, hi, covers);
            if (open.empty() || !repr) continue;

            const kernel::PathId name = el.design.names.below(
                design_parent(el, *entry.scope),
                fmt::format("{}'default", db.text(db.decls[entry.port].name)));
            const Value* init = el.signal_inits.get(signal);
            VEXA_CHECK(init != nullptr, "no entry found for key");
            std::vector<uint8_t> bytes;
            if (auto stored = store_signal_bytes(*repr, *init))
                bytes.assign(stored->data(), stored->data() + stored->size());
            if (bytes.size() >= hi) std::copy(item.bytes.begin(), item.bytes.end(), bytes.begin() + lo);

            kernel::ProcessDrivers handle = kernel::next_process_drivers(el.design);
            for (const kernel::ByteRange& g : open) {
                defaults[signal].push_back(
                    Cover{entry.scope->names.get(), entry.scope->path_id, g.lo, g.hi});
                handle.add_driver_part(signal, g.lo, g.hi);
            }
            handle.set_driver_init(signal, kernel::ValueBuf(bytes));
            const kernel::ProcessId id = kernel::append_process(
                el.design, kernel::DesignProcess{{}, std::nullopt,
                                                 std::make_unique<kernel::IdleProcess>(), 0,
                                                 false, false, name});

            el.scopes[entry.scope_row].processes.push_back(
                static_cast<uint32_t>(el.process_models.size()));
            ProcessModel model;
            model.driven.push_back(signal);
            model.process = id;
            model.scope_row = entry.scope_row;
            model.kind = ProcessKind::PortDefault;
            el.process_models.push_back(std::move(model));
        }
    }
}

}  // namespace vexa::sim
