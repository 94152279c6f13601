// std.reflection in running VHDL-2019 designs: interning of mirrors, the conversions between
// generic and class-specific mirrors, bounds, records, arrays, physical units, enumeration
// literals, and the errors of each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/interp/tests/run_fixture.h"

namespace vexa::sim {
namespace {

using testing::one_process;
using testing::run_arch;

struct Case {
    const char* name;
    const char* decls;
    const char* body;
    std::vector<std::string> expected;
};

constexpr const char* kTypes = R"(use std.reflection.all;
  subtype small is integer range 10 downto 1;
  subtype empty is integer range 5 to 4;
  type rec is record x : integer; s : string(1 to 2); end record;
  type iptr is access integer;)";

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_arch(one_process(kTypes, c.decls, c.body), sema::VhdlVersion::Vhdl2019);
        // Failures are compared without their source position.
        for (std::string& m : r.messages) {
            const size_t open = m.find('[');
            const size_t close = m.find("] ");
            if (m.starts_with("failure: ") && open == 9 && close != std::string::npos)
                m.erase(open, close + 2 - open);
        }
        EXPECT_EQ(r.messages, c.expected);
    }
}

TEST(Reflection, MirrorsAndTheirMethods) {
    run_cases({
        {"subtype mirrors are interned, value mirrors and array mirrors are not",
         "variable a, b : subtype_mirror; variable v : integer := 1; variable x, y : value_mirror;",
         "a := integer'reflect; b := integer'reflect; report boolean'image(a = b);"
         "a := rec'reflect; b := rec'reflect; report boolean'image(a = b);"
         "a := string'reflect; b := string'reflect; report boolean'image(a = b);"
         "x := v'reflect; y := v'reflect; report boolean'image(x = y);",
         {"true", "true", "false", "false"}},
        {"to_integer is interned and to_subtype_mirror gives back the mirror it came from",
         "variable g : subtype_mirror; variable i, j : integer_subtype_mirror;",
         "g := integer'reflect; i := g.to_integer; j := g.to_integer;"
         "report boolean'image(i = j) & \" \" & boolean'image(i.to_subtype_mirror = g);",
         {"true true"}},
        {"a value mirror holds the value of its time",
         "variable v : integer := 5; variable m : value_mirror;",
         "m := v'reflect; v := 6; report m.to_integer.image;", {"5"}},
        {"bounds of a descending scalar subtype; left asked twice is one object",
         "variable m : integer_subtype_mirror;",
         "m := small'reflect.to_integer;"
         "report integer'image(m.low.value) & \" \" & integer'image(m.high.value) & \" \""
         " & index'image(m.length) & \" \" & boolean'image(m.ascending) & \" \""
         " & boolean'image(m.left = m.left) & \" \" & integer'image(m.left.value);",
         {"1 10 10 false true 10"}},
        {"a null range has length 0", "",
         "report index'image(empty'reflect.to_integer.length);", {"0"}},
        {"records: elements by index and name, values through get",
         "variable r : rec := (7, \"ab\"); variable m : record_value_mirror;",
         "m := r'reflect.to_record;"
         "report m.get_subtype_mirror.element_name(1) & \" \""
         " & natural_index'image(m.get_subtype_mirror.element_index(\"X\")) & \" \""
         " & m.get(\"x\").to_integer.image & \" \" & positive_index'image(m.get_subtype_mirror.length);",
         {"S 0 7 2"}},
        {"arrays: bounds of the value, elements through get",
         "variable s : string(3 to 5) := \"xyz\"; variable m : array_value_mirror;",
         "m := s'reflect.to_array;"
         "report index'image(m.get_subtype_mirror.length) & \" \" & m.get(4).to_enumeration.image"
         " & \" \" & dimension'image(m.get_subtype_mirror.dimensions);",
         {"3 'y' 1"}},
        {"physical units by name ignore case; a value mirror's unit_index is 0",
         "variable t : time := 5 ns; variable m : physical_subtype_mirror;",
         "m := time'reflect.to_physical;"
         "report natural_index'image(m.unit_index(\"NS\")) & \" \""
         " & natural'image(m.scale(\"ns\")) & \" \" & m.unit_name(3) & \" \""
         " & natural_index'image(t'reflect.to_physical.unit_index);",
         {"2 1000000 US 0"}},
        {"enumeration literals: identifiers ignore case, character literals do not",
         "variable m, b : enumeration_subtype_mirror;",
         "m := character'reflect.to_enumeration; b := boolean'reflect.to_enumeration;"
         "report integer'image(m.enumeration_literal(\"'a'\").pos) & \" \""
         " & integer'image(m.enumeration_literal(\"'A'\").pos) & \" \""
         " & b.enumeration_literal(\"TRUE\").image;",
         {"97 65 true"}},
        {"access mirrors: is_null, get and designated_subtype",
         "variable p : iptr; variable q : iptr := new integer'(4);"
         "variable a, b : access_value_mirror; variable d : subtype_mirror;",
         "a := p'reflect.to_access; b := q'reflect.to_access;"
         "d := iptr'reflect.to_access.designated_subtype;"
         "report boolean'image(a.is_null) & \" \" & boolean'image(b.is_null) & \" \""
         " & b.get.to_integer.image & \" \" & d.simple_name;",
         {"true false 4 INTEGER"}},
    });
}

TEST(Reflection, Errors) {
    run_cases({
        {"a conversion to another class", "",
         "report integer'reflect.to_enumeration.simple_name;",
         {"failure: `to_enumeration` of the mirror of a subtype of class integer "
          "(in process /t/p)"}},
        {"a conversion of a value mirror to another class", "variable v : integer;",
         "report v'reflect.to_floating.image;",
         {"failure: `to_floating` of the mirror of a value of class integer (in "
          "process /t/p)"}},
        {"an element index past the array",
         "variable s : string(1 to 3) := \"abc\"; variable m : array_value_mirror;",
         "m := s'reflect.to_array; report m.get(4).to_enumeration.image;",
         {"failure: index 4 is out of the range 1 to 3 of STRING (in process /t/p)"}},
        {"bounds of an unconstrained array subtype", "",
         "report index'image(string'reflect.to_array.length);",
         {"failure: the array subtype is unconstrained (in process /t/p)"}},
        {"a literal that does not exist", "variable m : enumeration_subtype_mirror;",
         "m := character'reflect.to_enumeration; report m.enumeration_literal(300).image;",
         {"failure: no literal 300 in CHARACTER (in process /t/p)"}},
        {"get of a null access value", "variable p : iptr; variable m : access_value_mirror;",
         "m := p'reflect.to_access; report m.get.to_integer.image;",
         {"failure: `get` of a null access value (in process /t/p)"}},
    });
}

}  // namespace
}  // namespace vexa::sim
