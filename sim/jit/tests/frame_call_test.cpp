// The frame form of function and procedure bodies: a body the direct form refuses runs on the
// interpreter's frame of the call, the interpreter making each operation the code leaves to it.
// Calls come from the interpreter (the process is never compiled) unless a test says otherwise;
// every output must be the interpreter's.

#include <gtest/gtest.h>

#include <map>

#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/interp/interp.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

class FrameCall : public testing::JitFixture {
protected:
    void build_case(const std::string& decls, const std::string& stmts) {
        build(fmt::format("{}entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process\n{}\n  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                          ieee_ ? "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n" : "", decls, process_decls_,
                          stmts),
              {"p"});
    }
    // The interpreter's lines of the case; then the design again under `s` with p never compiled.
    Lines interpreted_then(const std::string& decls, const std::string& stmts, jit::JitSettings s) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(decls, stmts);
        const Lines want = run();
        s.hot = 0;
        s.background = false;
        s.skip = {"p"};
        use(s);
        build_case(decls, stmts);
        return want;
    }
    std::string process_decls_;
    bool ieee_ = false;
    struct Counts {
        uint64_t runs = 0, fallbacks = 0;
    };
    Counts counts() const {
        Counts c;
        if (!interp_->jit_units) return c;
        for (const auto& [key, f] : interp_->jit_units->functions) {
            c.runs += f.runs;
            c.fallbacks += f.fallbacks;
        }
        return c;
    }
};

// Bodies the direct form refuses: those with at most (counted - 1) / 2 operations left to the
// interpreter take the frame form (a REAL or string local stays in the frame, its declaration
// and uses handed over); the others are refused with their reasons under VEXA_JIT_WHY (after
// the direct form's own line).
TEST_F(FrameCall, WhichBodiesTakeTheFrameForm) {
    struct Row {
        const char* name;
        const char* decls;
        const char* why;  // standard error under VEXA_JIT_WHY
        uint64_t runs;    // calls the frame form ran to their end or to a return it left
        uint64_t frames = 0;  // entries that left an operation to the interpreter (kind -20)
        const char* stmts = nullptr;  // else three calls of f with an integer result
        bool ieee = false;
    };
    const Row rows[] = {
        {"5 counted, 2 interpreted", R"(
  function f(n : integer) return integer is
    variable s : integer := n;
  begin
    s := s + 1;
    report "a " & integer'image(s);
    report "b " & integer'image(s);
    return s;
  end function;)",
         "[jit] f not compiled: operation 2: Report\n", 3, 6},
        // The REAL local is a word of the frame form: only the report is handed over.
        {"a real local and operation handed over", R"(
  function f(n : integer) return integer is
    variable r : real := 1.5;
    variable s : integer := n;
  begin
    s := s * 2;
    report "r " & real'image(r);
    return s;
  end function;)",
         "[jit] f not compiled: operation 3: Report\n", 3, 3},
        {"5 counted, 3 interpreted", R"(
  function f(n : integer) return integer is
  begin
    if n > 0 then report "a " & integer'image(n); end if;
    report "b " & integer'image(n);
    report "c " & integer'image(n);
    return n + 1;
  end function;)",
         "[jit] f not compiled: operation 3: Report\n"
         "[jit] f not compiled: 3 of 5 operations would be interpreted\n",
         0},
        {"nothing compiled", R"(
  function f(n : integer) return integer is
  begin
    report "a " & integer'image(n);
    return n;
  end function;)",
         "[jit] f not compiled: operation 0: Report\n"
         "[jit] f not compiled: every operation leaves to the interpreter\n",
         0},
        {"a string local handed over", R"(
  function f(n : integer) return integer is
    variable t : string(1 to 3) := "abc";
    variable s : integer := n;
  begin
    s := s + 2;
    report t & integer'image(s);
    return s;
  end function;)",
         "[jit] f not compiled: operation 3: Report\n", 3, 3},
        {"6 counted, 3 interpreted", R"(
  function f(n : integer) return integer is
    variable s : integer := n;
  begin
    s := s + 1;
    report "a " & integer'image(s);
    report "b " & integer'image(s);
    report "c " & integer'image(s);
    return s;
  end function;)",
         "[jit] f not compiled: operation 2: Report\n"
         "[jit] f not compiled: 3 of 6 operations would be interpreted\n",
         0},
        // A byte-array result: its returns go to the interpreter, which gives the result its
        // bounds (the direct form writes it where a compiled caller points).
        {"a string result, its return handed over", R"(
  function f(n : integer) return string is
    variable s : integer := n;
  begin
    s := s * 2 + 1;
    if s > 10 then s := s - 10; end if;
    report "f " & integer'image(s);
    return integer'image(s) & "!";
  end function;)",
         "[jit] f not compiled: operation 5: Report\n", 4, 8,
         "report f(1); report f(-4); report f(30); report integer'image(f(7)'left);"},
        {"a vector result built in a loop", R"(
  function f(n : natural) return std_logic_vector is
    variable r : std_logic_vector(7 downto 0);
    variable k : natural := n;
  begin
    for i in 0 to 7 loop
      if k mod 2 = 1 then r(i) := '1'; else r(i) := 'L'; end if;
      k := k / 2;
    end loop;
    report "f " & integer'image(k);
    return r;
  end function;)",
         "[jit] f not compiled: operation 10: Report\n", 3, 3,
         "report to_string(f(5)); report to_string(f(200)); report to_string(f(1000));", true},
        {"a vector result of a scalar loop", R"(
  function f(n : natural) return std_logic_vector is
    variable k : natural := n;
    variable c : natural := 0;
  begin
    while k > 0 loop
      if k mod 2 = 1 then c := c + 1; end if;
      k := k / 2;
    end loop;
    report "f " & integer'image(c);
    return std_logic_vector(to_unsigned(c, 4));
  end function;)",
         "[jit] f not compiled: operation 8: Report\n", 3, 6,
         "report to_string(f(5)); report to_string(f(200)); report to_string(f(1000));", true},
        // Integer-array and record results take the direct form, which writes them where its
        // caller points; a result of another length than its subtype deoptimises at that return
        // (the interpreter reports it).
        {"an integer_vector result of a scalar loop", R"(
  function f(n : natural) return integer_vector is
    variable k : natural := n;
    variable c : natural := 0;
  begin
    while k > 0 loop
      if k mod 2 = 1 then c := c + 1; end if;
      k := k / 2;
    end loop;
    return (c, n - c, c * 2);
  end function;)",
         "", 3, 0,
         "report integer'image(f(5)(1)); report integer'image(f(200)(2)); report integer'image(f(1000)'length);"},
        {"a record result of a loop", R"(
  type pair_t is record
    x : integer;
    v : integer_vector(0 to 1);
  end record;
  function f(n : integer) return pair_t is
    variable s : integer := 0;
  begin
    for i in 1 to n loop s := s + i; end loop;
    return (x => s, v => (n, s - n));
  end function;)",
         "", 3, 0, "report integer'image(f(4).x); report integer'image(f(10).v(1)); report integer'image(f(0).v(0));"},
        {"a result of another length than its subtype", R"(
  subtype triple is integer_vector(1 to 3);
  function f(n : natural) return triple is
    variable s : integer := n;
  begin
    s := s * 2;
    if s > 10 then return (s, s); end if;
    return (s, s + 1, s + 2);
  end function;)",
         "", 2, 1, "report integer'image(f(2)(3)); report integer'image(f(4)(1)); report integer'image(f(9)(1));"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        jit::JitSettings s;
        s.why = true;
        s.stats = true;
        ieee_ = r.ieee;
        const Lines want = interpreted_then(
            r.decls,
            r.stmts ? r.stmts : "report integer'image(f(1)); report integer'image(f(-4)); report integer'image(f(30));",
            s);
        (void)jit::take_jit_stats();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(), want);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.why);
        EXPECT_EQ(counts().runs, r.runs);
        uint64_t frames = 0;
        for (const jit::JitStatRow& row : jit::take_jit_stats())
            if (row.kind == -20 && row.name == "f") frames += row.count;
        EXPECT_EQ(frames, r.frames);
    }
    ieee_ = false;
    // With VEXA_JIT_WHY=2 a line per operation the frame form leaves to the interpreter.
    jit::JitSettings s;
    s.why = true;
    s.why_ops = true;
    const Lines want = interpreted_then(rows[0].decls, "report integer'image(f(2));", s);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), want);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[jit] f not compiled: operation 2: Report\n"
              "[jit] f: operation 2 goes to the interpreter: Report\n"
              "[jit] f: operation 3 goes to the interpreter: Report\n");
}

// The outcomes of a call the interpreter hands to the frame form: Done (the code returned),
// Frame (it left an operation to the interpreter and was entered again after it; counted as
// kind -20 under VEXA_JIT_STATS), Fallback (it gave up: the interpreter finished the call from
// the frame as it stood, and reported the failure). Each row makes three calls, also with the
// first runtime calls of every entry bailing out (VEXA_JIT_FAULT).
TEST_F(FrameCall, EachOutcomeOfAFramedCall) {
    struct Row {
        const char* name;
        const char* decls;
        const char* stmts;
        uint64_t runs, fallbacks, frames;
    };
    const Row rows[] = {
        {"done after two hand-overs", R"(
  function f(n : integer) return integer is
    variable s : integer := n;
  begin
    s := s + 1;
    report "a " & integer'image(s);
    s := s * 3;
    report "b " & integer'image(s);
    return s - n;
  end function;)",
         "report integer'image(f(1)); report integer'image(f(2)); report integer'image(f(3));", 3, 0, 6},
        {"a result out of range falls back", R"(
  subtype small is integer range 0 to 500;
  function f(n : integer) return small is
    variable r : integer := n;
  begin
    r := r * 5;
    report "r " & integer'image(r);
    r := r + 1;
    return r;
  end function;)",
         "report integer'image(f(10)); report integer'image(f(20)); report integer'image(f(200));", 2, 1, 3},
        {"a branch taken only sometimes", R"(
  function f(n : integer) return integer is
    variable s : integer := n;
  begin
    if n > 2 then s := s * 10; else s := s - 1; end if;
    report "s " & integer'image(s);
    s := s + 100;
    report "then " & integer'image(s);
    return s;
  end function;)",
         "report integer'image(f(1)); report integer'image(f(5)); report integer'image(f(2));", 3, 0, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (uint32_t fault = 0; fault <= 3; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.stats = true;
            s.fault = fault;
            const Lines want = interpreted_then(r.decls, r.stmts, s);
            (void)jit::take_jit_stats();
            EXPECT_EQ(run(), want);
            uint64_t frames = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -20 && row.name == "f") frames += row.count;
            const Counts c = counts();
            EXPECT_EQ(c.runs + c.fallbacks, 3u);
            if (fault == 0) {
                EXPECT_EQ(c.runs, r.runs);
                EXPECT_EQ(c.fallbacks, r.fallbacks);
                EXPECT_EQ(frames, r.frames);
            }
        }
    }
}

// The frame form of functions reads the integer-array and record parameters the frame holds at
// indexes computed at run time (through the unit's path table) and their bounds (through the
// frame): only the REAL array local's declaration goes to the interpreter at each call (one frame
// entry each), and an index outside the array is the interpreter's error.
TEST_F(FrameCall, FrameFormsReadCompositeParametersAtComputedIndexes) {
    struct Row {
        const char* name;
        const char* body;   // f's statements, of v (integer_vector), p (rec) and k
        const char* stmts;  // calls of f
        uint64_t frames;    // entries that left an operation to the interpreter (kind -20)
    };
    const Row rows[] = {
        {"elements of an integer array in its range", R"(
    for i in v'range loop s := s + v(i) * (i + 1); end loop;
    s := s + v'length * 100 + v'left + v'high;)",
         "report integer'image(f((1, 2, 3), r0, 0)); report integer'image(f(w3, r0, 1)); "
         "report integer'image(f((7, 8, 9, 10, 11), r0, 2));",
         3},
        {"elements of a record's array field", R"(
    for i in 0 to k loop s := s + p.v(i mod 4) * p.n; end loop;
    s := s + p.v(k mod 4) + v(v'low + k mod v'length);)",
         "report integer'image(f(w3, r0, 5)); report integer'image(f(w3, (3, (1, 1, 2, 3)), 6)); "
         "report integer'image(f((1 => 4), r0, 7));",
         3},
        {"an index outside the array", R"(
    s := v(k) + p.v(1);)",
         "report integer'image(f(w3, r0, 2)); report integer'image(f(w3, r0, 5));", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string decls = fmt::format(R"(
  type rec is record
    n : natural;
    v : integer_vector(0 to 3);
  end record;
  constant w3 : integer_vector(4 downto 2) := (5, 6, 7);
  constant r0 : rec := (2, (4, 3, 2, 1));
  function f(v : integer_vector; p : rec; k : integer) return integer is
    variable x : real_vector(0 to 0) := (others => 0.5);
    variable s : integer := 0;
  begin{}
    if s > 100000 then report real'image(x(0)); end if;
    return s;
  end function;)",
                                              r.body);
        for (uint32_t fault = 0; fault <= 3; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.stats = true;
            s.fault = fault;
            const Lines want = interpreted_then(decls, r.stmts, s);
            (void)jit::take_jit_stats();
            EXPECT_EQ(run(), want);
            uint64_t frames = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -20 && row.name == "f") frames += row.count;
            const Counts c = counts();
            if (fault == 0) {
                EXPECT_EQ(frames, r.frames) << c.runs << " " << c.fallbacks;
            }
        }
    }
}

// Functions returning records and integer arrays in the frame form (a REAL array local keeps them
// out of the direct form) follow the drop rule: `g`'s code deoptimises at its report, which gives
// the calling frame-form entry up. One that gives up at a third of its calls keeps its code; one
// that gives up at every call is dropped after `kFunctionDropCalls` of them and stays
// interpreted. The output is the interpreter's either way.
TEST_F(FrameCall, CompositeResultsFollowTheDropRule) {
    struct Row {
        const char* name;
        const char* result;  // f's result type
        const char* value;   // its return value, of t and k
        const char* read;    // an integer read of the result of f(k)
        const char* reports;  // the condition of g's report
        uint64_t runs, fallbacks;
        bool dropped;
    };
    const Row rows[] = {
        {"a record giving up at a third of its calls", "rec", "(n => t, v => (k, t - k))", "f(i mod 9).v(1)",
         "k mod 3 = 0", 134, 66, false},
        {"a record giving up at every call", "rec", "(n => t, v => (k, t - k))", "f(i mod 9).v(1)", "k >= 0", 0,
         kFunctionDropCalls, true},
        {"an integer array giving up at a third of its calls", "integer_vector", "(t, k, t - k)", "f(i mod 9)(2)",
         "k mod 3 = 0", 134, 66, false},
        {"an integer array giving up at every call", "integer_vector", "(t, k, t - k)", "f(i mod 9)(2)", "k >= 0",
         0, kFunctionDropCalls, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string decls = fmt::format(R"(
  type rec is record
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  function g(k : integer) return integer is
  begin
    if {} then report "g " & integer'image(k); end if;
    return k * 2;
  end function;
  function f(k : integer) return {} is
    variable r : real_vector(0 to 0) := (others => 0.5);
    variable t : integer := 0;
  begin
    for i in 0 to k loop t := t + i; end loop;
    t := t + g(k);
    if t > 100000 then report real'image(r(0)); end if;
    return {};
  end function;)",
                                              r.reports, r.result, r.value);
        const std::string stmts = fmt::format(R"(
    for i in 1 to 200 loop
      acc := (acc + {}) mod 65521;
    end loop;
    report integer'image(acc);)",
                                              r.read);
        process_decls_ = "    variable acc : integer := 0;";
        jit::JitSettings s;
        const Lines want = interpreted_then(decls, stmts, s);
        EXPECT_EQ(run(), want);
        process_decls_.clear();
        const FunctionUnitState* f = nullptr;
        for (const auto& [key, u] : interp_->jit_units->functions) {
            const auto* code = static_cast<const Code*>(key.first);
            if (code->subprogram && interp_->db->text(interp_->db->decls[*code->subprogram].name) == "f") f = &u;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->runs, r.runs);
        EXPECT_EQ(f->fallbacks, r.fallbacks);
        EXPECT_EQ(f->state == FunctionUnitState::State::Never, r.dropped);
        EXPECT_TRUE(f->resumable);
    }
    // A frame form that leaves a store inside its loop to the interpreter (each iteration an entry
    // of its own) is dropped once it leaves more than `kHandOversPerCall` operations a call.
    const char* spread = R"(
  type pair is record a, b : integer; end record;
  type pairs is array (0 to 3) of pair;
  function spread(n : integer) return pair is
    variable ps : pairs;
    variable t : integer := 0;
  begin
    for i in ps'range loop ps(i) := (i * n, i + n); end loop;
    for i in ps'range loop t := t + ps(i).a - ps(i).b; end loop;
    return (t, n);
  end function;)";
    process_decls_ = "    variable acc : integer := 0;";
    const Lines want = interpreted_then(spread, R"(
    for i in 1 to 200 loop
      acc := (acc + spread(i mod 50).a) mod 65521;
    end loop;
    report integer'image(acc);)",
                                        jit::JitSettings{});
    EXPECT_EQ(run(), want);
    process_decls_.clear();
    ASSERT_EQ(interp_->jit_units->functions.size(), 1u);
    const FunctionUnitState& u = interp_->jit_units->functions.begin()->second;
    EXPECT_TRUE(u.resumable);
    EXPECT_EQ(u.state, FunctionUnitState::State::Never);
    EXPECT_EQ(u.runs, kFunctionDropCalls);
    EXPECT_GT(u.hand_overs, kHandOversPerCall * u.runs);
    // The same rule holds for a procedure's frame form.
    const char* spread_proc = R"(
  type pair is record a, b : integer; end record;
  type pairs is array (0 to 3) of pair;
  procedure spread(n : integer; r : out integer) is
    variable ps : pairs;
    variable t : integer := 0;
  begin
    for i in ps'range loop ps(i) := (i * n, i + n); end loop;
    for i in ps'range loop t := t + ps(i).a - ps(i).b; end loop;
    r := t + n;
  end procedure;)";
    process_decls_ = "    variable acc, v : integer := 0;";
    const Lines want_proc = interpreted_then(spread_proc, R"(
    for i in 1 to 200 loop
      spread(i mod 50, v);
      acc := (acc + v) mod 65521;
    end loop;
    report integer'image(acc);)",
                                             jit::JitSettings{});
    EXPECT_EQ(run(), want_proc);
    process_decls_.clear();
    ASSERT_EQ(interp_->jit_units->functions.size(), 1u);
    const FunctionUnitState& p = interp_->jit_units->functions.begin()->second;
    EXPECT_TRUE(p.framed);
    EXPECT_EQ(p.state, FunctionUnitState::State::Never);
    EXPECT_GT(p.hand_overs, kHandOversPerCall * kFunctionDropCalls);
    EXPECT_LT(p.runs + p.fallbacks, 200u);
}

// Procedures that do not wait, called from the interpreter: a body the direct form refuses takes
// the frame form under the same rule as a function's, entered on the procedure's frame when the
// call pushes it and again after each operation it leaves to the interpreter; a body the direct
// form takes runs in it from the frame. A call of a procedure whose code leaves to the
// interpreter is itself left to it (the callee runs on its own frame).
TEST_F(FrameCall, WhichProcedureBodiesTakeTheFrameForm) {
    struct Row {
        const char* name;
        const char* decls;
        const char* why;  // standard error under VEXA_JIT_WHY
        uint64_t runs;    // calls compiled code ran to their end, over every unit (a body ending
                          // in a hand-over is finished by the interpreter)
    };
    const Row rows[] = {
        {"5 counted, 2 interpreted", R"(
  procedure pr(n : in integer; r : inout integer) is
    variable s : integer := n;
  begin
    s := s + 1;
    report "a " & integer'image(s);
    report "b " & integer'image(s);
    r := r + s;
  end procedure;)",
         "[jit] pr not compiled: operation 2: Report\n", 3},
        {"a report inside a loop", R"(
  procedure pr(n : in integer; r : inout integer) is
    variable s : integer := 0;
  begin
    for i in 1 to 3 loop
      s := s + i * n;
      report "s " & integer'image(s);
    end loop;
    r := r + s;
  end procedure;)",
         "[jit] pr not compiled: operation 4: Report\n", 3},
        {"5 counted, 3 interpreted", R"(
  procedure pr(n : in integer; r : inout integer) is
  begin
    if n > 0 then report "a " & integer'image(n); end if;
    report "b " & integer'image(n);
    report "c " & integer'image(n);
    r := r + n;
  end procedure;)",
         "[jit] pr not compiled: operation 1: Report\n"
         "[jit] pr not compiled: 3 of 5 operations would be interpreted\n",
         0},
        {"nothing compiled", R"(
  procedure pr(n : in integer; r : inout integer) is
  begin
    report "a " & integer'image(n);
  end procedure;)",
         "[jit] pr not compiled: operation 0: Report\n"
         "[jit] pr not compiled: every operation leaves to the interpreter\n",
         0},
        {"the direct form takes it", R"(
  procedure pr(n : in integer; r : inout integer) is
    variable s : integer := n * 2;
  begin
    r := r + s;
  end procedure;)",
         "", 3},
        {"a call of a frame-form procedure left to the interpreter", R"(
  procedure note(n : in integer) is
    variable t : integer := n;
  begin
    t := t * 2;
    report "note " & integer'image(t);
  end procedure;
  procedure pr(n : in integer; r : inout integer) is
    variable s : integer := n;
  begin
    s := s + 1;
    note(s);
    r := r + s;
  end procedure;)",
         "[jit] note not compiled: operation 2: Report\n"
         "[jit] pr not compiled: a call of note: its code leaves to the interpreter\n",
         3},
    };
    process_decls_ = "    variable v : integer := 0;";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        jit::JitSettings s;
        s.why = true;
        const Lines want = interpreted_then(r.decls,
                                            "pr(1, v); report integer'image(v); pr(-4, v); report integer'image(v); "
                                            "pr(30, v); report integer'image(v);",
                                            s);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(), want);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.why);
        EXPECT_EQ(counts().runs, r.runs);
    }
}

// Under the default thresholds, with the callers never compiled: the operations a procedure's
// frames run from push to return count toward compiling it, so it compiles from interpreted
// calls alone, whether the process, a function's interpreter loop or another interpreted
// procedure calls it; its code then runs on those frames.
TEST_F(FrameCall, ProceduresCompileFromTheWorkOfTheirInterpretedCalls) {
    constexpr const char* kSum = R"(
  procedure sum(n : in integer; r : inout integer) is
    variable s : integer := 0;
  begin
    for i in 0 to n loop
      s := s + i * 3;
    end loop;
    if n = 49 then report "sum " & integer'image(s); end if;
    r := (r + s) mod 100000;
  end procedure;)";
    struct Row {
        const char* name;
        const char* decls;
        const char* stmts;
        const char* skip;  // a caller kept interpreted besides the process
    };
    const Row rows[] = {
        {"called from the process", "", "for i in 1 to 300 loop sum(i mod 50, v); end loop;", ""},
        {"called from a function", R"(
  function via(n : integer) return integer is
    variable r : integer := 0;
  begin
    sum(n, r);
    return r;
  end function;)",
         "for i in 1 to 300 loop v := (v + via(i mod 50)) mod 100000; end loop;", "via"},
        {"called from a procedure", R"(
  procedure outer(n : in integer; r : inout integer) is
  begin
    sum(n, r);
  end procedure;)",
         "for i in 1 to 300 loop outer(i mod 50, v); end loop;", "outer"},
    };
    process_decls_ = "    variable v : integer := 0;";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string decls = std::string(kSum) + r.decls;
        const std::string stmts = std::string(r.stmts) + " report integer'image(v);";
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(decls, stmts);
        const Lines want = run();
        jit::JitSettings s;
        s.hot_work = 5000;
        s.background = false;
        s.skip = {"p", r.skip};
        use(s);
        build_case(decls, stmts);
        EXPECT_EQ(run(), want);
        EXPECT_GT(counts().runs, 100u);
    }
}

// The outcomes of a procedure call in the frame form, from the interpreter: done (after entries
// again after each hand-over, each counted as kind -20), or given up (a value out of its
// subtype's range, a division by zero after a report the interpreter made): the interpreter
// finishes the call from the frame as it stood and reports the failure once. Also with the
// first runtime calls of every entry bailing out (VEXA_JIT_FAULT).
TEST_F(FrameCall, EachOutcomeOfAFramedProcedureCall) {
    struct Row {
        const char* name;
        const char* decls;
        const char* stmts;
        uint64_t runs, fallbacks, frames;
    };
    const Row rows[] = {
        {"done after two hand-overs", R"(
  procedure pr(n : in integer; r : out integer) is
    variable s : integer := n;
  begin
    s := s + 1;
    report "a " & integer'image(s);
    s := s * 3;
    report "b " & integer'image(s);
    r := s - n;
  end procedure;)",
         "pr(1, v); report integer'image(v); pr(2, v); report integer'image(v); pr(3, v); "
         "report integer'image(v);",
         3, 0, 6},
        {"an out value out of range gives up", R"(
  subtype small is integer range 0 to 500;
  procedure pr(n : in integer; r : out small) is
    variable s : integer := n;
  begin
    s := s * 5;
    report "s " & integer'image(s);
    r := s + 1;
  end procedure;)",
         "pr(10, w); report integer'image(w); pr(20, w); report integer'image(w); pr(200, w); "
         "report \"not reached\";",
         2, 1, 3},
        {"a division by zero after a report gives up", R"(
  procedure pr(n : in integer; r : inout integer) is
    variable s : integer := n;
  begin
    report "n " & integer'image(n);
    s := 100 / (n - 3);
    r := r + s;
  end procedure;)",
         "pr(1, v); report integer'image(v); pr(2, v); report integer'image(v); pr(3, v); "
         "report \"not reached\";",
         2, 1, 3},
    };
    process_decls_ = "    subtype small_v is integer range 0 to 500;\n    variable v : integer := 0;\n"
                     "    variable w : small_v := 0;";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (uint32_t fault = 0; fault <= 3; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.stats = true;
            s.fault = fault;
            const Lines want = interpreted_then(r.decls, r.stmts, s);
            (void)jit::take_jit_stats();
            EXPECT_EQ(run(), want);
            uint64_t frames = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -20 && row.name == "pr") frames += row.count;
            const Counts c = counts();
            EXPECT_EQ(c.runs + c.fallbacks, 3u);
            if (fault == 0) {
                EXPECT_EQ(c.runs, r.runs);
                EXPECT_EQ(c.fallbacks, r.fallbacks);
                EXPECT_EQ(frames, r.frames);
            }
        }
    }
}

// A frame-form function called from compiled process code: where the callee's code leaves an
// operation to the interpreter, the interpreter goes on from there on a frame the code's words
// fill (kind -20) and enters the code again after it; the call is never given up and made
// again from its start (kind -16). Also with VEXA_JIT_FAULT 1 to 3.
TEST_F(FrameCall, CompiledCallersGoOnWhereAFrameFormCalleeLeft) {
    const char* decls = R"(
  function f(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 0 to n loop
      s := s + i * 3;
    end loop;
    report "s " & integer'image(s);
    s := s + 1;
    return s;
  end function;)";
    const char* stmts = R"(
    for i in 1 to 20 loop
      v := (v + f(i mod 4)) mod 1000;
    end loop;
    report integer'image(v);)";
    process_decls_ = "    variable v : integer := 0;";
    for (uint32_t fault = 0; fault <= 3; ++fault) {
        SCOPED_TRACE(fault);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(decls, stmts);
        const Lines want = run();
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.stats = true;
        s.fault = fault;
        use(s);
        build_case(decls, stmts);
        (void)jit::take_jit_stats();
        EXPECT_EQ(run(), want);
        std::map<int64_t, uint64_t> kinds;
        for (const jit::JitStatRow& row : jit::take_jit_stats())
            if (row.name == "f") kinds[row.kind] += row.count;
        EXPECT_EQ(kinds.count(-16), 0u);
        if (fault == 0) {
            EXPECT_EQ(kinds[-20], 20u);
        }
    }
}

// Integer elements of matrices the frame holds (a two-dimensional inout parameter, an array of
// integer arrays, a local matrix) read and stored in place by procedure code at run-time
// indexes: the interpreter's lines, with no hand-over where every index is inside; an index or a
// value outside, or an actual that is an element of a variable, leaves to the interpreter,
// which reports it. Also with VEXA_JIT_FAULT 1 to 3.
TEST_F(FrameCall, ProceduresReadAndStoreMatrixElementsInTheFrame) {
    struct Row {
        const char* name;
        const char* body;
        const char* stmts;
        uint64_t fallbacks;
    };
    const Row rows[] = {
        {"read and write", "g(i, j) := g(i, j) + i * 10 + j + k; a(i)(j) := a(i)(j) + g(i, j);",
         "pr(g, a, 1); pr(g, a, 2); pr(g, a, 3);", 0},
        {"a local matrix", "l(i, j) := g(i, j) + k; a(2 - i)(3 - j) := l(i, j) + a(i)(j);",
         "pr(g, a, 1); pr(g, a, 2);", 0},
        {"a write outside", "g(i, j + k) := 1;", "pr(g, a, 0); pr(g, a, 1);", 0},
        {"a read outside", "a(i)(j) := a(i + k)(j);", "pr(g, a, 0); pr(g, a, 1);", 1},
        {"a value outside", "g(i, j) := g(i, j) + 60 * k;", "pr(g, a, 0); pr(g, a, 1); pr(g, a, 2);", 1},
        {"an element as the actual", "g(i, j) := g(i, j) + k; a(i)(j) := g(i, j);",
         "pr(gs(1), a, 1); pr(gs(0), a, 2); pr(gs(1), a, 3);", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string decls = fmt::format(R"(
  type grid_t is array (0 to 2, 0 to 3) of integer range 0 to 100;
  type rows_t is array (0 to 3) of integer;
  type aoa_t is array (0 to 2) of rows_t;
  type grids_t is array (0 to 1) of grid_t;
  procedure pr(g : inout grid_t; a : inout aoa_t; k : integer) is
    variable l : grid_t := (others => (others => 5));
  begin
    for i in 0 to 2 loop
      for j in 0 to 3 loop
        {}
      end loop;
    end loop;
  end procedure;)", r.body);
        const std::string stmts =
            fmt::format("{} report integer'image(g(2, 3)) & integer'image(a(0)(0)) & integer'image(a(2)(3)) & "
                        "integer'image(gs(1)(1, 2));",
                        r.stmts);
        process_decls_ = "    variable g : grid_t := (others => (others => 1));\n"
                         "    variable a : aoa_t := (others => (others => 2));\n"
                         "    variable gs : grids_t := (others => (others => (others => 3)));";
        for (uint32_t fault = 0; fault <= 3; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings s;
            s.fault = fault;
            const Lines want = interpreted_then(decls, stmts, s);
            EXPECT_EQ(run(), want);
            if (fault == 0) {
                EXPECT_EQ(counts().fallbacks, r.fallbacks);
            }
        }
    }
}

}  // namespace
}  // namespace vexa::sim
