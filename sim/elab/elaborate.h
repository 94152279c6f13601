#pragma once
// The entry of elaboration: an analysed design, the name of its top and the generic values of
// the command line become a `SimulationCore` (a built kernel with the elaborated model), or the
// list of messages that stopped the elaboration.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/elab/model.h"
#include "sim/elab/overrides.h"
#include "sim/rc.h"
#include "sim/sim_error.h"
#include "vhdl-syntax/diag.h"

namespace vexa::kernel {
struct Kernel;
struct ReportEntry;
}
namespace vexa::sema {
struct Db;
struct Design;
}  // namespace vexa::sema

namespace vexa::sim {

struct Interp;

// What elaboration hands back: the kernel with its hooks installed and the elaboration's
// warnings and reports already in its report list, and the elaborated model. It shares the
// design database and the interpreter state with the processes that run in the kernel, and
// must stay on the thread that made it.
struct SimulationCore {
    std::unique_ptr<kernel::Kernel> kernel;
    std::vector<SignalRow> signal_rows;
    std::vector<ElabScope> scopes;
    std::vector<ProcessModel> process_models;
    std::vector<PortAlias> port_aliases;
    std::string top_name;  // as the caller gave it
    GenericOverrides generic_overrides;
    syntax::RuleOverrides rule_overrides;
    std::vector<FileLines> files;
    std::shared_ptr<const sema::Db> db;  // the analysed database, shared with the interpreter
    Rc<Interp> interp;
    // How many entries at the head of the kernel's report list elaboration made (its warnings,
    // then the reports of evaluations); a run prints them with its first slice.
    uint32_t elaboration_reports = 0;
    // How many codes elaboration lowered for process statements (instances share them).
    uint32_t process_codes = 0;

    SimulationCore();
    SimulationCore(SimulationCore&&) noexcept;
    SimulationCore& operator=(SimulationCore&&) noexcept;
    ~SimulationCore();
};

using ElabResult = std::expected<SimulationCore, std::vector<std::string>>;

// Takes the database out of `design` (leaving it an empty one; files, diagnostics and rule
// overrides stay) and elaborates `top` with the overrides. On an error, `errors` (when given)
// receives each message as data, in the order of the texts, and `reports` (when given) the
// reports that evaluations made before the elaboration stopped.
ElabResult elaborate(sema::Design& design, std::string_view top, const GenericOverrides& overrides,
                     std::vector<SimError>* errors = nullptr,
                     std::vector<kernel::ReportEntry>* reports = nullptr);

// Elaborates `top` of an analysed design that stays as it is: any number of elaborations, one
// after another or on several threads at once, can share it.
ElabResult elaborate_shared(std::shared_ptr<const sema::Design> design, std::string_view top,
                            const GenericOverrides& overrides,
                            std::vector<SimError>* errors = nullptr,
                            std::vector<kernel::ReportEntry>* reports = nullptr);

// The elaboration proper. `design` holds the analysed database and the file table the
// interpreter locates positions with; the files' line tables go into the result. The
// expressions that instance binding composes go into a layer over the database's expression
// store that the elaboration owns (`Interp::expr_layer`); the database is not changed.
ElabResult elaborate_design(std::shared_ptr<const sema::Design> design,
                            std::vector<FileLines> files, std::string_view top,
                            const GenericOverrides& overrides,
                            const syntax::RuleOverrides& rule_overrides,
                            std::vector<SimError>* errors = nullptr,
                            std::vector<kernel::ReportEntry>* reports = nullptr);

}  // namespace vexa::sim
