#pragma once
// Instantiation statements: which entity and architecture an instance stands for (component
// configurations of the current block configuration, configuration specifications, default
// binding, configuration and direct entity instantiations), and the elaboration of a bound
// instance: its scope, the generics and ports of both association levels, the configuration
// that continues into it and the verification units bound to it.

#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rc.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct BlockConfiguration;
struct ConcInstance;
struct ConcurrentPart;
struct Db;
struct MapAssociation;
}  // namespace vexa::sema

namespace vexa::sim {

struct DeclScope;
struct Elaborator;

// An instance bound to an entity and an architecture. The maps point into the design
// database; absent maps associate by name.
struct BoundInstance {
    sema::DeclId entity;
    sema::DeclId architecture;
    const std::vector<sema::MapAssociation>* generic_map = nullptr;
    const std::vector<sema::MapAssociation>* port_map = nullptr;
    std::shared_ptr<const sema::BlockConfiguration> block_config;  // for the architecture
    std::vector<const sema::ConcurrentPart*> vunits;               // the binding's, in order
};

// What binding decided for one instance: bound, or unbound (a component instance without a
// binding becomes a shell), with the message to give.
struct BindingDecision {
    std::optional<BoundInstance> bound;
    std::optional<std::string> warning;
    std::optional<std::string> error;
};

// The binding of `inst`, whose instance path is `path`, under the block configuration that is
// current (none outside configurations).
BindingDecision decide_binding(const sema::Db& db, const sema::BlockConfiguration* current,
                               const sema::ConcInstance& inst, std::string_view path);
// The same with the path made only for a message.
BindingDecision decide_binding(const sema::Db& db, const sema::BlockConfiguration* current,
                               const sema::ConcInstance& inst,
                               const std::function<std::string()>& path);

// Binds and elaborates one instantiation statement of the statement part whose scope is
// `scope`; every problem becomes an error or warning line of `el`.
void elab_component_binding(Elaborator& el, const sema::ConcInstance& inst,
                            const Rc<DeclScope>& scope);

// Elaborates an instance that binding bound, labelled `inst.label` below `scope`.
void elab_bound_instance(Elaborator& el, const sema::ConcInstance& inst, const Rc<DeclScope>& scope,
                         const BoundInstance& bound);

// The verification units of a design entity's scope: `parts` (those its binding or
// configuration names), then those bound to the scope's path; each elaborated in `scope` as a
// part of `architecture`.
void elab_verification_units(Elaborator& el, std::span<const sema::ConcurrentPart* const> parts,
                             sema::DeclId architecture, const Rc<DeclScope>& scope);

}  // namespace vexa::sim
