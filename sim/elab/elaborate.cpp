#include "sim/elab/elaborate.h"

#include <utility>

#include "kernel/kernel.h"
#include "sim/elab/top.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {

SimulationCore::SimulationCore() = default;
SimulationCore::SimulationCore(SimulationCore&&) noexcept = default;
SimulationCore& SimulationCore::operator=(SimulationCore&&) noexcept = default;
SimulationCore::~SimulationCore() = default;

ElabResult elaborate(sema::Design& design, std::string_view top, const GenericOverrides& overrides) {
    auto db = std::make_shared<sema::Db>(sema::new_db());
    std::swap(*db, design.db);
    std::vector<FileLines> files;
    for (auto& [path, text] : sema::file_table_snapshot(design)) {
        files.push_back(FileLines{std::move(path), syntax::line_starts(text)});
    }
    return elaborate_design(std::move(db), std::move(files), top, overrides, design.overrides);
}

ElabResult elaborate_design(std::shared_ptr<const sema::Db> db, std::vector<FileLines> files,
                            std::string_view top, const GenericOverrides& overrides,
                            const syntax::RuleOverrides& rule_overrides) {
    auto unit = find_top_unit(*db, top);
    if (!unit) return std::unexpected(std::vector<std::string>{unit.error()});
    (void)files;
    (void)overrides;
    (void)rule_overrides;
    return std::unexpected(std::vector<std::string>{"the elaboration of processes is not built yet"});
}

}  // namespace vexa::sim
