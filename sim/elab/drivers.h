#pragma once
// The drivers of a process at elaboration: which parts of which signals it drives (driver
// groups) and where (driver sites), the check of targets against mode views, the initial values
// of drivers that differ from their signal's, the recognition of a process that only copies one
// signal into another, and the declaration of a process in the kernel design.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/hash_map.h"
#include "sim/elab/model.h"
#include "sim/rc.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct AssignTarget;
struct Code;
struct DeclScope;
struct Elaborator;
struct Interp;
struct PendingProcess;
struct SignalRef;
class Value;

// The byte ranges of one signal that a process drives, in the order its targets named them
// (neither sorted nor merged: the kernel does that).
struct DriverGroup {
    kernel::SignalId signal{};
    std::vector<kernel::ByteRange> ranges;
};

// A driver's initial value when it differs from its signal's: the bytes of a whole value.
struct DriverInit {
    kernel::SignalId signal{};
    std::vector<uint8_t> bytes;  // the bytes [lo, lo + size) of the signal's value
    uint32_t lo = 0;
};

struct DriverGroups {
    std::vector<DriverGroup> groups;
    std::vector<DriverSite> sites;
};

using SharedReprs = std::shared_ptr<const platform::HashMap<kernel::SignalId, kernel::SignalRepr>>;

// What `add_process` declares.
struct ProcessSetup {
    std::vector<DriverGroup> drivers;
    std::vector<DriverInit> inits;
    std::vector<std::vector<kernel::SignalPart>> wait_parts;  // per wait statement
    std::vector<kernel::SignalPart> sensitivity;              // the sensitivity list
    std::vector<std::optional<kernel::Trigger>> wait_triggers;
    std::string label;  // "" for a process without one
    std::optional<kernel::Trigger> trigger;  // the process's own
    SharedReprs shared_reprs;
    Rc<Interp> interp;
    Rc<Code> code;
    std::vector<Value> signal_rows;  // what the code's signal rows name in this instance
    Rc<DeclScope> scope;
    std::optional<sema::RegionId> region;
    bool has_static_set = false;
    bool has_psl = false;
    bool single_static_wait = false;
    bool has_sensitivity_list = false;
    bool explicit_sensitivity = false;
    // The body may wait in a procedure it calls (a concurrent procedure call): the set is waited
    // on at the body's end only, so the kernel does not watch it all the time.
    bool waits_in_calls = false;
};

// What `add_signal_copy_process` declares: a kernel process that copies `source` into `target`
// whenever a signal of `set_parts` changes (and `trigger` holds, when there is one), after
// `delay` femtoseconds, by transport delay or inertial delay.
struct CopySetup {
    std::vector<DriverInit> inits;
    std::vector<kernel::SignalPart> set_parts;
    kernel::SignalId target{};
    uint32_t size = 0;
    kernel::SignalId source{};
    bool skip_once = false;
    uint64_t delay = 0;
    bool transport = false;
    std::optional<kernel::Trigger> trigger;
};

// The parts the targets name, grouped per signal, and where each is assigned; the drivers of a
// port split into an effective and a driving signal go to the driving one (unless immediate).
DriverGroups driver_groups(Elaborator& el, const PendingProcess& p,
                           std::span<const AssignTarget> targets);

// The driving signal in place of each port signal that has one (`driving_substitutes`).
void substitute_driving_signals(const Interp& interp, DriverGroups& drivers);

// The driver groups of a process that drives the signals of a reference: each leaf signal, or
// the part of it the reference's view selects. No driving signal replaces them.
DriverGroups signal_driver_groups(Elaborator& el, const SignalRef& r);
// The initial values of those drivers: `init` as the whole signal's (also when the reference
// selects a part), or placed in the signal's initial value at the part a view selects. None for
// a reference over several signals.
std::vector<DriverInit> signal_driver_inits(Elaborator& el, const SignalRef& r, const Value& init);

// Error lines for targets that drive an element of a port that its mode view makes `in`.
void check_mode_view_targets(Elaborator& el, const PendingProcess& process,
                             std::span<const AssignTarget> targets);

// The initial values of the process's drivers that differ from their signals'.
std::vector<DriverInit> driver_inits(Elaborator& el, const PendingProcess& p,
                                     std::span<const AssignTarget> targets);

// The results of the process pass that the copy recognition reads.
struct CopyFacts {
    std::span<const DriverGroup> groups;
    std::span<const DriverInit> inits;
    std::span<const kernel::SignalPart> sensitivity;
    std::span<const std::vector<kernel::SignalPart>> wait_parts;
    const platform::HashMap<kernel::SignalId, kernel::SignalRepr>* reprs = nullptr;
    const sema::Db* db = nullptr;
    const kernel::Trigger* trigger = nullptr;       // the process's own
    const kernel::Trigger* wait_trigger = nullptr;  // its one wait's
    bool has_sensitivity_list = false;
    bool postponed = false;
    bool has_psl = false;
    std::span<const Value> signal_rows;  // the process's, for code with signal rows
};

// A body that only copies one signal into another of the same representation and size, whose
// subtype holds every value of the source's, as a copy process: woken by its sensitivity list
// or by its one wait on the source, or on an edge of a clock (`if rising_edge(clk) then y <= a;
// end if;` or `wait until rising_edge(clk); y <= a;` with a trigger), with a constant delay and
// no rejection limit.
std::optional<CopySetup> recognise_signal_copy(const Code& code, const CopyFacts& facts);

// A process's name: the node `id` of the scope names' tree `names`, and its node in the design's
// names.
struct ProcessName {
    Rc<ScopeNames> names;
    kernel::PathId id{0};
    kernel::PathId design_id{0};
};
ProcessName process_name(Elaborator& el, const PendingProcess& p);

// Declare a process in the kernel design; both return its ProcessId.
kernel::ProcessId add_process(kernel::KernelDesign& design, const ProcessName& name,
                              bool postponed, ProcessSetup setup);
kernel::ProcessId add_signal_copy_process(kernel::KernelDesign& design, const ProcessName& name,
                                          const CopySetup& setup);

}  // namespace vexa::sim
