#include "sim/jit/sig_handles.h"

#include <array>
#include <cstring>
#include <deque>
#include <exception>
#include <unordered_map>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "sim/code.h"
#include "sim/interp/signals.h"
#include "sim/interp/switches.h"
#include "sim/interp/types.h"
#include "sim/jit/param_wave.h"
#include "sim/jit/runtime.h"
#include "sim/signal_ref.h"

namespace vexa::sim {

namespace {

struct Pins {
    std::unordered_map<const SignalRef*, Value> refs;  // Signal values, which keep them
    std::deque<PinnedPath> paths;  // stable addresses
    std::vector<kernel::SignalPart> sensitivity;
    std::vector<WaveValue> waveform;
    std::unordered_map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> subs;  // handle: (path, part's handle)
    std::unordered_map<uint64_t, std::vector<std::pair<int64_t, uint64_t>>> elems;  // handle: (index, element's)
    struct Slice {
        int64_t left, right;
        uint64_t up, sub;
    };
    std::unordered_map<uint64_t, std::vector<Slice>> slices;  // handle: the slices' handles
};
thread_local Pins t_pins;

bool same_path(const PinnedPath& a, const PinnedPath& b) {
    return a.places == b.places && a.layout == b.layout && a.ty == b.ty && a.transport == b.transport;
}

const SignalRef* handle_ref(uint64_t h) { return reinterpret_cast<const SignalRef*>(h); }
const PinnedPath* path_of(uint64_t p) { return reinterpret_cast<const PinnedPath*>(p & ~uint64_t{7}); }

uint64_t bail(jit::RtContext* ctx) {
    ctx->bail_out = 1;
    return 0;
}

// The process fails on `error`; the caller's position places it.
uint64_t fail(jit::RtContext* ctx, RtState& st, std::string error) {
    st.failed = true;
    st.error = std::move(error);
    ctx->bail_out = 1;
    return 0;
}

// The state of an entry that can reach the kernel and the interpreter; null when it has none.
RtState* running(jit::RtContext* ctx) {
    auto* st = static_cast<RtState*>(ctx->state);
    return st && st->exec && st->frame ? st : nullptr;
}

uint64_t keep_fault(jit::RtContext* ctx, RtState& st) {
    st.fault = std::current_exception();
    return bail(ctx);
}

// The drive of the part at `places` of the signal behind `h`: the process fails on a negative
// delay and on the interpreter's errors of the drive; `effect` is set first.
uint64_t drive(jit::RtContext* ctx, uint64_t h, std::span<const Place> places, TypeId ty, Value value, int64_t delay,
               bool transport) {
    RtState* st = running(ctx);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        st->effect = true;
        const kernel::DelayMechanism m =
            transport ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial();
        std::expected<void, std::string> done =
            drive_signal_after(*st->exec, *handle_ref(h), places, ty, std::move(value), delay, m, *st->frame);
        if (!done) return fail(ctx, *st, std::move(done.error()));
        return 0;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

// One or two elements of ascending delays onto a whole scalar signal the process drives, values
// inside subtype `ty`: scheduled on the process's driver at once. False, with nothing done, for
// any other drive (the general drive makes it and reports what is wrong with it).
bool drive_scalar_wave(RtState& st, const SignalRef& r, TypeId ty, const std::vector<WaveValue>& w, bool transport) {
    namespace k = vexa::kernel;
    const size_t n = w.size();
    if (r.parts || r.view || n < 1 || n > 2 || !st.exec || !st.frame || !ty.valid()) return false;
    ExecCtx& ex = *st.exec;
    auto range = cached_scalar_range(ex, ty, *st.frame);
    if (!range || range->fast_kind != 3) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!w[i].value.is_int()) return false;
        const int64_t v = w[i].value.int_value();
        if (v < range->fast_a || v > range->fast_b) return false;
    }
    SignalId signal = r.id;
    const uint32_t* driver_index = ex.process.process_drivers.get(signal);
    if (!driver_index)
        if (const SignalId* sub = ex.interp.driving_substitutes.get(signal)) {
            signal = *sub;
            driver_index = ex.process.process_drivers.get(signal);
        }
    if (!driver_index || k::idx(signal) >= ex.kernel.signals.size()) return false;
    const k::SignalRepr repr = ex.kernel.signals[k::idx(signal)].repr;
    std::array<std::array<uint8_t, 8>, 2> bytes;
    size_t width = 0;
    for (size_t i = 0; i < n; ++i)
        width = scalar_wave_bytes(repr, static_cast<uint64_t>(w[i].value.int_value()), bytes[i].data());
    if (width == 0) return false;
    const k::DriverId driver{*driver_index};
    const k::DelayMechanism m = transport ? k::DelayMechanism::transport() : k::DelayMechanism::inertial();
    if (n == 1 && !transport && w[0].delay == 0) {
        k::drive_zero_delay(ex.kernel, driver, std::span<const uint8_t>(bytes[0].data(), width));
    } else if (n == 1 && w[0].delay != 0) {
        k::schedule_value(ex.kernel, driver, std::span<const uint8_t>(bytes[0].data(), width),
                          static_cast<uint64_t>(w[0].delay), m);
    } else {
        std::array<k::WaveformElement, 2> e;
        for (size_t i = 0; i < n; ++i)
            e[i] = {k::ValueBuf(std::span<const uint8_t>(bytes[i].data(), width)), static_cast<uint64_t>(w[i].delay)};
        k::schedule_waveform(ex.kernel, driver, std::span<k::WaveformElement>(e.data(), n), m, std::nullopt);
    }
    return true;
}

// The drive of the pending waveform, emptied however it ends.
uint64_t drive_waveform(jit::RtContext* ctx, uint64_t h, std::span<const Place> places, TypeId ty, bool transport) {
    std::vector<WaveValue>& w = t_pins.waveform;
    struct Empty {
        std::vector<WaveValue>& w;
        ~Empty() { w.clear(); }
    } empty{w};
    RtState* st = running(ctx);
    if (!st || !h || w.empty()) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        st->effect = true;
        // The interpreter's checks of the delays, in its words.
        for (size_t k = 0; k < w.size(); ++k) {
            if (w[k].delay < 0)
                return fail(ctx, *st, fmt::format("negative delay {} in a signal assignment",
                                                  format_delay(w[k].delay)));
            if (k > 0 && w[k].delay <= w[k - 1].delay)
                return fail(ctx, *st,
                            fmt::format("the delays of a waveform's elements must ascend: {} after {}",
                                        format_delay(w[k].delay), format_delay(w[k - 1].delay)));
        }
        if (places.empty() && drive_scalar_wave(*st, *handle_ref(h), ty, w, transport)) return 0;
        const kernel::DelayMechanism m =
            transport ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial();
        std::expected<void, std::string> done = drive_signal(*st->exec, *handle_ref(h), places, ty, w, m, *st->frame);
        if (!done) return fail(ctx, *st, std::move(done.error()));
        return 0;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

}  // namespace

uint64_t pin_signal_handle(const Rc<SignalRef>& r) {
    const SignalRef* at = r.get();
    if (!t_pins.refs.contains(at)) t_pins.refs.emplace(at, Value::of_signal(r));
    return reinterpret_cast<uint64_t>(at);
}

uint64_t pin_signal_value(const Value& v) {
    const SignalRef* at = &v.signal();
    t_pins.refs.try_emplace(at, v);
    return reinterpret_cast<uint64_t>(at);
}

std::optional<Value> pinned_signal(uint64_t h) {
    auto it = t_pins.refs.find(handle_ref(h));
    if (it == t_pins.refs.end()) return std::nullopt;
    return it->second;
}

uint64_t pin_signal_path(const PinnedPath& p) {
    for (const PinnedPath& q : t_pins.paths)
        if (same_path(p, q)) return reinterpret_cast<uint64_t>(&q);
    t_pins.paths.push_back(p);
    return reinterpret_cast<uint64_t>(&t_pins.paths.back());
}

void clear_signal_pins() {
    t_pins.refs.clear();
    t_pins.paths.clear();
    t_pins.sensitivity.clear();
    t_pins.waveform.clear();
    t_pins.subs.clear();
    t_pins.elems.clear();
    t_pins.slices.clear();
}

std::vector<kernel::SignalPart>& pending_sensitivity() { return t_pins.sensitivity; }

void add_sig_handle_symbols(jit::RuntimeSymbols& s) {
    auto row = [&](OpKind op, const char* name, auto* fn) {
        s.table.push_back({static_cast<uint8_t>(op), name, reinterpret_cast<uint64_t>(fn)});
    };
    row(OpKind::SigHRead, "vexa_rt_sig_h_read", &vexa_rt_sig_h_read);
    row(OpKind::SigHFetch, "vexa_rt_sig_h_fetch", &vexa_rt_sig_h_fetch);
    row(OpKind::SigHEvent, "vexa_rt_sig_h_event", &vexa_rt_sig_h_event);
    row(OpKind::SigHDrive, "vexa_rt_sig_h_drive", &vexa_rt_sig_h_drive);
    row(OpKind::SigHDrivePath, "vexa_rt_sig_h_drive_path", &vexa_rt_sig_h_drive_path);
    row(OpKind::SensAdd, "vexa_rt_sens_add", &vexa_rt_sens_add);
    row(OpKind::SensMake, "vexa_rt_sens_make", &vexa_rt_sens_make);
    row(OpKind::SigHTrigger, "vexa_rt_sig_h_trigger", &vexa_rt_sig_h_trigger);
    row(OpKind::WaveAdd, "vexa_rt_wave_add", &vexa_rt_wave_add);
    row(OpKind::SigHDriveWave, "vexa_rt_sig_h_drive_wave", &vexa_rt_sig_h_drive_wave);
    row(OpKind::SigHSub, "vexa_rt_sig_h_sub", &vexa_rt_sig_h_sub);
    row(OpKind::SigHElem, "vexa_rt_sig_h_elem", &vexa_rt_sig_h_elem);
    row(OpKind::SigHSlice, "vexa_rt_sig_h_slice", &vexa_rt_sig_h_slice);
    row(OpKind::SigHDrive8, "vexa_rt_sig_h_drive8", &vexa_rt_sig_h_drive8);
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

extern "C" uint64_t vexa_rt_sig_h_read(RtContext* ctx, uint64_t h, uint64_t path, uint64_t last, uint64_t,
                                       uint64_t, uint64_t) noexcept {
    RtState* st = running(ctx);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        // A whole std_ulogic or integer signal: its byte or word straight from the kernel.
        const SignalRef& r = *handle_ref(h);
        const auto& k = st->exec->kernel;
        if (!path && !r.parts && !r.view && vexa::kernel::idx(r.id) < k.signal_ids) {
            const vexa::kernel::KernelSignal& s = k.signals[vexa::kernel::idx(r.id)];
            const std::span<const uint8_t> image =
                (last == 1 ? vexa::kernel::signal_previous(k, s) : vexa::kernel::signal_value(k, s)).bytes();
            if (s.repr.kind == vexa::kernel::ReprKind::Logic && s.repr.count == 1 && image.size() == 1) return image[0];
        }
        EvalResult v = last == 1 ? read_signal_alt_buffer(*st->exec, *handle_ref(h)) : read_signal(*st->exec, *handle_ref(h));
        if (v && path)
            for (const Place& p : path_of(path)->places) {
                v = select_value_place(*v, p);
                if (!v) break;
            }
        if (!v) return fail(ctx, *st, std::move(v.error()));
        if (!v->is_int()) return bail(ctx);
        return static_cast<uint64_t>(v->int_value());
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_fetch(RtContext* ctx, uint64_t h, uint64_t last, uint64_t to, uint64_t len,
                                        uint64_t, uint64_t) noexcept {
    RtState* st = running(ctx);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        EvalResult v = last == 1 ? read_signal_alt_buffer(*st->exec, *handle_ref(h)) : read_signal(*st->exec, *handle_ref(h));
        if (!v) return fail(ctx, *st, std::move(v.error()));
        if (!v->is_array() || !v->array().elems.is_bytes() || v->array().length() != len) return bail(ctx);
        if (len) std::memcpy(reinterpret_cast<uint8_t*>(to), v->array().elems.bytes.data(), len);
        return 0;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

// Mode 0: 'EVENT; mode 1: 'LAST_EVENT of a whole scalar signal (TIME'HIGH before any event).
extern "C" uint64_t vexa_rt_sig_h_event(RtContext* ctx, uint64_t h, uint64_t mode, uint64_t, uint64_t, uint64_t,
                                        uint64_t) noexcept {
    RtState* st = running(ctx);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        if (mode == 1) {
            const SignalRef& r = *handle_ref(h);
            const auto& k = st->exec->kernel;
            if (r.parts || r.view || vexa::kernel::idx(r.id) >= k.signal_ids) return bail(ctx);
            const uint64_t last = k.signals[vexa::kernel::idx(r.id)].last_event_time;
            return last == vexa::kernel::kNever ? vexa::kernel::kTimeHigh : k.now - last;
        }
        return signal_event(*st->exec, *handle_ref(h)) ? 1 : 0;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_drive(RtContext* ctx, uint64_t h, uint64_t value, uint64_t delay, uint64_t ty,
                                        uint64_t flags, uint64_t) noexcept {
    return drive(ctx, h, {}, TypeId{static_cast<uint32_t>(ty)}, Value::of_int(static_cast<int64_t>(value)),
                 static_cast<int64_t>(delay), (flags & 0xff) == 1);
}

extern "C" uint64_t vexa_rt_sig_h_drive_path(RtContext* ctx, uint64_t h, uint64_t path, uint64_t value,
                                             uint64_t delay, uint64_t, uint64_t) noexcept {
    if (!path || !h || !running(ctx)) return bail(ctx);
    const PinnedPath& p = *path_of(path);
    return drive(ctx, h, p.places, p.ty, Value::of_int(static_cast<int64_t>(value)), static_cast<int64_t>(delay),
                 p.transport == 1);
}

extern "C" uint64_t vexa_rt_wave_add(RtContext* ctx, uint64_t value, uint64_t delay, uint64_t, uint64_t, uint64_t,
                                     uint64_t) noexcept {
    try {
        t_pins.waveform.push_back({Value::of_int(static_cast<int64_t>(value)), static_cast<int64_t>(delay)});
        return 0;
    } catch (...) {
        t_pins.waveform.clear();
        auto* st = static_cast<RtState*>(ctx->state);
        if (!st) return bail(ctx);
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_drive_wave(RtContext* ctx, uint64_t h, uint64_t path, uint64_t ty, uint64_t flags,
                                             uint64_t, uint64_t) noexcept {
    if (!path)
        return drive_waveform(ctx, h, {}, TypeId{static_cast<uint32_t>(ty)}, (flags & 0xff) == 1);
    const PinnedPath& p = *path_of(path);
    return drive_waveform(ctx, h, p.places, p.ty, (flags & 0xff) == 1);
}

extern "C" uint64_t vexa_rt_sens_add(RtContext* ctx, uint64_t h, uint64_t path, uint64_t, uint64_t, uint64_t,
                                     uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    std::vector<vexa::kernel::SignalPart>& parts = pending_sensitivity();
    // A wait that leaves while it collects its set starts the next one empty.
    auto leave = [&] {
        parts.clear();
        return bail(ctx);
    };
    if (!st || !st->exec || !h) return leave();
    try {
        const SignalRef& r = *handle_ref(h);
        // As the interpreter's wait collects its set: the leaves of a composite whole, else the
        // part's bytes (the whole signal when the part has no byte range of its own).
        if (r.parts) {
            std::vector<SignalId> ids;
            collect_signal_ids(r, ids);
            for (const SignalId id : ids) parts.push_back(vexa::kernel::SignalPart::whole(id));
            return 0;
        }
        const auto& signals = st->exec->kernel.signals;
        if (vexa::kernel::idx(r.id) >= signals.size()) return leave();
        const std::span<const Place> places = path ? std::span<const Place>(path_of(path)->places)
                                                   : std::span<const Place>();
        std::optional<std::pair<uint32_t, uint32_t>> range;
        if (!places.empty() || r.view) {
            const bool word = signals[vexa::kernel::idx(r.id)].repr.kind != vexa::kernel::ReprKind::Logic;
            if (places.empty()) {
                const uint64_t b = word ? 8 : 1;
                range = std::pair{static_cast<uint32_t>(b * r.view->offset),
                                  static_cast<uint32_t>(b * (r.view->offset + scalar_count(r.view->shape)))};
            } else {
                range = signal_part_byte_range(r.shape, r.view.get(), places, word);
            }
        }
        parts.push_back(range ? vexa::kernel::SignalPart::range(r.id, range->first, range->second)
                              : vexa::kernel::SignalPart::whole(r.id));
        return 0;
    } catch (...) {
        parts.clear();
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_trigger(RtContext* ctx, uint64_t h, uint64_t kind, uint64_t, uint64_t,
                                          uint64_t, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (!st || !st->exec || !h || engine_switches().no_triggers) return 0;
    try {
        const SignalRef& r = *handle_ref(h);
        auto& k = st->exec->kernel;
        if (r.parts || r.view || vexa::kernel::idx(r.id) >= k.signals.size()) return 0;
        const vexa::kernel::SignalRepr& repr = k.signals[vexa::kernel::idx(r.id)].repr;
        if (repr.kind != vexa::kernel::ReprKind::Logic || repr.count != 1) return 0;
        vexa::kernel::TriggerLeaf leaf;
        leaf.signal = vexa::kernel::idx(r.id);
        leaf.kind = kind == 1 ? 1 : 0;
        return 8 | uint64_t{vexa::kernel::intern_leaf_trigger(k, leaf)} << 32;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sens_make(RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    std::vector<vexa::kernel::SignalPart>& parts = pending_sensitivity();
    if (parts.empty()) return static_cast<uint64_t>(int64_t{-1});
    if (!st || !st->exec) {
        parts.clear();
        return bail(ctx);
    }
    try {
        const uint32_t set = vexa::kernel::intern_sensitivity(st->exec->kernel, parts);
        parts.clear();
        return set;
    } catch (...) {
        parts.clear();
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_sub(RtContext* ctx, uint64_t h, uint64_t path, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (!st || !h || !path) return bail(ctx);
    try {
        std::vector<std::pair<uint64_t, uint64_t>>& known = t_pins.subs[h];
        for (const auto& [p, sub] : known)
            if (p == path) return sub;
        if (!pinned_signal(h)) return bail(ctx);
        auto* at = const_cast<SignalRef*>(handle_ref(h));
        ++at->refs;
        std::expected<Rc<SignalRef>, std::string> part =
            select_signal(Rc<SignalRef>::adopt(at), path_of(path)->places);
        if (!part) return fail(ctx, *st, std::move(part.error()));
        const uint64_t sub = pin_signal_handle(*part);
        known.push_back({path, sub});
        return sub;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_elem(RtContext* ctx, uint64_t h, uint64_t index, uint64_t, uint64_t, uint64_t,
                                       uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        const auto i = static_cast<int64_t>(index);
        std::vector<std::pair<int64_t, uint64_t>>& known = t_pins.elems[h];
        for (const auto& [at, sub] : known)
            if (at == i) return sub;
        if (!pinned_signal(h)) return bail(ctx);
        auto* at = const_cast<SignalRef*>(handle_ref(h));
        ++at->refs;
        const std::array<Place, 1> place{Place::index(i)};
        std::expected<Rc<SignalRef>, std::string> part = select_signal(Rc<SignalRef>::adopt(at), place);
        if (!part) return bail(ctx);
        const uint64_t sub = pin_signal_handle(*part);
        known.push_back({i, sub});
        return sub;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_slice(RtContext* ctx, uint64_t h, uint64_t left, uint64_t right, uint64_t up,
                                        uint64_t, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (!st || !h) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        const auto l = static_cast<int64_t>(left), r = static_cast<int64_t>(right);
        std::vector<Pins::Slice>& known = t_pins.slices[h];
        for (const Pins::Slice& s : known)
            if (s.left == l && s.right == r && s.up == up) return s.sub;
        if (!pinned_signal(h)) return bail(ctx);
        auto* at = const_cast<SignalRef*>(handle_ref(h));
        ++at->refs;
        const std::array<Place, 1> place{Place::slice(l, up ? Dir::To : Dir::Downto, r)};
        // Bounds outside the signal: the interpreter makes the operation again and reports them.
        std::expected<Rc<SignalRef>, std::string> part = select_signal(Rc<SignalRef>::adopt(at), place);
        if (!part) return bail(ctx);
        const uint64_t sub = pin_signal_handle(*part);
        known.push_back({l, r, up, sub});
        return sub;
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}

extern "C" uint64_t vexa_rt_sig_h_drive8(RtContext* ctx, uint64_t h, uint64_t path, uint64_t bytes, uint64_t left,
                                         uint64_t len, uint64_t delay) noexcept {
    RtState* st = running(ctx);
    if (!st || !h || !path || len > UINT32_MAX) return bail(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        const PinnedPath& p = *path_of(path);
        // Another length than the part's: the interpreter's error, before anything is driven.
        EvalResult now = read_signal(*st->exec, *handle_ref(h));
        for (size_t k = 0; now && k < p.places.size(); ++k) now = select_value_place(*now, p.places[k]);
        if (!now || !now->is_array() || now->array().length() != len) return bail(ctx);
        uint8_t* data = nullptr;
        Value v = new_byte_array(len, static_cast<int64_t>(left), (path & 1) ? Dir::To : Dir::Downto, data);
        if (len) std::memcpy(data, reinterpret_cast<const uint8_t*>(bytes), len);
        return drive(ctx, h, p.places, p.ty, std::move(v), static_cast<int64_t>(delay), p.transport == 1);
    } catch (...) {
        return keep_fault(ctx, *st);
    }
}
