#pragma once
// Port values after their signals exist: the value of a port map actual at time zero, the bytes
// of the kernel signals that a port's default value sets, the bytes of a mode-view port that
// are inputs of its entity, and the byte ranges of the kernel signals a reference covers.

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/rc.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct DeclScope;
struct Elaborator;
struct SignalRange;

// The actual `actual` (written in `scope`) at time zero: every signal it reads stands for its
// initial value. None when it reads a signal that is not one whole kernel signal, or fails.
std::optional<Value> elab_port_actual(Elaborator& el, sema::ExprId actual,
                                      const Rc<DeclScope>& scope);

// The bytes that a port's default value sets in one kernel signal, from byte `offset`.
struct PortPart {
    uint64_t offset = 0;
    kernel::SignalId signal{};
    std::vector<uint8_t> bytes;
};

// The default value of `port` (its `default_expr` fitted to `ty`, else the default of `ty`)
// split over the kernel signals that hold the port in `scope`; the last part of a composite
// reference first. Empty when the port is not a signal there or its default does not evaluate.
std::vector<PortPart> port_default_parts(Elaborator& el, sema::DeclId port,
                                         const Rc<DeclScope>& scope, sema::TypeId ty,
                                         std::optional<sema::ExprId> default_expr);

// Appends the byte ranges of the record port `ref` (holding `value` of type `ty`) that the mode
// view `view` (`converse`: seen from the other side) makes inputs of the port's entity.
void view_input_parts(const Elaborator& el, const SignalRef& ref, const Value& value,
                      sema::TypeId ty, sema::DeclId view, bool converse,
                      std::vector<SignalRange>& out);
// The same for a record held in one kernel signal from byte `start`.
void view_input_parts_of_record(const Elaborator& el, kernel::SignalId signal,
                                kernel::SignalRepr repr, const Value& value, sema::TypeId ty,
                                sema::DeclId view, bool converse, uint32_t start,
                                std::vector<SignalRange>& out);

// Appends, per kernel signal that `ref` covers (part by part), the byte range it occupies there,
// its length that of `value`'s part encoded; signals the elaborator did not declare add nothing.
void measure_signal_ranges(const Elaborator& el, const SignalRef& ref, const Value& value,
                           std::vector<SignalRange>& out);

}  // namespace vexa::sim
