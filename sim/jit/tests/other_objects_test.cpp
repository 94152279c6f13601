// Functions and procedures whose direct form calls a method of another object, one a shared
// variable names: only methods that change nothing are called so, and a method never reaches its
// own object that way (it keeps its fields in words). Every row runs interpreted, then with each
// unit compiled at its first call (and each runtime call of an entry bailing out in turn), and
// must report the same lines.

#include <gtest/gtest.h>

#include <algorithm>

#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/db.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

struct OtherCase {
    const char* name;
    const char* stmts;
    Lines compiled;  // units with code that the interpreter entered, sorted
    Lines refused;   // units that did not compile
};

constexpr const char* kOtherDecls = R"(
  impure function peek return integer;
  procedure turn(a : boolean);
  procedure poke;
  procedure add_more;
  type relay_t is protected
    impure function relay return integer;
  end protected;
  type relay_t is protected body
    impure function relay return integer is
    begin
      return peek;
    end function;
  end protected body;
  shared variable rl : relay_t;
  type flag_t is protected
    procedure set(a : boolean);
    impure function get return boolean;
    impure function count return integer;
    impure function bump return integer;
    impure function bump_peek return integer;
    impure function tagname return string;
    procedure both(c : out integer; b : out boolean);
    procedure step;
    procedure add100;
  end protected;
  type flag_t is protected body
    variable v : boolean := false;
    variable n : integer := 0;
    variable tag : string(1 to 3) := "flg";
    procedure set(a : boolean) is
    begin
      v := a;
      n := n + 1;
    end procedure;
    impure function get return boolean is
    begin
      return v;
    end function;
    impure function count return integer is
    begin
      return n;
    end function;
    impure function bump return integer is
    begin
      n := n + 1;
      return n;
    end function;
    impure function bump_peek return integer is
    begin
      n := n + 10;
      return rl.relay;
    end function;
    impure function tagname return string is
    begin
      return tag;
    end function;
    procedure both(c : out integer; b : out boolean) is
    begin
      c := n;
      b := v;
    end procedure;
    procedure step is
    begin
      n := n + 1;
      add_more;
    end procedure;
    procedure add100 is
    begin
      n := n + 100;
    end procedure;
  end protected body;
  type names_t is protected
    procedure add(s : string);
    impure function name_of(i : integer) return string;
    procedure flip(c : out integer);
  end protected;
  type names_t is protected body
    type ptr is access string;
    type ptrs is array (0 to 3) of ptr;
    variable list : ptrs;
    variable used : integer := 0;
    procedure add(s : string) is
    begin
      list(used) := new string'(s);
      used := used + 1;
    end procedure;
    impure function name_of(i : integer) return string is
    begin
      return list(i).all;
    end function;
    procedure flip(c : out integer) is
    begin
      poke;
      c := used;
    end procedure;
  end protected body;
  shared variable sv : flag_t;
  shared variable nm : names_t;
  impure function peek return integer is
  begin
    return sv.count;
  end function;
  impure function is_on return boolean is
  begin
    return sv.get;
  end function;
  impure function level(k : integer) return integer is
    variable s : integer := 0;
  begin
    for i in 1 to k loop
      if sv.get then s := s + i * sv.count; else s := s - 1; end if;
    end loop;
    return s;
  end function;
  impure function name(i : integer) return string is
  begin
    return nm.name_of(i);
  end function;
  impure function bumped return integer is
  begin
    return sv.bump + 100 * sv.count;
  end function;
  impure function labelled return string is
  begin
    return sv.tagname & "!";
  end function;
  impure function summary return integer is
    variable c : integer;
    variable b : boolean;
  begin
    sv.both(c, b);
    if b then return c + 1000; end if;
    return c;
  end function;
  impure function flipped return integer is
    variable c : integer;
  begin
    nm.flip(c);
    return c + 10 * sv.count;
  end function;
  procedure add_more is
  begin
    sv.add100;
  end procedure;
  procedure poke is
  begin
    sv.set(true);
  end procedure;
  procedure turn(a : boolean) is
  begin
    sv.set(a);
  end procedure;)";

const OtherCase kOtherCases[] = {
    // Word results of methods that change nothing, in a loop and through another function.
    {"words", R"(
    for i in 1 to 6 loop
      if i = 3 then turn(true); end if;
      if i = 5 then turn(false); end if;
      report boolean'image(is_on) & " " & integer'image(level(i)) & " " & integer'image(peek);
    end loop;)",
     {"is_on", "level", "peek"},
     {}},
    // An open result of another object's method passed on (a LINE's bounds, a null one).
    {"names", R"(
    nm.add("alpha");
    nm.add("");
    report name(0) & integer'image(name(0)'left) & "|" & name(1) & "|";
    report name(2);)",
     {"name"},
     {}},
    // A method that changes its object, one that takes a byte-array variable of it: the
    // interpreter makes those calls.
    {"refused", R"(
    for i in 1 to 3 loop
      report integer'image(bumped) & " " & labelled;
    end loop;)",
     {},
     {"bumped", "labelled"}},
    // A method whose last call reaches its own object through a procedure, as another's: the
    // method keeps its fields in words and would store them over that change.
    {"own object through a procedure", R"(
    for i in 1 to 3 loop
      sv.step;
      report integer'image(peek);
    end loop;)",
     {"peek"},
     {"step"}},
    // Another object's procedure with out parameters in the middle of a function: one that
    // changes and shows nothing is called from the code, one that changes another object is not.
    {"procedures", R"(
    for i in 1 to 4 loop
      if i = 3 then turn(true); end if;
      report integer'image(summary) & " " & integer'image(flipped) & " " & integer'image(summary);
    end loop;)",
     {"summary"},
     {"flipped"}},
    // A method that changes its object, then reads it through another object's method whose
    // function calls it as another object's: it must see its own change.
    {"own object", R"(
    for i in 1 to 3 loop
      report integer'image(sv.bump_peek) & " " & integer'image(peek);
    end loop;)",
     {"peek", "relay"},
     {"bump_peek"}},
};

class OtherObjectCalls : public testing::JitFixture {
protected:
    void build_case(const OtherCase& c) {
        build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process\n  begin\n{}\n    wait;\n  end process;\nend architecture;\n",
                          kOtherDecls, c.stmts),
              {"p"});
    }
    Lines units(bool compiled) const {
        Lines names;
        if (!interp_->jit_units) return names;
        const JitUnits& u = *interp_->jit_units;
        const sema::Db& db = *interp_->db;
        for (const auto& [key, f] : u.functions) {
            const auto* code = static_cast<const Code*>(key.first);
            if (!code->subprogram) continue;
            const bool has_code = f.state == FunctionUnitState::State::Compiled;
            if (compiled ? has_code && f.runs > 0 : f.state == FunctionUnitState::State::Never)
                names.emplace_back(db.text(db.decls[*code->subprogram].name));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
};

TEST_F(OtherObjectCalls, MethodsOfSharedObjectsAreCalledFromCompiledCode) {
    for (const OtherCase& c : kOtherCases) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = run();
        for (uint32_t fault = 0; fault <= 12; ++fault) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            s.skip = {"p", "turn"};
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            if (fault != 0) continue;
            Lines ran = units(true);
            for (const std::string& n : c.compiled)
                EXPECT_TRUE(std::find(ran.begin(), ran.end(), n) != ran.end()) << n;
            Lines never = units(false);
            for (const std::string& n : c.refused)
                EXPECT_TRUE(std::find(never.begin(), never.end(), n) != never.end()) << n;
        }
    }
}

}  // namespace
}  // namespace vexa::sim
