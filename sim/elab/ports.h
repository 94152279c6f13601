#pragma once
// Instance elaboration: one component, entity or block instance gets its generic values and its
// ports connected, each port collapsed onto its actual's signals or given a signal of its own
// that implicit processes feed; and the records that later passes read about collapsed ports
// (output ports, extra signal names, partial-port views).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rc.h"
#include "sim/scope.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct MapAssociation;
}

namespace vexa::sim {

struct Elaborator;
struct SignalRange;
struct SignalRef;

// The entry of one formal generic: skipped (a generic that is not a constant: type, subprogram,
// package), or the actual of the generic map (none: `open` or not associated) with the scope
// the actual is evaluated in.
struct GenericEntry {
    std::optional<sema::ExprId> actual;
    Rc<DeclScope> scope;
    bool skip = false;
};

// Gives the instance whose scope is `instance_scope` (a child of `actual_scope`; its path is the
// instance path) its generic values (`generics` with one entry each, same order) and then
// connects its `ports` as `port_map` associates them; port actuals are evaluated and looked up in
// `actual_scope`. Every problem is an error line of `el` that begins with the instance path;
// none stops the instance. Used for component and entity instances and for block headers.
void elab_instance_ports(Elaborator& el, std::span<const sema::DeclId> generics,
                         std::span<const GenericEntry> entries, std::span<const sema::DeclId> ports,
                         std::span<const sema::MapAssociation> port_map,
                         const Rc<DeclScope>& actual_scope, const Rc<DeclScope>& instance_scope);

// Records `port` of the instance whose scope is `scope` as an output port when its mode is not in.
void register_port_path(Elaborator& el, sema::DeclId port, const Rc<DeclScope>& scope);

// A port whose value in `scope` covers parts of signals gets a partial-port view (the design's
// port bindings), laid out over the bytes it covers, so that recordings show it by its name.
void bind_port_value(Elaborator& el, sema::DeclId port, const Rc<DeclScope>& scope);

// The byte ranges a signal reference covers, appended to `out` in element order; the element
// unit (1 for signals of byte elements, 8 for word elements), or none when the reference has
// gaps, overlaps or a signal the elaborator does not know.
std::optional<uint32_t> collect_signal_ranges(const Elaborator& el, const SignalRef& ref,
                                              std::vector<SignalRange>& out);

}  // namespace vexa::sim
