// Formal array, access and file types in generic lists, anonymous parameter types with the
// copies made per call, calls of generic subprograms with a generic map, the length of an
// aggregate initial value, and selected names with signatures.
#include <gtest/gtest.h>

#include <algorithm>

#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {
namespace {

using testing::AnalysisHarness;

using Case = testing::FragmentCase;

// Exercises generic lists and the copies that calls make of generic subprograms. Table-driven
// cases go through this wrapper, or directly to check_fragment_case when they need shared packages
// in front, and compare messages. The tests about copies use AnalysisHarness and then inspect the
// declaration table, because the number of instances does not show in diagnostics. profiles_named
// turns that table into sorted parameter lists for them. The version defaults to VHDL-2019, which
// the generic-typed forms need; the aggregate and signature cases pass 2008 instead.
void check_case(const Case& c, VhdlVersion version = VhdlVersion::Vhdl2019) {
    testing::check_fragment_case(c, version);
}

// A generic package with formal array, access and file types over an element type `e`.
constexpr const char* kFormalArrays = R"(
package ga is
  generic (type e;
           type vec is array (natural range <>) of e;
           function to_str (x : e) return string is <>);
  function first (v : vec) return e;
  function show (v : vec) return string;
end package;
package body ga is
  function first (v : vec) return e is begin return v(v'left); end function;
  function show (v : vec) return string is begin return to_str(first(v)); end function;
end package body;
package gacc is
  generic (type t; type ptr is access t);
  procedure free (p : inout ptr);
end package;
package body gacc is
  procedure free (p : inout ptr) is begin deallocate(p); end procedure;
end package body;
package gfile is
  generic (type t; type f is file of t);
  procedure close_it (file x : f);
end package;
package body gfile is
  procedure close_it (file x : f) is begin file_close(x); end procedure;
end package body;
package gcon is
  generic (type byte is array (natural) of bit);
end package;
)";

TEST(FormalCompositeTypes, Association) {
    // Many failing associations give two messages. The rejected actual leaves the formal's name
    // undeclared in the instance, and the package's own subprograms use that name: `first` and
    // `show` use `vec`, `free` uses `ptr` and `close_it` uses `f`. The package `gcon` declares
    // nothing besides its generic, so its case expects one message. In the first case `e` is left
    // out of the map and is taken from the element type of bit_vector, so `first` returns a bit
    // and bit'image fits `to_str`.
    const Case cases[] = {
        {"element_inferred_from_the_array_actual", R"(
package ib is new work.ga generic map (vec => bit_vector, to_str => bit'image);
use work.ib.all;
package u is
  constant s : string := show("10");
  constant b : bit := first(bit_vector'("01"));
end package;
package ia is new work.gacc generic map (t => string, ptr => std.textio.line);
package ifl is new work.gfile generic map (t => string, f => std.textio.text);
)",
         {}},
        {"not_an_array", R"(
package i is new work.ga generic map (e => bit, vec => integer, to_str => bit'image);
)",
         {"`INTEGER` cannot be the actual of generic type `vec`: it is not an array type",
          "instantiating `work.ga` failed: `vec` is not declared"}},
        {"dimensions", R"(
package d is type m2 is array (natural range <>, natural range <>) of bit; end package;
package i is new work.ga generic map (e => bit, vec => work.d.m2, to_str => bit'image);
)",
         {"`M2` cannot be the actual of generic type `vec`: it has 2 dimensions, the formal 1",
          "instantiating `work.ga` failed: `vec` is not declared"}},
        {"element_differs", R"(
package i is new work.ga generic map (e => bit, vec => string, to_str => bit'image);
)",
         {"`STRING` cannot be the actual of generic type `vec`: its element type differs from the "
          "formal",
          "instantiating `work.ga` failed: `vec` is not declared"}},
        {"unconstrained_formal_constrained_actual", R"(
package d is subtype b8 is bit_vector(7 downto 0); end package;
package i is new work.ga generic map (e => bit, vec => work.d.b8, to_str => bit'image);
)",
         {"cannot be the actual of generic type `vec`: the formal is unconstrained, the actual "
          "constrained",
          "instantiating `work.ga` failed: `vec` is not declared"}},
        {"constrained_formal_unconstrained_actual", R"(
package i is new work.gcon generic map (byte => bit_vector);
)",
         {"`BIT_VECTOR` cannot be the actual of generic type `byte`: the formal is constrained, "
          "the actual unconstrained"}},
        {"not_an_access_type", R"(
package i is new work.gacc generic map (t => integer, ptr => integer);
)",
         {"`INTEGER` cannot be the actual of generic type `ptr`: it is not an access type",
          "instantiating `work.gacc` failed: `ptr` is not declared"}},
        {"designates_another_type", R"(
package i is new work.gacc generic map (t => integer, ptr => std.textio.line);
)",
         {"`LINE` cannot be the actual of generic type `ptr`: it designates another type",
          "instantiating `work.gacc` failed: `ptr` is not declared"}},
        {"file_of_another_type", R"(
package i is new work.gfile generic map (t => integer, f => std.textio.text);
)",
         {"`TEXT` cannot be the actual of generic type `f`: it is a file of another type",
          "instantiating `work.gfile` failed: `f` is not declared"}},
        {"not_a_file_type", R"(
package i is new work.gfile generic map (t => integer, f => bit);
)",
         {"`BIT` cannot be the actual of generic type `f`: it is not a file type",
          "instantiating `work.gfile` failed: `f` is not declared"}},
    };
    // The shared generic packages are passed along with each case, so a case text holds little
    // more than the instantiation under test.
    for (const Case& c : cases)
        testing::check_fragment_case(c, VhdlVersion::Vhdl2019, kFormalArrays);
}

TEST(FormalCompositeTypes, DefinitionForms) {
    // These cases concern the definition itself. Apart from the last one they need no instance to
    // fail. The last one instantiates a formal whose index and element are both anonymous with
    // string and with bit_vector, two arrays that differ in both types, and expects no message.
    const Case cases[] = {
        {"index_forms_mixed", R"(
package g is generic (type a is array (natural range <>, integer) of bit); end package;
)",
         {"index subtype definitions (`t range <>`) and index constraints are not mixed in one "
          "index list"}},
        {"unspecified_index_not_discrete", R"(
package g is generic (type a is array (type is private) of bit); end package;
)",
         {"an unspecified index type is of a discrete class: `type is (<>)` or `type is range <>`"}},
        {"unknown_element_type", R"(
package g is generic (type a is array (natural range <>) of nosuch); end package;
)",
         {"the definition of formal type `a` names a type that is not visible here"}},
        {"before_2019", R"(
package g is generic (type e; type a is array (natural range <>) of e); end package;
package h is procedure p (x : type is (<>)); end package;
)",
         {"formal array, access and file types in a generic list need VHDL-2019",
          "anonymous types (`type is ...`) need VHDL-2019"}},
        {"anonymous_element_and_index", R"(
package g is
  generic (type a is array (type is (<>)) of type is private);
  function len (x : a) return natural;
end package;
package body g is
  function len (x : a) return natural is begin return x'length; end function;
end package body;
package i is new work.g generic map (a => string);
package j is new work.g generic map (a => bit_vector);
)",
         {}},
    };
    // The version hangs on the case's name. Renaming `before_2019` without changing this line
    // would run it at 2019, where the two version messages it expects have no reason to appear.
    for (const Case& c : cases)
        check_case(c, std::string_view(c.name) == "before_2019" ? VhdlVersion::Vhdl2008
                                                                : VhdlVersion::Vhdl2019);
}

// The Subprogram declarations named `name`, as their parameter types' display names.
std::vector<std::string> profiles_named(Db& db, std::string_view name) {
    // The name is interned once so that the loop can compare symbols instead of text.
    Symbol s = intern(db, name);
    std::vector<std::string> out;
    // The scan covers the complete declaration table and not one region, because the copies made
    // for calls are to be found as well as the subprogram that was written.
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const Decl& d = db.decls[DeclId(i)];
        const SubprogramData* sp = d.get_if<SubprogramData>();
        // Other declarations may share the name, so anything that is not a subprogram is passed
        // over.
        if (d.name != s || !sp) continue;
        std::string p;
        for (DeclId x : sp->params) {
            TypeId t = db.decls[x].as<ObjectData>().type;
            // A parameter type that still depends on a generic is written as `?`, which sets the
            // subprogram as declared apart from its copies. For `touch` the declared form gives
            // `?,?,?` and the call with two characters and a boolean gives `BIT,BIT,BOOLEAN`. A
            // comma is put in front of each type but the first, and a subprogram without
            // parameters gives an empty string.
            p += (p.empty() ? "" : ",") + (type_mentions_generic(db, t) ? "?" : type_display_name(db, t));
        }
        out.push_back(p);
    }
    // Sorting makes the result independent of the order in which copies were created. Duplicates
    // stay in, since some callers count how often a profile occurs.
    std::sort(out.begin(), out.end());
    return out;
}

// `count` covers an anonymous array type with anonymous index and element. In `touch`, `a` and `b`
// come from one declaration and therefore share a type, which the body relies on when it compares
// them; `c` has a declaration and a type of its own.
constexpr const char* kGenericTyped = R"(
package gt is
  function count (x : type is array (type is (<>)) of type is private) return natural;
  procedure touch (a, b : type is private; c : type is private);
end package;
package body gt is
  function count (x : type is array (type is (<>)) of type is private) return natural is
  begin
    return x'length;
  end function;
  procedure touch (a, b : type is private; c : type is private) is
    variable same : boolean;
  begin
    same := a = b;
  end procedure;
end package body;
)";

// One copy per distinct argument types; universal literals give INTEGER and REAL; two
// parameters of one declaration share the first's type.
TEST(GenericTypedCalls, CopiesPerArgumentTypes) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    // The package has to be accepted before the calls are analysed, as a failure here would make
    // the profile counts below meaningless.
    ASSERT_TRUE(h.add("gt.vhd", kGenericTyped));
    ASSERT_TRUE(h.add("u.vhd", R"(
use work.gt.all;
entity e is end entity;
architecture a of e is
  constant n1 : natural := count(bit_vector'("0110"));
  constant n2 : natural := count(string'("ab"));
  constant n3 : natural := count(bit_vector'("1"));
begin
  process begin
    touch(3, 4, 3.0);
    touch(5, 6, 7.5);
    touch('1', '0', true);
    wait;
  end process;
end architecture;
)"));
    testing::expect_lines(h.rendered(), {});
    // Three calls of `count` use two distinct types, since bit_vector appears twice with different
    // lengths, so two copies are expected beside the declared form. The `?` sorts ahead of the
    // letters.
    EXPECT_EQ(profiles_named(h.db(), "count"), (std::vector<std::string>{"?", "BIT_VECTOR", "STRING"}));
    // The calls with 3, 4, 3.0 and with 5, 6, 7.5 both resolve to INTEGER, INTEGER, REAL and share
    // a copy. The third call has other types and adds one more.
    EXPECT_EQ(profiles_named(h.db(), "touch"),
              (std::vector<std::string>{"?,?,?", "BIT,BIT,BOOLEAN", "INTEGER,INTEGER,REAL"}));
}

// A copy that fails for the call's types is reported once per callee and types; the call keeps
// the generic-typed subprogram.
TEST(GenericTypedCalls, FailedCopyReportedOnce) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    // The package itself is valid. A fault appears when the parameter's type becomes an access
    // type, which a constant parameter may not have.
    ASSERT_TRUE(h.add("gt.vhd", R"(
package gt is
  procedure keep (x : type is private);
end package;
package body gt is
  procedure keep (x : type is private) is
    variable same : boolean;
  begin
    same := x = x;
  end procedure;
end package body;
)"));
    // The result is left unchecked here because this file is expected to report an error.
    h.add("u.vhd", R"(
use work.gt.all;
entity e is end entity;
architecture a of e is
begin
  process
    variable l : std.textio.line;
  begin
    keep(l);
    keep(l);
    keep(1);
    wait;
  end process;
end architecture;
)");
    testing::expect_lines(
        h.rendered(),
        {"u.vhd:9:5: error[instance] calling `keep` with these types failed: an interface constant "
         "cannot be of an access type, nor have a subelement of one (LINE) [LRM 6.5.3]"});
    auto keep = profiles_named(h.db(), "keep");
    // The failed copy for LINE must not spoil later calls: `keep(1)` still gets its own INTEGER
    // copy, exactly one.
    EXPECT_EQ(std::count(keep.begin(), keep.end(), "INTEGER"), 1);
}

TEST(GenericMapCalls, FunctionCalls) {
    const Case cases[] = {
        {"instance_per_call_site", R"(
package p is
  function ident generic (type t) parameter (x : t) return t;
end package;
package body p is
  function ident generic (type t) parameter (x : t) return t is begin return x; end function;
end package body;
use work.p.all;
package u is
  constant a : integer := ident generic map (t => integer) (5) + 1;
  constant b : bit := ident generic map (t => bit) ('1');
end package;
)",
         {}},
        {"call_site_in_a_generic_body_per_instance", R"(
package gp is
  generic (type t);
  function wrap (x : t) return t;
end package;
package body gp is
  function ident generic (type u) parameter (y : u) return u is begin return y; end function;
  function wrap (x : t) return t is begin return ident generic map (u => t) (x); end function;
end package body;
package u is
  package i1 is new work.gp generic map (t => integer);
  package i2 is new work.gp generic map (t => bit);
  constant a : integer := i1.wrap(1);
  constant b : bit := i2.wrap('1');
end package;
)",
         {}},
        {"not_a_generic_function", R"(
package p is
  function plain (x : integer) return integer;
end package;
use work.p.all;
package u is
  constant a : integer := plain generic map (t => integer) (5);
end package;
)",
         {"`plain` is not a generic function, so it takes no generic map"}},
        {"instance_fails", R"(
package p is
  function pick generic (n : natural) parameter (x : bit_vector(0 to 3)) return bit;
end package;
package body p is
  function pick generic (n : natural) parameter (x : bit_vector(0 to 3)) return bit is
    constant c : bit_vector(0 to 3) := "0101";
  begin
    return c(n);
  end function;
end package body;
use work.p.all;
package u is
  constant a : bit := pick generic map (n => 9) ("0101");
end package;
)",
         // A rule --compat lowers keeps its rule in the instance.
         {"t.vhd:14:23: error[index-out-of-range] in this instance of `pick`: the index is not "
          "within the prefix's index range"}},
        // The body's own fault is reported where it is written, once: not again by each instance.
        {"body_fault_where_written", R"(
package p is
  function inc generic (type t) parameter (x : t) return t;
end package;
package body p is
  function inc generic (type t) parameter (x : t) return t is begin return x + 1; end function;
end package body;
use work.p.all;
package u is
  constant a : bit := inc generic map (t => bit) ('1');
  constant b : integer := inc generic map (t => integer) (1);
end package;
)",
         {"t.vhd:6:76: error[no-match] no visible operator \"+\" matches these arguments (T, "
          "universal_integer)"}},
    };
    // No version is given, so the cases run at the wrapper's default.
    for (const Case& c : cases) check_case(c);
}

// One instance per call site, whether the call is analysed for its candidates first or not.
TEST(GenericMapCalls, OneInstancePerCallSite) {
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    // The two calls in `a` have the same generic map but are separate call sites. The call in `b`
    // is an operand of `=`, an overloaded operator, so its candidates matter before its final type
    // is settled.
    ASSERT_TRUE(h.add("p.vhd", R"(
package p is
  function ident generic (type t) parameter (x : t) return t;
end package;
package body p is
  function ident generic (type t) parameter (x : t) return t is begin return x; end function;
end package body;
use work.p.all;
package u is
  constant a : integer := ident generic map (t => integer) (5) + ident generic map (t => integer) (6);
  constant b : boolean := ident generic map (t => bit) ('1') = '1';
end package;
)"));
    auto ident = profiles_named(h.db(), "ident");
    // Two INTEGER copies are required even though the maps are equal. This is the opposite of
    // anonymous parameter types, where calls with equal types share one copy. The full list is
    // printed on failure to show what was made instead.
    EXPECT_EQ(std::count(ident.begin(), ident.end(), "INTEGER"), 2) << fmt::format("{}", fmt::join(ident, " "));
    // A count of two would mean that analysing the operand more than once had created a further
    // instance for the same call site.
    EXPECT_EQ(std::count(ident.begin(), ident.end(), "BIT"), 1);
}

TEST(ObjectInitialValues, AggregateLength) {
    // The range 7 downto 0 has 8 elements against 2 in the aggregate, and 0 to 2 has 3 against 4,
    // so both too few and too many are covered. In the passing case `others` fills whatever the
    // subtype needs, and the unconstrained `e` takes its length from the value, so neither has a
    // length to contradict.
    const Case cases[] = {
        {"positional_aggregate_too_short", R"(
package p is
  constant c : bit_vector(7 downto 0) := ('0', '1');
  signal s : bit_vector(0 to 2) := ('1', '1', '1', '0');
end package;
)",
         {"t.vhd:3:42: error[type-mismatch] a value of 2 elements for a subtype of 8 [LRM 9.3.3.3]",
          "t.vhd:4:36: error[type-mismatch] a value of 4 elements for a subtype of 3 [LRM 9.3.3.3]"}},
        {"fitting_values_pass", R"(
package p is
  constant c : bit_vector(3 downto 0) := ('0', '1', '1', '0');
  constant d : bit_vector(3 downto 0) := (others => '0');
  constant e : bit_vector := ('0', '1');
end package;
)",
         {}},
    };
    // The length rule is checked at 2008, so it does not depend on the newer generic forms used
    // elsewhere.
    for (const Case& c : cases) check_case(c, VhdlVersion::Vhdl2008);
}

TEST(Signatures, SelectedNameWithSignature) {
    // Two overloads of `f` differ in their parameter type alone, so the signature has to choose
    // between them. The calls through `fi` and `fb` would not fit if the aliases were swapped. In
    // the group case `std.standard.bit` must be matched as the same type as plain `bit`, while a
    // signature with two parameter types matches neither one-parameter overload and is reported at
    // the group declaration.
    const Case cases[] = {
        {"alias_of_an_overload_in_a_package", R"(
package p is
  function f (x : integer) return bit;
  function f (x : bit) return bit;
end package;
package u is
  alias fi is work.p.f [integer return bit];
  alias fb is work.p.f [bit return bit];
  constant a : bit := fi(3);
  constant b : bit := fb('1');
end package;
)",
         {}},
        {"group_constituents_with_signatures", R"(
package p is
  function f (x : integer) return bit;
  function f (x : bit) return bit;
  group pair is (function, function);
  group both : pair (f [integer return bit], f [std.standard.bit return bit]);
  group bad : pair (f [integer return bit], f [real, bit return bit]);
end package;
)",
         {"t.vhd:7:3: error[no-match] no subprogram matches the signature in `f [real, bit return "
          "bit]` [LRM 4.5.3]"}},
        {"no_match", R"(
package p is
  function f (x : integer) return bit;
end package;
package u is
  alias fr is work.p.f [real return bit];
end package;
)",
         {"no subprogram matches the signature in `work.p.f [real return bit]`"}},
    };
    for (const Case& c : cases) check_case(c, VhdlVersion::Vhdl2008);
}

// An attribute specification whose signature has selected type marks picks the subprogram.
TEST(Signatures, AttributeSpecificationWithSelectedTypeMarks) {
    AnalysisHarness h;
    // `word` is a subtype of integer declared in another package, so the signature reaches its
    // parameter type through a selected name. The overload on bit is there to show that the
    // attribute does not attach to both.
    ASSERT_TRUE(h.add("t.vhd", R"(
package types is
  subtype word is integer range 0 to 255;
end package;
package p is
  function f (x : work.types.word) return bit;
  function f (x : bit) return bit;
  attribute tag : string;
  attribute tag of f [work.types.word return std.standard.bit] : function is "int";
end package;
)"));
    testing::expect_lines(h.rendered(), {});
    Db& db = h.db();
    std::vector<std::string> tagged;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const Decl& d = db.decls[DeclId(i)];
        const SubprogramData* s = d.get_if<SubprogramData>();
        // The parameter count is tested before the first parameter is read further down, so an `f`
        // without parameters cannot cause an out-of-range access.
        if (d.name != intern(db, "f") || !s || s->params.size() != 1) continue;
        // Specifications are stored under the attribute's name and the declaration they apply to,
        // so asking with each overload's own id shows which of them was tagged.
        if (db.attribute_specs.contains(AttributeSpecKey::by_decl(intern(db, "tag"), DeclId(i))))
            tagged.push_back(type_display_name(db, base_type(db, db.decls[s->params[0]].as<ObjectData>().type)));
    }
    // One entry proves that a single overload carries the attribute. The parameter is reduced to
    // its base type first, so the expected text is INTEGER and does not depend on the subtype
    // `word`.
    EXPECT_EQ(tagged, (std::vector<std::string>{"INTEGER"}));
}

}  // namespace
}  // namespace vexa::sema
