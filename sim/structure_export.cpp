#include "sim/structure_export.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "platform/check.h"
#include "platform/hash_map.h"
#include "sim/elab/elaborate.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

// Numbers the files of the positions looked up, in the order first met.
class PositionTable {
public:
    explicit PositionTable(const SimulationCore& core) : core_(core) {}

    std::optional<wave::SourcePos> lookup(sema::FileId file, uint32_t offset) {
        const uint32_t f = file.value;
        if (f >= core_.files.size()) return std::nullopt;
        const std::vector<sema::FileId>& hidden = core_.db->protected_files;
        if (std::find(hidden.begin(), hidden.end(), file) != hidden.end()) return std::nullopt;
        const std::vector<uint32_t>& starts = core_.files[f].line_starts;
        VEXA_CHECK(!starts.empty(), "a source file has a line table");
        // The first line starts at offset 0, so an offset on it gives line 1.
        const auto line =
            static_cast<uint32_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
        const std::string& path = core_.files[f].path;
        auto [it, added] = numbers_.try_emplace(path, static_cast<uint32_t>(files_.size()));
        if (added) files_.push_back(path);
        return wave::SourcePos{it->second, std::max(line, 1u)};
    }

    std::vector<std::string> take_files() { return std::move(files_); }

private:
    const SimulationCore& core_;
    std::vector<std::string> files_;
    platform::HashMap<std::string, uint32_t> numbers_;
};

bool contains(const std::vector<kernel::SignalId>& list, kernel::SignalId s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

wave::DesignStructure export_design_structure(const SimulationCore& core) {
    const kernel::KernelState& state = core.kernel->state;
    const size_t signal_count = state.signals.size();
    const size_t process_count = state.processes.size();

    std::vector<wave::StructureSignal> signals(signal_count);
    for (const SignalRow& row : core.signal_rows) {
        if (row.hidden || idx(row.signal) >= signal_count) continue;
        signals[idx(row.signal)].name = kernel::signal_name(state, row.signal);
    }

    PositionTable positions(core);
    std::vector<wave::StructureProcess> processes(process_count);
    for (const ProcessModel& model : core.process_models) {
        if (idx(model.process) >= process_count) continue;
        wave::StructureProcess& entry = processes[idx(model.process)];
        entry.kind = model.kind;
        for (kernel::SignalId s : model.driven) {
            if (idx(s) >= signal_count) continue;
            if (std::any_of(entry.drives.begin(), entry.drives.end(),
                            [&](const wave::DriveEntry& d) { return d.signal == idx(s); }))
                continue;
            wave::DriveEntry drive;
            drive.signal = idx(s);
            for (const DriverSite& site : model.driver_sites) {
                if (site.signal != s || model.hidden) continue;
                std::optional<wave::SourcePos> pos = positions.lookup(site.file, site.start);
                if (pos && std::find(drive.positions.begin(), drive.positions.end(), *pos) ==
                               drive.positions.end())
                    drive.positions.push_back(*pos);
            }
            entry.drives.push_back(std::move(drive));
        }
        if (model.hidden) continue;
        entry.name = kernel::process_name(state, model.process);
        entry.second_text = model.label;
        entry.position = std::nullopt;
        if (model.position) entry.position = positions.lookup(model.position->file, model.position->start);
        auto add_read = [&](kernel::SignalId s, bool wakes) {
            if (idx(s) >= signal_count) return;
            if (std::any_of(entry.reads.begin(), entry.reads.end(),
                            [&](const wave::ReadEntry& r) { return r.signal == idx(s); }))
                return;
            entry.reads.push_back(wave::ReadEntry{idx(s), wakes});
        };
        for (kernel::SignalId s : model.sensitivity) add_read(s, true);
        for (kernel::SignalId s : model.reads) add_read(s, contains(model.sensitivity, s));
    }
    return wave::new_design_structure(positions.take_files(), std::move(processes), std::move(signals));
}

}  // namespace vexa::sim
