// Integer operations at the bounds of INTEGER and of constrained subtypes: compiled code reports
// each overflow, division by zero and range error where the interpreter does, with its message,
// whether the result goes to a variable, a record field, an array element, an inout parameter, a
// function's result or back into the field it read. Each row's operand crosses its bound on the
// loop's third pass; a row that stays inside reports every pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

struct Row {
    const char* name;
    const char* subtype;  // of the result
    const char* a;        // the operand `a` on pass i (0 to 3)
    const char* b;        // the operand `b`
    const char* expr;     // of a, b and i
};

const Row kRows[] = {
    {"add", "integer", "integer'high - 2 + i", "1", "a + b"},
    {"add_const", "integer", "integer'high - 2 + i", "1", "a + 1"},
    {"sub", "integer", "integer'low + 2 - i", "1", "a - b"},
    {"sub_from_const", "integer", "integer'low + 2 - i", "1", "0 - a"},
    {"mul", "integer", "2 ** 30 - 2 + i", "2", "a * b"},
    {"mul_const", "integer", "2 ** 30 - 2 + i", "2", "2 * a"},
    {"mul_negative", "integer", "-(2 ** 30) + 2 - i", "2", "a * b"},
    {"mul_power_of_two", "integer", "2 ** 27 - 2 + i", "1", "a * 16"},
    {"div_minus_one", "integer", "integer'low + 2 - i", "-1", "a / b"},
    {"div_zero", "integer", "7", "2", "a / (b - i)"},
    {"mod_zero", "integer", "7", "2", "a mod (b - i)"},
    {"rem_zero", "integer", "7", "2", "a rem (b - i)"},
    {"mod_minus_one", "integer", "integer'low + 3 - i", "-1", "a mod b"},
    {"abs", "integer", "integer'low + 2 - i", "0", "abs a"},
    {"negate", "integer", "integer'low + 2 - i", "0", "-a"},
    {"power", "integer", "29 + i", "2", "b ** a"},
    {"power_negative_base", "integer", "30 + i", "-2", "b ** a"},
    {"power_three", "integer", "18 + i", "3", "b ** a"},
    {"power_negative_exponent", "integer", "1 - i", "2", "b ** a"},
    {"succ", "integer", "integer'high - 2 + i", "0", "integer'succ(a)"},
    {"pred", "integer", "integer'low + 2 - i", "0", "integer'pred(a)"},
    {"sum_between_operations", "integer", "integer'high - 2 + i", "2", "(a + b) - b"},
    {"real_conversion", "integer", "i", "0", "integer(2147483645.0 + real(a))"},
    {"real_conversion_rounded", "integer", "i", "0", "integer(2147483646.4 + 0.5 * real(a))"},
    {"real_conversion_negative", "integer", "i", "0", "integer(-2147483646.0 - real(a))"},
    {"small_add", "small", "5 + i", "1", "a + b"},
    {"small_sub", "small", "-6 - i", "1", "a - b"},
    {"small_mul", "small", "2 + i", "2", "a * b"},
    {"small_negate", "small", "6 + i", "0", "-a"},
    {"small_abs", "small", "-6 - i", "0", "abs a"},
    {"small_succ", "small", "5 + i", "0", "small'succ(a)"},
    {"small_pred", "small", "-6 - i", "0", "small'pred(a)"},
    {"small_val", "small", "5 + i", "0", "small'val(a)"},
    {"small_conversion", "small", "5 + i", "0", "small(a)"},
    {"natural_sub", "natural", "2 - i", "1", "a - b"},
    {"natural_val", "natural", "1 - i", "0", "natural'val(a)"},
    {"positive_sub", "positive", "3 - i", "1", "a - b"},
    {"byte_add", "integer range 0 to 255", "253 + i", "1", "a + b"},
    {"inside", "integer", "integer'high - 5 + i", "1", "a + b - 1"},
    // For loops whose bounds reach INTEGER's: the index's last step must not overflow.
    {"loop_to_high", "integer", "integer'high - 2 - i", "0", "count_up(a)"},
    {"loop_downto_low", "integer", "integer'low + 2 + i", "0", "count_down(a)"},
    {"loop_bound_overflows", "integer", "integer'high - 2 + i", "1", "count_up(a + b)"},
};

// Where the result goes: `{}` is the expression.
struct Place {
    const char* name;
    const char* stmt;
    const char* shown;
};

const Place kPlaces[] = {
    {"variable", "r := {};", "r"},
    {"field", "rv.f := {};", "rv.f"},
    {"element", "av(i mod 4) := {};", "av(i mod 4)"},
    {"inout", "put(rv.f, a, b, i);", "rv.f"},
    {"result", "r := f(a, b, i);", "r"},
    {"read_back", "rv.f := {}; rv.f := rv.f + (b - b);", "rv.f"},
};

std::string design_of(const Row& row, const Place& place) {
    const std::string stmt = fmt::format(fmt::runtime(place.stmt), row.expr);
    const char* init = std::string_view(row.subtype) == "positive" ? "1" : "0";
    return fmt::format(R"(entity top is end entity;
architecture a of top is
  subtype small is integer range -8 to 7;
  subtype tt is {0};
  type rec is record c : integer; f : tt; end record;
  type arr is array (0 to 3) of tt;
  function count_up(x : integer) return integer is
    variable n : integer := 0;
  begin
    for k in x to integer'high loop n := n + 1; end loop;
    return n;
  end function;
  function count_down(x : integer) return integer is
    variable n : integer := 0;
  begin
    for k in x downto integer'low loop n := n - 1; end loop;
    return n;
  end function;
  procedure put(x : inout tt; a, b, i : integer) is begin x := {1}; end procedure;
  function f(a, b, i : integer) return tt is begin return {1}; end function;
begin
  p: process
    variable a, b : integer := 0;
    variable r : tt := {2};
    variable rv : rec := (0, {2});
    variable av : arr := (others => {2});
  begin
    for i in 0 to 3 loop
      a := {3};
      b := {4};
      {5}
      report integer'image(i) & " " & integer'image({6});
    end loop;
    report "done";
    wait;
  end process;
end architecture;
)",
                       row.subtype, row.expr, init, row.a, row.b, stmt, place.shown);
}

class Overflow : public testing::JitFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(Overflow, CompiledCodeReportsWhatTheInterpreterReports) {
    const Row& row = GetParam();
    jit::JitSettings frame;
    frame.hot = 0;
    frame.background = false;
    frame.dbody = 0;
    jit::JitSettings direct = frame;
    direct.dbody = 2;
    jit::JitSettings inlined = frame;
    inlined.inline_budget = 1024;
    jit::JitSettings noviews = frame;
    noviews.noviews = true;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        const std::string design = design_of(row, place);
        std::vector<std::string> lines;
        compiled_stderr(design, direct, &lines);
        // The run either ends or fails on the third pass, never before.
        ASSERT_GE(lines.size(), 3u);
        for (const jit::JitSettings& s : {frame, inlined, noviews}) compiled_stderr(design, s);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Overflow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::sim
