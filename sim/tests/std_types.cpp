#include "sim/tests/std_types.h"

#include "platform/check.h"

namespace vexa::sim::testing {

namespace {

constexpr std::string_view kTestTypes = R"(
library ieee;
use ieee.std_logic_1164.all;
package test_types is
    type color is (red, green, blue);
    subtype small_int is integer range 1 to 10;
    type int_vec is array (natural range <>) of integer;
    type real_vec is array (natural range <>) of real;
    type time_vec is array (natural range <>) of time;
    type rec is record
        a : integer;
        b : character;
        c : real;
    end record;
    subtype str2 is string(1 to 2);
    type str_vec is array (natural range <>) of str2;
    type down_bits is array (integer range 7 downto 0) of bit;
    subtype null_int is integer range 5 to 3;
    type quote_enum is ('"', ''', x, 'a');
    type weight is range 0 to 1000000 units
        g;
        kg = 1000 g;
    end units;
    subtype sulv is std_ulogic_vector;
end package;
)";

sema::TypeId find_type(const sema::Db& db, sema::RegionId region, std::string_view name) {
    auto symbol = db.symbols.lookup(name);
    VEXA_CHECK(symbol.has_value(), std::string("no type named ") + std::string(name));
    for (sema::DeclId d : db.regions[region].lookup(*symbol)) {
        const sema::Decl& decl = db.decls[d];
        if (auto* t = decl.get_if<sema::TypeDeclData>()) return t->type;
        if (auto* s = decl.get_if<sema::SubtypeData>()) return s->type;
    }
    VEXA_CHECK(false, std::string("no type named ") + std::string(name));
    return {};
}

sema::RegionId package_region(const sema::Db& db, std::string_view library, std::string_view name) {
    auto lib = sema::find_library(db, *db.symbols.lookup(library));
    VEXA_CHECK(lib.has_value(), "library not found");
    const sema::DeclId unit = db.libraries[*lib].units.at(*db.symbols.lookup(name));
    return db.decls[unit].as<sema::PackageData>().region;
}

StdTypes make() {
    StdTypes t;
    t.design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    const bool ok =
        sema::add_source_file(t.design, "work", "test_types.vhd", std::string(kTestTypes), false,
                              sema::VhdlVersion::Vhdl2008);
    VEXA_CHECK(ok, "the test types do not analyse");
    const sema::Db& db = t.design.db;
    const sema::RegionId standard = *db.standard_types.standard_region;
    t.boolean = find_type(db, standard, "boolean");
    t.bit = find_type(db, standard, "bit");
    t.character = find_type(db, standard, "character");
    t.integer = find_type(db, standard, "integer");
    t.natural = find_type(db, standard, "natural");
    t.real = find_type(db, standard, "real");
    t.time = find_type(db, standard, "time");
    t.string = find_type(db, standard, "string");
    t.bit_vector = find_type(db, standard, "bit_vector");
    const sema::RegionId logic = package_region(db, "ieee", "std_logic_1164");
    t.std_ulogic = find_type(db, logic, "std_ulogic");
    t.std_ulogic_vector = find_type(db, logic, "std_ulogic_vector");
    const sema::RegionId own = package_region(db, "work", "test_types");
    t.color = find_type(db, own, "color");
    t.small_int = find_type(db, own, "small_int");
    t.int_vec = find_type(db, own, "int_vec");
    t.real_vec = find_type(db, own, "real_vec");
    t.time_vec = find_type(db, own, "time_vec");
    t.rec = find_type(db, own, "rec");
    t.str2 = find_type(db, own, "str2");
    t.str_vec = find_type(db, own, "str_vec");
    t.down_bits = find_type(db, own, "down_bits");
    t.null_int = find_type(db, own, "null_int");
    t.quote_enum = find_type(db, own, "quote_enum");
    t.weight = find_type(db, own, "weight");
    return t;
}

}  // namespace

const StdTypes& std_types() {
    static const StdTypes types = make();
    return types;
}

}  // namespace vexa::sim::testing
