// Interpreted function calls: a process that calls a small function in a loop (calls per
// second), with the heap allocations per activation in the steady state. The same loop without
// the call is the baseline: its allocations are the kernel's run slices, and a call adds none.
// The design is analysed and elaborated once; an iteration is one run slice of one activation.
// The *Compiled twins run with the thread's back end installed, compile at once (background off)
// and have compiled before timing: the process's loop calls the compiled functions directly.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <valgrind/callgrind.h>

#include "bench/bench_util.h"
#include "bench/sim_bench.h"
#include "kernel/kernel.h"

#include "bench/counting_new.h"

namespace {

using namespace vexa;

const bool kWarmHeap = bench::warm_heap();

constexpr int64_t kCallsPerActivation = 1000;

// One activation runs `statement` 1000 times (calls of `add`, a pure function of two integers,
// of `fact(3)`, four nested calls each, of the procedure `step`, of a method of a protected
// object (a procedure, or a function whose result is assigned), of `scaled` with its second
// argument left to its default, of the process's impure function `bumped`, of `ones`, which
// counts the '1's of a 16-element vector, of `tally`, which has the procedure `ones_into` count
// them, of `checked`, a loop followed by an assertion whose message the direct form does not
// take, of `checked_step`, the same loop and assertion in a procedure with an inout
// parameter, of `sum_words`, which adds the 8 elements of an integer_vector, of `weigh`, which
// reads three fields of a record (or `add_pair`, a method reading two; `booked`, a method reading
// two fields of a record its access variable's array designates), of `shifted`, which returns an
// integer_vector, of `spread`, which returns a vector of n copies of a bit, of `moved` and
// `tallied`, which return records, of `weigh_into`, the procedure twin of `weigh`, of `flip_into`,
// which inverts some elements of its inout vector, of `parity`, which reduces a vector by calling
// itself on its two halves (31 calls for 16 elements), or of `sum_down(3, acc)`, a procedure
// calling itself down to 0 (4 calls)), then waits 1 ns.
std::string calls_design(std::string_view statement) {
    return fmt::format(R"(
library ieee;
use ieee.std_logic_1164.all;
entity calls_bench is end entity;
architecture a of calls_bench is
  function add(a, b : integer) return integer is
  begin
    return a + b;
  end function;
  function fact(n : natural) return natural is
  begin
    if n = 0 then return 1; end if;
    return n * fact(n - 1);
  end function;
  procedure step(acc : inout integer; by : in integer; seen : out integer) is
  begin
    acc := (acc + by) mod 65521;
    seen := acc;
  end procedure;
  type pair_t is record
    x : integer;
    v : integer_vector(0 to 3);
  end record;
  type pair_ptr is access pair_t;
  type pairs_t is array (natural range <>) of pair_ptr;
  type pairs_ptr is access pairs_t;
  type counter_t is protected
    procedure add(n : integer);
    impure function added(n : integer) return integer;
    procedure add_pair(p : pair_t; n : integer);
    impure function booked(n : integer) return integer;
  end protected;
  type counter_t is protected body
    variable total : integer := 0;
    variable book : pairs_ptr := new pairs_t'(new pair_t'(1, (2, 3, 4, 5)), new pair_t'(6, (7, 8, 9, 10)));
    procedure add(n : integer) is
    begin
      total := (total + n) mod 65521;
    end procedure;
    impure function added(n : integer) return integer is
    begin
      total := (total + n) mod 65521;
      return total;
    end function;
    procedure add_pair(p : pair_t; n : integer) is
    begin
      total := (total + p.x + p.v(3) + n) mod 65521;
    end procedure;
    impure function booked(n : integer) return integer is
    begin
      return book(n mod 2).x + book(n mod 2).v(3);
    end function;
  end protected body;
  shared variable counter : counter_t;
  function scaled(a : integer; by : integer := 3) return integer is
  begin
    return a * by;
  end function;
  function spread(d : std_ulogic; n : natural) return std_ulogic_vector is
    variable v : std_ulogic_vector(n - 1 downto 0);
  begin
    v := (others => d);
    return v;
  end function;
  function tag_of(k : natural) return string is
  begin
    if k mod 2 = 0 then return "even!"; end if;
    return "odd";
  end function;
  function ones(v : std_ulogic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
  procedure ones_into(v : in std_ulogic_vector; n : out natural) is
    variable c : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then c := c + 1; end if;
    end loop;
    n := c;
  end procedure;
  function tally(v : std_ulogic_vector) return natural is
    variable n : natural;
  begin
    ones_into(v, n);
    return n + 1;
  end function;
  function checked(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 0 to n loop
      s := s + i * 3;
    end loop;
    assert s >= 0 report "negative " & integer'image(s) severity error;
    return s;
  end function;
  function sum_words(v : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s;
  end function;
  function weigh(p : pair_t) return integer is
  begin
    return p.x + p.v(0) + p.v(3);
  end function;
  function shifted(v : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(v'range);
  begin
    for i in v'range loop
      r(i) := v(i) + by;
    end loop;
    return r;
  end function;
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return (x => p.x + by, v => (p.v(0), p.v(1) + by, p.v(2), p.v(3) - by));
  end function;
  function tallied(n : natural) return pair_t is
    variable s : integer := 0;
  begin
    for i in 0 to n loop
      s := s + i * 3;
    end loop;
    return (x => s, v => (n, s, 0, 1));
  end function;
  procedure weigh_into(p : pair_t; acc : inout integer) is
  begin
    acc := (acc + p.x + p.v(0) + p.v(3)) mod 65521;
  end procedure;
  procedure checked_step(n : integer; acc : inout integer) is
    variable s : integer := 0;
  begin
    for i in 0 to n loop
      s := s + i * 3;
    end loop;
    assert s >= 0 report "negative " & integer'image(s) severity error;
    acc := (acc + s) mod 65521;
  end procedure;
  procedure flip_into(v : inout std_ulogic_vector; k : integer) is
  begin
    for i in v'range loop
      if (i + k) mod 3 = 0 then v(i) := not v(i); end if;
    end loop;
  end procedure;
  function parity(v : std_ulogic_vector) return std_ulogic is
  begin
    if v'length = 1 then return v(v'low); end if;
    return parity(v(v'high downto v'low + v'length / 2)) xor parity(v(v'low + v'length / 2 - 1 downto v'low));
  end function;
  procedure sum_down(n : natural; acc : inout integer) is
  begin
    if n > 0 then
      acc := (acc + n) mod 65521;
      sum_down(n - 1, acc);
    end if;
  end procedure;
begin
  p: process
    variable acc, seen : integer := 0;
    variable vec : std_ulogic_vector(15 downto 0) := x"A5C3";
    variable words : integer_vector(0 to 7) := (1, 2, 3, 4, 5, 6, 7, 8000);
    variable pair : pair_t := (5, (1, 2, 3, 400));
    variable tag : string(1 to 5);
    impure function bumped(n : integer) return integer is
    begin
      seen := seen + 1;
      return (acc + n) mod 65521;
    end function;
  begin
    for i in 1 to 1000 loop
      {};
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)",
                       statement);
}

void run_calls(benchmark::State& state, std::string_view statement, int64_t calls_per_iteration,
               bool compiled = false,
               syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2008) {
    bench::set_jit_mode(compiled);
    std::optional<api::Simulation> sim = bench::simulate_text(state, calls_design(statement), "calls_bench", version);
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    // The initialisation and a few activations fill the caches and pools.
    for (int i = 0; i < 4; ++i) (void)kernel::run_until(k, kernel::kNever, 1);
    const uint64_t start = k.state.activations;
    const uint64_t allocations = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, 1);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    CALLGRIND_TOGGLE_COLLECT;
    const double calls = static_cast<double>(k.state.activations - start) *
                         static_cast<double>(calls_per_iteration);
    // Under callgrind --collect-atstart=no: the instructions of these calls.
    std::fprintf(stderr, "collected calls: %.0f\n", calls);
    state.SetItemsProcessed(static_cast<int64_t>(calls));
    state.counters["calls"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
    const double activations = static_cast<double>(k.state.activations - start);
    state.counters["allocs_per_activation"] =
        activations > 0 ? static_cast<double>(g_allocations.load() - allocations) / activations
                        : 0;
}

void BM_LoopWithoutCalls(benchmark::State& state) {
    run_calls(state, "acc := (acc + i) mod 65521", 0);
}
BENCHMARK(BM_LoopWithoutCalls)->Unit(benchmark::kMillisecond);

void BM_CallSmallFunction(benchmark::State& state) {
    run_calls(state, "acc := add(acc, i) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallSmallFunction)->Unit(benchmark::kMillisecond);

void BM_CallRecursiveFunction(benchmark::State& state) {
    run_calls(state, "acc := (acc + fact(3)) mod 65521", kCallsPerActivation * 4);
}
BENCHMARK(BM_CallRecursiveFunction)->Unit(benchmark::kMillisecond);

// A procedure with an inout, an in and an out scalar: two copy-backs per call.
void BM_CallProcedure(benchmark::State& state) {
    run_calls(state, "step(acc, i, seen)", kCallsPerActivation);
}
BENCHMARK(BM_CallProcedure)->Unit(benchmark::kMillisecond);

// A method of a protected object, run in the object's scope.
void BM_CallMethod(benchmark::State& state) {
    run_calls(state, "counter.add(i)", kCallsPerActivation);
}
BENCHMARK(BM_CallMethod)->Unit(benchmark::kMillisecond);

void BM_CallMethodFunction(benchmark::State& state) {
    run_calls(state, "acc := counter.added(i)", kCallsPerActivation);
}
BENCHMARK(BM_CallMethodFunction)->Unit(benchmark::kMillisecond);

// The general call route: an argument left to its default, and an impure function that reads and
// writes its process's variables.
void BM_CallWithDefault(benchmark::State& state) {
    run_calls(state, "acc := scaled(acc + i) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallWithDefault)->Unit(benchmark::kMillisecond);

void BM_CallImpureFunction(benchmark::State& state) {
    run_calls(state, "acc := bumped(i)", kCallsPerActivation);
}
BENCHMARK(BM_CallImpureFunction)->Unit(benchmark::kMillisecond);

// The same under VHDL-2019, where every call also keeps its step of the call path.
void BM_CallImpureFunction2019(benchmark::State& state) {
    run_calls(state, "acc := bumped(i)", kCallsPerActivation, false,
              syntax::VhdlVersion::Vhdl2019);
}
BENCHMARK(BM_CallImpureFunction2019)->Unit(benchmark::kMillisecond);

void BM_CallSmallFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := add(acc, i) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallSmallFunctionCompiled)->Unit(benchmark::kMillisecond);

void BM_CallRecursiveFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + fact(3)) mod 65521", kCallsPerActivation * 4, true);
}
BENCHMARK(BM_CallRecursiveFunctionCompiled)->Unit(benchmark::kMillisecond);

void BM_CallProcedureCompiled(benchmark::State& state) {
    run_calls(state, "step(acc, i, seen)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallProcedureCompiled)->Unit(benchmark::kMillisecond);

// Compiled, a literal default is a constant argument of the direct call.
void BM_CallWithDefaultCompiled(benchmark::State& state) {
    run_calls(state, "acc := scaled(acc + i) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallWithDefaultCompiled)->Unit(benchmark::kMillisecond);

// Compiled, the process's loop calls the method procedure through the fast tier of `CallProc`,
// which enters its compiled code with the object's fields.
void BM_CallMethodCompiled(benchmark::State& state) {
    run_calls(state, "counter.add(i)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallMethodCompiled)->Unit(benchmark::kMillisecond);

// Compiled, the process's loop stays compiled around the method, whose own compiled code the
// runtime enters with the object's fields (the fast tier of `Call`).
void BM_CallMethodFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := counter.added(i)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallMethodFunctionCompiled)->Unit(benchmark::kMillisecond);

// A function of a byte-array parameter; compiled, the process's loop passes the vector's words
// to the compiled function directly.
void BM_CallVectorFunction(benchmark::State& state) {
    run_calls(state, "acc := (acc + ones(vec)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallVectorFunction)->Unit(benchmark::kMillisecond);

void BM_CallVectorFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + ones(vec)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallVectorFunctionCompiled)->Unit(benchmark::kMillisecond);

// A function passing its byte-array parameter on to a procedure; compiled, the function's code
// calls the procedure's with the vector's words.
void BM_CallVectorProcedure(benchmark::State& state) {
    run_calls(state, "acc := (acc + tally(vec)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallVectorProcedure)->Unit(benchmark::kMillisecond);

void BM_CallVectorProcedureCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + tally(vec)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallVectorProcedureCompiled)->Unit(benchmark::kMillisecond);

// A procedure given the process's vector as an inout parameter; compiled, the process's loop
// passes a copy of it to the procedure's code and writes it back.
void BM_CallInoutVectorProcedure(benchmark::State& state) {
    run_calls(state, "flip_into(vec, i)", kCallsPerActivation);
}
BENCHMARK(BM_CallInoutVectorProcedure)->Unit(benchmark::kMillisecond);

void BM_CallInoutVectorProcedureCompiled(benchmark::State& state) {
    run_calls(state, "flip_into(vec, i)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallInoutVectorProcedureCompiled)->Unit(benchmark::kMillisecond);

// A function calling itself on slices of its parameter; compiled, its code calls itself through
// its slot with the slices' words.
void BM_CallSliceRecursion(benchmark::State& state) {
    run_calls(state, "if parity(vec) = '1' then acc := acc + 1; end if", kCallsPerActivation * 31);
}
BENCHMARK(BM_CallSliceRecursion)->Unit(benchmark::kMillisecond);

void BM_CallSliceRecursionCompiled(benchmark::State& state) {
    run_calls(state, "if parity(vec) = '1' then acc := acc + 1; end if", kCallsPerActivation * 31, true);
}
BENCHMARK(BM_CallSliceRecursionCompiled)->Unit(benchmark::kMillisecond);

// A procedure calling itself; compiled, its code calls itself through its slot.
void BM_CallRecursiveProcedure(benchmark::State& state) {
    run_calls(state, "sum_down(3, acc)", kCallsPerActivation * 4);
}
BENCHMARK(BM_CallRecursiveProcedure)->Unit(benchmark::kMillisecond);

void BM_CallRecursiveProcedureCompiled(benchmark::State& state) {
    run_calls(state, "sum_down(3, acc)", kCallsPerActivation * 4, true);
}
BENCHMARK(BM_CallRecursiveProcedureCompiled)->Unit(benchmark::kMillisecond);

// A function the direct form refuses (its assertion), in the frame form when compiled: its loop
// runs compiled, the interpreter makes the assertion on the call's frame.
void BM_CallFramedFunction(benchmark::State& state) {
    run_calls(state, "acc := (acc + checked(i mod 8)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallFramedFunction)->Unit(benchmark::kMillisecond);

void BM_CallFramedFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + checked(i mod 8)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallFramedFunctionCompiled)->Unit(benchmark::kMillisecond);

// The same body as a procedure: compiled, the process hands each call to the interpreter, which
// runs the procedure's frame form on the call's frame.
void BM_CallFramedProcedure(benchmark::State& state) {
    run_calls(state, "checked_step(i mod 8, acc)", kCallsPerActivation);
}
BENCHMARK(BM_CallFramedProcedure)->Unit(benchmark::kMillisecond);

void BM_CallFramedProcedureCompiled(benchmark::State& state) {
    run_calls(state, "checked_step(i mod 8, acc)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallFramedProcedureCompiled)->Unit(benchmark::kMillisecond);

// A function of an integer_vector parameter and one of a record parameter: compiled, the
// process's code calls the functions' direct forms with the vector's words by address and the
// record as a flat image in its scratch area.
void BM_CallWordArrayFunction(benchmark::State& state) {
    run_calls(state, "acc := (acc + sum_words(words)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallWordArrayFunction)->Unit(benchmark::kMillisecond);

void BM_CallWordArrayFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + sum_words(words)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallWordArrayFunctionCompiled)->Unit(benchmark::kMillisecond);

void BM_CallRecordFunction(benchmark::State& state) {
    run_calls(state, "acc := (acc + weigh(pair)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallRecordFunction)->Unit(benchmark::kMillisecond);

void BM_CallRecordFunctionCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + weigh(pair)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallRecordFunctionCompiled)->Unit(benchmark::kMillisecond);

// A method procedure taking a record: the interpreter enters its direct form with the record as
// a flat image in the byte arena (compiled, the process hands the call over).
void BM_CallRecordMethod(benchmark::State& state) {
    run_calls(state, "counter.add_pair(pair, i)", kCallsPerActivation);
}
BENCHMARK(BM_CallRecordMethod)->Unit(benchmark::kMillisecond);

void BM_CallRecordMethodCompiled(benchmark::State& state) {
    run_calls(state, "counter.add_pair(pair, i)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallRecordMethodCompiled)->Unit(benchmark::kMillisecond);
// A function returning an integer_vector, and a procedure of a record parameter.
void BM_CallWordArrayResult(benchmark::State& state) {
    run_calls(state, "words := shifted(words, i mod 3 - 1)", kCallsPerActivation);
}
BENCHMARK(BM_CallWordArrayResult)->Unit(benchmark::kMillisecond);

void BM_CallWordArrayResultCompiled(benchmark::State& state) {
    run_calls(state, "words := shifted(words, i mod 3 - 1)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallWordArrayResultCompiled)->Unit(benchmark::kMillisecond);

// A function returning a byte array whose length its call fixes (`spread`, a neorv32-style
// `replicate_f`), inside a concatenation; compiled, the process's code calls the version of
// `spread` compiled for n = 8, which writes its result into the caller's scratch bytes.
void BM_CallByteArrayResult(benchmark::State& state) {
    run_calls(state, "vec := spread(vec(i mod 16), 8) & vec(15 downto 8)", kCallsPerActivation);
}
BENCHMARK(BM_CallByteArrayResult)->Unit(benchmark::kMillisecond);

void BM_CallByteArrayResultCompiled(benchmark::State& state) {
    run_calls(state, "vec := spread(vec(i mod 16), 8) & vec(15 downto 8)", kCallsPerActivation,
              true);
}
BENCHMARK(BM_CallByteArrayResultCompiled)->Unit(benchmark::kMillisecond);

// A function whose returns differ in length, assigned to a variable of one of them: compiled,
// its code places the result in the byte arena and the process checks and copies it.
void BM_CallOpenByteArrayResult(benchmark::State& state) {
    run_calls(state, "tag := tag_of(2 * (i mod 7))", kCallsPerActivation);
}
BENCHMARK(BM_CallOpenByteArrayResult)->Unit(benchmark::kMillisecond);

void BM_CallOpenByteArrayResultCompiled(benchmark::State& state) {
    run_calls(state, "tag := tag_of(2 * (i mod 7))", kCallsPerActivation, true);
}
BENCHMARK(BM_CallOpenByteArrayResultCompiled)->Unit(benchmark::kMillisecond);

// Functions returning a record: `moved` only returns an aggregate (compiled, nothing of it
// would run as code); `tallied` loops first, in the frame form when compiled, its return made by
// the interpreter.
void BM_CallRecordResult(benchmark::State& state) {
    run_calls(state, "pair := moved(pair, i mod 3 - 1)", kCallsPerActivation);
}
BENCHMARK(BM_CallRecordResult)->Unit(benchmark::kMillisecond);

void BM_CallRecordResultCompiled(benchmark::State& state) {
    run_calls(state, "pair := moved(pair, i mod 3 - 1)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallRecordResultCompiled)->Unit(benchmark::kMillisecond);

void BM_CallFramedRecordResult(benchmark::State& state) {
    run_calls(state, "pair := tallied(i mod 8); acc := (acc + pair.x) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallFramedRecordResult)->Unit(benchmark::kMillisecond);

void BM_CallFramedRecordResultCompiled(benchmark::State& state) {
    run_calls(state, "pair := tallied(i mod 8); acc := (acc + pair.x) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallFramedRecordResultCompiled)->Unit(benchmark::kMillisecond);

void BM_CallRecordProcedure(benchmark::State& state) {
    run_calls(state, "weigh_into(pair, acc)", kCallsPerActivation);
}
BENCHMARK(BM_CallRecordProcedure)->Unit(benchmark::kMillisecond);

void BM_CallRecordProcedureCompiled(benchmark::State& state) {
    run_calls(state, "weigh_into(pair, acc)", kCallsPerActivation, true);
}
BENCHMARK(BM_CallRecordProcedureCompiled)->Unit(benchmark::kMillisecond);

// A method function reading through its object's access variable: compiled, the runtime walks
// the steps at each read.
void BM_CallMethodAccessRead(benchmark::State& state) {
    run_calls(state, "acc := (acc + counter.booked(i)) mod 65521", kCallsPerActivation);
}
BENCHMARK(BM_CallMethodAccessRead)->Unit(benchmark::kMillisecond);

void BM_CallMethodAccessReadCompiled(benchmark::State& state) {
    run_calls(state, "acc := (acc + counter.booked(i)) mod 65521", kCallsPerActivation, true);
}
BENCHMARK(BM_CallMethodAccessReadCompiled)->Unit(benchmark::kMillisecond);

}  // namespace
