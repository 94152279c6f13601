#pragma once
// The working state of one elaboration (`Elaborator`) and the walk over the design hierarchy:
// scopes entered, declarative parts elaborated, concurrent statements turned into pending
// processes, and the process pass that declares every process in the kernel design.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/hash_map.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/model.h"
#include "sim/elab/triggers.h"
#include "sim/rc.h"
#include "sim/scope.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct BlockConfiguration;
struct ConcProcess;
struct ConcurrentPart;
struct ConcStmt;
struct Db;
class ExprStore;
}  // namespace vexa::sema

namespace vexa::sim {

struct Code;
struct ImplicitAssignment;
struct Interp;

// One code lowered for a process statement, with what it took from the instance it was lowered
// for: the declarations of its signal rows and the constants it folded in.
struct SharedProcessCode {
    const void* body = nullptr;  // the statement body it was lowered from
    Rc<Code> code;
    std::vector<sema::DeclId> signals;
    std::vector<std::pair<sema::DeclId, Value>> folded;
};

// The process that drives the GUARD signal of a guarded block with its guard expression.
struct GuardProcess {
    sema::DeclId signal;
    sema::ExprId condition;
    sema::Span span;  // the block statement's
};

// A process found by the statement walk, declared in the kernel design by the process pass.
struct PendingProcess {
    // The path name: the scope's path and the label (or _pN), in the scope names' tree.
    Rc<ScopeNames> names;
    kernel::PathId name_id{0};
    const sema::ConcProcess* process = nullptr;  // the analysed statement (the Db outlives it)
    std::optional<GuardProcess> guard;           // instead of `process`
    std::optional<std::string> label;
    std::optional<sema::DeclId> unit;  // the design unit being elaborated
    Rc<DeclScope> scope;
    uint32_t scope_row = 0;
    sema::FileId scope_file{};
    // A process made for a port map or a guard: the initial value of what it assigns, and the
    // scope its assigned expression is read in.
    std::optional<Value> actual_value;
    Rc<DeclScope> actual_scope;
    bool immediate = false;  // runs in the cycle of the activity it reads
    bool from_port_map = false;
    // A process elaboration made (a port map's): its body, instead of `process`.
    std::shared_ptr<const ImplicitAssignment> assignment;

    std::string name() const { return names ? names->path_text(name_id) : std::string(); }
    // Names it `leaf` below the path of `scope`, or by the whole path `text`.
    void name_below(const DeclScope& scope, std::string_view leaf);
    void name_by_text(const DeclScope& scope, std::string_view text);
};

// A port of mode other than in of an elaborated instance: the instance's scope (its path is the
// instance's), the port, and the hierarchy row that was current when it was registered.
struct PortPath {
    Rc<DeclScope> scope;
    sema::DeclId port{};
    uint32_t scope_row = 0;
};

struct Elaborator {
    kernel::KernelDesign design;
    std::vector<PendingProcess> pending_processes;
    std::vector<std::string> errors;
    bool stopped = false;  // too many errors: the rest is not elaborated
    uint32_t instance_depth = 0;  // design entities entered and not left
    // The errors known as data beyond their text, by their index in `errors`.
    std::vector<std::pair<uint32_t, SimError>> error_data;
    std::vector<SignalRow> signal_rows;
    std::vector<std::string> warnings;
    syntax::RuleOverrides rule_overrides;
    std::vector<ElabScope> scopes;
    std::vector<ProcessModel> process_models;
    // The dotted `-g` settings (`take_hier_override` marks the ones instances take).
    std::vector<HierGenericOverride> path_overrides;
    std::optional<sema::DeclId> current_unit;
    Rc<Interp> interp;
    std::shared_ptr<const sema::BlockConfiguration> block_config;
    uint32_t current_scope = 0;
    sema::FileId current_file{};
    // The association of the port being elaborated: its errors name its place.
    std::optional<sema::Span> association_span;

    // Declared signals: each kernel signal's representation and initial value (its shape), the
    // signals a VHDL resolution function resolves, and the split decision per subtype.
    platform::HashMap<kernel::SignalId, kernel::SignalRepr> signal_reprs;
    platform::HashMap<kernel::SignalId, Value> signal_inits;
    platform::HashMap<kernel::SignalId, bool> signal_words;  // stored as 8-byte words
    // The initial values in the signals' byte form, each made on its first use.
    platform::HashMap<kernel::SignalId, std::vector<uint8_t>> initial_images;
    platform::HashSet<kernel::SignalId> resolved_signals;
    platform::HashMap<sema::TypeId, bool> layout_cache;
    // What each function called alone in a wait condition tests: 1 a rising edge, 0 a falling
    // edge, -1 neither (its native implementation says).
    platform::HashMap<sema::DeclId, int8_t> edge_functions;
    // The thread's switch that turns triggers off, looked up once for the elaboration.
    bool no_triggers = triggers_disabled();

    // Output ports of instances, for the default drivers (filled by `register_port_path`, taken
    // by `declare_port_default_drivers` at the end of the process pass). The extra names of ports
    // collapsed onto whole signals go to the design's `port_aliases`, the
    // views of ports made of parts of signals to the design's `port_bindings`.
    std::vector<PortPath> port_paths;

    // The codes of process statements, by the region of their statement body: instances whose
    // folded constants hold the same values share one. `process_codes` counts the codes lowered.
    platform::IdMap<sema::RegionId, std::vector<SharedProcessCode>> shared_codes;
    uint32_t process_codes = 0;

    // Instance binding: the design's expression store, which takes the expressions that compose
    // a component's port map with its binding's.
    sema::ExprStore* expr_store = nullptr;

    // The scope tree whose nodes have nodes in the design's `names` (by node, UINT32_MAX for
    // none yet): names below a scope are made from its node, not its whole text.
    Rc<ScopeNames> mapped_names;
    std::vector<kernel::PathId> design_paths;

    Elaborator(Rc<Interp> interp, syntax::RuleOverrides rule_overrides);
    ~Elaborator();
    const sema::Db& db() const;
};

// Errors after which an elaboration stops.
inline constexpr size_t kMaxElaborationErrors = 100;
// Design entities nested in one another beyond which an elaboration stops (a recursive
// instantiation without end).
inline constexpr uint32_t kMaxInstanceDepth = 20000;
// The stack an elaboration keeps free below an instance it enters.
inline constexpr size_t kElaborationStackReserve = size_t{2} << 20;

// Records an error of the instance, process or object at `path` (its text "{path}: {message}"),
// with the path and message as data.
void add_error(Elaborator& el, std::string path, std::string message);
// The same with the place of the port association being elaborated, when there is one, in the
// error's data.
void add_port_error(Elaborator& el, std::string path, std::string message);

// The node of the design's `names` that names the node `id` of the scope tree `names`.
kernel::PathId design_path(Elaborator& el, const Rc<ScopeNames>& names, kernel::PathId id);
// The node of the design's `names` that the names declared in `scope` hang below: its path's,
// or the lead node ("/s") for a scope of the empty path.
kernel::PathId design_parent(Elaborator& el, const DeclScope& scope);

// Whether `file` is one of the design's marked (protected) files, whose scopes, signals and
// processes are hidden.
bool is_marked_file(const sema::Db& db, sema::FileId file);

// Enters a new scope row under the current one and makes it current; returns the row that was
// current, which the caller restores when it leaves the region. The row is hidden below a
// hidden row, while a marked file is current, or for a design entity whose architecture is in
// a marked file.
uint32_t enter_scope(Elaborator& el, std::string_view name, const Rc<DeclScope>& scope, ScopeKind kind,
                     std::optional<std::pair<uint32_t, uint32_t>> position);

// The declarations and then the statements of an entity or architecture, in `scope`, in the
// current hierarchy row.
void elab_block(Elaborator& el, sema::DeclId unit, const Rc<DeclScope>& scope);

// The chosen alternative of an if- or case-generate statement (none: nothing is elaborated),
// in a scope named by the statement's label under `parent`; first the check that the block
// configuration names only alternatives the statement has.
void elab_generate_alternative(Elaborator& el, std::string_view label,
                               std::pair<uint32_t, uint32_t> span,
                               const sema::ConcurrentPart* chosen,
                               const std::optional<std::string>& chosen_label,
                               std::span<const std::optional<std::string>> labels,
                               const Rc<DeclScope>& parent);

// Makes the block configuration that applies to the block or for-generate iteration `label`
// (with `index` when `for_generate`) current; returns the one that was.
std::shared_ptr<const sema::BlockConfiguration> select_block_config(Elaborator& el,
                                                                    std::string_view label,
                                                                    bool for_generate,
                                                                    int64_t index,
                                                                    const Rc<DeclScope>& scope);

// The declarations of a region, in order, into `scope`; failures go to `errors`.
void elab_declarations(Elaborator& el, std::span<const sema::DeclId> decls,
                       const Rc<DeclScope>& scope);

// The statement part of a region; processes become pending processes.
void elab_concurrent_statements(Elaborator& el, std::span<const sema::ConcStmt> stmts,
                                const Rc<DeclScope>& scope);

// Packages, the top's scope, generics, ports, declarations and statements.
void elaborate_top(Elaborator& el, sema::DeclId entity, sema::DeclId architecture,
                   const GenericOverrides& overrides,
                   std::shared_ptr<const sema::BlockConfiguration> block_config);

// What the process pass hands on: the kernel design, the hierarchy and the process models.
struct ElaboratedProcesses {
    kernel::KernelDesign design;
    std::vector<ElabScope> scopes;
    std::vector<ProcessModel> process_models;
    uint32_t process_codes = 0;
};

// Declares every pending process in the kernel design and takes the design, the hierarchy and
// the models out of `el`; the collected errors instead when there are any.
std::expected<ElaboratedProcesses, std::vector<std::string>> elaborate_processes(Elaborator& el);

// Puts the warnings and then the interpreter's pending reports into the new kernel's report list
// (a Failure among them sets its stop flag); the number of entries the list then holds.
uint32_t hand_over_elaboration_reports(kernel::KernelState& state,
                                       std::vector<std::string> warnings, Interp& interp);

}  // namespace vexa::sim
