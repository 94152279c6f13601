/*
 * Turns an analysed VHDL design into a built kernel together with the model that describes it. The
 * two entries that take a design differ in how they share it: one moves the database out of the
 * caller's design, the other uses a design that stays as it is. Both copy the line tables and end
 * in elaborate_design. There the order is fixed: find the top, walk the hierarchy, elaborate the
 * queued processes, build the kernel, install its hooks. The walk returns nothing, so its errors
 * come out with those of the process step.
 */
#include "sim/elab/elaborate.h"

#include <algorithm>

#include <utility>

#include "kernel/kernel.h"
#include "sim/elab/elaborator.h"
#include "sim/elab/scratch.h"
#include "sim/elab/top.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {

// The special members are defined here because the header only forward-declares Kernel: destroying
// or replacing the unique_ptr needs the complete type, which this file gets from kernel/kernel.h.
SimulationCore::SimulationCore() = default;
SimulationCore::SimulationCore(SimulationCore&&) noexcept = default;
SimulationCore& SimulationCore::operator=(SimulationCore&&) noexcept = default;
SimulationCore::~SimulationCore() = default;

// The result is the size of the whole report list, not a count of what was pushed, so this must
// run while the list holds nothing else. Two warnings and three pending reports give 5, with the
// warnings at indexes 0 and 1.
uint32_t hand_over_elaboration_reports(kernel::KernelState& state,
                                       std::vector<std::string> warnings, Interp& interp) {
    for (std::string& w : warnings)
        kernel::push_report(state, kernel::Severity::Warning, std::move(w), "");
    for (kernel::ReportEntry& e : take_pending_reports(interp)) {
        if (e.plain)
            kernel::push_message(state, std::move(e.message));
        else
            kernel::push_report(state, e.severity, std::move(e.message), std::move(e.location));
    }
    return static_cast<uint32_t>(state.reports.size());
}

ElabResult elaborate(sema::Design& design, std::string_view top,
                     const GenericOverrides& overrides, std::vector<SimError>* errors,
                     std::vector<kernel::ReportEntry>* reports) {
    // The analysed database leaves the design, which starts again from an empty one.
    auto shared = std::make_shared<sema::Design>();
    // Only the database is moved; the file table, overrides and default version are copied, so the
    // caller can still turn file ids into paths afterwards.
    shared->db = std::exchange(design.db, sema::new_db());
    shared->files = design.files;
    shared->overrides = design.overrides;
    shared->default_version = design.default_version;
    std::vector<FileLines> files;
    for (uint32_t i = 0; i < design.files.size(); ++i) {
        const sema::FileId id(i);
        files.push_back(FileLines{design.files.path(id), *design.files.line_starts(id)});
    }
    return elaborate_design(std::move(shared), std::move(files), top, overrides, design.overrides,
                            errors, reports);
}

ElabResult elaborate_shared(std::shared_ptr<const sema::Design> design, std::string_view top,
                            const GenericOverrides& overrides, std::vector<SimError>* errors,
                            std::vector<kernel::ReportEntry>* reports) {
    std::vector<FileLines> files;
    for (uint32_t i = 0; i < design->files.size(); ++i) {
        const sema::FileId id(i);
        files.push_back(FileLines{design->files.path(id), *design->files.line_starts(id)});
    }
    // A copy, because the call below moves `design` into a parameter and C++ leaves the order of
    // evaluating arguments open: reading `design->overrides` in the same call could go through an
    // emptied pointer.
    const syntax::RuleOverrides rules = design->overrides;
    return elaborate_design(std::move(design), std::move(files), top, overrides, rules, errors,
                            reports);
}

ElabResult elaborate_design(std::shared_ptr<const sema::Design> design,
                            std::vector<FileLines> files, std::string_view top,
                            const GenericOverrides& overrides,
                            const syntax::RuleOverrides& rule_overrides,
                            std::vector<SimError>* errors,
                            std::vector<kernel::ReportEntry>* reports) {
    auto unit = find_top_unit(design->db, top);
    if (!unit) {
        if (errors) errors->push_back(elaboration_error_text(unit.error()));
        return std::unexpected(std::vector<std::string>{unit.error()});
    }

    Rc<Interp> interp = make_interp(design);
    auto layer = std::make_shared<sema::ExprStore>(sema::ExprStore::layer_over(design->db.exprs));
    interp->expr_layer = layer;
    const sema::ExprLayerScope installed(layer.get());
    Elaborator el(interp, rule_overrides);
    el.expr_store = layer.get();
    elaborate_top(el, unit->entity, unit->architecture, overrides, unit->block_config);

    std::vector<SignalRow> rows = std::move(el.signal_rows);
    std::vector<PortAlias> aliases;
    {
        platform::HashMap<kernel::SignalId, uint32_t> row_of;  // the first row of each signal
        // try_emplace keeps an existing entry, so rows for signals 5, 7, 5 give 5 -> 0 and 7 -> 1.
        // An alias whose signal has no row is left out of the result.
        for (uint32_t r = 0; r < rows.size(); ++r) row_of.try_emplace(rows[r].signal, r);
        for (const kernel::PortAlias& a : el.design.port_aliases)
            if (const auto it = row_of.find(a.signal); it != row_of.end())
                aliases.push_back(PortAlias{a.path, it->second});
    }
    std::vector<std::string> warnings = std::move(el.warnings);

    auto processes = elaborate_processes(el);
    if (!processes) {
        // An evaluation that a stopping report ended has no message of its own: the report
        // said why.
        std::vector<std::string> kept;
        const std::vector<std::string>& texts = processes.error();
        for (uint32_t i = 0; i < texts.size(); ++i) {
            if (stopped_by_report(texts[i])) continue;
            if (errors) {
                // The data is looked up by the position in the full list, before any text is
                // dropped: if texts[0] is skipped, texts[1] still looks for index 1 although it
                // becomes kept[0]. A text that was pushed without data gets a plain elaboration
                // error made from its words.
                auto known = std::find_if(el.error_data.begin(), el.error_data.end(),
                                          [&](const auto& d) { return d.first == i; });
                errors->push_back(known != el.error_data.end() ? known->second
                                                               : elaboration_error_text(texts[i]));
            }
            kept.push_back(texts[i]);
        }
        if (reports) *reports = take_pending_reports(*interp);
        return std::unexpected(std::move(kept));
    }
    auto built = kernel::build_kernel(std::move(processes->design));
    if (!built) {
        if (errors) errors->push_back(elaboration_error_text(built.error().message()));
        if (reports) *reports = take_pending_reports(*interp);
        return std::unexpected(std::vector<std::string>{built.error().message()});
    }

    SimulationCore core;
    core.kernel = std::make_unique<kernel::Kernel>(std::move(*built));
    kernel::Kernel& k = *core.kernel;
    // Drains what elaboration left pending before the sink below is installed, so the sink hands
    // over only reports made later.
    core.elaboration_reports = hand_over_elaboration_reports(k.state, std::move(warnings), *interp);
    // Reports of evaluations that run while the kernel runs (resolution functions) come through
    // the report sink. The access heap is collected between cycles.
    k.report_sink = [interp] { return take_pending_reports(*interp); };
    // Both hooks hold their own counted handle to the interpreter, so it lives as long as the
    // kernel can call them, even after `core.interp` is gone.
    k.observer = [interp](std::span<std::unique_ptr<kernel::KernelProcess>> bodies) {
        collect_garbage(*interp, bodies);
    };

    core.signal_rows = std::move(rows);
    core.scopes = std::move(processes->scopes);
    core.process_models = std::move(processes->process_models);
    core.process_codes = processes->process_codes;
    core.port_aliases = std::move(aliases);
    core.top_name = std::string(top);
    core.generic_overrides = overrides;
    core.rule_overrides = rule_overrides;
    core.files = std::move(files);
    // An aliasing shared_ptr: it points at the database but counts as an owner of the whole
    // design, which keeps the design alive without copying the database.
    core.db = std::shared_ptr<const sema::Db>(design, &design->db);
    core.interp = std::move(interp);
    return core;
}

}  // namespace vexa::sim
