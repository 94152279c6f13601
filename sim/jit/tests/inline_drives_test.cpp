// Zero-delay scalar drives that compiled code makes itself, against the kernel's own drive of the
// same state: the records and values come out equal, and the runtime is called exactly for the
// states that the inline code leaves to it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "kernel/drive.h"
#include "kernel/tests/scripted.h"
#include "platform/check.h"
#include "sim/code.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {
namespace {

using kernel::Driver;
using kernel::DriverId;
using kernel::KernelState;

// The runtime's part, as `vexa_rt_drive_int` makes a common drive: counted,
// then the kernel's, unless another process runs (which the kernel reports as an internal error).
int g_calls = 0;
// True if the row's driver belongs to a process other than the one running. Both drive stubs ask
// this before they touch the kernel, so such a drive is counted but changes no state.
bool others_driver(const KernelState& k, const jit::DriveRow& r) {
    return k.drivers[r.driver].owner != kernel::idx(k.current_process);
}
uint64_t stub_drive(jit::RtContext* ctx, uint64_t s, uint64_t v, uint64_t d, uint64_t, uint64_t, uint64_t) {
    ++g_calls;
    auto& k = *static_cast<KernelState*>(ctx->kernel);
    const jit::DriveRow& r = ctx->driver_table[s];
    const auto value = static_cast<int64_t>(v);
    const auto delay = static_cast<int64_t>(d);
    // A refused drive returns without a bail-out, so the compiled entry still ends with status 0
    // and the test can compare unchanged states. For example, value 9 in a row with bounds 0 to 8
    // adds one to `g_calls` and leaves `effect` false. The delay is compared as a signed number,
    // so that -1 is caught here and not taken for a huge time.
    if (delay < 0 || (delay == 0 && r.transport) || value < r.lo || value > r.hi || others_driver(k, r)) return 0;
    // Set only past the refusals, so `effect` tells the test whether a drive was really made.
    static_cast<RtState*>(ctx->state)->effect = true;
    uint8_t word[8];
    std::memcpy(word, &v, 8);
    // A row with `scalar` 1 takes all eight bytes of the word; any other takes the first byte,
    // which is the value's low byte on a little-endian host.
    const std::span<const uint8_t> bytes(word, r.scalar == 1 ? 8 : 1);
    if (delay == 0)
        kernel::drive_zero_delay(k, DriverId{r.driver}, bytes);
    else
        kernel::schedule_value(k, DriverId{r.driver}, bytes, d,
                               r.transport ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial());
    return 0;
}
// The runtime's part of a byte drive over a window, as `vexa_rt_drive8` makes it: counted, then
// the kernel's slice of the row's start.
uint64_t stub_drive8(jit::RtContext* ctx, uint64_t s, uint64_t p, uint64_t n, uint64_t d, uint64_t, uint64_t) {
    ++g_calls;
    auto& k = *static_cast<KernelState*>(ctx->kernel);
    const jit::DriveRow& r = ctx->driver_table[s];
    // As in `stub_drive`, a refused call has been counted already but leaves the kernel and
    // `effect` alone. This stub makes drives at zero delay only.
    if (others_driver(k, r) || d != 0) return 0;
    static_cast<RtState*>(ctx->state)->effect = true;
    kernel::drive_slice(k, DriverId{r.driver}, r.first, std::span(reinterpret_cast<const uint8_t*>(p), n));
    return 0;
}
// Gives up on whatever operation reaches it. The entry then ends with a status other than 0, which
// the logic tests below use to see that the inline code did not handle a byte itself.
uint64_t stub_op(jit::RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
    ctx->bail_out = 1;
    return 0;
}

jit::JitModule& module() {
    // The module is built at first use and lives until the program ends, so the drive tests share
    // it and the code compiled from it. The two drive operations lead to the counting stubs, while
    // `vexa_rt_mark_later` is the real function: calls to it do not show in `g_calls`.
    static std::unique_ptr<jit::JitModule> m = [] {
        jit::RuntimeSymbols symbols;
        symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_op)});
        symbols.named.push_back({"vexa_rt_mark_later", reinterpret_cast<uint64_t>(&vexa_rt_mark_later)});
        symbols.table.push_back({static_cast<uint8_t>(OpKind::DriveInt), "stub_drive",
                                 reinterpret_cast<uint64_t>(&stub_drive)});
        symbols.table.push_back({static_cast<uint8_t>(OpKind::Drive8), "stub_drive8",
                                 reinterpret_cast<uint64_t>(&stub_drive8)});
        // Compiled code changes the kernel's driver records and lists itself, so it needs to be
        // told how they are laid out.
        symbols.drives = kernel_drive_layout();
        auto made = jit::new_jit_module(symbols, jit::JitSettings{});
        EXPECT_TRUE(made.has_value());
        return std::move(*made);
    }();
    return *m;
}

// Row 0 driven with word 0 after a delay, word 1 (a variable set just before: `delay_var`) or a
// constant; a delay only a variable gives is not known to the lowering. `eight`: the code names
// an 8-byte scalar.
std::shared_ptr<const jit::CompiledCode> drive_code(std::optional<int64_t> delay, bool eight) {
    jit::JitFunc f;
    f.name = "drive";
    f.param_words = 2;
    f.var_count = 2;
    f.result_words = 1;
    using jit::JitOperand;
    jit::JitBlock b;
    // A known delay is written over variable 1 as a constant, which is what lets the lowering see
    // it. Without the constant, the variable keeps word 1 of the frame, and the same delay of 0 is
    // then only known when the code runs.
    if (delay) b.insts.push_back(jit::inst::Const{1, *delay});
    // The operands are the row, the value, the delay and the size the code assumes. That size can
    // be made to disagree with the row's own `scalar`, which two cases below do.
    b.insts.push_back(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::DriveInt)}, std::nullopt,
                                    {JitOperand::imm(0), JitOperand::var(0), JitOperand::var(1),
                                     JitOperand::imm(eight ? 1 : 0)}});
    b.term = jit::term::Return{0};
    f.blocks.push_back(std::move(b));
    return module().compile_cached(f);
}

// p0 drives `s`, the 12 elements of `v` and the integer `i` alone, and `r` (resolved) with p1:
// drivers 0 to 3 are p0's of s, r, v and i (v's makes the numbering; it is not driven here).
struct Design {
    Design() {
        kernel::KernelDesign d = kernel::new_kernel_design();
        // The logic signals start at '0', which is position 2 of std_ulogic. So in the cases below
        // a drive of 2 repeats the current value and a drive of 3 is a new one. The integer starts
        // at 2 as well.
        const kernel::SignalId s = kernel::test::add_logic(d, "s", "0");
        const kernel::SignalId r = kernel::test::add_logic(d, "r", "0", true);
        const kernel::SignalId v = kernel::test::add_logic(d, "v", "000000000000");
        const kernel::SignalId i = kernel::test::add_int(d, "i", 2);
        kernel::test::add_idle(d, "p0", [&](kernel::ProcessDrivers& h) {
            h.add_driver_part(s, 0, 1);
            h.add_driver_part(r, 0, 1);
            h.add_driver_part(v, 0, 12);
            h.add_driver_part(i, 0, 8);
        });
        // Gives `r` a second driver, so p0's value alone does not decide the signal.
        kernel::test::add_idle(d, "p1", [&](kernel::ProcessDrivers& h) { h.add_driver_part(r, 0, 1); });
        k = std::make_unique<kernel::Kernel>(kernel::test::build(std::move(d)));
        st().current_process = kernel::ProcessId{0};
        // A cycle well above 0 lets a case set `last_update` to this cycle, 40, or to the next,
        // 41, and have both differ from a driver that was never updated.
        st().cycle = 40;
        st().unchanged_listing = true;
        // Room in both lists is part of the plain state: the inline code adds an entry only where
        // there is capacity left. The cases without room take it away again.
        st().active_drivers.reserve(8);
        st().unchanged_drivers.reserve(8);
        // Cases with a delay count from this time: a delay of 5 is due at 1005, and a delay of
        // `kNever` - 1000 lands exactly on `kNever`.
        st().now = 1000;
        // The cases and the lambdas in them name drivers by number, so this stops the test at once
        // if the kernel numbers them in another way.
        for (uint32_t i = 0; i < 4; ++i)
            VEXA_CHECK(kernel::idx(st().drivers[i].signal) == i && st().drivers[i].owner == 0, "p0's drivers come first");
    }
    KernelState& st() { return k->state; }
    std::unique_ptr<kernel::Kernel> k;
};

// What a drive may change, in one comparable text.
std::string state_of(KernelState& k, uint32_t driver) {
    // The state is made into text so that a failed comparison shows both sides in full. The lists
    // are written in their order, so entries in a different order count as a difference too.
    const Driver& d = k.drivers[driver];
    auto bytes = [&](uint32_t at) {
        std::string b;
        // Writes one character for each byte of the window, as its value added to '0': position 3
        // reads as 3. Bytes of an integer may give odd characters, which does no harm, since the
        // text is only compared.
        for (uint32_t i = 0; i < d.window_size; ++i) b += static_cast<char>('0' + k.values[at + i]);
        return b;
    };
    std::string out = fmt::format("last {} held {} flags {:08x} value {} next {} settled {} active", d.last_update,
                                  d.queue.held_due(), kernel::driver_flags(d), bytes(d.value_at), bytes(d.next_at),
                                  k.unchanged_settled);
    for (DriverId a : k.active_drivers) out += fmt::format(" {}", kernel::idx(a));
    out += " unchanged";
    for (const kernel::UnchangedDrive& u : k.unchanged_drivers)
        out += fmt::format(" {}:{}", kernel::idx(u.signal), kernel::idx(u.driver));
    out += fmt::format(" queue {} timers {} seq {}", d.queue.size(), k.timers.size(), k.timer_seq);
    // The next due time is asked for only when there is a timer to give it.
    if (!k.timers.empty()) out += fmt::format(" first {}", k.timers.next_due());
    return out;
}

// Each case puts two equal designs into the same state, lets compiled code drive one and the
// kernel's own function drive the other, and compares the texts of `state_of`. `calls` says
// whether the inline code must hand the drive to the runtime. Either way the end state must be the
// same.
TEST(InlineDrives, MatchTheKernelsDriveAndCallTheRuntimeForTheRest) {
    struct Case {
        const char* name;
        uint32_t driver;  // 0: s, 1: p0's driver of r, 3: i
        int64_t v, d;
        bool transport;
        std::function<void(KernelState&, Driver&)> set;
        bool calls;
        bool known = true;  // the delay a constant of the code
        bool other_size = false;  // the code names the other size than the row's
    };
    auto none = [](KernelState&, Driver&) {};
    const Case cases[] = {
        {"a new value", 0, 3, 0, false, none, false},
        {"a new value, listed already", 0, 3, 0, false,
         [](KernelState& k, Driver& d) {
             // The flag and the list go together: a driver marked as listed must also stand in
             // `active_drivers`. A new value is then stored inline without a second entry.
             d.listed = true;
             k.active_drivers.push_back(DriverId{0});
         },
         false},
        {"a new value over a held transaction", 0, 3, 0, false,
         [](KernelState&, Driver& d) { d.queue.hold(90); }, false},
        {"the value it has, kept for the next delta", 0, 2, 0, false, none, false},
        {"the value it has, kept already", 0, 2, 0, false,
         [](KernelState& k, Driver& d) {
             // A kept unchanged drive is recorded in two places, a `last_update` of the next cycle
             // and an entry in `unchanged_drivers`. Repeating the same value on top of it needs no
             // runtime call.
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{0}});
         },
         false},
        {"the value it has over a held transaction", 0, 2, 0, false,
         [](KernelState&, Driver& d) { d.queue.hold(90); }, false},
        {"the value it has, updated in this cycle", 0, 2, 0, false,
         [](KernelState& k, Driver& d) { d.last_update = k.cycle; }, true},
        {"the value it has, listing off", 0, 2, 0, false,
         [](KernelState& k, Driver&) { k.unchanged_listing = false; }, true},
        {"the value it has, listed", 0, 2, 0, false,
         [](KernelState& k, Driver& d) {
             d.listed = true;
             k.active_drivers.push_back(DriverId{0});
         },
         true},
        {"a new value after a kept unchanged drive", 0, 3, 0, false,
         [](KernelState& k, Driver& d) {
             // The same record as for a value kept already, but now a different value arrives. The
             // earlier entry no longer holds, and that is left to the runtime.
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{0}});
         },
         true},
        {"no room in the active list", 0, 3, 0, false,
         [](KernelState& k, Driver&) {
             // The entry is another driver's, so driver 0 is still unlisted and has to be added.
             // Shrinking takes away the capacity reserved by `Design`, so adding it would mean
             // growing the list.
             k.active_drivers.push_back(DriverId{1});
             k.active_drivers.shrink_to_fit();
         },
         true},
        {"no room in the unchanged list", 0, 2, 0, false,
         [](KernelState& k, Driver&) {
             // Here it is the unchanged list that is full, so the drive repeats the value 2: a new
             // value would go to the active list instead.
             k.unchanged_drivers.push_back({kernel::SignalId{1}, DriverId{1}});
             k.unchanged_drivers.shrink_to_fit();
         },
         true},
        {"another process running", 0, 3, 0, false,
         [](KernelState& k, Driver&) { k.current_process = kernel::ProcessId{1}; }, true},
        {"one of two drivers of a resolved signal", 1, 3, 0, false, none, true},
        {"a value outside the row's bounds", 0, 9, 0, false, none, true},
        {"a transport drive", 0, 3, 0, true, none, true},
        {"after a delay", 0, 3, 5, false, none, false},
        {"after a delay, transport", 0, 3, 5, true, none, false},
        {"an integer after a delay", 3, -7, 5, false, none, false},
        {"a new integer", 3, -7, 0, false, none, false},
        {"a new integer of the same low byte", 3, 2 + (int64_t{1} << 24), 0, false, none, false},
        {"an integer, listed already", 3, 70, 0, false,
         [](KernelState& k, Driver& d) {
             d.listed = true;
             k.active_drivers.push_back(DriverId{3});
         },
         false},
        {"the integer it has, kept for the next delta", 3, 2, 0, false, none, false},
        {"the integer it has, kept already", 3, 2, 0, false,
         [](KernelState& k, Driver& d) {
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{3}});
         },
         false},
        {"the integer it has, updated in this cycle", 3, 2, 0, false,
         [](KernelState& k, Driver& d) { d.last_update = k.cycle; }, true},
        {"a new integer after a kept unchanged drive", 3, 5, 0, false,
         [](KernelState& k, Driver& d) {
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{3}});
         },
         true},
        {"an integer outside the row's bounds", 3, -101, 0, false, none, true},
        {"an integer, transport", 3, 5, 0, true, none, true},
        {"an integer, another process running", 3, 5, 0, false,
         [](KernelState& k, Driver&) { k.current_process = kernel::ProcessId{1}; }, true},
        {"an integer, no room in the active list", 3, 5, 0, false,
         [](KernelState& k, Driver&) {
             k.active_drivers.push_back(DriverId{1});
             k.active_drivers.shrink_to_fit();
         },
         true},
        {"an integer the code takes for a byte", 3, 5, 0, false, none, true, true, true},
        {"a byte the code takes for an integer", 0, 3, 0, false, none, true, true, true},
        {"after a delay over a held transaction due later", 0, 3, 5, false,
         [](KernelState& k, Driver& d) { d.queue.hold(k.now + 9); }, false},
        {"after a delay behind a held transaction due earlier", 0, 3, 5, false,
         [](KernelState& k, Driver& d) {
             // The held transaction is due at 1002, before the new one at 1005, so it must not
             // simply be replaced. In the case above it is due at 1009, after the new one, and the
             // inline code deals with it. The driver is also marked for its due time, as a held
             // transaction that still has to run needs.
             d.queue.hold(k.now + 2);
             kernel::mark_driver_later(k, DriverId{0}, k.now + 2);
         },
         true},
        {"after a delay with a pending value", 0, 3, 5, false,
         [](KernelState& k, Driver& d) {
             // Drives 3 at zero delay first, so that a value is waiting for the next delta when
             // the delayed drive comes.
             kernel::drive_zero_delay_byte(k, DriverId{0}, 3);
             (void)d;
         },
         true},
        {"after a delay through a window", 0, 3, 5, false, [](KernelState&, Driver& d) { d.windowed = 1; }, true},
        {"after a delay once an unchanged drive is kept", 0, 3, 5, false,
         [](KernelState& k, Driver& d) {
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{0}});
         },
         true},
        {"after a negative delay", 0, 3, -1, false, none, true},
        {"after a delay reaching the end of time", 0, 3, static_cast<int64_t>(kernel::kNever - 1000), false, none,
         true},
        {"a delay the code does not know", 0, 3, 0, false, none, true, false},
    };
    // Compiled once for all cases, since it holds no delay of its own and takes it from the frame.
    std::shared_ptr<const jit::CompiledCode> unknown = drive_code(std::nullopt, false);
    ASSERT_TRUE(unknown);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design inline_run, reference;
        // Both designs get the same preparation, and it must come before the reference drive and
        // the compiled run. The lambdas name their driver by number, so that number has to agree
        // with the case's `driver`.
        for (Design* x : {&inline_run, &reference}) c.set(x->st(), x->st().drivers[c.driver]);
        // The reference: the kernel's drive, for what a zero-delay drive in bounds makes.
        const bool integer = c.driver == 3;
        // Repeats the refusals of `stub_drive` for the reference side, so the two must be changed
        // together, along with the bounds given to the row below. For example, -101 on the integer
        // is below -100: the runtime is called, yet neither design changes and `effect` stays
        // false.
        const bool drives = c.d >= 0 && (c.d > 0 || !c.transport) && c.v >= (integer ? -100 : 0) &&
                            c.v <= (integer ? int64_t{1} << 30 : 8) &&
                            kernel::idx(reference.st().current_process) == 0;
        uint8_t word[8];
        std::memcpy(word, &c.v, 8);
        const std::span<const uint8_t> scalar(word, integer ? 8 : 1);
        if (drives && c.d == 0)
            kernel::drive_zero_delay(reference.st(), DriverId{c.driver}, scalar);
        else if (drives)
            kernel::schedule_value(reference.st(), DriverId{c.driver}, scalar, static_cast<uint64_t>(c.d),
                                   c.transport ? kernel::DelayMechanism::transport() : kernel::DelayMechanism::inertial());
        jit::DriveRow row;
        row.driver = c.driver;
        row.lo = integer ? -100 : 0;
        // The integer's upper bound leaves room for the case of 2 + 2^24, or 16777218. Its low
        // byte equals that of the current value 2, so a comparison of one byte would wrongly take
        // it for unchanged.
        row.hi = integer ? 1 << 30 : 8;
        row.scalar = integer ? 1 : 0;
        row.transport = c.transport;
        RtState rs;
        jit::RtContext rc;
        rc.state = &rs;
        rc.kernel = &inline_run.st();
        // The table holds a single row, which matches the row operand 0 in the compiled code. The
        // row is a local of this loop and must outlive the call.
        rc.driver_table = &row;
        rc.driver_count = 1;
        // Word 0 is the value and word 1 the delay, the two parameters of `drive_code`; the
        // remaining words are spare room.
        std::vector<uint64_t> frame{static_cast<uint64_t>(c.v), static_cast<uint64_t>(c.d), 0, 0, 0, 0, 0, 0};
        // The comparison works as an exclusive or: `other_size` flips the size named in the code
        // while the row keeps the true one. For driver 3 the code then says byte where the row
        // says integer, and the inline code has to notice and call the runtime.
        std::shared_ptr<const jit::CompiledCode> code = c.known ? drive_code(c.d, integer != c.other_size) : unknown;
        ASSERT_TRUE(code);
        // The counter is a global that the stubs share, so it is cleared right before the run it
        // measures.
        g_calls = 0;
        const jit::EntryResult r = jit::call_compiled_entry(*code, &rc, frame.data(), frame.size(), -1);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(g_calls, c.calls ? 1 : 0);
        EXPECT_EQ(state_of(inline_run.st(), c.driver), state_of(reference.st(), c.driver));
        // Where no call is expected the stub never ran, so a true `effect` can only have been set
        // on the inline path.
        EXPECT_EQ(rs.effect, drives);
    }
}

// Row 0 driven with the `n` bytes at word 0 after the delay in word 1, at zero delay known to the
// lowering unless `known` is false; `window`: the code names a whole window.
std::shared_ptr<const jit::CompiledCode> window_code(int64_t n, bool known, bool window) {
    jit::JitFunc f;
    f.name = "window";
    f.param_words = 2;
    f.var_count = 2;
    f.result_words = 1;
    using jit::JitOperand;
    jit::JitBlock b;
    // Either way the delay is 0, since word 1 of the frame is 0 too. The only difference is
    // whether the lowering can see it.
    if (known) b.insts.push_back(jit::inst::Const{1, 0});
    b.insts.push_back(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::Drive8)}, std::nullopt,
                                    {JitOperand::imm(0), JitOperand::var(0), JitOperand::imm(n), JitOperand::var(1),
                                     JitOperand::imm(0), JitOperand::imm(window ? 1 : 0)}});
    b.term = jit::term::Return{0};
    f.blocks.push_back(std::move(b));
    return module().compile_cached(f);
}

// `w` (12 bytes, resolved): p0's driver 0 has the window [4, 8), p1's the bytes [0, 4); `u` (8
// bytes, resolved): p0's driver 1 has the parts [0, 2) and [4, 6), so its window [0, 6) is not
// what it drives alone.
struct WindowDesign {
    WindowDesign() {
        kernel::KernelDesign d = kernel::new_kernel_design();
        const kernel::SignalId w = kernel::test::add_logic(d, "w", "ZZZZZZZZZZZZ", true);
        const kernel::SignalId u = kernel::test::add_logic(d, "u", "ZZZZZZZZ", true);
        // Parts are half-open ranges. The single part [4, 8) of `w` is a window of four bytes
        // driven whole. The two parts of `u` span six bytes but leave out 2 and 3, so writing the
        // whole window would touch bytes p0 does not drive.
        kernel::test::add_idle(d, "p0", [&](kernel::ProcessDrivers& h) {
            h.add_driver_part(w, 4, 8);
            h.add_driver_part(u, 0, 2);
            h.add_driver_part(u, 4, 6);
        });
        kernel::test::add_idle(d, "p1", [&](kernel::ProcessDrivers& h) { h.add_driver_part(w, 0, 4); });
        k = std::make_unique<kernel::Kernel>(kernel::test::build(std::move(d)));
        st().current_process = kernel::ProcessId{0};
        st().cycle = 40;
        st().unchanged_listing = true;
        st().active_drivers.reserve(8);
        st().unchanged_drivers.reserve(8);
        st().now = 1000;
        // Confirms the shapes the cases rely on, not just the numbering: driver 0 with a plain
        // window of 4 bytes from 4, driver 1 with separate parts across 6 bytes.
        VEXA_CHECK(st().drivers[0].window_lo == 4 && st().drivers[0].window_size == 4 && !st().drivers[0].own_parts &&
                       st().drivers[1].own_parts && st().drivers[1].window_size == 6,
                   "p0's drivers come first");
    }
    KernelState& st() { return k->state; }
    std::unique_ptr<kernel::Kernel> k;
};

TEST(InlineDrives, WholeWindowsMatchTheKernelsSliceAndCallTheRuntimeForTheRest) {
    struct Case {
        const char* name;
        uint32_t driver;  // 0: w's window, 1: u's parts
        std::function<void(KernelState&, Driver&)> set;
        bool calls;
        int64_t n = 4;            // bytes the code drives
        bool known = true;        // the zero delay a constant of the code
        bool window = true;       // the code names a whole window
    };
    auto none = [](KernelState&, Driver&) {};
    // Declared outside the cases because one lambda holds it by reference and runs later, in the
    // loop.
    const std::vector<uint8_t> three_bytes{3, 2, 3};
    const Case cases[] = {
        {"a new value", 0, none, false},
        {"a new value, listed already", 0,
         [](KernelState& k, Driver& d) {
             d.listed = true;
             k.active_drivers.push_back(DriverId{0});
         },
         false},
        {"a new value over a held transaction", 0, [](KernelState&, Driver& d) { d.queue.hold(90); }, false},
        {"a second value in the same delta", 0,
         [](KernelState& k, Driver&) { kernel::drive_slice(k, DriverId{0}, 4, std::vector<uint8_t>{2, 2, 2, 2}); },
         false},
        {"after a part of the window in the same delta", 0,
         [&](KernelState& k, Driver&) { kernel::drive_slice(k, DriverId{0}, 5, three_bytes); }, true},
        {"with a transaction queued", 0,
         [](KernelState& k, Driver&) {
             // Transport transactions at 5 and then at 9 do not remove each other, so the queue
             // holds two when the compiled drive runs.
             const std::vector<uint8_t> v{3, 3, 3, 3};
             kernel::schedule_part(k, DriverId{0}, 4, v, 5, kernel::DelayMechanism::transport());
             kernel::schedule_part(k, DriverId{0}, 4, v, 9, kernel::DelayMechanism::transport());
         },
         true},
        {"disconnected", 0, [](KernelState&, Driver& d) { d.disconnected = true; }, true},
        {"after a kept unchanged drive", 0,
         [](KernelState& k, Driver& d) {
             d.last_update = k.cycle + 1;
             k.unchanged_drivers.push_back({d.signal, DriverId{0}});
         },
         true},
        {"another process running", 0, [](KernelState& k, Driver&) { k.current_process = kernel::ProcessId{1}; },
         true},
        {"no room in the active list", 0,
         [](KernelState& k, Driver&) {
             // Driver 2 is p1's, so the list is full while driver 0 is still missing from it.
             k.active_drivers.push_back(DriverId{2});
             k.active_drivers.shrink_to_fit();
         },
         true},
        {"fewer bytes than the window", 0, none, true, 3},
        {"a driver of parts besides its window", 1, none, true, 6},
        {"a delay the code does not know", 0, none, true, 4, false},
        {"a drive the code does not name a window", 0, none, true, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDesign inline_run, reference;
        for (WindowDesign* x : {&inline_run, &reference}) c.set(x->st(), x->st().drivers[c.driver]);
        // The start of the driver's window within its signal: byte 4 for `w`, byte 0 for `u`. The
        // reference slice uses it, and the row carries the same number for the stub.
        const uint32_t first = c.driver == 0 ? 4 : 0;
        std::vector<uint8_t> bytes{3, 7, 6, 2, 3, 8};
        // Cuts the six bytes to the case's length: four give 3, 7, 6, 2 and three give 3, 7, 6.
        // The compiled code has the count as a constant, so the buffer must be at least that long.
        bytes.resize(static_cast<size_t>(c.n));
        // Fewer conditions than for scalars: the delay is 0 in all these cases and the row's
        // bounds play no part, so only the running process can stop the drive.
        const bool drives = kernel::idx(reference.st().current_process) == 0;
        if (drives) kernel::drive_slice(reference.st(), DriverId{c.driver}, first, bytes);
        jit::DriveRow row;
        row.driver = c.driver;
        row.first = first;
        RtState rs;
        jit::RtContext rc;
        rc.state = &rs;
        rc.kernel = &inline_run.st();
        rc.driver_table = &row;
        rc.driver_count = 1;
        // Word 0 is the address of `bytes`, so the vector must not be resized or destroyed between
        // here and the call.
        std::vector<uint64_t> frame{reinterpret_cast<uint64_t>(bytes.data()), 0, 0, 0, 0, 0, 0, 0};
        std::shared_ptr<const jit::CompiledCode> code = window_code(c.n, c.known, c.window);
        ASSERT_TRUE(code);
        g_calls = 0;
        const jit::EntryResult r = jit::call_compiled_entry(*code, &rc, frame.data(), frame.size(), -1);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(g_calls, c.calls ? 1 : 0);
        EXPECT_EQ(state_of(inline_run.st(), c.driver), state_of(reference.st(), c.driver));
        // Compared by name besides the text, so that a difference in this field is reported for
        // what it is.
        EXPECT_EQ(inline_run.st().drivers[c.driver].next_whole, reference.st().drivers[c.driver].next_whole);
        EXPECT_EQ(rs.effect, drives);
    }
}

// `not` of one std_ulogic byte, made inline from the module's table: each position's result
// as the runtime's own `Not8` gives it, and the runtime called (here: given up) for a byte
// outside std_ulogic.
TEST(InlineDrives, NotOfOneLogicByteMatchesTheRuntime) {
    // This module gets no row for `Not8`, only the general entry bound to `stub_op`. A byte that
    // the inline code does not handle therefore shows as a give-up, never as a result computed by
    // the runtime.
    jit::RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_op)});
    jit::RuntimeSymbols rows = runtime_symbols();
    symbols.logic_not = rows.logic_not;
    ASSERT_EQ(symbols.logic_not.size(), 9u);
    auto made = jit::new_jit_module(symbols, jit::JitSettings{});
    ASSERT_TRUE(made.has_value());
    // Word 0 points at two bytes: the operand, then the result.
    jit::JitFunc f;
    f.name = "not1";
    f.param_words = 1;
    f.var_count = 3;
    f.result_words = 1;
    using jit::JitOperand;
    jit::JitBlock b;
    // Variable 1 becomes 1 and variable 2 the address in word 0 plus 1, which is where the result
    // goes. The operation then takes the destination first, the source second and a length of one
    // byte.
    b.insts.push_back(jit::inst::Const{1, 1});
    b.insts.push_back(jit::inst::Bin{jit::JitBinOp::WrapAdd, 2, 0, 1});
    b.insts.push_back(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::Not8)}, std::nullopt,
                                    {JitOperand::var(2), JitOperand::var(0), JitOperand::imm(1)}});
    b.term = jit::term::Return{0};
    f.blocks.push_back(std::move(b));
    std::shared_ptr<const jit::CompiledCode> code = (*made)->compile_cached(f);
    ASSERT_TRUE(code);
    // The runtime's function for the expected results.
    const jit::RuntimeRow* not8 = nullptr;
    for (const jit::RuntimeRow& r : rows.table)
        if (r.op == static_cast<uint8_t>(OpKind::Not8)) not8 = &r;
    ASSERT_TRUE(not8);
    // The table keeps addresses as plain words. The type written here has to match the runtime
    // function exactly: the context, then six words.
    auto runtime_not = reinterpret_cast<uint64_t (*)(jit::RtContext*, uint64_t, uint64_t, uint64_t, uint64_t,
                                                     uint64_t, uint64_t)>(not8->address);
    // Values 0 to 8 are the nine positions of std_ulogic; 9 and 10 lie just outside and must be
    // refused by both sides.
    for (uint8_t v = 0; v < 11; ++v) {
        SCOPED_TRACE(v);
        RtState rs;
        jit::RtContext rc;
        rc.state = &rs;
        // 0xee is no std_ulogic position, so a result byte that was never written cannot pass for
        // a right answer.
        uint8_t bytes[2] = {v, 0xee}, expected[2] = {v, 0xee};
        runtime_not(&rc, reinterpret_cast<uint64_t>(&expected[1]), reinterpret_cast<uint64_t>(&expected[0]), 1, 0, 0, 0);
        const bool logic = rc.bail_out == 0;
        EXPECT_EQ(logic, v < 9);
        // The same context serves the compiled run, which must not start with the runtime's
        // bail-out still set.
        rc.bail_out = 0;
        std::vector<uint64_t> frame{reinterpret_cast<uint64_t>(bytes), 0, 0, 0, 0, 0, 0, 0};
        const jit::EntryResult r = jit::call_compiled_entry(*code, &rc, frame.data(), frame.size(), -1);
        EXPECT_EQ(r.status == 0, logic);
        if (logic) EXPECT_EQ(bytes[1], expected[1]);
    }
}

// and/or/xor/nand/nor/xnor of two std_ulogic bytes, made inline from the module's table: every
// pair of positions (and bytes outside std_ulogic) under each operator, and 9 read as xnor, as the
// runtime's own `Map8` gives them.
TEST(InlineDrives, LogicOfTwoBytesMatchesTheRuntime) {
    jit::RuntimeSymbols symbols;
    symbols.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&stub_op)});
    jit::RuntimeSymbols rows = runtime_symbols();
    symbols.logic_map = rows.logic_map;
    // Six operators with 9 x 9 operand pairs each make 486 entries.
    ASSERT_EQ(symbols.logic_map.size(), 6u * 81u);
    auto made = jit::new_jit_module(symbols, jit::JitSettings{});
    ASSERT_TRUE(made.has_value());
    const jit::RuntimeRow* map8 = nullptr;
    for (const jit::RuntimeRow& r : rows.table)
        if (r.op == static_cast<uint8_t>(OpKind::Map8)) map8 = &r;
    ASSERT_TRUE(map8);
    auto runtime_map = reinterpret_cast<uint64_t (*)(jit::RtContext*, uint64_t, uint64_t, uint64_t, uint64_t,
                                                     uint64_t, uint64_t)>(map8->address);
    // The operator is a constant in the code, so each one gets a function of its own. 9 is beyond
    // the six operators in the table, so the inline code must not use it as an index.
    for (const int64_t op : {0, 1, 2, 3, 4, 5, 9}) {
        // Word 0 points at three bytes: the operands, then the result.
        jit::JitFunc f;
        f.name = fmt::format("map{}", op);
        f.param_words = 1;
        f.var_count = 5;
        f.result_words = 1;
        using jit::JitOperand;
        jit::JitBlock b;
        // Variable 2 becomes the address of the second operand and variable 3 that of the result,
        // one and two bytes after word 0.
        b.insts.push_back(jit::inst::Const{1, 1});
        b.insts.push_back(jit::inst::Bin{jit::JitBinOp::WrapAdd, 2, 0, 1});
        b.insts.push_back(jit::inst::Bin{jit::JitBinOp::WrapAdd, 3, 2, 1});
        // The order is operator, destination, left operand, right operand, length. The direct call
        // of `runtime_map` below passes its words in the same order.
        b.insts.push_back(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::Map8)}, std::nullopt,
                                        {JitOperand::imm(op), JitOperand::var(3), JitOperand::var(0),
                                         JitOperand::var(2), JitOperand::imm(1)}});
        b.term = jit::term::Return{0};
        f.blocks.push_back(std::move(b));
        std::shared_ptr<const jit::CompiledCode> code = (*made)->compile_cached(f);
        ASSERT_TRUE(code);
        // This makes 121 pairs for each operator. 81 of them are valid, and the other 40 have at
        // least one byte outside std_ulogic.
        for (uint8_t x = 0; x < 11; ++x)
            for (uint8_t y = 0; y < 11; ++y) {
                SCOPED_TRACE(fmt::format("op {} of {} and {}", op, x, y));
                RtState rs;
                jit::RtContext rc;
                rc.state = &rs;
                uint8_t bytes[3] = {x, y, 0xee}, expected[3] = {x, y, 0xee};
                runtime_map(&rc, static_cast<uint64_t>(op), reinterpret_cast<uint64_t>(&expected[2]),
                            reinterpret_cast<uint64_t>(&expected[0]), reinterpret_cast<uint64_t>(&expected[1]), 1, 0);
                const bool logic = rc.bail_out == 0;
                EXPECT_EQ(logic, x < 9 && y < 9);
                // Cleared for the same reason as in the test of `not`: the runtime's refusal must
                // not leak into the compiled run.
                rc.bail_out = 0;
                std::vector<uint64_t> frame{reinterpret_cast<uint64_t>(bytes), 0, 0, 0, 0, 0, 0, 0};
                const jit::EntryResult r = jit::call_compiled_entry(*code, &rc, frame.data(), frame.size(), -1);
                EXPECT_EQ(r.status == 0, logic);
                // After a give-up the result byte has no defined content to compare, so it is
                // looked at only for valid pairs.
                if (logic) EXPECT_EQ(bytes[2], expected[2]);
            }
    }
}

}  // namespace
}  // namespace vexa::sim
