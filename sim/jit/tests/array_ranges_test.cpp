// For loops over the range of an array local whose bounds are known when the process compiles:
// compiled code takes the bounds as constants, and its element checks too. Ascending,
// descending and null arrays, `'range` and `'reverse_range`, an index outside the bounds; each
// must report what the interpreter reports, with every runtime call of an entry bailing out in
// turn and without views.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

struct Row {
    const char* name;
    const char* stmts;  // of the process, which declares v, w, e, s and k
};

const Row kRows[] = {
    {"ascending, written and read", "for i in v'range loop v(i) := i * k mod 7; s := s + v(i); end loop;"},
    {"ascending, reversed", "for i in v'reverse_range loop v(i) := s mod 11; s := s + v(i) * i; end loop;"},
    {"descending", "for i in w'range loop w(i) := i + k; end loop;\n"
                   "      for i in w'reverse_range loop s := s + w(i) * (i + 6); end loop;"},
    {"null", "for i in e'range loop s := s + e(i); end loop;\n"
             "      for i in e'reverse_range loop s := s + e(i); end loop;"},
    {"nested over two arrays", "for i in w'range loop for j in v'range loop s := (s + v(j) + w(i)) mod 9973; end loop; end loop;"},
    {"an index past the bounds", "for i in w'range loop s := s + w(i - k); end loop;"},
};

class ArrayRanges : public testing::JitFixture {};

TEST_F(ArrayRanges, LoopsOverStaticBoundsReportWhatTheInterpreterReports) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  type int_array is array (natural range <>) of integer;
  type rev_array is array (integer range <>) of integer;
begin
  p: process
    variable v : int_array(0 to 99);
    variable w : rev_array(10 downto -5);
    variable e : int_array(1 to 0);
    variable s : integer := 0;
    variable k : natural := 0;
  begin
    for n in 1 to 3 loop
      k := k + 1;
      {}
      report integer'image(s);
    end loop;
    wait;
  end process;
end architecture;
)",
                                               r.stmts);
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.dbody = 0;
        s.why_ops = true;
        // The loops' first steps are compiled, not handed to the interpreter.
        const std::string err = compiled_stderr(design, s);
        EXPECT_EQ(err.find("interpreted: ForInit"), std::string::npos) << err;
        compare_faults_and_noviews(design, s);
        for (uint32_t fault = 5; fault <= 12; ++fault) {
            SCOPED_TRACE(fault);
            jit::JitSettings f = s;
            f.fault = fault;
            compiled_stderr(design, f);
        }
        jit::JitSettings direct = s;
        direct.dbody = 2;
        compiled_stderr(design, direct);
    }
}

}  // namespace
}  // namespace vexa::sim
