#pragma once
// Signals reached through handles, for code that runs without an interpreter frame (a procedure
// body inside a chain of direct calls): a handle is the address of a signal reference kept alive
// for the run, an element path the address of a pinned part list. The runtime functions read a
// signal or its 'EVENT, drive it, and collect the sensitivity set of a wait, which `SensMake`
// interns in the kernel.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit

namespace vexa::sim {

struct FlatLayout;

// A part of a signal named from its handle: the places applied in order, the layout of a
// record-valued part, the part's type and the delay mechanism of a drive (1 transport).
struct PinnedPath {
    std::vector<Place> places;
    std::shared_ptr<const FlatLayout> layout;
    TypeId ty{};
    uint8_t transport = 0;
};

// The handle of `r`: the address of the reference, kept alive until `clear_signal_pins` (the end
// of the run's interpreter). The same reference gives the same handle.
uint64_t pin_signal_handle(const Rc<SignalRef>& r);
// The handle of the signal that Signal value `v` holds.
uint64_t pin_signal_value(const Value& v);
// The Signal value behind handle `h`; none when no pin made it.
std::optional<Value> pinned_signal(uint64_t h);
// The address of a pinned copy of `p`, 8-aligned (bit 0 is free for a flag); equal paths share one.
uint64_t pin_signal_path(const PinnedPath& p);
// Drops every pinned reference and path of this thread.
void clear_signal_pins();

// The sensitivity entries a wait collected (`vexa_rt_sens_add`) so far in this entry; emptied by
// `vexa_rt_sens_make`.
std::vector<kernel::SignalPart>& pending_sensitivity();

// Binds the runtime functions of this module.
void add_sig_handle_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

extern "C" {
// The integer value of the signal behind handle `h`; with an element path `path` (0: none), of
// the part it names; with `last` 1 the value before its last event. Anything but an integer
// bails out; a read error fails the process.
uint64_t vexa_rt_sig_h_read(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t last, uint64_t,
                            uint64_t, uint64_t) noexcept;
// Copies the `len` bytes of the byte-array signal behind `h` (with `last` 1, its value before its
// last event) to `to`. Another length or a value not of bytes bails out.
uint64_t vexa_rt_sig_h_fetch(vexa::jit::RtContext* ctx, uint64_t h, uint64_t last, uint64_t to, uint64_t len,
                             uint64_t, uint64_t) noexcept;
// The handle of slice `left` to `right` (`up` 1) or downto of the signal behind `h`, the same for
// the same bounds; bounds outside the signal bail out.
uint64_t vexa_rt_sig_h_slice(vexa::jit::RtContext* ctx, uint64_t h, uint64_t left, uint64_t right, uint64_t up,
                             uint64_t, uint64_t) noexcept;
// 1 when the signal behind `h` has an event in this cycle, else 0.
uint64_t vexa_rt_sig_h_event(vexa::jit::RtContext* ctx, uint64_t h, uint64_t, uint64_t, uint64_t, uint64_t,
                             uint64_t) noexcept;
// Drives the whole signal behind `h` with integer `value` after `delay` fs, the target of type
// `ty`, transport when the low byte of `flags` is 1. A negative delay fails the process.
uint64_t vexa_rt_sig_h_drive(vexa::jit::RtContext* ctx, uint64_t h, uint64_t value, uint64_t delay, uint64_t ty,
                             uint64_t flags, uint64_t) noexcept;
// Drives the part that element path `path` names with integer `value` after `delay` fs.
uint64_t vexa_rt_sig_h_drive_path(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t value,
                                  uint64_t delay, uint64_t, uint64_t) noexcept;
// Adds the element of integer `value` after `delay` fs to the pending waveform. 0.
uint64_t vexa_rt_wave_add(vexa::jit::RtContext* ctx, uint64_t value, uint64_t delay, uint64_t, uint64_t, uint64_t,
                          uint64_t) noexcept;
// Drives the whole signal behind `h` (the part `path` names, 0 for the whole) with the pending
// waveform and empties it; the target of type `ty` (unused with a path), transport when `flags`
// is 1. Delays that are negative or do not ascend fail the process with the interpreter's text.
uint64_t vexa_rt_sig_h_drive_wave(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t ty, uint64_t flags,
                                  uint64_t, uint64_t) noexcept;
// Adds the signal behind `h` (the part `path` names, 0 for the whole) to the pending sensitivity
// set: one whole-signal entry per leaf of a composite reference, else the part's bytes. 0.
uint64_t vexa_rt_sens_add(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t, uint64_t, uint64_t,
                          uint64_t) noexcept;
// The kernel trigger of an edge of the signal behind `h` (`kind` 1 rising, 0 falling) as a wait's
// flags take it: 8 | the trigger << 32; 0 when the signal is no whole std_ulogic (no trigger).
uint64_t vexa_rt_sig_h_trigger(vexa::jit::RtContext* ctx, uint64_t h, uint64_t kind, uint64_t, uint64_t, uint64_t,
                               uint64_t) noexcept;
// The handle of the part of the signal behind `h` that the field path `path` names: the same
// handle for the same pair; 0, failing the process, when the part cannot be selected.
uint64_t vexa_rt_sig_h_sub(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
// The handle of element `index` of the array signal behind `h`: the same handle for the same
// pair; 0, bailing out without failing (the interpreter then makes the operation and reports
// it), when the signal has no such element.
uint64_t vexa_rt_sig_h_elem(vexa::jit::RtContext* ctx, uint64_t h, uint64_t index, uint64_t, uint64_t, uint64_t,
                            uint64_t) noexcept;
// The drive of the part at `path` (a pinned path, its value's ascending flag in bit 0) of the
// signal behind `h` with a byte array: `len` bytes at `bytes`, left bound `left`, after `delay`
// fs. A value of another length than the part's bails out before any effect (the interpreter
// makes the operation and reports it); the interpreter's other errors fail the process. 0.
uint64_t vexa_rt_sig_h_drive8(vexa::jit::RtContext* ctx, uint64_t h, uint64_t path, uint64_t bytes, uint64_t left,
                              uint64_t len, uint64_t delay) noexcept;
// The kernel sensitivity set of the pending entries, interned; -1 when there are none.
uint64_t vexa_rt_sens_make(vexa::jit::RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
}
