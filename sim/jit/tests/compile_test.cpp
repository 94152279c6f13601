// Functions of scalars compiled in the direct function form: each case runs interpreted, then
// with every function compiled at its first call, and must report the same lines; the units
// that compiled (and ran compiled code) are the expected ones.

#include <gtest/gtest.h>

#include <algorithm>

#include "jit/rt_context.h"
#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/interp/interp.h"
#include "sim/jit/compile.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    const char* decls;
    const char* stmts;
    std::vector<std::string> compiled;  // the units whose compiled code ran, sorted
    uint64_t budget = 0;                // the step budget, 0 for the default
    // The depth a failing call reports depends on the stack the run leaves: not compared.
    bool any_depth = false;
    bool ieee = false;  // the design uses std_logic_1164 and numeric_std
};

// `line` with the depth of "would nest {} calls" left out.
std::string without_depth(std::string line) {
    const size_t at = line.find("would nest ");
    if (at == std::string::npos) return line;
    size_t end = at + 11;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    return line.erase(at + 11, end - at - 11);
}

class FunctionCompile : public testing::JitFixture {
protected:
    // The deoptimisations (kind -20, all of `unit`) of `c` compiled at once, its output equal
    // to the interpreter's; `p` stays interpreted unless `from_process`. `fault` is
    // VEXA_JIT_FAULT.
    uint64_t deopts_of(const Case& c, const char* unit, bool from_process, uint32_t fault = 0) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = run();
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.stats = true;
        s.fault = fault;
        if (!from_process) s.skip = {"p"};
        use(s);
        (void)jit::take_jit_stats();
        build_case(c);
        EXPECT_EQ(run(), want);
        uint64_t deopts = 0;
        for (const jit::JitStatRow& r : jit::take_jit_stats())
            if (r.kind == -20) {
                EXPECT_EQ(r.name, unit);
                deopts += r.count;
            }
        return deopts;
    }
    void build_case(const Case& c) {
        build(fmt::format("{}entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                          c.ieee ? "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n" : "",
                          c.decls, c.stmts),
              {"p"});
    }
    // The units that ran compiled code.
    Lines ran_compiled() const {
        Lines names;
        if (!interp_->jit_units) return names;
        const JitUnits& u = *interp_->jit_units;
        for (const auto& info : u.compiled_units) {
            for (const auto& [key, f] : u.functions)
                if (f.unit < u.next_unit && f.runs > 0 && u.cells.contains(f.unit) && u.cells.at(f.unit) &&
                    u.cells.at(f.unit)->info == info)
                    names.push_back(info->name);
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
};

constexpr const char* kFact = R"(
  function fact(n : natural) return natural is
  begin
    if n = 0 then return 1; end if;
    return n * fact(n - 1);
  end function;)";

const Case kCases[] = {
    {"recursion", kFact,
     R"(report integer'image(fact(10)); report integer'image(fact(1));)", {"fact"}},
    {"overflow in a recursive call", kFact, R"(report integer'image(fact(12)); report integer'image(fact(13));)",
     {"fact"}},
    {"loops", R"(
  function sum_to(n : integer) return integer is
    variable s : integer := 0;
    variable i : integer;
  begin
    for k in 1 to n loop s := s + k; end loop;
    for k in n downto 1 loop s := s - 1; end loop;
    i := n;
    while i > 0 loop s := s + 2; i := i - 1; end loop;
    return s;
  end function;)",
     R"(report integer'image(sum_to(100)); report integer'image(sum_to(0)); report integer'image(sum_to(-3));)",
     {"sum_to"}},
    {"enumerations and booleans", R"(
  type color is (red, green, blue);
  function next_color(c : color) return color is
  begin
    if c = blue then return red; end if;
    return color'val(color'pos(c) + 1);
  end function;
  function both(a, b : boolean) return boolean is
    variable r : boolean;
  begin
    r := a and not b;
    return r or (a and b);
  end function;)",
     R"(report color'image(next_color(green)) & color'image(next_color(blue));
        report boolean'image(both(true, false)) & boolean'image(both(false, true)) & boolean'image(both(true, true));)",
     {"both", "next_color"}},
    {"defaults and maximum", R"(
  function mx(a, b : integer; c : integer := 3) return integer is
    variable r : integer;
  begin
    r := maximum(a, b);
    if r < c then r := c; end if;
    return r;
  end function;)",
     R"(report integer'image(mx(1, 2)) & " " & integer'image(mx(5, 2, 1)) & " " & integer'image(mx(-5, -2, -9));)",
     {"mx"}},
    {"result out of its subtype", R"(
  subtype small is integer range 0 to 100;
  function clip(n : integer) return small is
    variable r : integer := n;
  begin
    return r;
  end function;)",
     R"(report integer'image(clip(50)); report integer'image(clip(500));)", {"clip"}},
    {"argument out of its formal's subtype", kFact, R"(report integer'image(fact(3)); report integer'image(fact(-1));)",
     {"fact"}},
    {"recursion deeper than the interpreter allows", R"(
  function deep(n : natural) return natural is
  begin
    if n = 0 then return 0; end if;
    return 1 + deep(n - 1);
  end function;)",
     R"(report integer'image(deep(400)); report integer'image(deep(20000));)", {"deep"}, 0, true},
    {"an endless loop", R"(
  function spin(n : integer) return integer is
    variable i : integer := 0;
  begin
    while n > 0 loop i := (i + 1) mod 7; end loop;
    return i;
  end function;)",
     R"(report integer'image(spin(0)); report integer'image(spin(1));)", {"spin"}, 100000},
    {"division by zero", R"(
  function quot(a, b : integer) return integer is
    variable q : integer;
  begin
    q := a / b;
    return q;
  end function;)",
     R"(report integer'image(quot(7, 2)); report integer'image(quot(7, 0));)", {"quot"}},
    {"calls of other functions", R"(
  function g(n : integer) return integer is
    variable r : integer := n;
  begin
    r := r + 1;
    return r;
  end function;
  function f(n : integer) return integer is
    variable r : integer := 0;
  begin
    r := g(n) * 2 + g(g(n));
    return r;
  end function;)",
     R"(report integer'image(f(4)); report integer'image(g(1)); report integer'image(f(integer'high - 1));)",
     {"f", "g"}},
    {"an impure function refused, a procedure call compiled", R"(
  signal sg : integer := 5;
  impure function tick return integer is
    variable r : integer := 0;
  begin
    r := sg + 1;
    return r;
  end function;
  procedure incr(x : inout integer) is
  begin
    x := x + 1;
  end procedure;
  function twice(n : integer) return integer is
    variable r : integer := n;
  begin
    incr(r);
    return 2 * r;
  end function;)",
     R"(report integer'image(tick) & integer'image(twice(2));)", {"twice"}},
    // Byte-array parameters: the length of the first call is the one the code relies on where
    // an operation needs it (`or v`, `a = b`); other lengths, an index out of range and recursion
    // on slices are the interpreter's. `nibble` passes its parameter on to compiled `ones`.
    {"byte-array parameters", R"(
  function len(s : string) return natural is
    variable n : natural := 0;
  begin
    for i in s'range loop n := n + 1; end loop;
    return n;
  end function;
  function ones(d : std_ulogic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in d'reverse_range loop
      if d(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
  function bounds(v : bit_vector) return integer is
  begin
    return v'left * 1000 + v'right * 100 + v'high * 10 + v'low + v'length * 100000;
  end function;
  function hash(s : string) return integer is
    variable r : integer := 0;
  begin
    for i in s'range loop r := (r * 7 + character'pos(s(i))) mod 100003; end loop;
    return r;
  end function;
  function pick(v : std_logic_vector; i : integer) return std_logic is
  begin
    return v(i);
  end function;
  function any1(v : std_ulogic_vector) return boolean is
  begin
    return or v = '1';
  end function;
  function same(a, b : bit_vector) return boolean is
  begin
    return a = b;
  end function;
  function nibble(v : std_ulogic_vector(3 downto 0)) return natural is
  begin
    return ones(v);
  end function;
  function rsum(v : bit_vector) return integer is
  begin
    if v'length = 0 then return 0; end if;
    if v(v'left) = '1' then return 1 + rsum(v(v'left - 1 downto v'right)); end if;
    return rsum(v(v'left - 1 downto v'right));
  end function;
  constant up : bit_vector(2 to 5) := "1100";
  constant down : bit_vector(5 downto 2) := "1010";
  constant none_up : bit_vector(3 to 1) := "";
  constant none_down : bit_vector(1 downto 3) := "";
  constant x : std_ulogic_vector(7 downto 0) := "1011001Z";)",
     R"(
    report integer'image(len("abc")) & integer'image(len("")) & integer'image(hash("hello"));
    report integer'image(ones(x)) & integer'image(ones(x(2 downto 0))) & integer'image(ones(""));
    report integer'image(bounds(up)) & " " & integer'image(bounds(down)) & " " &
           integer'image(bounds(none_up)) & " " & integer'image(bounds(none_down));
    report boolean'image(any1(x)) & boolean'image(any1("000")) & boolean'image(any1("00000000"));
    report boolean'image(same(up, "1100")) & boolean'image(same(up, down)) & boolean'image(same(up, "11"));
    report std_logic'image(pick(std_logic_vector(x), 7)) & std_logic'image(pick(std_logic_vector(x), 0));
    report integer'image(rsum(down)) & integer'image(nibble(x(3 downto 0)));
    report std_logic'image(pick(std_logic_vector(x), 8));)",
     {"any1", "bounds", "hash", "len", "nibble", "ones", "pick", "rsum", "same"}, 0, false, true},
    // Every pair of the nine values; a loop reducing a vector.
    {"std_ulogic operators", R"(
  function mix(a, b : std_ulogic) return std_ulogic is
  begin
    return ((a and not b) xor (a nor b)) xnor ((a nand b) or b);
  end function;
  function reduce_or(v : std_ulogic_vector) return std_ulogic is
    variable r : std_ulogic := '0';
  begin
    for i in v'range loop r := r or v(i); end loop;
    return r;
  end function;
  constant vals : std_ulogic_vector(0 to 8) := "UX01ZWLH-";)",
     R"(
    for i in 0 to 8 loop
      for j in 0 to 8 loop
        report std_ulogic'image(mix(vals(i), vals(j))) & std_ulogic'image(reduce_or(vals(i to j)));
      end loop;
    end loop;)",
     {"mix", "reduce_or"}, 0, false, true},
    {"a constrained formal of another length", R"(
  function nibble(v : std_ulogic_vector(3 downto 0)) return natural is
  begin
    return 1;
  end function;)",
     R"(
    report integer'image(nibble("0000"));
    report integer'image(nibble("00000"));)",
     {"nibble"}, 0, false, true},
    // numeric_std relations, additions and to_integer in function code; a metavalue and a
    // negative integer against an unsigned vector are the interpreter's (to_integer's code calls
    // clean, is_bad and all_x itself and leaves to the interpreter at its warning).
    {"numeric_std operations", R"(
  function val(v : std_ulogic_vector) return integer is
  begin
    return to_integer(unsigned(v));
  end function;
  function sval(v : signed) return integer is
  begin
    if v < 0 then return -to_integer(v); end if;
    return to_integer(v) * 2;
  end function;
  function over(a, b : unsigned; n : integer) return integer is
  begin
    if a + b > 200 then return 1; end if;
    if a > b then return 2; end if;
    if to_integer(a + 1) = 16 then return 3; end if;
    if a = n then return 4; end if;
    return 0;
  end function;)",
     R"(
    report integer'image(val("10110010")) & integer'image(val("1X")) & integer'image(val(""));
    report integer'image(sval("101101")) & integer'image(sval("011")) & integer'image(sval("1"));
    report integer'image(over(x"F0", x"20", 0)) & integer'image(over(x"0F", x"01", 0)) &
           integer'image(over(x"0F", x"10", 0)) & integer'image(over(x"03", x"10", 3)) &
           integer'image(over(x"03", x"10", -1));)",
     {"is_bad", "over", "sval", "val"}, 0, false, true},
    // Byte-array locals: of a parameter's range, of a scalar parameter's length, static with an
    // initial value; stored by element, slice and whole. A length other than the first call's, a
    // slice or an element outside the local and a bound outside the index subtype are the
    // interpreter's (the run's last call fails).
    {"byte-array locals", R"(
  function weight(a : std_ulogic_vector) return integer is
    variable r : std_ulogic_vector(a'range);
    variable t : std_ulogic_vector(0 to 3) := "0110";
    variable n : integer := 0;
  begin
    for i in a'range loop
      r(i) := a(i) xor t(i mod 4);
    end loop;
    r(r'low to r'low + 1) := t(1 to 2);
    t := r(r'high - 3 to r'high);
    for i in r'range loop
      if r(i) = '1' then n := n + i; end if;
    end loop;
    return n * 16 + to_integer(unsigned(t));
  end function;
  function stripes(n : integer; k : integer) return integer is
    variable r : std_ulogic_vector(n - 1 downto 0);
  begin
    for i in 0 to n - 1 loop
      if i mod 2 = 0 then r(i) := '1'; else r(i) := '0'; end if;
    end loop;
    r(k) := 'X';
    return to_integer(unsigned(r(n - 1 downto 1)));
  end function;)",
     R"(
    report integer'image(weight("10110010")) & integer'image(weight(x"5A"));
    report integer'image(weight("101100")) & integer'image(weight("10110010"));
    report integer'image(stripes(8, 0)) & integer'image(stripes(8, 7)) & integer'image(stripes(5, 0));
    report integer'image(stripes(8, 3));
    report integer'image(stripes(0, 0)) & integer'image(stripes(-5, 0));)",
     {"stripes", "weight"}, 0, false, true},
    // Case statements on words: literals, ranges both ways, a null range, others; one without
    // others over a subtype it covers.
    {"case statements", R"(
  type color is (red, green, blue, black);
  function unknown(s : std_ulogic) return boolean is
  begin
    case s is
      when 'U' | 'X' | 'Z' | 'W' | '-' => return true;
      when others => null;
    end case;
    return false;
  end function;
  function unknowns(v : std_ulogic_vector) return integer is
    variable n : integer := 0;
  begin
    for i in v'range loop
      if unknown(v(i)) then n := n + 1; end if;
    end loop;
    return n;
  end function;
  function band(n : integer) return integer is
  begin
    case n is
      when integer'low to -1 => return -1;
      when 0 => return 0;
      when 10 downto 1 => return 1;
      when 20 to 19 => return 5;
      when 11 to 99 | 200 => return 2;
      when others => return 3;
    end case;
  end function;
  function warm(c : color) return integer is
    variable r : integer := 0;
  begin
    case c is
      when red => r := 10;
      when green | blue => r := 20;
      when black => r := 30;
    end case;
    return r + color'pos(c);
  end function;)",
     R"(
    report integer'image(unknowns("01XZUW-LH")) & " " & boolean'image(unknown('1')) & " " & boolean'image(unknown('-'));
    report integer'image(band(-5)) & integer'image(band(0)) & integer'image(band(7)) & integer'image(band(20))
           & integer'image(band(200)) & integer'image(band(150));
    report integer'image(warm(red)) & integer'image(warm(blue)) & integer'image(warm(black));)",
     {"band", "unknown", "unknowns", "warm"}, 0, false, true},
    // Lookup tables: a constant of two dimensions indexed by std_ulogic values, one of integers
    // below 256 over a descending range, one whose values need more than a byte (the
    // interpreter's); an index outside a table is the interpreter's error.
    {"lookup tables", R"(
  type table_t is array (std_ulogic, std_ulogic) of boolean;
  constant tbl : table_t := (
    '-' => (others => true),
    '0' => ('0' | 'L' | '-' => true, others => false),
    '1' => ('1' | 'H' | '-' => true, others => false),
    others => (others => false));
  type squares_t is array (natural range 7 downto 0) of natural;
  constant squares : squares_t := (49, 36, 25, 16, 9, 4, 1, 0);
  constant cubes : squares_t := (343, 216, 125, 64, 27, 8, 1, 0);
  function matches(l, r : std_ulogic_vector) return boolean is
  begin
    for i in l'range loop
      if not tbl(l(i), r(i)) then return false; end if;
    end loop;
    return true;
  end function;
  function sq(n : integer) return integer is
  begin
    return squares(n) + squares(7 - n) * 100;
  end function;
  function cube(n : integer) return integer is
  begin
    return cubes(n);
  end function;)",
     R"(
    report boolean'image(matches("1X0-", "1X0-")) & boolean'image(matches("1H0L", "1-0-"))
           & boolean'image(matches("10", "1-"));
    report integer'image(sq(0)) & integer'image(sq(3)) & integer'image(sq(7)) & integer'image(cube(3));
    report integer'image(sq(8));)",
     {"matches", "sq"}, 0, false, true},
    // A byte-array local or alias declared before an operation the form leaves to the interpreter
    // inside a loop: `noisy`'s local goes to the interpreter's frame at the deopt (none of its
    // calls runs to the end compiled); the frame would lack the alias, so the direct form
    // refuses `quiet`.
    {"byte-array locals before a deopt point", R"(
  function noisy(a : std_ulogic_vector) return integer is
    variable r : std_ulogic_vector(a'range);
    variable n : integer := 0;
  begin
    for i in a'range loop
      r(i) := not a(i);
      if r(i) = '1' then
        report "one at " & integer'image(i);
        n := n + 1;
      end if;
    end loop;
    for i in r'range loop
      if r(i) = '1' then n := n + i; end if;
    end loop;
    return n;
  end function;
  function quiet(a : std_ulogic_vector) return integer is
    alias x : std_ulogic_vector(1 to a'length) is a;
    variable n : integer := 0;
  begin
    for i in x'range loop
      if x(i) = '1' then
        report "one at " & integer'image(i);
        n := n + i;
      end if;
    end loop;
    return n;
  end function;)",
     R"(
    report integer'image(noisy("10110010")) & integer'image(noisy("01001101"));
    report integer'image(quiet("10110010")) & integer'image(quiet("0110"));)",
     {}, 0, false, true},
    // Integer arrays: elements stored as bytes (all from 0 to 255), as words and one by one; both
    // directions, a null array, an index outside the range (compiled code leaves, the interpreter
    // reports it).
    {"integer-array parameters", R"(
  function weigh(a : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in a'range loop
      s := s + a(i) * (i - a'low + 1);
    end loop;
    return s + a'length * 1000 + a'left * 100 + a'right;
  end function;
  function at(a : integer_vector; i : integer) return integer is
  begin
    return a(i);
  end function;)",
     R"(
    report integer'image(weigh((1, 2, 3))) & integer'image(weigh((-5, 70000, -2000000)));
    report integer'image(weigh(integer_vector'(7 downto 4 => 300))) & integer'image(weigh(integer_vector'(3 to 2 => 0)));
    report integer'image(at((10, 20, 30), 2)) & integer'image(at(integer_vector'(9 downto 8 => -1), 9));
    report integer'image(at((10, 20, 30), 3));)",
     {"at", "weigh"}},
    // Records with a flat layout: integer, enumeration and array fields, a nested record; a
    // record whose array field does not fit the layout (another length) is the interpreter's.
    {"record parameters", R"(
  type pair is record
    x : integer;
    c : character;
    v : integer_vector(0 to 2);
    b : bit_vector(3 downto 0);
  end record;
  type outer is record
    p : pair;
    k : natural;
  end record;
  function weigh(p : pair) return integer is
    variable s : integer := p.x;
  begin
    for i in 0 to 2 loop s := s + p.v(i) * 10; end loop;
    if p.b(2) = '1' then s := s + 1; end if;
    return s + character'pos(p.c) * 1000;
  end function;
  function deep(o : outer; i : integer) return integer is
  begin
    return o.p.x * 2 + o.k + o.p.v(i);
  end function;
  -- Several parameters copied to the arena: each has its own bytes.
  function both(a : integer_vector; o : outer; p : pair) return integer is
  begin
    return a(a'right) * 1000 + o.k * 10 + p.x + a(a'left);
  end function;)",
     R"(
    report integer'image(weigh((4, 'Q', (1, 2, 300), "0110"))) & integer'image(weigh((-4, 'a', (0, 0, -9), "1011")));
    report integer'image(deep(((1, 'x', (5, 6, 7), "0000"), 40), 1));
    report integer'image(both((3, 5), ((1, 'x', (5, 6, 7), "0000"), 40), (9, 'y', (0, 0, 0), "1111")));
    report integer'image(deep(((1, 'x', (5, 6, 7), "0000"), 40), 3));)",
     {"both", "deep", "weigh"}},
    // Integer-array and record parameters passed on by compiled code as words: a vector to
    // another function and to a constrained formal (its bounds taken), a record field of a
    // record; the last call's index is outside the vector.
    {"integer arrays and records passed on", R"(
  type pair is record
    x : integer;
    c : character;
    v : integer_vector(0 to 2);
  end record;
  type outer is record
    p : pair;
    k : natural;
  end record;
  subtype vec3 is integer_vector(1 to 3);
  function weigh(p : pair) return integer is
  begin
    return p.x + p.v(0) * 10 + p.v(2) * 100 + character'pos(p.c) * 1000;
  end function;
  function first3(a : vec3) return integer is
  begin
    return a(1) * 100 + a(3) + a'left * 7;
  end function;
  function item(a : integer_vector; i : integer) return integer is
  begin
    return a(i);
  end function;
  function both(a : integer_vector; o : outer; i : integer) return integer is
  begin
    return weigh(o.p) + o.k + first3(a) + item(a, i) * 100000;
  end function;)",
     R"(
    report integer'image(both((4, 5, 6), ((1, 'a', (2, 3, 4)), 9), 1));
    report integer'image(both(integer_vector'(9 downto 7 => -3), ((-1, 'b', (7, 8, 9)), 0), 8));
    report integer'image(both((4, 5, 6), ((1, 'a', (2, 3, 4)), 9), 3));)",
     {"both", "first3", "weigh"}},
    // A constrained formal given a vector of another length by compiled code: the interpreter
    // reports the length.
    {"an integer array of another length passed on", R"(
  subtype vec3 is integer_vector(1 to 3);
  function first3(a : vec3) return integer is
  begin
    return a(1) * 100 + a(3);
  end function;
  function pass(a : integer_vector) return integer is
  begin
    return first3(a) + a'length;
  end function;)",
     R"(
    report integer'image(pass((4, 5, 6)));
    report integer'image(pass((4, 5, 6, 7)));)",
     {"pass"}},
    // Integer-array and record results of functions that loop first (the frame form, its
    // returns made by the interpreter): element and field reads of the results; the last
    // result has a field value outside its subtype.
    {"integer-array and record results", R"(
  type rec is record
    n : natural;
    v : integer_vector(1 to 2);
  end record;
  function tally(k : integer) return integer_vector is
    variable s : integer := 0;
  begin
    for i in 1 to k loop s := s + i; end loop;
    return (s, k, s - k);
  end function;
  function split(k : integer) return rec is
    variable s : integer := 0;
  begin
    for i in 1 to k loop s := s + i * i; end loop;
    return (n => s - 20, v => (k, s));
  end function;)",
     R"(
    report integer'image(tally(4)(0) + tally(6)(2)) & integer'image(split(5).n) & integer'image(split(3).v(2));
    report integer'image(tally(2)'length + tally(7)(1));
    report integer'image(split(2).n);)",
     {"split", "tally"}},
    // Counters whose subtype the parameter's length bounds: the range holds for the translated
    // call's length; another length, and a count past the range, go to the interpreter (the
    // latter its range error).
    {"locals ranged by a parameter's length", R"(
  function zeros(v : std_ulogic_vector) return natural is
    variable n : natural range 0 to v'length;
  begin
    n := 0;
    for i in v'range loop
      if v(i) = '0' then n := n + 1; else exit; end if;
    end loop;
    return n;
  end function;
  function tail(v : std_ulogic_vector) return natural is
    alias xv : std_ulogic_vector(1 to v'length) is v;
    variable n : natural range 0 to xv'length - 1 := 0;
  begin
    for i in xv'reverse_range loop
      if xv(i) = '0' then n := n + 1; else exit; end if;
    end loop;
    return n;
  end function;
  function ones(v : std_ulogic_vector) return natural is
    variable n : integer range -1 to v'length - 1 := -1;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n + 1;
  end function;
  function overrun(v : std_ulogic_vector) return natural is
    variable n : natural range 0 to v'length - 1;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;)",
     R"(
    report integer'image(zeros("00010000")) & integer'image(ones("01101X11")) & integer'image(overrun("00110000"));
    report integer'image(zeros("0000")) & integer'image(ones("1111")) & integer'image(zeros("00000000"));
    report integer'image(tail("01100100")) & integer'image(tail("0100")) & integer'image(tail("01000000"));
    report integer'image(overrun("1111"));)",
     {"ones", "overrun", "tail", "zeros"}, 0, false, true},
    // Assertions beside an alias and an integer-array local, and one no jump reaches: where one
    // fails the call goes to the interpreter, which reports it.
    {"assertions beside an alias and an integer-array local", R"(
  function count(v : bit_vector; n : natural) return natural is
    alias xv : bit_vector(1 to v'length) is v;
    variable s : natural := 0;
  begin
    for i in 1 to n loop
      assert i <= v'length report "count past " & integer'image(i) severity warning;
      if i <= v'length and xv(i) = '1' then s := s + 1; end if;
    end loop;
    return s;
  end function;
  function spread(k : integer) return integer is
    variable t : integer_vector(0 to 3) := (others => 0);
  begin
    for i in t'range loop
      t(i) := k * i;
      assert t(i) < 20 report "spread " & integer'image(t(i)) severity note;
    end loop;
    return t(3) - t(1);
  end function;
  function low(v : bit_vector) return bit is
    alias xv : bit_vector(v'length - 1 downto 0) is v;
  begin
    assert xv(0) = '0' report "odd" severity error;
    return xv(xv'left);
  end function;)",
     R"(
    report integer'image(count("0110", 3)) & integer'image(count("0110", 6)) & integer'image(spread(2));
    report integer'image(spread(9)) & bit'image(low("1000")) & bit'image(low("0001"));
    report bit'image(low("0010")) & integer'image(count("1111", 4));)",
     {"count", "low", "spread"}},
    // Constant arrays of records read at run-time indexes: word, enumeration and byte fields,
    // bounds of the constant, a descending table, an index past its range (the interpreter reports).
    {"fields of constant arrays of records", R"(
  type step_t is record
    code : bit_vector(3 downto 0);
    ok   : boolean;
    w    : integer;
  end record;
  type steps_t is array (natural range <>) of step_t;
  constant up_c : steps_t := (("0001", true, -7), ("1010", false, 40), ("0110", true, 3));
  type back_t is array (9 downto 7) of step_t;
  constant down_c : back_t := (("1111", false, 1), ("0000", true, 2), ("0101", true, 5));
  function find(c : bit_vector(3 downto 0)) return integer is
  begin
    for i in 0 to up_c'length - 1 loop
      if up_c(i).code = c and up_c(i).ok then return up_c(i).w; end if;
    end loop;
    return down_c'high * 100 + down_c'low;
  end function;
  function back(i : integer) return integer is
  begin
    if down_c(i).ok then return down_c(i).w; end if;
    return -down_c(i).w;
  end function;)",
     R"(
    report integer'image(find("0001")) & integer'image(find("1010")) & integer'image(find("0110"));
    report integer'image(find("0101")) & integer'image(back(9)) & integer'image(back(7)) & integer'image(back(8));
    report integer'image(back(6));)",
     {"back", "find"}},
};

TEST_F(FunctionCompile, CompiledFunctionsReportWhatTheInterpreterReports) {
    // In the background the code may arrive after the last call: only the output is compared.
    for (const bool background : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(fmt::format("{}{}", c.name, background ? " (background)" : ""));
            const uint64_t saved = step_budget();
            if (c.budget) set_step_budget(c.budget);
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build_case(c);
            Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = background;
            // The process itself stays interpreted: the depth a call reaches depends on the stack
            // its caller leaves.
            s.skip = {"p"};
            use(s);
            build_case(c);
            Lines got = run();
            set_step_budget(saved);
            if (c.any_depth)
                for (Lines* l : {&got, &want})
                    for (std::string& line : *l) line = without_depth(line);
            EXPECT_EQ(got, want);
            if (!background) {
                EXPECT_EQ(ran_compiled(), c.compiled);
            }
        }
    }
}

// Functions returning integer arrays and records in the direct form, entered by the
// interpreter's calls: the code writes the result into an area the entry gives and the entry
// reads it back as a value. Each case runs interpreted, then compiled, and again with the first,
// second and third runtime call of each entry bailing out (after the result began).
const Case kCompositeResults[] = {
    {"integer arrays of lengths 0, 1 and 17", R"(
  function ramp(n : natural; k : integer) return integer_vector is
    variable r : integer_vector(1 to n);
  begin
    for i in r'range loop r(i) := i * k; end loop;
    return r;
  end function;
  function empty(k : integer) return integer_vector is
    variable r : integer_vector(5 to 4);
  begin
    return r;
  end function;
  function single(k : integer) return integer_vector is
    variable r : integer_vector(3 downto 3) := (others => k);
  begin
    return r;
  end function;)",
     R"(
    report integer'image(ramp(17, 3)(17)) & integer'image(ramp(17, -2)(1)) & integer'image(ramp(17, 1)'length);
    report integer'image(empty(1)'length) & integer'image(empty(2)'left) & boolean'image(empty(3)'ascending);
    report integer'image(single(7)(3)) & integer'image(single(8)'left) & boolean'image(single(9)'ascending);
    -- Another length than the translated call's: the interpreter makes the call.
    report integer'image(ramp(4, 5)(4)) & integer'image(ramp(17, 5)(4));)",
     {"empty", "ramp", "single"}},
    // Too large for the scratch area: the function stays interpreted.
    {"a large integer array", R"(
  function wide(k : integer) return integer_vector is
    variable r : integer_vector(0 to 99) := (others => k);
  begin
    r(99) := k * 2;
    return r;
  end function;)",
     R"(
    report integer'image(wide(3)(99)) & integer'image(wide(4)(0)) & integer'image(wide(5)'length);)",
     {}},
    // The parameter's range (downto) for the local, its elements written at computed indexes; a
    // constrained result subtype gives its bounds; a positional aggregate its index subtype's.
    {"bounds of the results", R"(
  subtype pair_v is integer_vector(10 to 11);
  constant w8 : integer_vector(7 downto 0) := (8, 7, 6, 5, 4, 3, 2, 1);
  function shifted(v : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(v'range);
  begin
    for i in v'range loop r(i) := v(i) + by; end loop;
    return r;
  end function;
  function two(a, b : integer) return pair_v is
  begin
    return (a, b);
  end function;
  function three(a : integer) return integer_vector is
  begin
    return (a, a + 1, a * a);
  end function;
  function same(v : integer_vector) return integer_vector is
  begin
    return v;
  end function;)",
     R"(
    report integer'image(shifted(w8, 1)(7)) & integer'image(shifted(w8, 2)'left) &
           integer'image(shifted(w8, 3)'right) & boolean'image(shifted(w8, 4)'ascending);
    report integer'image(two(1, 2)'left) & integer'image(two(3, 4)(11)) & integer'image(three(5)'left) &
           integer'image(three(6)(2)) & integer'image(same(w8)'left) & integer'image(same(w8)(0));)",
     {"same", "shifted", "three", "two"}},
    {"nested records", R"(
  type inner is record
    a : integer;
    v : integer_vector(0 to 1);
  end record;
  type outer is record
    n : natural;
    i : inner;
  end record;
  function wrap(k : integer) return outer is
  begin
    return (n => k * 2, i => (a => -k, v => (k, k + 1)));
  end function;
  function inner_of(o : outer) return inner is
  begin
    return o.i;
  end function;
  function same(o : outer) return outer is
  begin
    return o;
  end function;)",
     R"(
    report integer'image(wrap(3).i.v(1)) & integer'image(inner_of(wrap(4)).a) & integer'image(same(wrap(5)).n) &
           integer'image(same(wrap(6)).i.v(0));
    -- A field value outside its subtype: the interpreter reports it.
    report integer'image(wrap(-1).n);)",
     {"inner_of", "same", "wrap"}},
    // An index outside the local's range, after elements of the result were written.
    {"index errors inside the callee", R"(
  function pick(v : integer_vector; i : integer) return integer_vector is
    variable r : integer_vector(0 to 1) := (others => 0);
  begin
    r(0) := v(i);
    r(i) := 1;
    return r;
  end function;)",
     R"(
    report integer'image(pick((1, 2, 3), 1)(1)) & integer'image(pick((4, 5, 6), 0)(0));
    report integer'image(pick((7, 8, 9), 2)(0));)",
     {"pick"}},
    // Runtime calls (numeric_std) while the result is built: `VEXA_JIT_FAULT` bails out there.
    {"runtime calls while the result is built", R"(
  type rec is record
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  function counted(s : std_logic_vector) return integer_vector is
    variable r : integer_vector(0 to 2) := (others => 0);
  begin
    r(0) := s'length;
    r(1) := to_integer(unsigned(s));
    r(2) := to_integer(signed(s)) + r(1);
    return r;
  end function;
  function split(s : std_logic_vector) return rec is
  begin
    return (n => s'length, v => (to_integer(unsigned(s)), to_integer(signed(s))));
  end function;)",
     R"(
    report integer'image(counted("1011")(1)) & integer'image(counted("0111")(2)) & integer'image(counted("1")(0));
    report integer'image(split("1110").v(0)) & integer'image(split("1110").v(1)) & integer'image(split("01").n);)",
     {"counted", "split", "to_integer"}, 0, false, true},
};

TEST_F(FunctionCompile, CompositeResultsTakeTheDirectForm) {
    for (const Case& c : kCompositeResults) {
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{}, fault {}", c.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build_case(c);
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            if (fault == 0) {
                EXPECT_EQ(ran_compiled(), c.compiled);
            }
        }
    }
}

// Processes whose loops call compiled functions: the calls are direct calls from the process's
// compiled code (at once and in the background); a call its callee cannot finish (deeper than a
// process's direct calls allow, an argument or result out of range, an overflow) the interpreter
// makes or reports.
const Case kProcessCases[] = {
    {"a loop of calls", kFact, R"(
    for i in 1 to 200 loop
      if fact(i mod 10) mod 7 = 3 then report integer'image(i); end if;
    end loop;)",
     {"fact"}},
    // Depths stay below what the interpreter's stack allows in every build (sanitizer builds use
    // several times the stack per call), above the depth of direct calls from a process.
    {"deeper than direct calls go", R"(
  function deep(n : natural) return natural is
  begin
    if n = 0 then return 0; end if;
    return 1 + deep(n - 1);
  end function;)",
     R"(
    for i in 1 to 3 loop
      report integer'image(deep(i * 100));
    end loop;)",
     {"deep"}},
    {"argument and overflow errors", kFact, R"(
    for i in 10 to 20 loop
      report integer'image(fact(i));
    end loop;)",
     {"fact"}},
    {"argument out of range", kFact, R"(
    for i in 3 downto -3 loop
      report integer'image(fact(i));
    end loop;)",
     {"fact"}},
};

const Case kLengthCases[] = {
    // Byte-array locals sized by maximum and minimum of parameters and constants; returns of
    // several lengths, the last one's kept (another gives the call to the interpreter). Lengths
    // 0, 1 and 100; the last call's index is outside the local.
    {"results of several lengths", R"(
  function fill(c : character; w : natural) return string is
    variable r : string(1 to maximum(1, w));
  begin
    if w = 0 then return ""; end if;
    for i in 1 to w loop r(i) := c; end loop;
    return r;
  end function;
  function just(s : string; amount : natural) return string is
    constant fill_len : integer := maximum(1, amount - s'length);
    constant pad : string(1 to fill_len) := (others => '.');
  begin
    if s'length >= amount then return s; end if;
    return s & pad;
  end function;
  function mark(s : string; k : integer) return string is
    variable r : string(1 to minimum(s'length, 4));
  begin
    for i in r'range loop r(i) := s(s'left + i - 1); end loop;
    r(k) := '*';
    return r;
  end function;)",
     R"(
    report fill('x', 3) & "|" & fill('y', 3) & "|" & fill('z', 0) & "|" & fill('w', 1);
    report integer'image(fill('a', 100)'length) & fill('b', 100)(100) & fill('c', 100)(1);
    report just("ab", 5) & "|" & just("cd", 5) & "|" & just("abcdef", 5) & "|" & just("", 0) & "|" & just("x", 100);
    report mark("abcdef", 2) & mark("ghijkl", 3) & mark("ab", 1) & mark("mnopqr", 4);
    report mark("abcdef", 5);)",
     {"fill", "just", "mark"}},
};

// Byte-array results called from the compiled process (interpreted callers do not enter such
// code), with and without injected bail-outs.
TEST_F(FunctionCompile, ByteArrayResultsOfSeveralLengths) {
    for (const Case& c : kLengthCases) {
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build_case(c);
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            if (fault == 0) {
                Lines compiled;
                for (const auto& info : interp_->jit_units->compiled_units) compiled.push_back(info->name);
                std::sort(compiled.begin(), compiled.end());
                compiled.erase(std::unique(compiled.begin(), compiled.end()), compiled.end());
                EXPECT_EQ(compiled, c.compiled);
            }
        }
    }
}

// Functions whose returns differ in length place their result in the byte arena and return
// its length: compiled callers assign it to variables of that length (checked at run time),
// report it and concatenate it without giving the call to the interpreter. A length other than
// the target's is the interpreter's error.
struct OpenCase {
    const char* name;
    const char* vars;   // the process's variables
    const char* stmts;  // its statements before its final wait
};

constexpr const char* kOpenDecls = R"(
  function word(n : natural) return string is
  begin
    if n = 0 then return ""; end if;
    if n = 1 then return "a"; end if;
    if n mod 3 = 0 then return "three-ish"; end if;
    return "other";
  end function;
  function big(n : natural) return string is
    variable r : string(1 to 5000) := (others => 'b');
  begin
    if n = 0 then return "none"; end if;
    r(n) := 'X';
    return r;
  end function;
  function bits(n : natural) return bit_vector is
  begin
    if n mod 2 = 0 then return "10"; end if;
    return "0110";
  end function;
  function stored(n : natural) return string is
    variable r5 : string(1 to 5) := "-----";
    variable r0 : string(1 to 0);
  begin
    if n = 0 then r0 := word(n); return "<>"; end if;
    if n mod 3 = 0 then return "<3>"; end if;
    r5 := word(n);
    return "<" & r5 & ">";
  end function;
  function relay(n : natural) return string is
  begin
    if n = 7 then return "seven"; end if;
    return word(n);
  end function;
  function long(n : natural) return string is
    variable r : string(1 to 600) := (others => 'l');
  begin
    r(1 + n mod 600) := 'X';
    return r;
  end function;
  function head(n : natural) return string is
    variable r : string(1 to 600);
  begin
    r := long(n);
    return r(1 to 4);
  end function;
  function marks(k : natural) return natural is
    variable b : string(1 to 5000);
    variable sum : natural := 0;
  begin
    for i in 1 to k loop
      b := big(1 + i mod 4000);
      if b(1 + i mod 4000) = 'X' then sum := sum + 1; end if;
    end loop;
    return sum;
  end function;
  function wrap(n : natural) return string is
  begin
    return "<" & word(n) & '>';
  end function;
  function both(n : natural) return string is
    variable r : string(1 to 12);
  begin
    if n mod 3 = 0 then r := "[" & word(n) & "]" & 'x'; return r; end if;
    return wrap(n) & word(n);
  end function;)";

const OpenCase kOpenCases[] = {
    {"lengths 0, 1, 5 and 9 assigned, reported and concatenated",
     "variable s1, t1 : string(1 to 1); variable s5 : string(1 to 5);\n"
     "    variable s9 : string(1 to 9);",
     R"(
    for i in 0 to 60 loop
      if i = 0 then next; elsif i = 1 then s1 := word(i); elsif i mod 3 = 0 then s9 := word(i);
      else s5 := word(i); end if;
    end loop;
    for i in 0 to 60 loop
      if i mod 20 = 0 then report "[" & word(i) & "]"; report word(i + 1); end if;
    end loop;
    t1 := word(1);
    report s1 & s5 & s9 & t1;)"},
    {"a result longer than the scratch area",
     "variable b : string(1 to 5000); variable b4 : string(1 to 4); variable sum : integer := 0;", R"(
    b4 := big(0);
    for i in 1 to 200 loop
      b := big(i);
      sum := sum + character'pos(b(i)) + character'pos(b(5000));
    end loop;
    report b4 & integer'image(sum);)"},
    // More than the byte arena holds in one call, were each result kept.
    {"long results released after each use", "", R"(
    report integer'image(marks(15000));)"},
    {"bit_vector results into ascending and descending variables",
     "variable v2 : bit_vector(3 downto 2); variable v4 : bit_vector(0 to 3);", R"(
    for i in 0 to 40 loop
      if i mod 2 = 0 then v2 := bits(i); else v4 := bits(i); end if;
    end loop;
    report bit'image(v2(3)) & bit'image(v4(1)) & bit'image(v4(3));)"},
    {"results stored by a function body", "variable n : integer := 0;", R"(
    for i in 0 to 60 loop
      if stored(i)(2) = 't' then n := n + 1; end if;
    end loop;
    report integer'image(n) & stored(0) & stored(1) & stored(3) & stored(4);)"},
    {"results passed on by a return", "variable s5 : string(1 to 5); variable s9 : string(1 to 9);", R"(
    for i in 2 to 40 loop
      if i mod 3 = 0 then s9 := relay(i); else s5 := relay(i); end if;
      if i mod 10 = 7 then report relay(i) & relay(i + 1) & "|" & relay(0) & "|" & relay(1); end if;
    end loop;
    report s5 & s9;)"},
    {"a result longer than a function's scratch area", "variable n : integer := 0;", R"(
    for i in 0 to 40 loop
      if head(i)(i mod 4 + 1) = 'X' then n := n + 1; end if;
    end loop;
    report integer'image(n) & head(2);)"},
    {"concatenations with open parts", "variable s7 : string(1 to 7); variable s11 : string(1 to 11);\n"
     "    variable n : integer := 0;", R"(
    for i in 2 to 60 loop
      if i mod 3 = 0 then s11 := wrap(i); else s7 := wrap(i); end if;
      if i mod 3 = 0 then s11 := word(i) & "|" & 'y'; end if;
      n := n + both(i)'length;
      if i mod 20 = 0 then report both(i) & wrap(i) & integer'image(n); end if;
    end loop;
    report s7 & s11;)"},
    {"another length of a concatenation", "variable s7 : string(1 to 7);", R"(
    s7 := wrap(4);
    s7 := wrap(3) & "";)"},
    {"another length in the process", "variable s5 : string(1 to 5);", R"(
    for i in 2 to 20 loop
      if i mod 3 /= 0 then s5 := word(i); end if;
    end loop;
    s5 := word(3);)"},
    {"another length in a long result", "variable b : string(1 to 5000);", R"(
    b := big(3);
    b := big(0);)"},
    {"another length in a function body", "variable n : integer := 0;", R"(
    for i in 2 to 20 loop
      n := n + stored(i)'length;
    end loop;
    report stored(1);)"},
};

TEST_F(FunctionCompile, OpenByteArrayResultsStayInCompiledCallers) {
    for (const OpenCase& c : kOpenCases) {
        const std::string text =
            fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                        "  p: process\n    {}\n  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                        kOpenDecls, c.vars, c.stmts);
        for (const uint32_t fault : {0u, 1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build(text, {"p"});
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.stats = true;
            use(s);
            (void)jit::take_jit_stats();
            build(text, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            // No call given up by its callee, no operation handed to the interpreter.
            for (const jit::JitStatRow& r : jit::take_jit_stats()) {
                EXPECT_FALSE(r.kind == -16 || r.kind == static_cast<int64_t>(OpKind::HandOver) ||
                             r.kind == static_cast<int64_t>(OpKind::ExecOp) ||
                             r.kind == static_cast<int64_t>(OpKind::Eval))
                    << r.name << " kind " << r.kind << " at " << r.operation;
            }
            EXPECT_FALSE(interp_->jit_units->open_results.empty());
        }
    }
}

// Methods that change nothing of their object return byte values of run-time length read
// through it (`NameVar.all`, `Items(i).Name.all`) as open results: compiled methods of the same
// object compare, concatenate and return them without handing the call over. A null LINE on
// the way and a use of another length are the interpreter's errors; a method that changes its
// object keeps results of one length.
struct MethodResultCase {
    const char* name;
    const char* stmts;  // the process's statements before its final wait
};

constexpr const char* kMethodResultDecls = R"(
  type pt is protected
    procedure SetName(s : string);
    impure function GetName return string;
    impure function Tagged return string;
    impure function ItemName(i : integer) return string;
    impure function Counted return string;
    impure function CallCount return integer;
    impure function Score(k : integer) return integer;
    impure function Missing return integer;
    impure function Short return integer;
    impure function Twice return integer;
    impure function NameOr(d : string) return string;
    impure function Defaults(k : integer) return integer;
    impure function Lengths(k : integer) return integer;
    impure function LengthOfMissing return integer;
  end protected;
  type pt is protected body
    type rec is record
      Name : line;
      Count : integer;
    end record;
    type rec_ptr is access rec;
    type rec_ptrs is array (natural range <>) of rec_ptr;
    type rec_ptrs_ptr is access rec_ptrs;
    variable NameVar : line;
    variable Items : rec_ptrs_ptr;
    variable Calls : integer := 0;
    procedure SetName(s : string) is
    begin
      NameVar := new string'(s);
      if Items = null then Items := new rec_ptrs(0 to 3); end if;
      Items(1) := new rec'(Name => new string'(s & "!"), Count => 1);
    end procedure;
    impure function GetName return string is
    begin
      if NameVar = null then return "none"; end if;
      return NameVar.all;
    end function;
    impure function ItemName(i : integer) return string is
    begin
      return Items(i).Name.all;
    end function;
    impure function Tagged return string is
    begin
      return "<" & GetName & ">";
    end function;
    impure function Counted return string is
    begin
      Calls := Calls + 1;
      if NameVar = null then return "none"; end if;
      return NameVar.all;
    end function;
    impure function CallCount return integer is
    begin
      return Calls;
    end function;
    impure function Score(k : integer) return integer is
      variable n : integer := 0;
    begin
      for i in 1 to k loop
        if GetName = "alpha" then n := n + 1;
        elsif Tagged = "<longer name here>" then n := n + 2;
        elsif Tagged < "<m" then n := n + 3;
        end if;
        if Items /= null and ItemName(1) = "alpha!" then n := n + 10; end if;
      end loop;
      return n;
    end function;
    impure function Missing return integer is
    begin
      if ItemName(2) = "x" then return 1; end if;
      return 0;
    end function;
    impure function Short return integer is
      variable s5 : string(1 to 5);
    begin
      s5 := GetName;
      return character'pos(s5(5));
    end function;
    impure function Twice return integer is
    begin
      if Counted = "alpha" then return 1; end if;
      return 0;
    end function;
    impure function NameOr(d : string) return string is
    begin
      if NameVar = null then return d; end if;
      return NameVar.all;
    end function;
    impure function Defaults(k : integer) return integer is
      variable n : integer := 0;
    begin
      for i in 1 to k loop
        if NameOr("") = "" then n := n + 1; end if;
        if NameOr("dflt") = "dflt" then n := n + 2; end if;
        if NameOr("alpha") = "alpha" then n := n + 4; end if;
      end loop;
      return n;
    end function;
    impure function LengthOfMissing return integer is
    begin
      return Items(2).Name'length;
    end function;
    impure function Lengths(k : integer) return integer is
      variable n : integer := 0;
    begin
      for i in 1 to k loop
        n := n + GetName'length + 10 * Tagged'length;
        if NameVar /= null then n := n + 1000 * NameVar'length + 10000 * NameVar.all'length; end if;
        if Items /= null then n := n + 100000 * Items(1).Name'length; end if;
      end loop;
      return n;
    end function;
  end protected body;
  shared variable sv : pt;)";

const MethodResultCase kMethodResultCases[] = {
    {"results of several lengths compared and concatenated", R"(
    report integer'image(sv.Score(20)) & integer'image(sv.Defaults(3));
    for i in 1 to 40 loop
      if i = 3 then sv.SetName("alpha"); end if;
      if i = 20 then sv.SetName("longer name here"); end if;
      if i = 30 then sv.SetName("abc"); end if;
      report integer'image(sv.Score(i)) & integer'image(sv.Defaults(i)) & integer'image(sv.Lengths(i mod 7));
    end loop;
    report sv.GetName & sv.Tagged & sv.ItemName(1);)"},
    {"an empty name", R"(
    sv.SetName("");
    report integer'image(sv.Score(5)) & sv.Tagged & "|" & sv.GetName & "|";)"},
    {"a null LINE read through the object", R"(
    sv.SetName("alpha");
    report integer'image(sv.Score(3));
    report integer'image(sv.Missing);)"},
    {"the length of a null LINE", R"(
    report integer'image(sv.Lengths(2));
    sv.SetName("alpha");
    report integer'image(sv.Lengths(2));
    report integer'image(sv.LengthOfMissing);)"},
    {"a use of another length", R"(
    sv.SetName("alpha");
    report integer'image(sv.Short);
    sv.SetName("longer name here");
    report integer'image(sv.Short);)"},
    {"a method that changes its object", R"(
    sv.SetName("alpha");
    for i in 1 to 10 loop
      report integer'image(sv.Twice) & integer'image(sv.CallCount);
    end loop;)"},
};

TEST_F(FunctionCompile, MethodResultsOfRunTimeLength) {
    for (const MethodResultCase& c : kMethodResultCases) {
        const std::string text =
            fmt::format("use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                        "  p: process\n  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                        kMethodResultDecls, c.stmts);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(text, {"p"});
        const Lines want = run();
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.stats = true;
            use(s);
            (void)jit::take_jit_stats();
            build(text, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            const JitUnits& u = *interp_->jit_units;
            Lines open;
            for (const auto& [key, f] : u.functions)
                if (u.open_results.contains(f.unit) && u.cells.contains(f.unit) && u.cells.at(f.unit))
                    open.push_back(u.cells.at(f.unit)->info->name);
            std::sort(open.begin(), open.end());
            open.erase(std::unique(open.begin(), open.end()), open.end());
            // Only the methods that change nothing; `counted` is never open.
            for (const std::string& n : open)
                EXPECT_TRUE(n == "getname" || n == "tagged" || n == "itemname" || n == "nameor") << n;
            if (std::string_view(c.name).starts_with("results"))
                EXPECT_TRUE(std::ranges::includes(open, Lines{"getname", "nameor", "tagged"}))
                    << fmt::format("{}", fmt::join(open, " "));
            if (!std::string_view(c.name).starts_with("results")) continue;
            Lines compiled;
            for (const auto& info : u.compiled_units) compiled.push_back(info->name);
            std::sort(compiled.begin(), compiled.end());
            compiled.erase(std::unique(compiled.begin(), compiled.end()), compiled.end());
            EXPECT_TRUE(std::ranges::includes(
                compiled, Lines{"defaults", "getname", "itemname", "lengths", "nameor", "score", "tagged"}))
                << fmt::format("{}", fmt::join(compiled, " "));
            // No call given up by its callee, no operation handed to the interpreter.
            for (const jit::JitStatRow& r : jit::take_jit_stats())
                EXPECT_FALSE(r.kind == -16 || r.kind == static_cast<int64_t>(OpKind::HandOver) ||
                             r.kind == static_cast<int64_t>(OpKind::ExecOp) ||
                             r.kind == static_cast<int64_t>(OpKind::Eval))
                    << r.name << " kind " << r.kind << " at " << r.operation;
        }
    }
}

// A function whose byte-array locals live in the byte arena, called by interpreted code: its
// entry has the thread's arena (it had none, and the code crashed).
TEST_F(FunctionCompile, ArenaLocalsOfFunctionsTheInterpreterCalls) {
    const Case c{"arena locals", R"(
  function cnt(k : natural) return natural is
    variable b : string(1 to 600) := (others => 'x');
    variable sum : natural := 0;
  begin
    b(1 + k mod 600) := 'y';
    for i in b'range loop
      if b(i) = 'y' then sum := sum + i; end if;
    end loop;
    return sum;
  end function;)",
                 R"(
    for i in 1 to 20 loop report integer'image(cnt(i * 37)); end loop;)",
                 {"cnt"}};
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build_case(c);
    const Lines want = run();
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.skip = {"p"};
    use(s);
    build_case(c);
    EXPECT_EQ(run(), want);
    EXPECT_EQ(ran_compiled(), c.compiled);
}

TEST_F(FunctionCompile, ProcessesCallCompiledFunctionsDirectly) {
    for (const bool background : {false, true}) {
        for (const Case& c : kProcessCases) {
            SCOPED_TRACE(fmt::format("{}{}", c.name, background ? " (background)" : ""));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build_case(c);
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 1;
            s.background = background;
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            Lines compiled;
            for (const auto& info : interp_->jit_units->compiled_units) compiled.push_back(info->name);
            if (!background) {
                EXPECT_EQ(compiled, c.compiled);
            }
        }
    }
}

// Processes calling functions that return records: the result is written into an area of the
// process's code, by the callee's direct form or, for a callee without code, by the runtime from
// the interpreter's value; assigned whole, passed on to another call, read by field.
// Nothing of it is handed over, and every output (errors too) is the interpreter's, also under
// VEXA_JIT_FAULT.
TEST_F(FunctionCompile, ProcessesTakeRecordResultsIntoTheirArea) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x + by, p.n + 1, (p.v(1), p.v(0) + by));
  end function;
  function lowered(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x, p.n - by, (p.v(0), p.v(1)));
  end function;
  function slowed(p : pair_t; k : integer) return pair_t is
    constant t : string := integer'image(k);
    variable r : pair_t := p;
  begin
    r.x := p.x * 2 + t'length;
    r.n := p.n + 10 / (7 - k);
    return r;
  end function;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 6, q reported after it
        uint64_t slow;     // calls of `slowed` the interpreter made for the process's code
        uint64_t waits = 1;  // the process's final wait reached by its compiled code
    };
    const Row rows[] = {
        {"assigned whole", "q := moved(q, i);", 0},
        // The result is written into q in place; r, which shares q's value, keeps the old one.
        {"assigned whole, a copy kept", "r := q; q := moved(q, i); q.x := q.x + r.x + r.v(1);", 0},
        {"passed on to another call", "q := moved(moved(q, i), -2 * i);", 0},
        {"read by field", "q := moved(q, i); q.x := q.x + moved(q, 2 * i).x - moved(q, 1).n;", 0},
        {"read by element of a field", "q := moved(q, i); q.n := q.n + moved(q, i).v(i mod 2);", 0},
        // v(i) at i = 2 is outside 0 to 1.
        {"an element outside a field", "q.x := q.x + moved(q, i).v(i);", 0, 0},
        {"a callee without code", "q := slowed(q, i);", 6},
        // The callee's check of n fails at i = 3: the interpreter makes the call and reports.
        {"a field outside its subtype", "q := lowered(q, i);", 0, 0},
        // The interpreter's call fails at i = 6 with a division by zero (made again by the interpreter).
        {"an error of a callee without code", "q := slowed(q, i + 1);", 6, 0},
    };
    const auto* stmts = R"(
    for i in 1 to 6 loop
      {}
      report integer'image(q.x) & " " & integer'image(q.n) & " " & integer'image(q.v(0)) & " " & integer'image(q.v(1));
    end loop;)";
    for (const Row& r : rows) {
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable q, r : pair_t := (1, 3, (2, 5));\n  begin\n{}\n"
                                  "    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.stats = true;
            s.fault = fault;
            use(s);
            (void)jit::take_jit_stats();
            design();
            EXPECT_EQ(run(), want);
            uint64_t handed = 0, slow = 0, waits = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats()) {
                if (row.kind == static_cast<int64_t>(OpKind::ExecOp) || row.kind == static_cast<int64_t>(OpKind::EvalOp))
                    handed += row.count;
                if (row.name == "slowed" && row.kind == -14) slow += row.count;
                if (row.name == "p" && row.kind == static_cast<int64_t>(OpKind::Suspend)) waits += row.count;
            }
            if (fault == 0) {
                EXPECT_EQ(handed, 0u);
                EXPECT_EQ(slow, r.slow);
                EXPECT_EQ(waits, r.waits);
            }
        }
    }
}

// Processes calling functions that return integer arrays: the result is written into an area of
// the process's code (left bound, direction, elements), by the callee's direct form or, for a
// callee without code, by the runtime from the interpreter's value; assigned to a local, passed
// on to another call, read by element. Errors (an index outside the result, another length, a
// failing callee) are the interpreter's, also under VEXA_JIT_FAULT.
TEST_F(FunctionCompile, ProcessesTakeIntegerArrayResultsIntoTheirArea) {
    constexpr const char* kDecls = R"(
  function shifted(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(w'range);
  begin
    for i in w'range loop r(i) := w(i) + by; end loop;
    return r;
  end function;
  function down(w : integer_vector) return integer_vector is
    variable r : integer_vector(10 downto 7) := (others => 0);
  begin
    for i in 0 to 3 loop r(10 - i) := w(w'left + i) * 3 - i; end loop;
    return r;
  end function;
  function total(w : integer_vector) return integer is
    variable s : integer := w'left;
  begin
    for i in w'range loop s := s + w(i); end loop;
    return s;
  end function;
  function slowed(w : integer_vector; k : integer) return integer_vector is
    constant t : string := integer'image(k);
    variable r : integer_vector(w'range) := w;
  begin
    r(r'left) := w(w'right) * 2 + t'length + 10 / (7 - k);
    return r;
  end function;
  function grown(w : integer_vector; k : integer) return integer_vector is
    variable r : integer_vector(0 to w'length) := (others => k);
  begin
    return r;
  end function;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 6, w and s reported after it
        uint64_t slow;     // calls of `slowed` the interpreter made for the process's code
        uint64_t waits = 1;  // the process's final wait reached by its compiled code
    };
    const Row rows[] = {
        {"assigned whole", "w := shifted(w, i);", 0},
        {"descending, passed on to another call", "w := shifted(down(w), -i);", 0},
        {"read by element and passed to a scalar function", "s := s + down(w)(7 + i mod 4) + total(down(shifted(w, i)));", 0},
        {"a callee without code", "w := slowed(w, i);", 6},
        // down(w)(i + 6) at i = 5 is outside 10 downto 7.
        {"an index outside the result", "s := s + down(w)(i + 6);", 0, 0},
        // grown's length 5 into w's 4 at the first pass: the interpreter reports it.
        {"another length", "v5 := grown(w, i); s := s + v5(4); w := grown(w, i);", 0, 0},
        // The interpreter's call fails at i = 6 with a division by zero.
        {"an error of a callee without code", "w := slowed(w, i + 1);", 6, 0},
    };
    const auto* stmts = R"(
    for i in 1 to 6 loop
      {}
      report integer'image(w(0)) & " " & integer'image(w(3)) & " " & integer'image(s);
    end loop;)";
    for (const Row& r : rows) {
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable w : integer_vector(0 to 3) := (1, 2, 3, 4);\n"
                                  "    variable v5 : integer_vector(0 to 4);\n    variable s : integer := 0;\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.stats = true;
            s.fault = fault;
            use(s);
            (void)jit::take_jit_stats();
            design();
            EXPECT_EQ(run(), want);
            uint64_t handed = 0, slow = 0, waits = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats()) {
                if (row.kind == static_cast<int64_t>(OpKind::ExecOp) || row.kind == static_cast<int64_t>(OpKind::EvalOp))
                    handed += row.count;
                if (row.name == "slowed" && row.kind == -14) slow += row.count;
                if (row.name == "p" && row.kind == static_cast<int64_t>(OpKind::Suspend)) waits += row.count;
            }
            if (fault == 0) {
                EXPECT_EQ(handed, 0u);
                EXPECT_EQ(slow, r.slow);
                EXPECT_EQ(waits, r.waits);
            }
        }
    }
}

// Function bodies calling functions that return records and integer arrays: `return g(x)` writes
// straight into the caller's own result area, other uses (an argument of another call, a field,
// an element, an integer-array local) into scratch bytes. The outer functions run compiled;
// errors inside (an index outside a result, a field outside its subtype) give the whole call to
// the interpreter, which reports them, also under VEXA_JIT_FAULT. `compiled`: the functions with
// code (without these calls none of the outer ones compiles).
TEST_F(FunctionCompile, FunctionBodiesTakeCompositeResultsOfTheirCalls) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
  begin
    return (p.x + by, p.n + 1, (p.v(1), p.v(0) + by));
  end function;
  function twice(p : pair_t; by : integer) return pair_t is
  begin
    return moved(moved(p, by), -1);
  end function;
  function lowered(p : pair_t; by : integer) return pair_t is
  begin
    return moved((p.x, p.n - by, (p.v(0), p.v(1))), 0);
  end function;
  function weighed(p : pair_t; by : integer) return integer is
  begin
    return moved(p, by).x + moved(p, -by).n + twice(p, 2).v(1);
  end function;
  function shifted(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(w'range);
  begin
    for i in w'range loop r(i) := w(i) + by; end loop;
    return r;
  end function;
  function total(w : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in w'range loop s := s + w(i); end loop;
    return s;
  end function;
  function shifted2(w : integer_vector; by : integer) return integer_vector is
  begin
    return shifted(shifted(w, by), -1);
  end function;
  function kept(w : integer_vector; by : integer) return integer_vector is
    variable r : integer_vector(0 to 3);
  begin
    r := shifted(w, by);
    r(1) := r(1) + shifted(w, 1)(w'left) + total(shifted(r, -by));
    return r;
  end function;
  function picked(w : integer_vector; k : integer) return integer is
  begin
    return shifted(w, 1)(k) + weighed((k, 1, (2, 3)), k);
  end function;)";
    const Case rows[] = {
        {"record results", kDecls, R"(
    for i in 1 to 5 loop
      q := twice(q, i);
      s := s + weighed(q, i);
      report integer'image(s) & " " & integer'image(q.x) & " " & integer'image(q.n) & " " & integer'image(q.v(1));
    end loop;)",
         {"moved", "twice", "weighed"}},
        {"integer-array results", kDecls, R"(
    for i in 1 to 5 loop
      w := shifted2(w, i);
      w := kept(w, i);
      s := s + picked(w, i mod 4);
      report integer'image(w(0)) & " " & integer'image(w(1)) & " " & integer'image(w(3)) & " " & integer'image(s);
    end loop;)",
         {"kept", "moved", "picked", "shifted", "shifted2", "total", "twice", "weighed"}},
        // picked(w, 4) reads outside shifted's 0 to 3.
        {"an index outside a result", kDecls, R"(
    for i in 1 to 5 loop
      s := s + picked(w, i);
      report integer'image(s);
    end loop;)",
         {"moved", "picked", "shifted", "twice", "weighed"}},
        // n goes below 0 at the third pass.
        {"a field outside its subtype", kDecls, R"(
    for i in 1 to 5 loop
      q := lowered(q, i);
      report integer'image(q.n);
    end loop;)",
         {"lowered", "moved"}},
    };
    for (const Case& c : rows) {
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{}, fault {}", c.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable w : integer_vector(0 to 3) := (1, 2, 3, 4);\n"
                                  "    variable q : pair_t := (1, 3, (2, 5));\n    variable s : integer := 0;\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  c.decls, c.stmts),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            use(s);
            design();
            EXPECT_EQ(run(), want);
            if (fault == 0) {
                Lines compiled;
                for (const auto& info : interp_->jit_units->compiled_units) compiled.push_back(info->name);
                std::sort(compiled.begin(), compiled.end());
                compiled.erase(std::unique(compiled.begin(), compiled.end()), compiled.end());
                EXPECT_EQ(compiled, c.compiled);
            }
        }
    }
}

// Record variables and constants of function bodies in the direct form: declared with a default
// or an initial value (a parameter, an aggregate, a call), fields and elements of array fields
// read and written, nested records, whole assignments reading the record itself, passed to and
// returned from calls. No call goes to the interpreter; errors inside (a field outside its
// subtype, an index outside a field) are the interpreter's.
TEST_F(FunctionCompile, FunctionBodiesKeepRecordLocals) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
    s : string(1 to 3);
  end record;
  type outer_t is record
    p : pair_t;
    k : integer;
  end record;
  function moved(p : pair_t; by : integer) return pair_t is
    variable r : pair_t := p;
  begin
    r.x := r.x + by;
    r.n := r.n + 1;
    r.v(1) := r.v(0) + by;
    r.s(2) := character'val(97 + by mod 26);
    return r;
  end function;
  function fresh(by : integer) return integer is
    variable r : pair_t;
    variable o : outer_t := ((1, 2, (3, 4), "abc"), 7);
  begin
    r.x := by;
    r.v := o.p.v;
    r.s := o.p.s;
    o.p := moved(r, by);
    o.p.v(0) := o.k + o.p.n;
    return o.p.x + o.p.v(0) + o.p.v(1) + r.n + character'pos(o.p.s(2));
  end function;
  function swapped(by : integer) return pair_t is
    variable r : pair_t := (by, 1, (2, 3), "xyz");
  begin
    r := (r.n, r.x mod 100, (r.v(1), r.v(0)), r.s);
    r := moved(r, 1);
    return r;
  end function;
  function lowered(p : pair_t; by : integer) return integer is
    variable r : pair_t := p;
  begin
    r.s := (others => 'z');
    r.n := r.n - by;
    return r.n + character'pos(r.s(2));
  end function;
  function picked(p : pair_t; k : integer) return integer is
    constant c : pair_t := p;
    variable o : outer_t;
  begin
    o.p := c;
    o.p.v(k) := 5;
    return o.p.v(0) + o.p.v(1);
  end function;
  procedure spread(by : integer; lo : out integer; hi : inout integer) is
    variable r : pair_t := (by, 1, (2, 3), "abc");
  begin
    r.n := r.n + hi mod 10;
    r := moved(r, by);
    lo := r.v(1) - by;
    hi := hi mod 1000 + r.x;
  end procedure;
  function ranged(n : positive; k : integer) return integer is
    subtype from_n is integer range n to 100;
    type r_t is record
      a : from_n;
      b : integer;
    end record;
    variable r : r_t;
  begin
    r.b := k;
    return r.a + r.b;
  end function;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 5, q and s reported after it
        std::vector<std::string> compiled;
        uint64_t interpreted = 0;  // calls the interpreter made
    };
    const Row rows[] = {
        {"fields, defaults, nested records", "q := moved(q, i); s := s + fresh(i);", {"fresh", "moved"}},
        {"assigned whole from itself and a call", "q := swapped(q.x mod 7 + i);", {"moved", "swapped"}},
        {"a constant local", "s := s + picked(q, i mod 2);", {"picked"}},
        {"a procedure's record local", "spread(i, a, s); s := s + a;", {"moved", "spread"}},
        // r's default depends on the call: left to the interpreter.
        {"a default of a subtype the call makes", "s := s + ranged(i, i * 2);", {}, 5},
        // lowered(q, i) goes below 0 at the fourth pass.
        {"a field outside its subtype", "s := s + lowered(q, i);", {"lowered"}},
        // picked(q, 2) is outside 0 to 1.
        {"an index outside a field", "s := s + picked(q, i - 1);", {"picked"}},
    };
    const auto* stmts = R"(
    for i in 1 to 5 loop
      {}
      report integer'image(s) & " " & integer'image(q.x) & " " & integer'image(q.n) & " " & integer'image(q.v(1)) & " " & q.s;
    end loop;)";
    for (const Row& r : rows) {
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable q : pair_t := (1, 3, (2, 5), \"abc\");\n"
                                  "    variable s, a : integer := 0;\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.stats = true;
            s.fault = fault;
            use(s);
            (void)jit::take_jit_stats();
            design();
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            uint64_t interpreted = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -14) interpreted += row.count;
            EXPECT_EQ(interpreted, r.interpreted);
            Lines compiled;
            for (const auto& info : interp_->jit_units->compiled_units) compiled.push_back(info->name);
            std::sort(compiled.begin(), compiled.end());
            compiled.erase(std::unique(compiled.begin(), compiled.end()), compiled.end());
            EXPECT_EQ(compiled, r.compiled);
        }
    }
}

// The frame form of functions passes records its frame holds (a parameter, a record field of a
// local the interpreter changed) to compiled callees, their images read through the path table:
// only the operations it cannot make go to the interpreter, not the calls. A callee's error
// (a result outside its subtype) is the interpreter's.
TEST_F(FunctionCompile, FrameFormsPassTheirRecordsToCallees) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  type outer_t is record
    p : pair_t;
    k : integer;
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function weight(p : pair_t; by : integer) return integer is
  begin
    return p.x * 3 + p.n + p.v(1) + by;
  end function;
  function lowered(p : pair_t; by : integer) return natural is
  begin
    return p.n - by;
  end function;
  function summed(p : pair_t; by : integer) return integer is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 3 loop
      s := s + weight(p, i);
    end loop;
    return s + a(1).x;
  end function;
  function nested(o : outer_t; by : integer) return integer is
    variable a : rec_arr := (others => o.p);
    variable c : outer_t := o;
    variable s : integer := 0;
  begin
    for i in 0 to 3 loop
      c.p.x := c.p.x + a(i mod 2).n;
      s := s + weight(c.p, i) + weight(o.p, by);
    end loop;
    return s;
  end function;
  function checked(p : pair_t; by : integer) return integer is
    variable a : rec_arr := (others => p);
    variable s : integer := 0;
  begin
    for i in 0 to 1 loop
      s := s + lowered(p, by * i);
      s := s + a(i).n;
    end loop;
    return s;
  end function;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 5, s reported after it
        uint64_t handed;   // operations of the frame forms the interpreter made
    };
    const Row rows[] = {
        // Only the declaration of `a`, once a call.
        {"a parameter", "s := s + summed(q, i);", 5},
        // The declarations and `c.p.x := ...` four times a call.
        {"a parameter's field, a local's field changed by the interpreter", "s := s + nested(o, i);", 30},
        // The declaration, `s := s + a(i).n` twice a call, and the failing call at the fifth
        // pass (lowered(q, 4) is below 0).
        {"an error in the callee", "s := s + checked(q, i - 1);", 14},
    };
    const auto* stmts = R"(
    for i in 1 to 5 loop
      {}
      report integer'image(s);
    end loop;)";
    for (const Row& r : rows) {
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable q : pair_t := (1, 3, (2, 5));\n"
                                  "    variable o : outer_t := ((1, 3, (2, 5)), 4);\n"
                                  "    variable s : integer := 0;\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.dbody = 0;
            s.stats = true;
            s.fault = fault;
            use(s);
            (void)jit::take_jit_stats();
            design();
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            uint64_t handed = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -20) handed += row.count;
            EXPECT_EQ(handed, r.handed);
        }
    }
}

// Methods returning records and integer arrays in the direct form: the result written into the
// caller's area, the object's variables stored back at the return; a method calling another of
// its object that only reads it, for a record local and for its own result. Errors inside (a
// result field outside its subtype) leave the object as it was for the interpreter.
TEST_F(FunctionCompile, MethodsReturnRecordsAndIntegerArrays) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    v : integer_vector(0 to 1);
  end record;
  type counter_t is protected
    procedure bump(by : integer);
    impure function get(by : integer) return pair_t;
    impure function row(by : integer) return integer_vector;
    impure function peek(by : integer) return pair_t;
    impure function both(by : integer) return integer;
    impure function again(by : integer) return pair_t;
  end protected;
  type counter_t is protected body
    variable x : integer := 0;
    variable n : natural := 1;
    procedure bump(by : integer) is
    begin
      n := n + by;
    end procedure;
    impure function get(by : integer) return pair_t is
      variable r : pair_t := (x, n, (by, 0));
    begin
      x := x + by;
      r.v(1) := x;
      return r;
    end function;
    impure function row(by : integer) return integer_vector is
      variable r : integer_vector(0 to 2) := (x, n, by);
    begin
      x := x - by;
      return r;
    end function;
    impure function peek(by : integer) return pair_t is
    begin
      return (x + by, n - by, (by, x));
    end function;
    impure function both(by : integer) return integer is
      variable r : pair_t := peek(by);
    begin
      r.n := r.n + peek(1).x;
      return r.x + r.n + r.v(1) + peek(2).v(0);
    end function;
    impure function again(by : integer) return pair_t is
    begin
      return peek(by);
    end function;
  end protected body;
  shared variable c : counter_t;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 6 after c.bump(i), s reported after it
        std::vector<std::string> compiled;
    };
    const Row rows[] = {
        {"a record result", "q := c.get(i); s := s + q.x + q.n + q.v(1);", {"bump", "get"}},
        {"an integer-array result", "w := c.row(i); s := s + w(0) + w(1) + w(2);", {"bump", "row"}},
        {"calls of a method that reads the object", "q := c.again(i); s := s + c.both(i) + q.v(1) + q.n;",
         {"again", "both", "bump", "peek"}},
        // peek(i + 10) gives n below 0 at the second pass.
        {"a result field outside its subtype", "q := c.get(i); q := c.peek(i + 10); s := s + q.n;",
         {"bump", "get", "peek"}},
    };
    const auto* stmts = R"(
    for i in 1 to 6 loop
      c.bump(i);
      {}
      report integer'image(s);
    end loop;)";
    for (const Row& r : rows) {
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable q : pair_t;\n"
                                  "    variable w : integer_vector(0 to 2);\n    variable s : integer := 0;\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            use(s);
            design();
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            Lines compiled;
            for (const auto& info : interp_->jit_units->compiled_units) compiled.push_back(info->name);
            std::sort(compiled.begin(), compiled.end());
            compiled.erase(std::unique(compiled.begin(), compiled.end()), compiled.end());
            EXPECT_EQ(compiled, r.compiled);
        }
    }
}

// A direct call from a process deeper than its calls may nest goes to the interpreter, counted
// under VEXA_JIT_STATS with kind -16 (the callee has code) at position 0.
TEST_F(FunctionCompile, CallsTheInterpreterMakesForCompiledCodeAreCounted) {
    jit::JitSettings s;
    s.hot = 1;
    s.background = false;
    s.stats = true;
    use(s);
    (void)jit::take_jit_stats();
    const Case c{"counted", kProcessCases[1].decls, R"(
    for i in 1 to 40 loop
      sum := sum + deep(300 + i mod 2);
    end loop;
    report integer'image(sum);)",
                 {}};
    build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                      "  p: process\n    variable sum : integer := 0;\n  begin\n{}\n    wait;\n  end process;\n"
                      "end architecture;\n",
                      c.decls, c.stmts),
          {"p"});
    EXPECT_EQ(run(), Lines{"0 (delta 0) t.vhd:17:12: note: 12020"});
    uint64_t deep = 0, other = 0;
    for (const jit::JitStatRow& r : jit::take_jit_stats()) {
        if (r.name == "deep" && r.kind == -16 && r.operation == 0) deep += r.count;
        else if (r.kind == -15 || r.kind == -16) other += r.count;
    }
    // The loop's first passes run before the process compiles.
    EXPECT_GE(deep, 30u);
    EXPECT_LE(deep, 40u);
    EXPECT_EQ(other, 0u);
}

// Functions whose direct form reaches an operation it does not take, inside a loop or on one
// branch: compiled code runs up to it and hands its values to the interpreter, which finishes
// the call; the deoptimisations are counted under VEXA_JIT_STATS (kind -20).
struct DeoptCase {
    Case c;
    const char* unit;           // the function that deoptimises from the entry
    bool from_process = false;  // the calls come from the compiled process
};

const DeoptCase kDeoptCases[] = {
    {{"a report inside the loop", R"(
  function sum_to(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      s := s + i;
      assert i /= 5 report "five at " & integer'image(s) severity note;
    end loop;
    return s;
  end function;)",
     R"(report integer'image(sum_to(10)); report integer'image(sum_to(3));)", {}}, "sum_to"},
    {{"a rare branch, the loop's state handed over", R"(
  function walk(n : integer) return integer is
    variable s : integer := 0;
    variable t : integer := 100;
  begin
    for i in n downto 1 loop
      if i = 7 then
        report "seven: " & integer'image(s) & " " & integer'image(t);
      end if;
      s := s + i;
      t := t - 1;
    end loop;
    return s * 1000 + t;
  end function;)",
     R"(report integer'image(walk(12)); report integer'image(walk(5)); report integer'image(walk(9));)", {}}, "walk"},
    {{"a while loop, then errors in the interpreted rest", R"(
  subtype small is integer range 0 to 50;
  function odd(n : integer) return small is
    variable i : integer := 0;
    variable r : integer := 0;
  begin
    while i < n loop
      i := i + 1;
      if i mod 4 = 0 then report "four"; end if;
      r := r + 2;
    end loop;
    return r;
  end function;)",
     R"(report integer'image(odd(3)); report integer'image(odd(9)); report integer'image(odd(30));)", {}}, "odd"},
    {{"a deeper activation gives the call up", R"(
  function fact(n : natural) return natural is
  begin
    if n = 0 then
      report "bottom";
      return 1;
    end if;
    return n * fact(n - 1);
  end function;)",
     R"(report integer'image(fact(6)); report integer'image(fact(0));)", {}}, "fact"},
    {{"calls from compiled process code", R"(
  function tally(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      if i = 3 then report "three of " & integer'image(n); end if;
      s := s + i * i;
    end loop;
    return s;
  end function;)",
     R"(for k in 1 to 6 loop report integer'image(tally(k)); end loop;)", {}}, "tally", true},
};

TEST_F(FunctionCompile, DeoptimisedCallsReportWhatTheInterpreterReports) {
    for (const DeoptCase& d : kDeoptCases) {
        SCOPED_TRACE(d.c.name);
        EXPECT_GT(deopts_of(d.c, d.unit, d.from_process), 0u);
    }
}

// Compiled code that deoptimises at every call (its loop reports at its first pass) is entered
// no more once the calls it gave back outnumber those it finished over the first 64: the calls
// after those run interpreted from their start, with the same output.
TEST_F(FunctionCompile, FunctionCodeThatKeepsDeoptimisingIsGivenUp) {
    const Case c{"every call deoptimises", R"(
  function tally(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      if i = 1 then report "first of " & integer'image(n); end if;
      s := s + i * i;
    end loop;
    return s;
  end function;)",
                 R"(for k in 1 to 100 loop
      if tally(k mod 7 + 1) = 1000 then report "no"; end if;
    end loop;
    report "done";)",
                 {}};
    EXPECT_EQ(deopts_of(c, "tally", false), 64u);
}

// The outcomes of a call of compiled code made by the interpreter: Done (the code ran the call
// to its end), Error (it gave the call back and the interpreter reports the failure), Fallback
// (it gave up and the interpreter ran the whole call) and Frame (it deoptimised: the interpreter
// went on from the frame it filled). Each row makes three calls; the output is the
// interpreter's.
TEST_F(FunctionCompile, EachOutcomeOfACompiledCall) {
    struct Row {
        Case c;
        const char* unit;
        uint64_t runs, fallbacks, deopts;
        uint32_t fault = 0;  // VEXA_JIT_FAULT
    };
    const Row rows[] = {
        {{"done", R"(
  function tri(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop s := s + i; end loop;
    return s;
  end function;)",
          R"(report integer'image(tri(3)); report integer'image(tri(10)); report integer'image(tri(0));)", {}},
         "tri", 3, 0, 0},
        {{"error", R"(
  subtype small is integer range 0 to 100;
  function twice(n : integer) return small is
    variable r : integer := n;
  begin
    r := r * 2;
    return r;
  end function;)",
          R"(report integer'image(twice(3)); report integer'image(twice(40)); report integer'image(twice(70));)", {}},
         "twice", 2, 1, 0},
        // Its first runtime call bails out (VEXA_JIT_FAULT=1).
        {{"fallback", R"(
  function val(v : std_ulogic_vector) return natural is
  begin
    return to_integer(unsigned(v)) + 1;
  end function;)",
          R"(report integer'image(val("0101")); report integer'image(val("11")); report integer'image(val("1"));)", {},
          0, false, true},
         "val", 0, 3, 0, 1},
        {{"frame", R"(
  function walk(n : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to n loop
      if i = 4 then report "four of " & integer'image(n); end if;
      s := s + i;
    end loop;
    return s;
  end function;)",
          R"(report integer'image(walk(3)); report integer'image(walk(6)); report integer'image(walk(9));)", {}},
         "walk", 1, 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c.name);
        EXPECT_EQ(deopts_of(r.c, r.unit, false, r.fault), r.deopts);
        uint64_t runs = 0, fallbacks = 0;
        ASSERT_TRUE(interp_->jit_units);
        for (const auto& [key, f] : interp_->jit_units->functions) {
            runs += f.runs;
            fallbacks += f.fallbacks;
        }
        EXPECT_EQ(runs, r.runs);
        EXPECT_EQ(fallbacks, r.fallbacks);
    }
}

// Stands in for a function's compiled code that reports and then gives up: the interpreter may
// not repeat the call (the report would come twice), so the call fails with the internal error.
int32_t reports_then_gives_up(jit::RtContext* rc, uint64_t*, uint64_t*, int64_t) {
    static const std::string kText = "made by compiled code";
    vexa_rt_report_bytes(rc, reinterpret_cast<uint64_t>(kText.data()), kText.size(), 0, 0, 0, 0);
    rc->bail_out = 1;
    return 1;
}

// The code of every unit that ran once is replaced by `reports_then_gives_up`; how many were.
size_t swap_in_reports_then_gives_up(JitUnits& units) {
    static uint64_t entry = reinterpret_cast<uint64_t>(&reports_then_gives_up);
    size_t swapped = 0;
    for (auto& [key, f] : units.functions)
        if (f.state == FunctionUnitState::State::Compiled && f.runs == 1) {
            f.slot = &entry;
            ++swapped;
        }
    return swapped;
}

// The second call's report, once, then the internal error instead of the call made again.
void expect_report_then_internal_error(const Lines& lines) {
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("note: 2"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("made by compiled code"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(kStoppedAfterEffect), std::string::npos) << lines[2];
}

TEST_F(FunctionCompile, CompiledCodeThatGivesUpAfterAnEffectIsAnInternalError) {
    const Case c{"effect then give-up", R"(
  function next_of(n : integer) return integer is
    variable s : integer := 1;
  begin
    for i in 1 to n loop s := s + 1; end loop;
    return s;
  end function;)",
                 R"(for i in 1 to 2 loop
      report integer'image(next_of(i));
      wait for 1 ns;
    end loop;
    report "after";)",
                 {}};
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.skip = {"p"};
    use(s);
    build_case(c);
    ASSERT_EQ(run(testing::kNs / 2).size(), 1u);
    ASSERT_TRUE(interp_->jit_units);
    ASSERT_EQ(swap_in_reports_then_gives_up(*interp_->jit_units), 1u);
    expect_report_then_internal_error(run());
}

// The same for a procedure's direct form that the interpreter enters on the callee's frame.
TEST_F(FunctionCompile, ProcedureCodeThatGivesUpAfterAnEffectIsAnInternalError) {
    const Case c{"procedure effect then give-up", R"(
  procedure bump(n : in integer) is
    variable acc : integer := 0;
  begin
    for i in 1 to n loop acc := acc + i; end loop;
  end procedure;)",
                 R"(for i in 1 to 2 loop
      bump(i);
      report integer'image(i);
      wait for 1 ns;
    end loop;
    report "after";)",
                 {}};
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.dbody = 0;
    s.skip = {"p"};
    use(s);
    build_case(c);
    ASSERT_EQ(run(testing::kNs / 2).size(), 1u);
    ASSERT_TRUE(interp_->jit_units);
    ASSERT_EQ(swap_in_reports_then_gives_up(*interp_->jit_units), 1u);
    const Lines lines = run();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("note: 1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("made by compiled code"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(kStoppedAfterEffect), std::string::npos) << lines[2];
}

// Stands in for a procedure's code that fails with an error a runtime operation located (after
// a report, or before anything showed): that error ends the run, neither the internal error nor
// the call made again, which would lose it.
template <bool kReports>
int32_t fails_with_located_error(jit::RtContext* rc, uint64_t*, uint64_t*, int64_t) {
    static const std::string kText = "made by compiled code";
    if (kReports) vexa_rt_report_bytes(rc, reinterpret_cast<uint64_t>(kText.data()), kText.size(), 0, 0, 0, 0);
    auto* st = static_cast<RtState*>(rc->state);
    st->failed = true;
    st->error = "located by the runtime";
    rc->bail_out = 1;
    return 1;
}

TEST_F(FunctionCompile, ProcedureCodeThatFailsWithALocatedErrorKeepsIt) {
    const Case c{"procedure located error", R"(
  procedure bump(n : in integer) is
    variable acc : integer := 0;
  begin
    for i in 1 to n loop acc := acc + i; end loop;
  end procedure;)",
                 R"(for i in 1 to 2 loop
      bump(i);
      report integer'image(i);
      wait for 1 ns;
    end loop;
    report "after";)",
                 {}};
    static uint64_t reporting = reinterpret_cast<uint64_t>(&fails_with_located_error<true>);
    static uint64_t quiet = reinterpret_cast<uint64_t>(&fails_with_located_error<false>);
    for (uint64_t* entry : {&reporting, &quiet}) {
        SCOPED_TRACE(entry == &reporting ? "after a report" : "before anything showed");
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.dbody = 0;
        s.skip = {"p"};
        use(s);
        build_case(c);
        ASSERT_EQ(run(testing::kNs / 2).size(), 1u);
        ASSERT_TRUE(interp_->jit_units);
        size_t swapped = 0;
        for (auto& [key, f] : interp_->jit_units->functions)
            if (f.state == FunctionUnitState::State::Compiled && f.runs == 1) {
                f.slot = entry;
                ++swapped;
            }
        ASSERT_EQ(swapped, 1u);
        const Lines lines = run();
        const size_t reports = entry == &reporting ? 1 : 0;
        ASSERT_EQ(lines.size(), 2u + reports);
        EXPECT_NE(lines[0].find("note: 1"), std::string::npos) << lines[0];
        if (reports) EXPECT_NE(lines[1].find("made by compiled code"), std::string::npos) << lines[1];
        EXPECT_NE(lines[1 + reports].find("located by the runtime"), std::string::npos) << lines[1 + reports];
    }
}

// The same from compiled process code through the fast tier of a call: the general tier would
// make the call again, so the process fails at the statement instead.
TEST_F(FunctionCompile, AFastTierCalleeThatGivesUpAfterAnEffectIsAnInternalError) {
    constexpr const char* kDesign = R"(entity top is end entity;
architecture a of top is
  impure function next_of(n : integer) return integer is
    variable s : integer := 1;
  begin
    for i in 1 to n loop s := s + 1; end loop;
    return s;
  end function;
begin
  p: process
    variable v : integer := 0;
  begin
    for i in 1 to 2 loop
      v := next_of(i);
      report integer'image(v);
      wait for 1 ns;
    end loop;
    report "after";
    wait;
  end process;
end architecture;
)";
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    use(s);
    build(kDesign, {"p"});
    ASSERT_EQ(run(testing::kNs / 2).size(), 1u);
    ASSERT_TRUE(interp_->jit_units);
    ASSERT_EQ(swap_in_reports_then_gives_up(*interp_->jit_units), 1u);
    expect_report_then_internal_error(run());
}

// Methods of protected objects and impure functions in the direct form: the object's scalar
// fields are read at entry and written back at each return, so a call given up after a field
// changed (a range failure the interpreter reports, a runtime call bailing out under
// VEXA_JIT_FAULT) leaves the object as it was and the interpreter's call of it counts once.
// Byte-array fields are read where they are at each entry (an index outside ends the run as
// interpreted). What the form refuses keeps its reason; every row's output is the interpreter's.
constexpr const char* kBoard = R"(
  type tally_t is record
    hits, misses : natural;
  end record;
  type int_ptr is access integer;
  type span_t is record
    lo, hi : integer;
  end record;
  type tally_ptr is access tally_t;
  type tallies_t is array (natural range <>) of tally_ptr;
  type tallies_ptr is access tallies_t;
  type pair_t is record
    s : span_t;
    tag : string(1 to 4);
    w : natural;
  end record;
  type board_t is protected
    impure function push(v : integer) return integer;
    impure function seen return natural;
    impure function clip(v : integer) return integer;
    impure function over(limit : integer) return boolean;
    impure function stamp return integer;
    impure function wide(v : std_ulogic_vector) return integer;
    impure function ones return natural;
    impure function bit_at(i : natural) return std_ulogic;
    procedure set_mask(v : std_ulogic_vector);
    impure function flip(i : natural) return std_ulogic;
    impure function twice_seen return natural;
    procedure bump_count;
    procedure tally(v : integer);
    procedure tally_late(v : integer);
    impure function seen_after(v : integer) return natural;
    impure function scaled(v : integer) return integer;
    impure function flip_wide(i : natural; v : std_ulogic_vector) return integer;
    impure function hit(v : std_ulogic_vector) return integer;
    impure function hits_seen return natural;
    impure function tally return tally_t;
    impure function held return integer;
    procedure bump_held;
    procedure drop;
    procedure share;
    impure function both return integer;
    impure function in_span(r : span_t; v : integer) return boolean;
    procedure add_pair(p : pair_t; k : natural);
    impure function span_clip(r : span_t) return integer;
    impure function width(p : pair_t; v : std_ulogic_vector) return integer;
    impure function booked(i : natural) return integer;
    procedure note_book(i : natural);
    procedure unbook(i : natural);
    procedure add_span(p : pair_t; k : natural);
    procedure add_last(p : pair_t; k : natural);
    impure function span_len(r : span_t) return integer;
    impure function pair_len(p : pair_t) return integer;
    impure function checked(v : integer) return integer;
    procedure score(i : natural; n : integer);
    impure function valid_hits(i : integer) return integer;
    procedure score_or_clear(i : natural; n : integer);
    impure function open_slots return integer;
    procedure set_label(k : natural; c : character);
    impure function label_text return string;
    impure function no_text return string;
    impure function label_from(k : natural) return string;
    impure function label_code(k : natural) return integer;
  end protected;
  procedure warn(v : integer) is
  begin
    report "warn " & integer'image(v) severity warning;
  end procedure;
  type board_t is protected body
    variable count : natural := 0;
    variable total : integer := 0;
    variable small : integer range 0 to 100 := 0;
    variable last : time := 0 ns;
    variable mask : std_ulogic_vector(7 downto 0) := "10110010";
    variable tal : tally_t := (0, 3);
    variable cell : int_ptr := new integer'(41);
    variable other : int_ptr := new integer'(7);
    variable book : tallies_ptr := new tallies_t'(new tally_t'(1, 2), new tally_t'(3, 4), new tally_t'(5, 6));
    variable caption : string(1 to 100) := (others => 'q');
    procedure set_label(k : natural; c : character) is
    begin
      caption(k) := c;
    end procedure;
    -- String results of 100, 0 and 4 characters for methods of the object.
    impure function label_text return string is
    begin
      return caption;
    end function;
    impure function no_text return string is
    begin
      return "";
    end function;
    impure function label_from(k : natural) return string is
      variable s : string(1 to 4);
    begin
      s := caption(1 to 4);
      s(2) := caption(k);
      return s;
    end function;
    impure function label_code(k : natural) return integer is
      variable s : string(1 to 100);
      variable e : string(1 to 0);
      variable f : string(1 to 4);
    begin
      s := label_text;
      e := no_text;
      f := label_from(k);
      count := count + 1;
      return character'pos(s(k)) * 1000 + character'pos(f(2)) + e'length + count - character'pos(caption(1));
    end function;
    impure function push(v : integer) return integer is
    begin
      count := count + 1;
      total := (total + v) mod 1000;
      return total;
    end function;
    impure function seen return natural is
    begin
      return count;
    end function;
    impure function clip(v : integer) return integer is
    begin
      count := count + 1;
      small := count * 4 + v;
      return small;
    end function;
    impure function over(limit : integer) return boolean is
    begin
      return push(1) > limit;
    end function;
    impure function stamp return integer is
    begin
      last := now;
      return last / 1 ns + count;
    end function;
    impure function wide(v : std_ulogic_vector) return integer is
    begin
      count := count + 1;
      total := total + to_integer(unsigned(v)) + 1;
      return total;
    end function;
    impure function ones return natural is
      variable n : natural := 0;
    begin
      count := count + 1;
      for i in mask'range loop
        if mask(i) = '1' then n := n + 1; end if;
      end loop;
      return n + mask'length;
    end function;
    impure function bit_at(i : natural) return std_ulogic is
    begin
      return mask(i);
    end function;
    procedure set_mask(v : std_ulogic_vector) is
    begin
      mask := v;
    end procedure;
    impure function flip(i : natural) return std_ulogic is
    begin
      mask(i) := not mask(i);
      return mask(i);
    end function;
    impure function twice_seen return natural is begin return seen * 2 + 1; end function;
    procedure bump_count is begin count := count + 1; end procedure;
    procedure tally(v : integer) is begin total := (total + v) mod 1000; bump_count; end procedure;
    procedure tally_late(v : integer) is begin bump_count; total := (total + v) mod 1000; end procedure;
    impure function seen_after(v : integer) return natural is begin count := count + v; return seen; end function;
    impure function scaled(v : integer) return integer is
    begin
      small := seen + v * 3;
      return small;
    end function;
    impure function hit(v : std_ulogic_vector) return integer is
    begin
      tal.hits := tal.hits + 1;
      total := total + to_integer(unsigned(v));
      return tal.hits * 1000 + total;
    end function;
    impure function hits_seen return natural is
    begin
      return tal.hits * 10 + tal.misses;
    end function;
    impure function tally return tally_t is
    begin
      return tal;
    end function;
    impure function held return integer is
    begin
      return cell.all + count;
    end function;
    procedure bump_held is
    begin
      cell.all := cell.all * 2 + 1;
    end procedure;
    procedure drop is
    begin
      cell := null;
    end procedure;
    procedure share is
    begin
      other := cell;
    end procedure;
    impure function both return integer is
    begin
      cell.all := cell.all + 1;
      return other.all;
    end function;
    impure function flip_wide(i : natural; v : std_ulogic_vector) return integer is
    begin
      mask(i) := not mask(i);
      total := total + to_integer(unsigned(v));
      return total + std_ulogic'pos(mask(i));
    end function;
    impure function in_span(r : span_t; v : integer) return boolean is
    begin
      count := count + 1;
      return v >= r.lo and v <= r.hi;
    end function;
    procedure add_pair(p : pair_t; k : natural) is
    begin
      total := total + p.s.hi - p.s.lo + p.w * k + character'pos(p.tag(k));
      tal.hits := tal.hits + p.w;
    end procedure;
    impure function span_clip(r : span_t) return integer is
    begin
      count := count + 1;
      small := r.hi - r.lo + count;
      return small;
    end function;
    impure function width(p : pair_t; v : std_ulogic_vector) return integer is
    begin
      count := count + 1;
      return p.s.hi - p.s.lo + to_integer(unsigned(v)) + p.w + count;
    end function;
    impure function booked(i : natural) return integer is
    begin
      return book(i).hits * 10 + book(i).all.misses;
    end function;
    procedure note_book(i : natural) is
      variable h : integer;
    begin
      h := book(i).hits;
      tally(h);
    end procedure;
    procedure unbook(i : natural) is
    begin
      book(i) := null;
    end procedure;
    -- Methods of the object given a record parameter or a field of one.
    procedure add_span(p : pair_t; k : natural) is
    begin
      total := total + p.s.hi - p.s.lo + character'pos(p.tag(k));
    end procedure;
    procedure add_last(p : pair_t; k : natural) is
    begin
      count := count + 1;
      add_span(p, k);
    end procedure;
    impure function span_len(r : span_t) return integer is
    begin
      return r.hi - r.lo + count;
    end function;
    impure function pair_len(p : pair_t) return integer is
    begin
      return span_len(p.s) * 2 + p.w;
    end function;
    -- A method of the object without code on a path taken now and then.
    impure function checked(v : integer) return integer is
    begin
      if v = 3 then
        unbook(1);
        return -1;
      end if;
      return v + count;
    end function;
    -- Writes through the access variable's elements.
    procedure score(i : natural; n : integer) is
    begin
      count := count + 1;
      book(i).hits := book(i).hits + n;
      book(i).all.misses := book(i).misses + 1;
    end procedure;
    -- A whole record through the access value on a path taken now and then: given up there.
    procedure score_or_clear(i : natural; n : integer) is
    begin
      if n < 0 then
        book(i).all := (0, 0);
        return;
      end if;
      book(i).hits := book(i).hits + n;
    end procedure;
    -- Null tests of the access variables and of elements reached through them.
    impure function open_slots return integer is
      variable n : integer := 0;
    begin
      for i in 0 to 2 loop
        if book(i) = null then
          n := n + 1;
        end if;
      end loop;
      if null /= cell then
        n := n + 10;
      end if;
      return n;
    end function;
    -- A call without code before anything else, as OSVVM's VerifyID makes its Alert.
    impure function valid_hits(i : integer) return integer is
    begin
      if i > 2 then
        warn(i);
        return -1;
      end if;
      return book(i).hits;
    end function;
  end protected body;
  shared variable sa, sb : board_t;
  -- A copy of the record taken before a compiled method changes it keeps its value.
  impure function kept_then_hit return integer is
    variable t : tally_t;
    variable n : integer;
  begin
    t := sa.tally;
    n := sa.hit("00000011");
    return t.hits * 100000 + n;
  end function;
  impure function ticks return integer is
  begin
    return now / 1 ns;
  end function;
  -- Methods of another object from subprogram code.
  procedure note_on(v : integer) is
  begin
    sb.tally(v);
  end procedure;
  procedure note_twice(v : integer) is
  begin
    sb.tally(v);
    sb.tally(v + 1);
  end procedure;
  impure function later(d : integer) return integer is
  begin
    return ticks + d;
  end function;
  impure function bump return integer is
  begin
    return sa.push(1) + sb.push(1);
  end function;
  -- A record variable given to methods' constants (by reference).
  impure function pairs(n : natural) return integer is
    variable p : pair_t := ((1, 2), "abcd", 3);
  begin
    for i in 1 to n loop
      p.w := i;
      sa.add_pair(p, i);
    end loop;
    return sa.width(p, "0001");
  end function;)";

TEST_F(FunctionCompile, MethodsAndImpureFunctionsTakeTheDirectForm) {
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose compiled code ran, sorted
        const char* why = nullptr;          // a line of VEXA_JIT_WHY
        uint32_t fault = 0;
        const char* gave_up = nullptr;  // a unit whose code gave calls back
    };
    const Row rows[] = {
        {"fields of two objects",
         R"(report integer'image(sa.push(3)); report integer'image(sb.push(5));
    report integer'image(sa.push(4) + sa.seen + sb.seen);)",
         {"push", "seen"}},
        {"a field out of its range after another changed",
         R"(for i in 1 to 30 loop report integer'image(sa.clip(i)); end loop;)", {"clip"}},
        {"the time", R"(report integer'image(sa.stamp + ticks); wait for 7 ns;
    report integer'image(sa.push(2)); report integer'image(sa.stamp + ticks);)",
         {"push", "stamp", "ticks"}},
        {"an impure function calling another", R"(report integer'image(later(5)); wait for 3 ns;
    report integer'image(later(1) + sa.stamp);)",
         {"later", "stamp"}},
        {"a runtime call bailing out after a field changed",
         R"(for i in 1 to 3 loop report integer'image(sa.wide(std_ulogic_vector(to_unsigned(i * 50, 8)))); end loop;
    report integer'image(sa.seen);)",
         {"seen"}, nullptr, 1, "wide"},
        {"a method calling another of its object",
         R"(for i in 1 to 3 loop report boolean'image(sa.over(1)); end loop; report integer'image(sa.seen);)",
         {"push", "seen"}, "[jit] over not compiled: a call of push: it changes the object, and this method goes on after it"},
        {"a method calling one of its object that changes nothing",
         R"(for i in 1 to 3 loop report integer'image(sa.twice_seen); report integer'image(sa.push(i)); end loop;)",
         {"push", "twice_seen"}},
        {"a procedure changing its object by another method as its last operation",
         R"(for i in 1 to 3 loop sa.tally(i); end loop; report integer'image(sa.seen); report integer'image(sa.push(0));)",
         {"push", "seen", "tally"}},
        {"a procedure going on after another method changed its object",
         R"(sa.tally_late(3); report integer'image(sa.seen); report integer'image(sa.push(0));)",
         {"bump_count", "push", "seen"},
         "[jit] tally_late not compiled: a call of bump_count: it changes the object, and this method goes on after it"},
        {"a method calling one of its object that reads what the caller assigns",
         R"(report integer'image(sa.seen_after(2)); report integer'image(sa.seen_after(1));)", {"seen"},
         "[jit] seen_after not compiled: a call of seen: it names count, which this method assigns"},
        {"record fields read and written",
         R"(for i in 1 to 3 loop report integer'image(sa.hit(std_ulogic_vector(to_unsigned(i, 8)))); end loop;
    report integer'image(sa.hits_seen); report integer'image(kept_then_hit); report integer'image(kept_then_hit);)",
         {"hit", "hits_seen"}},
        {"a runtime call bailing out after a record field changed",
         R"(for i in 1 to 3 loop report integer'image(sa.hit(std_ulogic_vector(to_unsigned(i * 50, 8)))); end loop;
    report integer'image(sa.hits_seen);)",
         {"hits_seen"}, nullptr, 1, "hit"},
        {"the object an access variable designates, read and written",
         R"(report integer'image(sa.held); sa.bump_held; sa.bump_held; report integer'image(sa.held);)",
         {"bump_held", "held"}},
        {"two access variables designating one object",
         R"(report integer'image(sa.both); sa.share; report integer'image(sa.both); report integer'image(sa.both);)",
         {"both"}},
        {"an access variable set to null, its object read after",
         R"(report integer'image(sa.held); sa.drop; report integer'image(sa.held);)", {"held"},
         "[jit] drop not compiled: the object's variable cell of type INT_PTR"},
        {"a method calling another, failing after it",
         R"(for i in 1 to 30 loop report integer'image(sa.scaled(i)); end loop;)", {"scaled"}},
        {"a byte-array field read, changed between the calls",
         R"(report integer'image(sa.ones); sa.set_mask("01111111"); report integer'image(sa.ones);
    for i in 0 to 9 loop report std_ulogic'image(sa.bit_at(i)); end loop;)",
         {"bit_at", "ones", "set_mask"}},
        {"a byte-array field written", R"(report std_ulogic'image(sa.flip(3)); report std_ulogic'image(sa.flip(3));)",
         {"flip"}},
        {"a runtime call bailing out after a byte-array field changed",
         R"(for i in 1 to 3 loop report integer'image(sa.flip_wide(2, std_ulogic_vector(to_unsigned(i * 50, 8)))); end loop;
    report std_ulogic'image(sa.bit_at(2));)",
         {"bit_at"}, nullptr, 1, "flip_wide"},
        {"an impure function calling methods", R"(report integer'image(bump); report integer'image(bump);)",
         {"push"}, "[jit] bump not compiled: "},
        {"record parameters, nested and with a string field",
         R"(for i in 1 to 4 loop
      report boolean'image(sa.in_span((2, 3), i));
      sa.add_pair(((i, 10), "wxyz", i), i);
      report integer'image(sa.width(((-i, i), "abcd", 2), "0101"));
    end loop;
    report integer'image(sa.push(0)); report integer'image(sa.hits_seen);)",
         {"add_pair", "hits_seen", "in_span", "push", "width"}},
        {"a record parameter, a field out of its range after another changed",
         R"(for i in 1 to 30 loop report integer'image(sa.span_clip((i, 3 * i))); end loop;)", {"span_clip"}},
        {"a string field indexed out of its range",
         R"(sa.add_pair(((1, 2), "abcd", 1), 3); report integer'image(sa.push(0)); sa.add_pair(((1, 2), "abcd", 1), 5);)",
         {"add_pair", "push"}},
        {"record variables given to methods",
         R"(report integer'image(pairs(4)); report integer'image(pairs(2)); report integer'image(sa.hits_seen);)",
         {"add_pair", "hits_seen", "width"}},
        {"reads through the object's access variables, an index outside, a null element",
         R"(for i in 0 to 2 loop report integer'image(sa.booked(i)); end loop; sa.unbook(1);
    report integer'image(sa.booked(2)); report integer'image(sa.booked(1));)",
         {"booked", "unbook"}},
        {"an index outside the object's array read through its access variable",
         R"(report integer'image(sa.booked(0)); report integer'image(sa.booked(3));)", {"booked"}},
        {"a read through an access variable in a method calling another of its object",
         R"(sa.note_book(2); report integer'image(sa.seen); report integer'image(sa.push(0));)",
         {"note_book", "push", "seen"}},
        {"a runtime call bailing out in a read through an access variable",
         R"(for i in 0 to 2 loop report integer'image(sa.booked(i)); end loop;)", {}, nullptr, 1, "booked"},
        {"a runtime call bailing out with a record parameter",
         R"(for i in 1 to 3 loop report integer'image(sa.width(((0, i), "abcd", i), "0011")); end loop;
    report integer'image(sa.seen);)", {"seen"}, nullptr, 1,
         "width"},
        {"own-object calls given a record parameter and a field of one",
         R"(for i in 1 to 3 loop sa.add_last(((i, 2 * i), "wxyz", i), i); report integer'image(sa.pair_len(((i, 9), "abcd", i)));
    end loop; report integer'image(sa.push(0));)",
         {"add_last", "pair_len", "push"}},
        {"a method calling one of its object without code",
         R"(for i in 0 to 4 loop report integer'image(sa.checked(i)); report integer'image(sa.booked(2)); end loop;
    report integer'image(sa.booked(1));)",
         {"booked", "checked", "unbook"}},
        {"writes through the object's access variable, read back",
         R"(for i in 0 to 2 loop sa.score(i, i + 1); end loop;
    for i in 0 to 2 loop report integer'image(sa.booked(i)); end loop; report integer'image(sa.seen);)",
         {"booked", "score", "seen"}},
        {"a write through the access variable outside its subtype after another",
         R"(sa.score(1, 2); report integer'image(sa.booked(1)); sa.score(1, -10);)", {"booked", "score"}},
        {"a write through a null element",
         R"(sa.score(1, 2); sa.unbook(1); report integer'image(sa.booked(0)); sa.score(1, 1);)",
         {"booked", "score", "unbook"}},
        {"a runtime call bailing out after a write through the access variable",
         R"(for i in 0 to 2 loop sa.score(i, 1); end loop; report integer'image(sa.booked(0)); report integer'image(sa.seen);)",
         {"booked", "seen"}, nullptr, 3, "score"},
        {"a write through the access variable the code cannot make, on a path taken now and then",
         R"(sa.score_or_clear(0, 2); sa.score_or_clear(1, -1); sa.score_or_clear(2, 1);
    for i in 0 to 2 loop report integer'image(sa.booked(i)); end loop;)",
         {"booked", "score_or_clear"}},
        {"null tests of access variables and of their elements",
         R"(report integer'image(sa.open_slots); sa.unbook(1); sa.drop; report integer'image(sa.open_slots);)",
         {"open_slots", "unbook"}},
        {"a call without code reached before anything shows",
         R"(for i in 0 to 4 loop report integer'image(sa.valid_hits(i)); end loop;)", {"valid_hits"}},
        {"another object's method as the last operation",
         R"(for i in 1 to 3 loop note_on(i); end loop; report integer'image(sb.seen); report integer'image(sa.seen);)",
         {"note_on", "seen"}},
        {"another object's method with more after it",
         R"(note_twice(2); report integer'image(sb.seen);)", {"seen", "tally"},
         "[jit] note_twice not compiled: a call of tally: a method of another object, and this code goes on after it"},
        {"another object's method giving up",
         R"(for i in 1 to 3 loop note_on(i); end loop; report integer'image(sb.seen);)", {"bump_count", "seen"}, nullptr, 1,
         "note_on"},
        // label_code compiles only when the methods it calls return their strings from code.
        {"methods returning strings of 100 and 0 characters to a method of their object",
         R"(sa.set_label(3, 'x'); sa.set_label(5, 'y'); for i in 1 to 4 loop report integer'image(sa.label_code(i)); end loop;
    report integer'image(sa.seen);)",
         {"label_code", "seen", "set_label"}},
        // The interpreter makes the call that gave up and enters no_text's code for its result.
        {"a method returning a string failing on an index",
         R"(report integer'image(sa.label_code(2)); report integer'image(sa.label_code(101));)",
         {"label_code", "no_text"}},
        {"an own-object call given a record, the callee failing on an index",
         R"(sa.add_last(((1, 2), "abcd", 1), 3); report integer'image(sa.push(0)); sa.add_last(((1, 2), "abcd", 1), 5);)",
         {"add_last", "push"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Case c{r.name, kBoard, r.stmts, {}, 0, false, true};
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = run();
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.why = true;
        s.fault = r.fault;
        s.skip = {"p"};
        use(s);
        build_case(c);
        ::testing::internal::CaptureStderr();
        const Lines got = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, want);
        EXPECT_EQ(ran_compiled(), r.compiled) << err;
        if (r.why) {
            EXPECT_NE(err.find(r.why), std::string::npos) << err;
        }
        if (r.gave_up) {
            uint64_t fallbacks = 0;
            const JitUnits& u = *interp_->jit_units;
            for (const auto& [key, f] : u.functions)
                if (u.cells.contains(f.unit) && u.cells.at(f.unit) && u.cells.at(f.unit)->info->name == r.gave_up)
                    fallbacks += f.fallbacks;
            EXPECT_EQ(fallbacks, 3u);
        }
    }
}

// Waits of a procedure compiled in its resumable form suspend the process from compiled code,
// which goes on after them at the next wake-up; the condition and the deadline are tested as
// the interpreter tests them. A wait the code cannot make (a negative timeout, an injected
// fault) is left to the interpreter at the wait. Each row counts the waits compiled code made;
// waits that signals end are the e2e case run_compiled_waits.
TEST_F(FunctionCompile, ProcedureWaitsSuspendFromCompiledCode) {
    struct Row {
        Case c;
        const char* unit;
        uint64_t waits;
        uint32_t fault = 0;  // VEXA_JIT_FAULT
    };
    // No signal wakes it: each deadline is reached.
    constexpr const char* kSettle = R"(
  procedure settle(n : natural; d : time) is
    variable k : natural := 0;
  begin
    for i in 1 to n loop
      k := k + i;
      wait until k > 100 for d * i;
    end loop;
    wait for d;
  end procedure;)";
    // Its frame keeps the words at each wait beside its slots.
    constexpr const char* kTick = R"(
  procedure tick(n : natural) is
    variable t : time := 0 ns;
  begin
    for i in 1 to n loop
      t := t + i * 1 ns;
      wait for t;
      report time'image(now);
    end loop;
  end procedure;)";
    const Row rows[] = {
        {{"a wait for a computed time", kTick, "tick(4); tick(0); report time'image(now);", {}}, "tick", 4},
        // The interpreter makes each wait on a frame filled from the kept words.
        {{"a fault at each wait whose words the frame keeps", kTick, "tick(4); report time'image(now);", {}},
         "tick", 0, 1},
        {{"until with a deadline", kSettle,
          "settle(3, 2 ns); report time'image(now); settle(2, 1 ns); report time'image(now);", {}},
         "settle", 7},
        {{"a forever wait", R"(
  procedure halt(n : natural) is
    variable c : natural := 0;
  begin
    for i in 1 to n loop c := c + i; end loop;
    report integer'image(c);
    wait;
  end procedure;)",
          "halt(5); report \"never\";", {}},
         "halt", 1},
        {{"a negative timeout", R"(
  procedure late(d : time) is
    variable w : time := d;
  begin
    wait for w;
    w := w - 5 ns;
    wait for w;
    report "unreached";
  end procedure;)",
          "late(7 ns); late(3 ns);", {}},
         "late", 3},
        {{"every entry's first runtime call bailing out", kSettle, "settle(3, 2 ns); report time'image(now);", {}},
         "settle", 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c.name);
        // Its reports are left to the interpreter: the deoptimisations are not counted here.
        (void)deopts_of(r.c, r.unit, false, r.fault);
        uint64_t waits = 0;
        ASSERT_TRUE(interp_->jit_units);
        for (const auto& [key, f] : interp_->jit_units->functions) waits += f.waits;
        EXPECT_EQ(waits, r.waits);
    }
}

// LINE parameters of procedures in the direct form, and a local copied from one: the LINEs the
// process holds end as the interpreter leaves them, also when an injected bail-out makes the
// code give up after a WRITE or DEALLOCATE (the log puts them back) and where the interpreter
// reports an error. A function whose byte-array local lies in the arena, entered from the
// interpreter, takes it there.
TEST_F(FunctionCompile, LineParametersTakeTheDirectForm) {
    constexpr const char* kProcs = R"(
  procedure add_mark(variable l : inout line; constant s : string) is
  begin
    if l = null then write(l, string'("<")); end if;
    write(l, s);
    write(l, '>');
  end procedure;
  procedure count_x(variable l : in line; variable n : out natural) is
  begin
    n := 0;
    if l /= null then
      for i in 1 to l'length loop
        if l(i) = 'x' then n := n + 1; end if;
      end loop;
    end if;
  end procedure;
  procedure reset_line(variable l : inout line; k : integer) is
  begin
    deallocate(l);
    deallocate(l);
    write(l, k, right, 5);
    write(l, '|');
  end procedure;
  procedure cut(variable l : inout line; n : natural) is
    constant text : string(1 to l'length) := l.all;
  begin
    deallocate(l);
    write(l, text(1 to n));
    write(l, text(n + 1 to n));
  end procedure;
  procedure frame_text(variable l : inout line) is
    constant text : string(1 to l'length) := l.all;
  begin
    deallocate(l);
    write(l, '[' & text(1 to 2) & "--" & text & ']');
  end procedure;
  procedure pick(variable l : in line; i : integer; variable c : out character) is
  begin
    c := l.all(i);
  end procedure;
  function fill(c : character; n : natural) return string is
    variable r : string(1 to maximum(1, n));
  begin
    if n = 0 then return ""; end if;
    for i in 1 to n loop r(i) := c; end loop;
    return r;
  end function;
  procedure indent(variable l : inout line; constant first, rest : natural) is
  begin
    write(l, fill('.', first));
    write(l, fill('-', rest) & '|');
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose code ran to its end
    };
    const Row rows[] = {
        {"writes, a null LINE, DEALLOCATE twice",
         R"(for k in 1 to 40 loop
      add_mark(l, "ax"); add_mark(l, "xyz"); count_x(l, n); t := t + n; count_x(other, n); t := t + n;
      if k mod 9 = 0 then reset_line(l, k); end if;
    end loop;
    report l.all & integer'image(t);)",
         {"add_mark", "count_x", "reset_line"}},
        {"a local copied from a LINE, cut by slices",
         R"(for k in 1 to 30 loop
      add_mark(l, "xyz"); cut(l, l'length - 1);
      if k mod 10 = 0 then frame_text(l); end if;
    end loop;
    report l.all;)",
         {"add_mark", "cut", "frame_text"}},
        // fill's local takes the length of each call: the interpreter makes the calls of
        // other lengths than its code's, and indent goes on compiled.
        {"results of several lengths written",
         R"(for k in 0 to 11 loop indent(l, k mod 4, k mod 3); end loop;
    report l.all;)",
         {"indent"}},
        {"an element past the end", R"(add_mark(l, "ab"); pick(l, 2, c); report "" & c; pick(l, 5, c);)", {}},
        {"a slice past the end", R"(add_mark(l, "ab"); cut(l, 4); cut(l, 9);)", {}},
        {"a null LINE's length", R"(deallocate(l); cut(l, 0);)", {}},
        {"the element of a null LINE", R"(pick(l, 1, c);)", {}},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    variable l, other : line;\n    variable n, t : natural := 0;\n"
            "    variable c : character;\n  begin\n    {}\n    wait;\n  end process;\nend architecture;\n",
            kProcs, r.stmts);
        for (const uint32_t fault : {0u, 1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build(design, {"p"});
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0 || r.compiled.empty()) continue;
            EXPECT_EQ(ran_compiled(), r.compiled);
            // Strings of several lengths written whole take the same code.
            for (const auto& [key, f] : interp_->jit_units->functions) EXPECT_EQ(f.fallbacks, 0u);
        }
    }
    // A byte-array local beyond the scratch area, in a function the interpreter calls.
    const std::string wide = R"(entity top is end entity;
architecture a of top is
  function count_a(s : string) return natural is
    variable buf : string(1 to 600) := (others => 'a');
    variable n : natural := 0;
  begin
    buf(1 to s'length) := s;
    for i in buf'range loop
      if buf(i) = 'a' then n := n + 1; end if;
    end loop;
    return n;
  end function;
begin
  p: process
    variable t : natural := 0;
  begin
    for k in 1 to 20 loop t := t + count_a("xyz"); end loop;
    report integer'image(t);
    wait;
  end process;
end architecture;
)";
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.skip = {"p"};
    use(s);
    build(wide, {"p"});
    EXPECT_EQ(run(), Lines{"0 (delta 0) t.vhd:18:12: note: 11940"});
    EXPECT_EQ(ran_compiled(), Lines{"count_a"});
}

// REAL parameters, locals and results of functions (and REAL `in` parameters of procedures) in
// the direct form, entered from the interpreter: values, relations and conversions as
// `--jit off` computes them, and a subtype, a zero divisor, an overflow or a conversion outside
// the integer range reported where the interpreter reports it (the code gives up, the
// interpreter makes the call again). A loop that leaves to the interpreter hands its REAL
// locals over.
TEST_F(FunctionCompile, RealValuesTakeTheDirectForm) {
    constexpr const char* kFuncs = R"(
  subtype unit_real is real range 0.0 to 1.0;
  function scale(x : real; k : integer) return real is
    variable acc : real := 0.0;
    constant half : real := 0.5;
  begin
    for i in 1 to k loop
      acc := acc + x * real(i) - half;
    end loop;
    if acc > 100.0 then return acc / 2.0; end if;
    return acc;
  end function;
  function rounded(x : real) return integer is
  begin
    return integer(x * 3.0);
  end function;
  function clip(x : real) return unit_real is
  begin
    return x;
  end function;
  function kept(x : real) return real is
    variable u : unit_real := 0.25;
  begin
    u := x;
    return u * 2.0;
  end function;
  function ratio(a, b : real) return real is
  begin
    return a / b;
  end function;
  function shape(a, b : real) return real is
    variable r : real;
  begin
    if a < b then r := -a;
    elsif a = b then r := abs (a - 10.0);
    elsif a >= 2.0 * b then r := a ** 3;
    else r := +b;
    end if;
    return r;
  end function;
  function mean(a, b : real) return real is
  begin
    return (a + b) / 2.0;
  end function;
  function walk(x : real; n : natural) return real is
    variable acc : real := x;
  begin
    for i in 1 to n loop
      acc := mean(acc, real(i));
    end loop;
    return acc;
  end function;
  procedure count_above(x, limit : real; n : inout natural) is
  begin
    if x > limit then n := n + 1; end if;
  end procedure;
  function norm(x, y : real) return real is
  begin
    return sqrt(x * x + y * y);
  end function;
  function snap(x : real) return integer is
    variable f : real;
  begin
    f := floor(x) + ceil(x) - trunc(x);
    return integer(round(f * 2.0));
  end function;
  function root(x : real) return real is
  begin
    return sqrt(x);
  end function;
  procedure gather(x : real; total : inout real; last : out unit_real) is
  begin
    total := total + x;
    last := x / 4.0;
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose code ran to its end
    };
    const Row rows[] = {
        {"arithmetic, relations and conversions",
         R"(for k in 1 to 60 loop
      s := s + scale(0.25, k mod 7) + shape(real(k mod 5), 2.0) + shape(1.5, real(k mod 3));
      n := n + rounded(real(k) / 7.0);
      count_above(s, 50.0, n);
    end loop;
    report real'image(s) & " " & integer'image(n) & " " & real'image(clip(0.5)) & real'image(kept(0.5));)",
         {"clip", "count_above", "kept", "rounded", "scale", "shape"}},
        {"a loop handing its REAL local over", R"(s := walk(1.0, 5) + walk(-2.5, 0); report real'image(s);)", {}},
        {"a result outside its subtype", R"(report real'image(clip(1.0)); report real'image(clip(1.5));)", {}},
        {"a local outside its subtype", R"(report real'image(kept(1.0)); report real'image(kept(-0.5));)", {}},
        {"a zero divisor", R"(report real'image(ratio(1.0, 4.0)); report real'image(ratio(1.0, 0.0));)", {}},
        {"an overflow", R"(report real'image(ratio(1.0e300, 1.0e-10));)", {}},
        {"a conversion outside integer", R"(n := rounded(2.0); n := rounded(1.0e30);)", {}},
        {"math_real functions of native forms",
         R"(for k in -20 to 20 loop s := s + norm(real(k), 0.5); n := n + snap(real(k) / 3.0) + 10; end loop;
    report real'image(s) & integer'image(n);)",
         {"norm", "snap"}},
        {"an overflow under a root", R"(report real'image(norm(3.0, 4.0)); s := norm(1.0e200, 1.0);)", {}},
        {"the root of a negative", R"(report real'image(root(2.0)); s := root(-1.0);)", {}},
        {"REAL out and inout parameters",
         R"(for k in 0 to 3 loop gather(real(k), s, u); s := s + u; end loop; report real'image(s) & real'image(u);)",
         {"gather"}},
        {"an out parameter outside its subtype", R"(gather(1.0, s, u); gather(8.0, s, u);)", {}},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "library ieee;\nuse ieee.math_real.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    variable s : real := 0.0;\n    variable u : real := 1.0;\n    variable n : natural := 0;\n  begin\n    {}\n"
            "    wait;\n  end process;\nend architecture;\n",
            kFuncs, r.stmts);
        for (const uint32_t fault : {0u, 1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build(design, {"p"});
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0 || r.compiled.empty()) continue;
            EXPECT_EQ(ran_compiled(), r.compiled);
            for (const auto& [key, f] : interp_->jit_units->functions) EXPECT_EQ(f.fallbacks, 0u);
        }
    }
}

// Byte-array locals whose length the declaration computes from the parameters take that length
// in each call: the code made for one call serves calls of other lengths (0, 1, 7, past the
// 512-byte scratch, descending, null), slices of run-time count and results of each length; an
// index or slice error and a value of another length are the interpreter's to report.
TEST_F(FunctionCompile, LocalsTakeTheLengthOfEachCall) {
    constexpr const char* kFuncs = R"(
  type side is (left, right);
  function fill(c : character; n : natural) return string is
    variable r : string(1 to n) := (others => c);
  begin
    return r;
  end function;
  function just(val : string; width : natural; s : side) return string is
    constant len : natural := val'length;
    constant norm : string(1 to len) := val;
    variable r : string(1 to width) := (others => ' ');
  begin
    if len >= width then return norm; end if;
    if s = left then r(1 to len) := norm; else r(width - len + 1 to width) := norm; end if;
    return r;
  end function;
  function cut(val : string; width : natural) return string is
    constant norm : string(1 to val'length) := val;
  begin
    if width < val'length then return norm(1 to width); end if;
    return norm;
  end function;
  function upper(val : string) return string is
    variable v : string(val'range) := val;
  begin
    for i in val'range loop
      if v(i) >= 'a' and v(i) <= 'z' then v(i) := character'val(character'pos(v(i)) - 32); end if;
    end loop;
    return v;
  end function;
  function marks(n : natural) return bit_vector is
    variable r : bit_vector(n - 1 downto 0);
  begin
    for i in r'range loop
      if i mod 3 = 0 then r(i) := '1'; end if;
    end loop;
    return r;
  end function;
  function count(c : character; s : string) return natural is
    variable k : natural := 0;
  begin
    for i in s'range loop
      if s(i) = c then k := k + 1; end if;
    end loop;
    return k;
  end function;
  function spaces(n : natural) return natural is
    variable r : string(1 to n) := (others => ' ');
  begin
    r(1 to n / 2) := (others => 'x');
    return count(' ', r) + r'length + r'right;
  end function;
  function pick(n : natural; k : integer) return character is
    variable r : string(1 to n) := (others => 'p');
  begin
    return r(k);
  end function;
  function part(n : natural; i, j : integer) return string is
    variable r : string(1 to n) := (others => 's');
  begin
    return r(i to j);
  end function;
  function copy(n : natural; s : string) return string is
    variable r : string(1 to n) := s;
  begin
    return r;
  end function;
  procedure show_fill(variable l : inout line; n : natural) is
  begin
    write(l, "[" & fill('*', n) & "] [");
  end procedure;
  procedure show_just(variable l : inout line; n : natural) is
  begin
    write(l, just("abc", n, right) & "] [");
    write(l, just("xy", n, left) & "] [");
  end procedure;
  procedure show_cut(variable l : inout line; n : natural) is
  begin
    write(l, cut("abcdef", n) & "] ");
  end procedure;
  procedure shout(variable l : inout line; s : string) is
  begin
    write(l, upper(s));
  end procedure;
  procedure bits(variable l : inout line; n : natural) is
    variable v : bit_vector(n - 1 downto 0) := marks(n);
  begin
    for i in v'range loop
      if v(i) = '1' then write(l, 'i'); else write(l, 'o'); end if;
    end loop;
  end procedure;
  procedure parts(variable l : inout line; n, i, j : natural) is
  begin
    write(l, part(n, i, j) & "|");
  end procedure;
  function shifted(n : natural) return string is
    variable r : string(1 to n) := (others => 'a');
    alias ra : string(1 to n) is r;
  begin
    if n > 0 then r(1) := 'b'; end if;
    if n > 1 then r(n) := ra(1); end if;
    return ra;
  end function;
  procedure show_shifted(variable l : inout line; n : natural) is
  begin
    write(l, shifted(n) & "|");
  end procedure;
  procedure copies(variable l : inout line; n : natural; s : string) is
  begin
    write(l, copy(n, s) & "|");
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose code ran to its end
    };
    const Row rows[] = {
        {"lengths 0, 1, 7, 3 and 600",
         R"(for rep in 1 to 2 loop
      for i in ls'range loop
        show_fill(l, ls(i));
        show_just(l, ls(i));
        show_cut(l, ls(i));
        bits(l, ls(i));
        shout(l, "ab" & integer'image(ls(i)) & "cd");
        if ls(i) < 20 then report l.all; end if;
        t := t + l'length + spaces(ls(i));
        deallocate(l);
      end loop;
    end loop;
    report integer'image(t);)",
         {"bits", "shout", "show_cut", "show_fill", "show_just", "spaces"}},
        // These rely on the translated call's length: other lengths are the interpreter's.
        {"an alias",
         R"(for i in ls'range loop show_shifted(l, ls(i)); end loop; report l.all(1 to 30) & integer'image(l'length);)",
         {}},
        {"an index outside", R"(report "" & pick(5, 5) & pick(1, 1); report "" & pick(5, 6);)", {}},
        {"the element of a null local", R"(report "" & pick(3, 3); report "" & pick(0, 1);)", {}},
        {"a slice outside", R"(parts(l, 6, 2, 4); parts(l, 3, 1, 3); parts(l, 2, 5, 4); report l.all; parts(l, 4, 3, 5);)", {}},
        {"a value of another length", R"(copies(l, 3, "abc"); copies(l, 0, ""); report l.all; copies(l, 2, "abc");)", {}},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    type lens is array (natural range <>) of natural;\n"
            "    constant ls : lens := (0, 1, 7, 3, 600, 2, 0, 5);\n"
            "    variable t : natural := 0;\n    variable l : line;\n  begin\n    {}\n    wait;\n  end process;\n"
            "end architecture;\n",
            kFuncs, r.stmts);
        for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build(design, {"p"});
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0 || r.compiled.empty()) continue;
            EXPECT_EQ(ran_compiled(), r.compiled);
            // Every call ran compiled, whatever its lengths.
            const JitUnits& u = *interp_->jit_units;
            for (const auto& [key, f] : u.functions)
                EXPECT_EQ(f.fallbacks, 0u)
                    << (u.cells.contains(f.unit) && u.cells.at(f.unit) ? u.cells.at(f.unit)->info->name : "");
        }
    }
}


// A deopt after byte-array locals were declared hands their bytes and bounds to the
// interpreter's frame (a string past the scratch area, a descending bit_vector), which goes on
// with them; the interpreter reports an index error after one.
TEST_F(FunctionCompile, ByteLocalsGoToTheInterpreterAtADeopt) {
    const char* decls = R"(
  function pad(val : string; width : natural) return natural is
    variable r : string(1 to width) := (others => '.');
    variable k : natural := 0;
    variable bits : bit_vector(width downto 1) := (others => '1');
  begin
    if width >= val'length then r(1 to val'length) := val; end if;
    bits(1) := '0';
    if width mod 140 = 0 then
      -- 'value of 'image: the interpreter goes on from here
      k := integer'value(integer'image(width)) + val'length;
    end if;
    for i in r'range loop
      if r(i) = 'a' then k := k + 100; end if;
    end loop;
    for i in bits'range loop
      if bits(i) = '1' then k := k + 1000; end if;
    end loop;
    if val'length = 3 then return k + character'pos(r(width + 1)); end if;
    return k + r'length;
  end function;)";
    const Case done{"widths 70 to 630", decls,
                    R"(for i in 1 to 9 loop report integer'image(pad("ab", i * 70)); end loop;)", {}};
    const Case error{"an index error after a deopt", decls,
                     R"(for i in 1 to 3 loop report integer'image(pad("ab", i * 70)); end loop; report integer'image(pad("abc", 280));)",
                     {}};
    for (const uint32_t fault : {0u, 1u, 2u}) {
        SCOPED_TRACE(fault);
        const uint64_t deopts = deopts_of(done, "pad", false, fault);
        if (fault == 0) {
            EXPECT_EQ(deopts, 4u);
        }
        (void)deopts_of(error, "pad", false, fault);
    }
}



// LINE variables of a procedure take its direct form: written, read, deallocated and written
// into a LINE parameter; at a give-up what the call made is freed and the parameter put back
// (the interpreter then makes the call and reports in its words).
TEST_F(FunctionCompile, LineLocalsTakeTheDirectForm) {
    constexpr const char* kProcs = R"(
  procedure fmt(variable l : inout line; v : integer; w : natural) is
    variable tmp : line;
    variable none : line := null;
  begin
    write(tmp, v);
    write(tmp, string'("|"));
    if none = null and tmp /= null then write(l, tmp.all); end if;
    write(l, tmp'length);
    write(l, tmp(1));
    if w = 1 and v = 8 then write(l, none.all); end if;
    if w = 2 and v = 11 then write(l, tmp(v)); end if;
    if w = 3 and v = 14 then write(l, none'length); end if;
    deallocate(tmp);
    if tmp = null then write(l, string'(";")); end if;
  end procedure;
  procedure twice(variable l : inout line; constant s : string) is
    variable a, b : line;
  begin
    write(a, s);
    write(b, a.all & a.all);
    write(a, b.all);
    write(l, a.all);
    write(l, b'length + a'length);
    write(l, l.all);
  end procedure;
  procedure copy_of(variable l : inout line) is
    variable a : line;
  begin
    write(a, l.all);
    deallocate(l);
    write(l, a.all & "+");
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose code ran to its end
    };
    const Row rows[] = {
        {"written, read, deallocated and copied",
         R"(for k in 1 to 12 loop
      fmt(l, k * 3 - 1, 0); twice(l, integer'image(k)); copy_of(l);
      report l.all; deallocate(l);
    end loop;)",
         {"copy_of", "fmt", "twice"}},
        {"contents of a null LINE", R"(for k in 1 to 12 loop fmt(l, k * 3 - 1, 1); end loop; report l.all;)", {}},
        {"an element past the end", R"(for k in 1 to 12 loop fmt(l, k * 3 - 1, 2); end loop; report l.all;)", {}},
        {"the length of a null LINE", R"(for k in 1 to 12 loop fmt(l, k * 3 - 1, 3); end loop; report l.all;)", {}},
        {"a null LINE copied", R"(copy_of(l);)", {}},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "use std.textio.all;\nentity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    variable l : line;\n  begin\n    {}\n    wait;\n  end process;\nend architecture;\n",
            kProcs, r.stmts);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const Lines want = run();
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0 || r.compiled.empty()) continue;
            EXPECT_EQ(ran_compiled(), r.compiled);
            for (const auto& [key, f] : interp_->jit_units->functions) EXPECT_EQ(f.fallbacks, 0u);
        }
    }
}


// Frame forms return records and byte arrays through the arena (only the declaration of `a` is
// handed to the interpreter, once a call), and a procedure's direct form takes an inout record
// as a copy written back at its end; a record named by two parameters stays with the
// interpreter, which passes it by reference. Errors inside (a field outside its subtype) are
// reported as the interpreter reports them.
TEST_F(FunctionCompile, CompositeResultsAndInoutRecordsRunCompiled) {
    constexpr const char* kDecls = R"(
  type pair_t is record
    x : integer;
    n : natural;
    l : std_logic_vector(3 downto 0);
  end record;
  type rec_arr is array (0 to 1) of pair_t;
  function mk(p : pair_t; by : integer) return pair_t is
    variable a : rec_arr := (others => p);
  begin
    if by mod 2 = 0 then
      return p;
    end if;
    return (x => a(1).x + by, n => p.n - by, l => not p.l);
  end function;
  function low(p : pair_t; by : integer) return std_logic_vector is
    variable a : rec_arr := (others => p);
  begin
    if by mod 2 = 0 then
      return p.l;
    end if;
    return p.l xor "0110";
  end function;
  procedure add(variable q : inout pair_t; by : integer) is
  begin
    q.x := q.x + by;
    q.n := q.n - by;
    q.l(by mod 4) := '1';
  end procedure;
  procedure peek(variable q : inout pair_t; r : pair_t; by : integer) is
  begin
    q.x := q.x + by;
    q.n := r.x mod 7;
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmt;  // in a loop of i from 1 to 5, q and s reported after it
        uint64_t handed;   // operations of the frame forms the interpreter made
        uint64_t runs;     // calls compiled code ran to their end
    };
    const Row rows[] = {
        // The fifth call's result has n = -1.
        {"a record result", "q := mk(q, i);", 5, 4},
        {"a byte-array result", "q.l := low(q, i);", 5, 5},
        {"an inout record", "add(q, i);", 0, 3},
        {"an inout record also passed by value", "peek(q, q, i);", 0, 0},
        {"an inout record and another variable", "peek(q, r, i);", 0, 5},
    };
    const auto* stmts = R"(
    for i in 1 to 5 loop
      {}
      r.x := r.x + q.n;
      report integer'image(q.x) & " " & integer'image(q.n) & " " & to_string(q.l) & " " & integer'image(r.x);
    end loop;)";
    for (const Row& r : rows) {
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{}, fault {}", r.name, fault));
            auto design = [&] {
                build(fmt::format("library ieee;\nuse ieee.std_logic_1164.all;\nentity top is end entity;\n"
                                  "architecture a of top is\n{}\nbegin\n"
                                  "  p: process\n    variable q, r : pair_t := (1, 8, \"0101\");\n"
                                  "  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                                  kDecls, fmt::format(fmt::runtime(stmts), r.stmt)),
                      {"p"});
            };
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            design();
            const Lines want = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.dbody = 0;
            s.stats = true;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            (void)jit::take_jit_stats();
            design();
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            uint64_t handed = 0, runs = 0;
            for (const jit::JitStatRow& row : jit::take_jit_stats())
                if (row.kind == -20) handed += row.count;
            for (const auto& [key, f] : interp_->jit_units->functions) runs += f.runs;
            EXPECT_EQ(handed, r.handed);
            EXPECT_EQ(runs, r.runs);
        }
    }
}

// Integer and REAL arrays of one and two dimensions as parameters of the direct form (in, out and
// inout, written back when the code returns), REAL calls between compiled units, and what gives
// the call to the interpreter: an index outside its range, an element outside its subtype, one
// variable passed twice where a write to one would show through the other.
TEST_F(FunctionCompile, ArrayParametersTakeTheDirectForm) {
    constexpr const char* kFuncs = R"(
  type grid_t is array (0 to 2, 1 to 3) of integer;
  type ivec is array (natural range <>) of integer;
  type nvec is array (natural range <>) of natural;
  type rgrid is array (1 to 2, 1 to 2) of real;
  procedure fill(m : out grid_t; g : integer) is
  begin
    for i in 0 to 2 loop
      for j in m'range(2) loop m(i, j) := i * 3 + j * g + m'length(2) - m'high(2); end loop;
    end loop;
  end procedure;
  function corner(m : grid_t; i, j : integer) return integer is
  begin
    return m(i, j) + m(0, 1);
  end function;
  procedure sort(v : inout ivec) is
    variable t : integer;
  begin
    for i in v'range loop
      for j in v'low to v'high - 1 loop
        if v(j) > v(j + 1) then t := v(j); v(j) := v(j + 1); v(j + 1) := t; end if;
      end loop;
    end loop;
  end procedure;
  procedure shift(v : inout nvec; d : integer) is
  begin
    for i in v'range loop v(i) := v(i) + d; end loop;
  end procedure;
  procedure fold(a : in ivec; c : inout ivec) is
  begin
    for i in c'range loop c(i) := c(i) + a(a'low); end loop;
  end procedure;
  function mean(v : real_vector) return real is
    variable s : real := 0.0;
  begin
    for i in v'range loop s := s + v(i); end loop;
    return s / real(v'length);
  end function;
  procedure variance(v : in real_vector; m : out real; var : out real) is
    variable s : real := 0.0;
  begin
    m := mean(v);
    for i in v'range loop s := s + (v(i) - m) ** 2; end loop;
    var := s / real(v'length);
  end procedure;
  function clamp(x, lo, hi : real) return real is
  begin
    if x < lo then return lo; elsif x > hi then return hi; end if;
    return x;
  end function;
  function level(v : real_vector; i : integer) return integer is
  begin
    return integer(clamp(v(i), 2.0, 9.0) * 10.0);
  end function;
  procedure bits(x, y : inout bit_vector) is
  begin
    x(x'left) := '1';
    y(y'right) := y(y'left);
  end procedure;
  procedure turn(m : inout rgrid; f : real) is
  begin
    for i in 1 to 2 loop
      for j in 1 to 2 loop m(i, j) := m(j, i) * f + real(i); end loop;
    end loop;
  end procedure;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> compiled;  // the units whose code ran to its end
    };
    const Row rows[] = {
        {"integer matrices",
         R"(for k in 1 to 5 loop fill(g, k); n := n + corner(g, k mod 3, 3); end loop;
    report integer'image(n) & integer'image(g(2, 3)) & integer'image(g(1, 2));)",
         {"corner", "fill"}},
        {"an integer vector sorted in place and a slice of it",
         R"(sort(v); report integer'image(v(0)) & integer'image(v(4)); v(2) := 9; sort(v(1 to 3));
    report integer'image(v(1)) & integer'image(v(2)) & integer'image(v(3));)",
         {"sort"}},
        {"REAL vectors and REAL calls between units",
         R"(variance(r, x, y); n := level(r, 1) + level(r, 3) + level(r, 2);
    report real'image(x) & " " & real'image(y) & integer'image(n);)",
         {"level", "variance"}},
        {"a REAL matrix read and written", R"(turn(q, 0.5); turn(q, 2.0); report real'image(q(1, 2)) & real'image(q(2, 1));)",
         {"turn"}},
        {"an index outside its range", R"(n := corner(g, 1, 2); report integer'image(n); n := corner(g, 3, 1);)", {}},
        {"an element outside its subtype", R"(shift(w, 2); report integer'image(w(1)); shift(w, -5);)", {}},
        {"one variable passed twice", R"(fold(v, v); report integer'image(v(0)) & integer'image(v(4));)", {}},
        {"one bit_vector passed twice", R"(bits(b, b); report to_string(b); bits(b(1 downto 0), b(2 downto 1)); report to_string(b);)", {}},
        {"two bit_vectors", R"(bits(b, c); report to_string(b) & to_string(c);)", {"bits"}},
        {"a REAL outside a conversion", R"(r(2) := 1.0e30; n := level(r, 2);)", {}},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    variable g : grid_t;\n    variable v : ivec(0 to 4) := (4, 1, 3, 0, 2);\n"
            "    variable w : nvec(1 to 3) := (1, 2, 3);\n    variable r : real_vector(1 to 4) := (1.5, 4.0, 8.25, 11.0);\n"
            "    variable q : rgrid := ((1.0, 2.0), (3.0, 4.0));\n    variable x, y : real;\n    variable b, c : bit_vector(3 downto 0) := \"0000\";\n"
            "    variable n : integer := 0;\n  begin\n    {}\n    wait;\n  end process;\nend architecture;\n",
            kFuncs, r.stmts);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const Lines want = run();
        for (const uint32_t fault : {0u, 1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0 || r.compiled.empty()) continue;
            EXPECT_EQ(ran_compiled(), r.compiled);
            for (const auto& [key, f] : interp_->jit_units->functions) EXPECT_EQ(f.fallbacks, 0u);
        }
    }
}


// The interpreter's calls of functions returning strings and bit_vectors with byte-array
// locals of each call's length enter their frame forms (the direct forms serve compiled
// callers): lengths 0, 1, 7 and 600, bounds other than 1, descending arrays, and errors inside
// the functions, reported as the interpreter reports them.
TEST_F(FunctionCompile, InterpretedCallsEnterFrameFormsWithByteLocals) {
    constexpr const char* kFuncs = R"(
  type side is (left, right);
  type lens is array (natural range <>) of natural;
  constant ls : lens := (0, 1, 7, 3, 600, 2, 0, 5);
  function just(val : string; width : natural; s : side) return string is
    constant len : natural := val'length;
    constant norm : string(1 to len) := val;
    variable r : string(1 to width) := (others => ' ');
  begin
    if len >= width then return norm; end if;
    if s = left then r(1 to len) := norm; else r(width - len + 1 to width) := norm; end if;
    return r;
  end function;
  function upper(val : string) return string is
    variable v : string(val'range) := val;
  begin
    for i in val'range loop
      if v(i) >= 'a' and v(i) <= 'z' then v(i) := character'val(character'pos(v(i)) - 32); end if;
    end loop;
    return v;
  end function;
  function flip(val : bit_vector) return bit_vector is
    variable r : bit_vector(val'length - 1 downto 0);
    variable k : natural := 0;
  begin
    for i in val'range loop r(k) := val(i); k := k + 1; end loop;
    return r;
  end function;
  function put(val : string; width : natural) return string is
    variable r : string(1 to width) := (others => '.');
  begin
    r(1 to val'length) := val;
    return r;
  end function;
  function at(val : string; k : integer) return character is
    constant c : string(1 to val'length) := val;
  begin
    return c(k);
  end function;)";
    struct Row {
        const char* name;
        const char* stmts;
        std::vector<std::string> framed;  // the frame forms whose code ran
        bool errors = false;              // a call ends in an error
    };
    const Row rows[] = {
        {"lengths 0, 1, 7, 3 and 600",
         R"(for rep in 1 to 2 loop
      for i in ls'range loop
        t := t + just("abc", ls(i), right)'length + upper(just("xy", ls(i), left))'right;
        if ls(i) < 20 then
          report "[" & just("abc", ls(i), right) & "] [" & just("xy", ls(i), left) & "] "
            & upper(s(3 to 3 + ls(i) mod 8)) & " " & integer'image(upper(s(4 to 4 + ls(i) mod 5))'left);
        end if;
      end loop;
    end loop;
    report integer'image(t);)",
         {"just", "upper"}},
        {"descending bit_vectors",
         R"(for i in ls'range loop
      v := (others => '0');
      v(ls(i) mod 10 downto 0) := flip(bv(ls(i) mod 10 downto 0));
      report integer'image(flip(bv(ls(i) mod 10 downto 0))'left) & " " & to_string(v);
    end loop;)",
         {"flip"}},
        {"a store of another length", R"(report put("ab", 4) & put("", 0); report put("abc", 2);)", {"put"}, true},
        {"an index outside", R"(report at("ab", 2) & at("c", 1); report "" & at("abc", 4);)", {}, true},
    };
    for (const Row& r : rows) {
        const std::string design = fmt::format(
            "entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
            "  p: process\n    variable t : natural := 0;\n    variable s : string(3 to 12) := \"abcdefghij\";\n"
            "    variable bv : bit_vector(9 downto 0) := \"1101000110\";\n"
            "    variable v : bit_vector(9 downto 0);\n  begin\n    {}\n    wait;\n  end process;\n"
            "end architecture;\n",
            kFuncs, r.stmts);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const Lines want = run();
        for (const uint32_t fault : {0u, 1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fmt::format("{} (fault {})", r.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p"};
            use(s);
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            const JitUnits& u = *interp_->jit_units;
            Lines framed;
            for (const auto& [key, f] : u.byte_frames) {
                const std::string name =
                    u.cells.contains(f.unit) && u.cells.at(f.unit) ? u.cells.at(f.unit)->info->name : "";
                if (f.runs > 0) framed.push_back(name);
                if (!r.errors) {
                    EXPECT_EQ(f.fallbacks, 0u) << name;
                }
            }
            // Or entered in the direct form, whose returns give their bounds.
            for (const auto& [key, f] : u.functions)
                if (f.runs > 0 && u.bounded_results.contains(f.unit) && u.cells.contains(f.unit) && u.cells.at(f.unit))
                    framed.push_back(u.cells.at(f.unit)->info->name);
            std::sort(framed.begin(), framed.end());
            framed.erase(std::unique(framed.begin(), framed.end()), framed.end());
            EXPECT_EQ(framed, r.framed);
        }
    }
}


// A concatenation passed as a byte-array argument from compiled code: the callee sees the bounds
// of the index subtype (0 upward for bit_vector, 1 upward for string) at each call's length; a
// null concatenation (it keeps its right operand's bounds) leaves the call to the interpreter.
TEST_F(FunctionCompile, ConcatenationsPassAsByteArguments) {
    const std::string design = R"(
entity top is end entity;
architecture a of top is
  function edges(v : bit_vector) return integer is
  begin
    return v'length * 100000 + v'left * 1000 + v'right;
  end function;
  function sedges(s : string) return integer is
    variable k : integer := 0;
  begin
    for i in s'range loop
      if s(i) = 'b' then k := k + i; end if;
    end loop;
    return s'left * 1000 + s'right * 10 + k;
  end function;
  procedure sums(variable t : inout integer; i : natural) is
    variable x : bit_vector(5 downto 3) := "101";
    variable y : bit_vector(2 to 4) := "011";
    variable z : bit_vector(1 to 0);
    variable s : string(4 to 6) := "abb";
  begin
    t := t + edges(x & y) + edges(y & x) + edges(z & x) + edges(x & z) + edges(x & '1') + edges('0' & y);
    t := t + sedges(s & s(4 to 3 + i mod 3)) + sedges("b" & s);
  end procedure;
  procedure nulls(variable t : inout integer) is
    variable z : bit_vector(7 downto 8);
  begin
    t := t + edges(z & z);
  end procedure;
begin
  p: process
    variable t : integer := 0;
  begin
    for i in 1 to 30 loop sums(t, i); nulls(t); end loop;
    report integer'image(t);
    wait;
  end process;
end architecture;
)";
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build(design, {"p"});
    const Lines want = run();
    for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(fault);
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.fault = fault;
        s.skip = {"p"};
        use(s);
        build(design, {"p"});
        EXPECT_EQ(run(), want);
        if (fault == 0) EXPECT_EQ(ran_compiled(), (Lines{"edges", "sedges", "sums"}));
    }
}


// A byte-array constant of an unconstrained subtype whose value is a whole parameter takes that
// value's bounds and length at each call, in the direct form and in the frame form.
TEST_F(FunctionCompile, UnconstrainedLocalsTakeTheirValuesBounds) {
    const std::string design = R"(
entity top is end entity;
architecture a of top is
  function shout(val : string) return string is
    constant c : string := val;
    variable v : string(c'range) := c;
  begin
    for i in v'range loop
      if v(i) >= 'a' and v(i) <= 'z' then v(i) := character'val(character'pos(v(i)) - 32); end if;
    end loop;
    return v & integer'image(c'left) & integer'image(v'right);
  end function;
  function count(val : string; ch : character) return natural is
    constant c : string := val;
    variable k : natural := 0;
  begin
    for i in c'range loop
      if c(i) = ch then k := k + 1; end if;
    end loop;
    return k + c'left * 100 + c'length * 10000;
  end function;
begin
  p: process
    variable s : string(3 to 12) := "abcbebgbij";
    variable d : string(10 downto 1) := "bbcbebgbij";
    variable t : natural := 0;
  begin
    for i in 1 to 20 loop
      t := t + count(s(3 to 3 + i mod 10), 'b') + count(d(10 downto 10 - i mod 7), 'b') + count("", 'b');
      report shout(s(3 to 3 + i mod 10)) & " " & shout(d(10 downto 10 - i mod 7)) & " " & shout("");
    end loop;
    report integer'image(t);
    wait;
  end process;
end architecture;
)";
    jit::JitSettings off;
    off.enabled = false;
    use(off);
    build(design, {"p"});
    const Lines want = run();
    for (const uint32_t fault : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(fault);
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.fault = fault;
        s.skip = {"p"};
        use(s);
        build(design, {"p"});
        EXPECT_EQ(run(), want);
        if (fault != 0) continue;
        // count in the direct form, shout in the frame form (its concatenated return is the
        // interpreter's): every call compiled, none given back.
        EXPECT_EQ(ran_compiled(), (Lines{"count", "shout"}));
        const JitUnits& u = *interp_->jit_units;
        uint64_t runs = 0;
        for (const auto& [key, f] : u.functions) {
            EXPECT_EQ(f.fallbacks, 0u);
            runs += f.runs;
        }
        EXPECT_EQ(runs, 120u);
    }
}

}  // namespace
}  // namespace vexa::sim
