// The type predicates that declaring a signal asks: std_ulogic classes, resolution functions,
// per-element splitting, full constraints and constraint ranges.

#include "sim/elab/type_predicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

constexpr std::string_view kTypes = R"(
library ieee;
use ieee.std_logic_1164.all;
package rt is
  type int_vec is array (natural range <>) of integer;
  function sum (v : int_vec) return integer;
  subtype sum_int is sum integer;
  type sum_vec is array (natural range <>) of sum_int;
  subtype elem_resolved is (sum) int_vec;
  subtype twice_resolved is ((sum)) int_vec;
  type slv_arr is array (natural range <>) of std_logic_vector;
  type rec_l is record a : std_logic; b : std_ulogic; end record;
  type rec_li is record a : std_logic; i : integer; end record;
  type rec_u is record r : sum_int; l : std_logic; end record;
  type rec_u_vec is array (natural range <>) of rec_u;
  function pick (v : rec_u_vec) return rec_u;
  subtype rec_u_whole is pick rec_u;
  type rec_nested is record inner : rec_u; n : natural; end record;
  type open_rec is record v : bit_vector; end record;
  type bv_arr is array (natural range <>) of bit_vector;
  subtype bv_arr_idx is bv_arr(0 to 3);
  subtype bv_arr_full is bv_arr(0 to 3)(7 downto 0);
  type grid is array (natural range <>, natural range <>) of bit;
  subtype grid_half is grid(0 to 3, open);
end package;
)";

struct Fixture {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    sema::RegionId region{};
    sema::RegionId logic{};

    Fixture() {
        EXPECT_TRUE(sema::add_source_file(design, "work", "rt.vhd", std::string(kTypes), false,
                                          sema::VhdlVersion::Vhdl2008));
        for (const auto& d : design.diagnostics)
            ADD_FAILURE() << sema::format_diagnostic(design, d);
        region = package("work", "rt");
        logic = package("ieee", "std_logic_1164");
    }
    const sema::Db& db() const { return design.db; }
    sema::RegionId package(std::string_view library, std::string_view name) const {
        auto lib = sema::find_library(db(), *db().symbols.lookup(library));
        const sema::DeclId unit = db().libraries[*lib].units.at(*db().symbols.lookup(name));
        return db().decls[unit].as<sema::PackageData>().region;
    }
    sema::DeclId decl(sema::RegionId r, std::string_view name) const {
        return db().regions[r].lookup(*db().symbols.lookup(name))[0];
    }
    sema::TypeId type(std::string_view name, bool in_logic = false) const {
        const sema::Decl& d = db().decls[decl(in_logic ? logic : region, name)];
        if (const auto* t = d.get_if<sema::TypeDeclData>()) return t->type;
        return d.as<sema::SubtypeData>().type;
    }
    sema::TypeId std_type(std::string_view name) const {
        const sema::Decl& d = db().decls[decl(*db().standard_types.standard_region, name)];
        if (const auto* t = d.get_if<sema::TypeDeclData>()) return t->type;
        return d.as<sema::SubtypeData>().type;
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

TEST(TypePredicates, LogicClass) {
    const Fixture& f = fixture();
    struct Case {
        sema::TypeId ty;
        LogicClass expected;
        const char* what;
    };
    const std::vector<Case> cases = {
        {f.type("std_ulogic", true), LogicClass::Plain, "std_ulogic"},
        {f.type("std_logic", true), LogicClass::Resolved, "std_logic"},
        {f.type("std_ulogic_vector", true), LogicClass::Plain, "std_ulogic_vector"},
        {f.type("std_logic_vector", true), LogicClass::Resolved, "std_logic_vector"},
        {f.type("slv_arr"), LogicClass::Resolved, "array of std_logic_vector"},
        {f.type("rec_l"), LogicClass::Resolved, "record of std_logic and std_ulogic"},
        {f.type("rec_li"), LogicClass::Other, "record of std_logic and integer"},
        {f.std_type("integer"), LogicClass::Other, "integer"},
        {f.std_type("bit"), LogicClass::Other, "bit"},
    };
    for (const Case& c : cases) EXPECT_EQ(logic_class(f.db(), c.ty), c.expected) << c.what;
}

TEST(TypePredicates, ResolutionFunctionOf) {
    const Fixture& f = fixture();
    const sema::DeclId sum = f.decl(f.region, "sum");
    const sema::DeclId resolved = f.decl(f.logic, "resolved");
    EXPECT_TRUE(is_std_logic_resolution(f.db(), resolved));
    EXPECT_FALSE(is_std_logic_resolution(f.db(), sum));
    struct Case {
        sema::TypeId ty;
        std::optional<ResolutionFunction> expected;
        const char* what;
    };
    const std::vector<Case> cases = {
        {f.type("std_logic", true), std::nullopt, "std_logic: the kernel's table"},
        {f.type("std_logic_vector", true), std::nullopt, "std_logic_vector"},
        {f.type("sum_int"), ResolutionFunction{sum, false}, "user-resolved integer"},
        {f.type("elem_resolved"), ResolutionFunction{sum, true}, "element resolution (sum)"},
        {f.type("sum_vec"), ResolutionFunction{sum, true}, "array of a resolved element"},
        {f.type("twice_resolved"), std::nullopt, "((sum)) nests twice"},
        {f.std_type("integer"), std::nullopt, "integer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolution_function_of(f.db(), c.ty), c.expected) << c.what;
    EXPECT_TRUE(type_resolution(f.db(), f.type("rec_u")));
    EXPECT_TRUE(type_resolution(f.db(), f.type("slv_arr")));
    EXPECT_FALSE(type_resolution(f.db(), f.type("int_vec")));
}

TEST(TypePredicates, NeedsElementSignals) {
    const Fixture& f = fixture();
    platform::HashMap<sema::TypeId, bool> memo;
    struct Case {
        sema::TypeId ty;
        bool expected;
        const char* what;
    };
    const std::vector<Case> cases = {
        {f.type("rec_u"), true, "an element resolved by a user function"},
        {f.type("rec_u_vec"), true, "an array of such records"},
        {f.type("rec_nested"), true, "a record holding such a record"},
        {f.type("rec_l"), false, "std_logic elements: the kernel resolves them"},
        {f.type("rec_u_whole"), false, "a record resolved as a whole"},
        {f.type("rec_li"), false, "std_logic and integer"},
        {f.type("sum_vec"), false, "an array of resolved scalars"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(needs_element_signals(f.db(), c.ty, memo), c.expected) << c.what;
        ASSERT_NE(memo.get(c.ty), nullptr) << c.what;
        EXPECT_EQ(*memo.get(c.ty), c.expected) << c.what;
    }
}

TEST(TypePredicates, FullyConstrainedAndRanges) {
    const Fixture& f = fixture();
    EXPECT_FALSE(type_fully_constrained(f.db(), f.std_type("bit_vector")));
    EXPECT_FALSE(type_fully_constrained(f.db(), f.type("bv_arr_idx")));
    EXPECT_TRUE(type_fully_constrained(f.db(), f.type("bv_arr_full")));
    EXPECT_TRUE(type_fully_constrained(f.db(), f.std_type("integer")));
    EXPECT_FALSE(type_fully_constrained(f.db(), f.type("open_rec")));
    EXPECT_TRUE(type_fully_constrained(f.db(), f.type("rec_li")));

    const auto& half = f.db().types[f.type("grid_half")].as<sema::SubtypeDef>();
    std::vector<sema::RangeId> ranges;
    collect_constraint_ranges(half.constraint, ranges);
    EXPECT_EQ(ranges.size(), 1u);  // the open position is skipped
    const auto& full = f.db().types[f.type("bv_arr_full")].as<sema::SubtypeDef>();
    ranges.clear();
    collect_constraint_ranges(full.constraint, ranges);
    EXPECT_EQ(ranges.size(), 2u);  // the index and then the element's
}

}  // namespace
}  // namespace vexa::sim
