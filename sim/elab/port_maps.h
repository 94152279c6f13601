#pragma once
// Ports that elaboration connects through processes of its own. `make_assignment_process` queues
// an implicit process (`target <= value`, woken by the signals the value reads); the process
// pass turns it into code like a process of the source. Ports converted in the formal part
// (`conv(p) => s`) get signals of their own and such processes in each direction; ports
// associated part by part or with aggregates are collapsed onto the signals of the parts, or
// driven piece by piece.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct MapAssociation;
}  // namespace vexa::sema

namespace vexa::sim {

struct DeclScope;
struct Elaborator;

// One side of an implicit assignment: an analysed expression, or a signal (a port or a part of
// one) that no analysed expression names, given by its reference.
struct ImplicitOperand {
    std::optional<sema::ExprId> expr;
    Value signal;       // a Signal value, when `expr` is none
    sema::DeclId decl;  // the port `signal` belongs to
    sema::TypeId ty;
    sema::Span span;

    static ImplicitOperand of_expr(sema::ExprId e);
    static ImplicitOperand of_signal(Value signal, sema::DeclId decl, sema::TypeId ty,
                                     sema::Span span);
};

// The body of an implicit process: `target <= value`, after a wait on `reads` when `wait_first`.
struct ImplicitAssignment {
    ImplicitOperand target;
    ImplicitOperand value;
    std::vector<sema::ExprId> reads;  // the signal names an expression value reads, each once
    bool wait_first = false;
};

// Queues the process `name` that assigns `value` to `target`. The value's names are looked up
// in `read_scope` when given, else in `scope`, where the target is. With `start_with_wait` and
// an initial value the process first waits for a signal the value reads (the initial value
// stands for the first assignment); otherwise it runs once at initialization and then whenever
// such a signal changes. `immediate`: it runs in the cycle of the activity it reads.
void make_assignment_process(Elaborator& el, std::string_view name, ImplicitOperand target,
                             ImplicitOperand value, const Rc<DeclScope>& scope,
                             const Rc<DeclScope>& read_scope, std::optional<Value> initial,
                             bool start_with_wait, bool immediate);

// A port of an instance being connected.
struct PortSite {
    std::string_view instance_path;  // "/top/u1"
    sema::DeclId port;
    Rc<DeclScope> actual_scope;    // where the actuals are evaluated
    Rc<DeclScope> instance_scope;  // where the port's value goes
};

// A port converted in its formal part (`conv(p) => s`; the association has both a formal
// conversion and an actual): the port's own signal and the processes that carry its converted
// value to the actual, and for inout and linkage ports the actual's value back, through a
// driving signal of the port in "{}/_driving". A port of mode in gets an error line.
void elab_port_conversion(Elaborator& el, const PortSite& site, const sema::MapAssociation& m);

// Whether an in port's actual converts one signal name: a call of one argument of a function
// that is not predefined, or a type conversion, of a signal name; or 'STABLE, 'QUIET,
// 'TRANSACTION or 'DELAYED. Its process then runs in the cycle of the signal's activity.
bool actual_converts_signal(const sema::Db& db, sema::ExprId actual, const DeclScope& scope);

// The port collapsed onto the signals of an aggregate actual (`(0 => a, 1 => b)`): one
// reference over them, typed as the port. None, leaving nothing behind, when an element is
// positional, has several choices or `others`, or is not a signal.
std::optional<Rc<SignalRef>> aggregate_port_ref(Elaborator& el, const PortSite& site,
                                                sema::ExprId aggregate);

// The elements and slices of elements of a record port associated in parts take actuals of
// their lengths: false, with the error (the formal's path and both lengths) reported, otherwise.
bool record_pieces_fit(Elaborator& el, const PortSite& site, const sema::MapAssociation& m);

// A port of an unconstrained array type associated in parts takes its index range in the
// direction of its index subtype: false, with the error reported, when a slice of the formal
// designators goes the other way.
bool formal_slices_in_port_direction(Elaborator& el, const PortSite& site, sema::ExprId aggregate);

// A port of mode in with a signal of its own, associated part by part (`p(0) => a and b,
// p(1) => c`): its initial value assembled from the parts' actuals, one process per part.
void drive_port_pieces(Elaborator& el, const PortSite& site, const sema::MapAssociation& m);

// An output port (out, inout, buffer, linkage) whose actual is an expression: for an aggregate
// of signals one process per element that copies the element's part of the port to it; an error
// line otherwise.
void drive_output_actual(Elaborator& el, const PortSite& site, const sema::MapAssociation& m);

}  // namespace vexa::sim
