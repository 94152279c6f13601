// Methods of a randomiser in compiled code: REAL parameters, locals and results, elements of the
// object's integer arrays at static indexes, math_real's UNIFORM on them, calls of the object's
// REAL methods whose changes a give-up after them puts back, and REALs read through the
// object's access values (against the interpreter).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;
using namespace jit;

class MethodReals : public testing::JitFixture {
protected:
    // `compiled_err` with the trace lines on.
    std::string compiled_err(const std::string& design, JitSettings s) {
        s.trace = true;
        return JitFixture::compiled_err(design, s);
    }
};

TEST_F(MethodReals, RandomiserMethodsGiveTheInterpretersValues) {
    struct Case {
        const char* name;
        const char* members;  // more variables and methods of the protected body
        const char* pick;     // statements of method pick(lo, hi) (`variable v : integer; r : real`)
        const char* trace;    // a line of standard error
    };
    const Case cases[] = {
        {"UNIFORM over the seed's elements", "",
         "return scale(u, lo, hi);", "[jit] pick: "},
        {"UNIFORM over the seed's elements, then the draw", "",
         "return scale(u, lo, hi);", "[jit] u: "},
        {"UNIFORM over scalar variables of the object",
         "variable s1 : positive := 11; variable s2 : positive := 12345;",
         "ieee.math_real.uniform(s1, s2, r); return scale(r, lo, hi);", "[jit] pick: "},
        {"a draw the code may give up after", "",
         "v := scale(u, lo, hi); return v + cell.n + cell.n + cell.n - 3 * cell.n;", "[jit] pick: "},
        {"a draw whose result check gives up", "",
         "v := scale(u, lo, hi) + lo; if v > hi then v := hi; end if; return natural(v - lo);", "[jit] pick: "},
        {"REAL parameters and result of a method", "",
         "return scale(mix(u, 0.5), lo, hi);", "[jit] mix: "},
        {"a REAL through the object's access value", "",
         "return scale(cell.x * u, lo, hi) + cell.n;", "[jit] pick: "},
        {"a seed given twice", "",
         "ieee.math_real.uniform(seed(1), seed(1), r); return scale(r, lo, hi);",
         "[jit] pick not compiled: a call of uniform: argument 1 named by another argument"},
        {"an element store at a computed index of small integers", "",
         "seed(1 + lo mod 2) := 4242 + hi; return seed(1) mod 16 + seed(2) mod 16;",
         "[jit] pick not compiled: the object's variable seed of type SEED_PAIR"},
        {"the seed named whole", "",
         "seed := (seed(2), seed(1)); return scale(u, lo, hi);",
         "[jit] pick not compiled: the object's variable seed of type SEED_PAIR"},
        {"an element store at a static index", "",
         "seed(2) := 4242 + hi; return seed(2) - 4242 + seed(1) mod 2;", "[jit] pick: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string design = fmt::format(R"(library ieee;
entity top is end entity;
architecture a of top is
  type seed_pair is array (1 to 2) of integer;
  type cell_rec is record x : real; n : integer; end record;
  type cell_ptr is access cell_rec;
  function scale(a : real; lo, hi : integer) return integer is
    variable span : real;
  begin
    span := real(hi) + 0.5 - (real(lo) - 0.5);
    return integer(a * span + real(lo) - 0.5);
  end function;
  type gen_t is protected
    impure function pick(lo, hi : integer) return integer;
  end protected;
  type gen_t is protected body
    variable seed : seed_pair := (1, 7);
    variable cell : cell_ptr := new cell_rec'(0.75, 2);
    {}
    impure function u return real is
      variable r : real;
    begin
      ieee.math_real.uniform(seed(seed'left), seed(seed'right), r);
      return r;
    end function;
    impure function mix(a, b : real) return real is
      constant w : real := 0.25;
    begin
      return a * w + b * (1.0 - w);
    end function;
    impure function pick(lo, hi : integer) return integer is
      variable v : integer;
      variable r : real;
    begin
      {}
    end function;
  end protected body;
  shared variable g : gen_t;
begin
  p: process
    variable t : integer := 0;
  begin
    for k in 1 to 200 loop
      t := t + g.pick(0, 15) * k;
      if k mod 50 = 0 then
        report integer'image(t);
      end if;
    end loop;
    wait;
  end process;
end architecture;
)",
                                               c.members, c.pick);
        JitSettings s;
        const std::string err = compiled_err(design, s);
        EXPECT_NE(err.find(c.trace), std::string::npos) << err;
        // Each runtime call of an entry bailing out in turn: the same lines.
        for (const uint32_t fault : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fault);
            JitSettings f;
            f.fault = fault;
            compiled_err(design, f);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
