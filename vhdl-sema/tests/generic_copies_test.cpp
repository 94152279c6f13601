// Copies of subprograms with anonymous parameter types made per call: user-defined operators and
// methods of protected types, and copies that fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {
namespace {

using testing::AnalysisHarness;

// The parameter types of a subprogram, `?` for one that mentions an anonymous type.
std::string profile(const Db& db, DeclId d) {
    std::string p;
    for (DeclId x : db.decls[d].as<SubprogramData>().params) {
        TypeId t = db.decls[x].as<ObjectData>().type;
        p += (p.empty() ? "" : ",") + (type_mentions_generic(db, t) ? "?" : type_display_name(db, t));
    }
    return p;
}

// The calls of subprograms named `name` in the expression store, as (profile, called through a
// protected object), sorted and without repeats.
std::vector<std::pair<std::string, bool>> calls_of(Db& db, std::string_view name) {
    Symbol s = intern(db, name);
    std::vector<std::pair<std::string, bool>> out;
    for (uint32_t i = 0; i < db.exprs.node_count(); ++i) {
        const AnalyzedExpr& e = db.exprs[ExprId(i)];
        if (e.kind != AnalyzedExprKind::Call || db.decls[e.callee()].name != s) continue;
        out.emplace_back(profile(db, e.callee()), e.object().has_value());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Operators with anonymous parameter types are called through their copies, as named functions
// are; universal operands give INTEGER and REAL.
TEST(GenericTypedOperators, CallsReachCopies) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    ASSERT_TRUE(h.add("op.vhd", R"(
package gop is
  function "+" (a : type is array (type is (<>)) of type is private; b : integer) return integer;
  function "<" (a, b : type is (<>)) return bit;
  function "-" (a : type is private) return boolean;
end package;
package body gop is
  function "+" (a : type is array (type is (<>)) of type is private; b : integer) return integer is
  begin
    return b + a'length;
  end function;
  function "<" (a, b : type is (<>)) return bit is
  begin
    if a = b then return '1'; end if;
    return '0';
  end function;
  function "-" (a : type is private) return boolean is begin return a = a; end function;
end package body;
use work.gop.all;
package u is
  constant a : integer := bit_vector'("01") + 3;
  constant b : integer := string'("abc") + 3 + 4;
  constant c : bit := 'a' < 'b';
  constant d : bit := 3 < 4;
  constant e : boolean := -(2.5);
end package;
)"));
    testing::expect_lines(h.rendered(), {});
    using P = std::vector<std::pair<std::string, bool>>;
    // `string + 3 + 4`: the outer `+` is INTEGER's own.
    EXPECT_EQ(calls_of(h.db(), "\"+\""),
              (P{{"BIT_VECTOR,INTEGER", false}, {"INTEGER,INTEGER", false}, {"STRING,INTEGER", false}}));
    EXPECT_EQ(calls_of(h.db(), "\"<\""), (P{{"CHARACTER,CHARACTER", false}, {"INTEGER,INTEGER", false}}));
    EXPECT_EQ(calls_of(h.db(), "\"-\""), (P{{"REAL", false}}));
}

// A copy that fails for the operand types is reported once, like a named call's.
TEST(GenericTypedOperators, FailedCopy) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    h.add("op.vhd", R"(
package gop is
  function "+" (a : type is private; b : integer) return integer;
end package;
package body gop is
  function "+" (a : type is private; b : integer) return integer is
    constant same : boolean := a = a;
  begin
    return b;
  end function;
end package body;
use work.gop.all;
entity e is end entity;
architecture a of e is
begin
  process
    variable l : std.textio.line;
    variable n : integer;
  begin
    n := l + 1;
    n := l + 2;
    wait;
  end process;
end architecture;
)");
    auto lines = h.rendered();
    ASSERT_EQ(lines.size(), 1u) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(lines[0].find("op.vhd:20:10: error[instance] calling `\"+\"` with these types failed: an "
                            "interface constant cannot be of an access type"),
              std::string::npos)
        << lines[0];
    // The failed copy is in no region.
    Db& db = h.db();
    for (uint32_t i = 0; i < db.regions.size(); ++i) {
        for (DeclId d : db.regions[RegionId(i)].decls) {
            if (db.decls[d].name == intern(db, "\"+\"") && db.decls[d].get_if<SubprogramData>()) {
                EXPECT_NE(profile(db, d), "LINE,INTEGER");
            }
        }
    }
}

// A method with an anonymous parameter type is copied as a method of its protected type: called
// through the object, its body sees the type's other members, and an operator method keeps the
// object as its first operand.
TEST(GenericTypedMethods, CopyStaysAMethod) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    ASSERT_TRUE(h.add("pp.vhd", R"(
package pp is
  type store is protected
    procedure put (x : type is private);
    impure function "*" (x : type is (<>)) return natural;
    impure function count return natural;
  end protected;
end package;
package body pp is
  type store is protected body
    variable n : natural := 0;
    procedure put (x : type is private) is
    begin
      n := count + 1;
    end procedure;
    impure function "*" (x : type is (<>)) return natural is
    begin
      return n * x'pos(x);
    end function;
    impure function count return natural is begin return n; end function;
  end protected body;
end package body;
use work.pp.all;
entity e is end entity;
architecture a of e is
  shared variable s : store;
begin
  process
    variable k : natural;
  begin
    s.put(3);
    s.put('1');
    s.put(3);
    k := s."*"('a');
    wait;
  end process;
end architecture;
)"));
    testing::expect_lines(h.rendered(), {});
    Db& db = h.db();
    using P = std::vector<std::pair<std::string, bool>>;
    P star = calls_of(db, "\"*\"");
    EXPECT_TRUE(std::count(star.begin(), star.end(), std::pair<std::string, bool>{"CHARACTER", true}))
        << ::testing::PrintToString(star);
    Symbol put = intern(db, "put");
    std::vector<std::string> copies;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const Decl& d = db.decls[DeclId(i)];
        if (d.name != put || !d.get_if<SubprogramData>()) continue;
        EXPECT_EQ(db.regions[d.region].kind, RegionKind::Protected) << profile(db, DeclId(i));
        copies.push_back(profile(db, DeclId(i)));
    }
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"?", "BIT", "INTEGER"}));
}

}  // namespace
}  // namespace vexa::sema
