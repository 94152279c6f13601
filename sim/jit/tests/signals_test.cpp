// Signals in compiled code: the refusals of signal assignments, the tables of a process, and the
// drive functions leaving before any effect.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "jit/switches.h"
#include "sim/jit/drive_inline.h"
#include "sim/jit/param_drives.h"
#include "sim/jit/runtime.h"
#include "sim/jit/signals.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/translate.h"
#include "sim/signal_bytes.h"

// Checks signal assignment in compiled code from both ends. One group builds small VHDL designs
// and compares a compiled run with an interpreted one; the others call the table checks and the
// runtime's drive and image functions directly, on units, tables and contexts filled in by hand.
// Nearly all of the direct drive calls are meant to fail, and they share one contract: the
// function reports through the context's bail-out flag and leaves the state's effect flag false,
// so the interpreter can still make the whole assignment. The common scalar drive differs: it
// returns false with the bail-out flag clear.
extern "C" uint64_t vexa_rt_sig_param_drive_rec(vexa::jit::RtContext*, uint64_t, uint64_t, uint64_t, uint64_t,
                                                uint64_t, uint64_t) noexcept;
extern "C" uint64_t vexa_rt_sig_param_drive8(vexa::jit::RtContext*, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                             uint64_t) noexcept;

namespace vexa::sim {
namespace {

// A scalar's drive row as the process's tables build it.
jit::DriveRow row(uint32_t driver, int64_t lo, int64_t hi, uint8_t scalar, bool transport) {
    // Bounds are narrowed to 32 bits here, so a caller passes only bounds that fit. The window
    // start stays at its default, since it is not among the arguments.
    jit::DriveRow r;
    r.driver = driver;
    r.lo = static_cast<int32_t>(lo);
    r.hi = static_cast<int32_t>(hi);
    r.scalar = scalar;
    r.transport = transport;
    return r;
}

class SignalJit : public testing::JitFixture {};

// The refusal test searches stderr as soon as run() returns, so these settings have to make the
// translation happen, and its reasons be printed, within that run.
jit::JitSettings frame_form_with_reasons() {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.dbody = 0;
    s.why = true;
    s.why_ops = true;
    return s;
}

// Assignments the frame form leaves to the interpreter, each with its reason; the run prints
// what the interpreter prints.
TEST_F(SignalJit, RefusedAssignmentsNameTheirReason) {
    struct Case {
        const char* statement;
        const char* reason;
    };
    // The second row has two waveform elements, one of them delayed, and still names the real
    // value as its reason. The third has one element and no delay, so its type alone is enough for
    // a refusal.
    const Case cases[] = {
        {"n <= reject 1 ns inertial n + 1 after 2 ns;", "a pulse rejection limit"},
        {"x <= 1.0, x + 0.5 after 1 ns;", "a real value"},
        {"x <= x + 0.5;", "a real value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The single pair of braces takes the statement; any other brace in the VHDL text would be
        // read by fmt as a placeholder. The loop leaves k at 45 ahead of the refused statement, so
        // the report also shows whether work done before it survives. The wait of 5 ns outlasts
        // the 2 ns delay: the first row prints "1 45", the rows driving x print "0 45".
        const std::string text = fmt::format(R"(entity top is end entity;
architecture a of top is
  signal n : integer := 0;
  signal x : real := 0.0;
begin
  p: process
    variable k : integer := 0;
  begin
    for i in 1 to 9 loop
      k := k + i;
    end loop;
    {}
    wait for 5 ns;
    report integer'image(n) & " " & integer'image(k);
    wait;
  end process;
end architecture;
)",
                                             c.statement);
        // The interpreter's output is taken first and serves as the expected value. The design is
        // built again for the compiled run, which therefore starts from fresh signals and
        // variables.
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(text, {"p"});
        // A fatal assertion inside build() returns only from build(), so the test has to stop
        // itself before it uses a design that was not made.
        if (HasFatalFailure()) return;
        const std::vector<std::string> interpreted = run();
        use(frame_form_with_reasons());
        build(text, {"p"});
        ::testing::internal::CaptureStderr();
        // Capture covers run() alone: a reason printed during build() would not be found below.
        const std::vector<std::string> compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted);
        // The newline is part of the searched text, so the reason must end where the table says; a
        // longer message starting with the same words does not match.
        EXPECT_NE(err.find(fmt::format("signal assignment not compiled: {}\n", c.reason)),
                  std::string::npos)
            << err;
    }
}

// The tables belong to one unit and one process: any other pairing is the internal error.
TEST_F(SignalJit, TablesServeTheUnitAndProcessTheyWereBuiltFor) {
    build(R"(entity top is end entity;
architecture a of top is
begin
  p: process begin wait; end process;
  q: process begin wait; end process;
end architecture;
)",
          {"p", "q"});
    if (HasFatalFailure()) return;
    // Both units list the same single row, so their contents cannot tell them apart. Only the
    // identity of the unit recorded in the tables can make the second check fail.
    ProcessUnit one, other;
    one.signal_rows = {0};
    other.signal_rows = {0};
    ProcessTables t;
    t.unit = &one;
    t.process = states_[0];
    // One entry for the one row in the unit's list; the sizes must agree for the first check to
    // find no mismatch.
    t.signals.resize(1);
    EXPECT_EQ(tables_mismatch(t, one, *states_[0]), std::nullopt);
    const std::optional<std::string> wrong_unit = tables_mismatch(t, other, *states_[0]);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(wrong_unit.has_value());
    // The message names the running process first and the tables' process second. Only the unit is
    // wrong here, so both names are p; with the wrong process below, the first becomes q.
    EXPECT_EQ(*wrong_unit, "internal error: the compiled unit of process p runs with signal and driver tables built for p");
    const std::optional<std::string> wrong_process = tables_mismatch(t, one, *states_[1]);
    ASSERT_TRUE(wrong_process.has_value());
    EXPECT_EQ(*wrong_process, "internal error: the compiled unit of process q runs with signal and driver tables built for p");
    // Tables of another size than the unit's lists are not its own either.
    one.driven.push_back({});
    // Unit and process match again, but the unit now drives one signal while the tables hold two
    // driver rows, so the count alone must be noticed.
    t.drivers.assign(2, jit::DriveRow{});
    EXPECT_TRUE(tables_mismatch(t, one, *states_[0]).has_value());
}

// A unit runs only for a process whose signal entries have the lengths its inline reads take;
// any other process stays interpreted before compiled code does anything.
TEST(SignalTables, EntriesFitTheUnitsReads) {
    struct Case {
        const char* name;
        jit::JitInst read;
        uint64_t len;
        bool fits;
    };
    // The entry's length must equal a vector read's length exactly: 4 against 8 is refused
    // although the entry is longer. A word read moved to 4 no longer fits an entry of 8. The last
    // row names entry 1 of a table whose only entry is 0, so its length of 1 does not help.
    const Case cases[] = {
        {"a vector's bytes of its length", jit::inst::SigAddr{0, 0, 4}, 4, true},
        {"a vector's bytes of another length", jit::inst::SigAddr{0, 0, 4}, 8, false},
        {"a vector's bytes without a direct signal", jit::inst::SigAddr{0, 0, 4}, kNoDirectSignal, false},
        {"an edge of one element", jit::inst::SigEdge{0, 0, true}, 1, true},
        {"an edge of a vector", jit::inst::SigEdge{0, 0, true}, 2, false},
        {"a word", jit::inst::SigLoad64{0, 0, 0}, 8, true},
        {"a word past the entry", jit::inst::SigLoad64{0, 0, 4}, 8, false},
        {"a byte", jit::inst::SigLoad8{0, 0, 0}, 1, true},
        {"a byte without a direct signal", jit::inst::SigLoad8{0, 0, 0}, kNoDirectSignal, false},
        {"a read of an entry past the table", jit::inst::SigLoad8{0, 1, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessUnit u;
        u.signal_rows = {0};
        // The read sits in the second block, behind an unrelated instruction, so a check that
        // looked only at the first block or at the first instruction of each would miss it.
        u.func.blocks.resize(2);
        u.func.blocks[1].insts = {jit::inst::Const{1, 0}, c.read};
        ProcessTables t;
        t.signals.resize(1);
        t.signals[0].len = c.len;
        EXPECT_EQ(entries_fit(u, t), c.fits);
    }
}

// Each case leaves before its kernel call: bail-out set, no effect, result 0.
TEST(SignalDrives, LeaveBeforeAnyEffect) {
    ProcessUnit unit;
    DrivenSignal range;  // layout 4: bytes 2 and 3 of a 4-byte signal
    range.layout = 4;
    range.start = 2;
    range.extent = 2;
    range.size = 4;
    DrivenSignal whole;
    whole.layout = 2;
    whole.extent = 4;
    whole.size = 4;
    DrivenSignal transport = whole;
    transport.mechanism = 2;
    DrivenSignal word;
    word.layout = 1;
    word.lo = 0;
    word.hi = 99;
    word.size = 8;
    DrivenSignal element;  // layout 3: an element at a run-time position
    element.layout = 3;
    element.extent = 1;
    element.size = 4;
    DrivenSignal window;  // layout 7: two bytes at a run-time position of a 4-byte port window
    window.layout = 7;
    window.extent = 2;
    window.stride = 1;
    window.size = 4;
    // The position in this list is the record number the cases pass as s: 0 is the byte range, 3
    // the word with a driver, 4 the same word without one, 6 the window.
    unit.driven = {range, whole, transport, word, word, element, window};
    // Each record's driver and window start, the rows as the process's tables build them.
    const uint32_t pairs[] = {0, 0, 0, 0, 0, 0, 0, 0, UINT32_MAX, 0, 0, 0, 0, 8};
    std::vector<jit::DriveRow> drivers(unit.driven.size());
    for (size_t k = 0; k < drivers.size(); ++k) {
        const DrivenSignal& d = unit.driven[k];
        // The pairs lie flat, two numbers to a record. Record 4 reads elements 8 and 9, giving
        // UINT32_MAX, which stands for no driver; record 6 reads elements 12 and 13, giving driver
        // 0 and window start 8.
        drivers[k].driver = pairs[2 * k];
        drivers[k].first = pairs[2 * k + 1];
        // Scalar records get their whole row replaced, because they also need bounds and the
        // transport mark. The window start set above is lost with it, which changes nothing here
        // as it is 0 for these records.
        if (d.layout == 0 || d.layout == 1)
            drivers[k] = row(pairs[2 * k], d.lo, d.hi, static_cast<uint8_t>(d.layout), d.mechanism == 2);
    }
    const uint8_t bytes[4] = {2, 3, 2, 3};
    enum Kind { Bytes, Int, Null };
    // The kind picks the function and so the fields that count: n is passed only for Bytes and v
    // only for Int, while s and d go to all three.
    struct Case {
        const char* name;
        Kind kind;
        uint64_t s;
        uint64_t n;
        int64_t v;
        int64_t d;
    };
    // Each row breaks a rule of its record and keeps the other arguments plausible. The word's
    // subtype is 0 to 99, so -1 and 100 are the nearest values outside it. Record 9 is past the
    // seven in the list.
    const Case cases[] = {
        {"a record number past the table", Bytes, 9, 2, 0, 0},
        {"a byte range with a negative delay", Bytes, 0, 2, 0, -1},
        {"a byte range of another length", Bytes, 0, 3, 0, 0},
        {"a whole value with a negative delay", Bytes, 1, 4, 0, -5000000},
        {"a whole value of another length", Bytes, 1, 2, 0, 0},
        {"a transport drive of zero delay", Bytes, 2, 4, 0, 0},
        {"bytes on a word record", Bytes, 3, 4, 0, 0},
        {"a word below its subtype", Int, 3, 0, -1, 0},
        {"a word above its subtype", Int, 3, 0, 100, 0},
        {"a word with a negative delay", Int, 3, 0, 5, -1},
        {"a word without a driver", Int, 4, 0, 5, 0},
        {"a word record number past the table", Int, 9, 0, 5, 0},
        {"a word on a byte range", Int, 0, 0, 5, 0},
        {"a null element with a negative delay", Null, 1, 0, 0, -1},
        {"a null element on a byte range with a negative delay", Null, 0, 0, 0, -1000},
        {"a null element on a word record", Null, 3, 0, 0, 0},
        {"a null element without a driver", Null, 4, 0, 0, 5},
        {"a null element at a run-time position", Null, 5, 0, 0, 0},
        {"a null element's record number past the table", Null, 9, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state and context for each case, so a flag set by one cannot make the next
        // appear to leave.
        RtState st;
        st.unit = &unit;
        jit::RtContext rc;
        rc.state = &st;
        rc.driver_table = drivers.data();
        rc.driver_count = static_cast<uint32_t>(drivers.size());
        const uint64_t r = c.kind == Bytes ? drive_bytes(&rc, c.s, reinterpret_cast<uint64_t>(bytes), c.n, c.d)
                           : c.kind == Int ? drive_int(&rc, c.s, c.v, c.d)
                                           : drive_null(&rc, c.s, c.d);
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(rc.bail_out, 1);
        // An effect recorded here would mean the drive had begun, and the interpreter's own
        // assignment would then come on top of it.
        EXPECT_FALSE(st.effect);
    }
    // A window's part at a position computed at run time: within the window, or it leaves.
    struct At {
        const char* name;
        uint64_t n, pos;
        int64_t d;
    };
    // The window has 4 bytes and a part has 2. At position 3 the part would cover bytes 3 and 4,
    // one too many; position 4 starts outside. Three bytes at position 0 would lie within the
    // window but differ from the record's extent. The last row has a good position, 1, and fails
    // on its delay.
    const At at[] = {
        {"a part reaching past the window", 2, 3, 0},
        {"a position past the window", 2, 4, 0},
        {"a part of another length", 3, 0, 0},
        {"a part with a negative delay", 2, 1, -1},
    };
    // Takes the drive as a callable so that byte and null drives share one set of checks, each
    // call with its own state and context over the same unit and rows.
    auto leaves = [&](auto drive) {
        RtState st;
        st.unit = &unit;
        jit::RtContext rc;
        rc.state = &st;
        rc.driver_table = drivers.data();
        rc.driver_count = static_cast<uint32_t>(drivers.size());
        EXPECT_EQ(drive(&rc), 0u);
        EXPECT_EQ(rc.bail_out, 1);
        EXPECT_FALSE(st.effect);
    };
    for (const At& c : at) {
        SCOPED_TRACE(c.name);
        leaves([&](jit::RtContext* rc) { return drive_bytes(rc, 6, reinterpret_cast<uint64_t>(bytes), c.n, c.d, c.pos); });
    }
    SCOPED_TRACE("a null element at a run-time position of a window");
    // This call passes no position, so the record's run-time position is unknown to the drive and
    // it has to leave.
    leaves([&](jit::RtContext* rc) { return drive_null(rc, 6, 0); });
}

// Runs a process in the interpreter up to its final wait, then points a hand-made runtime state at
// the process's live frame, so the tests can read real variables by slot.
class FrameImages : public testing::JitFixture {
protected:
    void SetUp() override {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(R"(library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
begin
  p: process
    type rec is record
      a : std_logic;
      v : std_logic_vector(3 downto 0);
      n : integer;
      x : real;
    end record;
    type lrec is record
      a : std_logic;
      v : std_logic_vector(0 to 2);
    end record;
    type mem is array (2 downto 0) of std_logic_vector(1 downto 0);
    type line_ptr is access string;
    variable r : rec := ('1', "01ZX", 5, 0.5);
    variable l : lrec := ('H', "L0W");
    variable m : mem := ("01", "10", "ZX");
    variable iv : integer_vector(0 to 1) := (7, -1);
    variable e : line_ptr;
  begin
    e := new string'("hi");
    wait;
  end process;
end architecture;
)",
              {"p"});
        ASSERT_EQ(states_.size(), 1u);
        // The run gives the variables their initial values and executes the allocation, so e holds
        // a non-null access value when the tests read it.
        run();
        // The execution context refers to the kernel and interpreter, which exist only once the
        // design is built; hence the optional, filled here.
        ctx_.emplace(ExecCtx{kernel_->state, *interp_, states_[0]->info});
        st_.exec = &*ctx_;
        // This points into the process's own list of frames, so the pointer holds only as long as
        // that list is left alone: run nothing further after this.
        st_.frame = &states_[0]->frames.front();
        rc_.state = &st_;
    }
    // Finds a slot by searching the frame's slot order for a declaration of that name; the index
    // serves both the scope's slots and the runtime call. An unknown name marks the test failed
    // but still returns 0, as a fatal assertion cannot be used in a function that returns a value.
    uint32_t slot_of(const char* name) {
        const Code& code = *st_.frame->code;
        const sema::Db& db = *interp_->db;
        for (uint32_t k = 0; k < code.slots->order.size(); ++k)
            if (db.text(db.decls[code.slots->order[k]].name) == name) return k;
        ADD_FAILURE() << "no variable " << name;
        return 0;
    }
    // The state points at the context held here and rc_ points at the state. Members are destroyed
    // in reverse order, so each outlives the one pointing at it.
    std::optional<ExecCtx> ctx_;
    RtState st_;
    jit::RtContext rc_;
};

// The runtime writes a variable of the frame (or an element of one) in a signal's form, the
// form the interpreter's encoding gives; what it cannot write leaves with nothing written past
// the room it was given.
TEST_F(FrameImages, VariablesAreWrittenInTheSignalsFormOrLeave) {
    // The expected bytes come from the interpreter's own encoders, so the runtime is held to the
    // same form: logic picks the byte encoding, otherwise the word encoding.
    auto expected = [&](const Value& v, bool logic) {
        std::vector<uint8_t> out;
        if (logic) encode_value_bytes(v, out);
        else encode_value_words(v, out);
        return out;
    };
    const Value& r = *st_.frame->scope->slots[slot_of("r")];
    const Value& l = *st_.frame->scope->slots[slot_of("l")];
    const Value& m = *st_.frame->scope->slots[slot_of("m")];
    const Value& iv = *st_.frame->scope->slots[slot_of("iv")];
    struct Written {
        const char* name;
        const char* var;
        bool logic;
        std::vector<uint8_t> bytes;
        // Read only when indexed is true; otherwise the whole variable is written.
        int64_t index = 0;
        bool indexed = false;
    };
    // The index is the VHDL one, not a position from the left. The array runs 2 downto 0, so index
    // 0 is its last element, "ZX", bytes 4 and 1, and index 2 its first, "01", bytes 2 and 3.
    const Written written[] = {
        {"a record of words with a REAL field", "r", false, expected(r, false)},
        {"a record of std_ulogic scalars as bytes", "l", true, expected(l, true)},
        {"a record of std_ulogic scalars as words", "l", false, expected(l, false)},
        {"an array of vectors as bytes", "m", true, expected(m, true)},
        {"an integer array as words", "iv", false, expected(iv, false)},
        {"an element of a descending array of vectors", "m", true, {4, 1}, 0, true},
        {"its left element", "m", true, {2, 3}, 2, true},
    };
    for (const Written& c : written) {
        SCOPED_TRACE(c.name);
        // One byte more than the image needs, filled with a marker, shows a write past the end.
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        // All rows share one context, so the flag is cleared before each call.
        rc_.bail_out = 0;
        // The result is 0 whether the image was written or not; only the bail-out flag tells the
        // two apart.
        EXPECT_EQ(signal_image(&rc_, slot_of(c.var), reinterpret_cast<uint64_t>(out.data()), c.bytes.size(), c.logic,
                               c.index, c.indexed),
                  0u);
        EXPECT_EQ(rc_.bail_out, 0);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes);
        EXPECT_EQ(out.back(), 0xEE);
        EXPECT_FALSE(st_.effect);
    }
    struct Left {
        const char* name;
        uint64_t slot;
        uint64_t n;
        bool logic;
        int64_t index = 0;
        bool indexed = false;
    };
    // At a byte for each scalar, r would need 1 + 4 + 1 + 1 = 7, so its size is right and the REAL
    // field is what stops it. In the same count l needs 4 and gets 3, and m needs 6 and gets 7.
    // Index 0 of iv is in range, but its elements are scalars, not vectors.
    const Left left[] = {
        {"a REAL field among bytes", slot_of("r"), 7, true},
        {"an integer below 0 among bytes", slot_of("iv"), 2, true},
        {"a record of another size", slot_of("l"), 3, true},
        {"a record larger than its room", slot_of("r"), 8, false},
        {"an array of vectors of another size", slot_of("m"), 7, true},
        {"an element index past the array", slot_of("m"), 2, true, 3, true},
        {"an element index below the array", slot_of("m"), 2, true, -1, true},
        {"an element of an array of scalars", slot_of("iv"), 8, false, 0, true},
        {"an access value", slot_of("e"), 8, false},
        {"a slot past the frame", 999, 8, false},
    };
    for (const Left& c : left) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(c.n + 8, 0xEE);
        rc_.bail_out = 0;
        EXPECT_EQ(signal_image(&rc_, c.slot, reinterpret_cast<uint64_t>(out.data()), c.n, c.logic, c.index, c.indexed),
                  0u);
        EXPECT_EQ(rc_.bail_out, 1);
        // Only the first byte past the room is checked. Bytes inside it may have been written
        // before the refusal, for instance the 7 of iv ahead of its -1.
        EXPECT_EQ(out[c.n], 0xEE);
        EXPECT_FALSE(st_.effect);
    }
    SCOPED_TRACE("without a frame");
    RtState none;
    jit::RtContext rc;
    rc.state = &none;
    uint8_t out[8] = {};
    // Slot, length and form are those that succeed for l above, so the absent frame is the only
    // reason to leave.
    EXPECT_EQ(signal_image(&rc, slot_of("l"), reinterpret_cast<uint64_t>(out), 4, true), 0u);
    EXPECT_EQ(rc.bail_out, 1);
}

// Drives of signal parameters that cannot be made leave before any effect: bail-out set, no
// effect, the interpreter making the assignment.
TEST(SignalDrives, ParameterDrivesLeaveBeforeAnyEffect) {
    auto layout = std::make_shared<FlatLayout>();
    layout->fields.push_back(FlatField{});
    layout->size = 8;
    // The two entries differ only in the layout: the record drive needs one, so the second entry
    // serves to show it leaving without it.
    const std::optional<uint32_t> record = shared_param_drive(ParamDrive{7, 0, false, {}, layout});
    const std::optional<uint32_t> bytes = shared_param_drive(ParamDrive{7, 0, false, {}, nullptr});
    // The cases dereference both optionals, so a failed registration must end the test here.
    ASSERT_TRUE(record && bytes);
    const uint8_t image[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const auto at = reinterpret_cast<uint64_t>(image);
    enum Kind { Rec, Bytes };
    struct Case {
        const char* name;
        Kind kind;
        uint64_t entry;
        int64_t delay;
    };
    const Case cases[] = {
        {"a record drive of an entry past the table", Rec, kParamDriveLimit, 0},
        {"a record drive of an entry without a layout", Rec, *bytes, 0},
        {"a record drive without a frame", Rec, *record, 0},
        {"a record drive without a frame, with a negative delay", Rec, *record, -1},
        {"a byte drive of an entry past the table", Bytes, kParamDriveLimit, 0},
        {"a byte drive without a frame", Bytes, *bytes, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtState st;
        jit::RtContext rc;
        rc.state = &st;
        // The delay travels as a raw 64-bit word: -1 becomes all ones and is negative again only
        // when read as signed.
        const auto d = static_cast<uint64_t>(c.delay);
        // The delay is the fourth argument of the record drive but the last of the byte drive;
        // swapping them would still compile, as the arguments are all 64-bit integers.
        const uint64_t r = c.kind == Rec ? vexa_rt_sig_param_drive_rec(&rc, c.entry, at, d, 0, 0, 0)
                                         : vexa_rt_sig_param_drive8(&rc, c.entry, at, 0, 8, 0, d);
        // Leaving gives 1 here, unlike the 0 of the drives of the process's own signals.
        EXPECT_EQ(r, 1u);
        EXPECT_EQ(rc.bail_out, 1);
        EXPECT_FALSE(st.effect);
    }
}

// The common scalar drive reads the process's drive row alone: a row that does not cover the
// drive (no driver, not a scalar, bounds beyond 32 bits, a value outside the row's bounds, a
// negative delay, a transport drive of zero delay, a record number past the rows) leaves it to
// the general drive with nothing done.
TEST(DriveRows, CommonDriveLeavesWhatItsRowDoesNotCover) {
    struct Case {
        const char* name;
        jit::DriveRow row;
        uint64_t s;
        int64_t v, d;
    };
    // In these rows a scalar mark of 0 is a byte and 1 a word; the general row's UINT8_MAX is
    // neither. That row has a driver and its bounds admit the value 0, so the mark alone turns the
    // drive away. Likewise the row without a driver admits the value 1.
    const jit::DriveRow logic = row(3, 0, 8, 0, false);
    const jit::DriveRow word = row(4, -5, 5, 1, false);
    const jit::DriveRow transport = row(4, -5, 5, 1, true);
    const jit::DriveRow general = row(4, 0, 0, UINT8_MAX, false);
    const jit::DriveRow none = row(UINT32_MAX, 0, 8, 0, false);
    // The values are the nearest outside: 9 for bounds 0 to 8, -6 and 6 for bounds -5 to 5.
    const Case cases[] = {
        {"no driver", none, 0, 1, 0},
        {"a row for the general drive (bounds beyond 32 bits, a byte range)", general, 0, 0, 0},
        {"a byte above its row's bounds", logic, 0, 9, 0},
        {"a word below its row's bounds", word, 0, -6, 0},
        {"a word above its row's bounds", word, 0, 6, 5},
        {"a negative delay", word, 0, 1, -1},
        {"a transport drive of zero delay", transport, 0, 1, 0},
        {"a record number past the rows", logic, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtState st;
        jit::RtContext rc;
        rc.state = &st;
        // The table is the case's single row, so record 0 is the only valid number and the last
        // case's 1 is just past it.
        rc.driver_table = &c.row;
        rc.driver_count = 1;
        EXPECT_FALSE(drive_int_common(&rc, c.s, c.v, c.d));
        // The flag must stay clear: refusing here only hands the drive on to the general one,
        // whereas a set flag would give it up to the interpreter.
        EXPECT_EQ(rc.bail_out, 0);
        EXPECT_FALSE(st.effect);
    }
}

}  // namespace
}  // namespace vexa::sim
