/*
 * Turns texts into values of VHDL types and checks both the values and the messages given for
 * texts that do not fit. A small package is analysed once into a shared read-only design, and the
 * type names in the tables are resolved against it. Successful parses are printed back as text, so
 * one string comparison covers the value and, for arrays, the left bound and direction. The
 * message rows go through the outer parser, which returns a value or an error string. The abstract
 * literal test needs no design and checks the number scanner alone.
 */
#include "sim/elab/generic_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include <fmt/format.h>

#include "platform/check.h"
#include "sim/image.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

// Some of these types hold names that collide: ab has both the identifier a and the character
// literal 'a', so a bare a and a quoted 'a' must give different values. matrix has two dimensions
// and ptr is an access type, and the tables expect no value for either. span calls its unit sec,
// which lets the tests write s for a unit outside TIME.
constexpr std::string_view kTypes = R"(
library ieee;
use ieee.std_logic_1164.all;
package gv is
    type ab is (a, 'a', b);
    type pair is record
        n : integer;
        b : bit;
    end record;
    type matrix is array (natural range <>, natural range <>) of bit;
    type int_vec is array (natural range <>) of integer;
    type time_vec is array (natural range <>) of time;
    type pairs is array (natural range <>) of pair;
    type weight is range 0 to 1000000 units
        g;
        kg = 1000 g;
    end units;
    type span is range 0 to 1000000 units
        sec;
        min = 60 sec;
    end units;
    type ptr is access integer;
    type letters is ('x', 'y');
    subtype byte is std_logic_vector(7 downto 0);
end package;
)";

// Owns the analysed design. A TypeId from type() has meaning only with this design's db, so
// callers take both from the same Fixture.
struct Fixture {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);

    Fixture() {
        const bool ok = sema::add_source_file(design, "work", "gv.vhd", std::string(kTypes), false,
                                              sema::VhdlVersion::Vhdl2008);
        // type() fetches unit gv with at() and does not test for its absence, so the analysis is
        // checked here first.
        VEXA_CHECK(ok, "the test types analyse");
    }

    // A type of package gv, of ieee.std_logic_1164 or of STANDARD, by name.
    sema::TypeId type(std::string_view name) const {
        const sema::Db& db = design.db;
        // STANDARD is searched first, then gv, then std_logic_1164, and the first match wins. A
        // type added to gv under a name that STANDARD already declares would therefore never be
        // returned.
        std::vector<sema::RegionId> regions{*db.standard_types.standard_region};
        for (auto [lib, pkg] : {std::pair{"work", "gv"}, std::pair{"ieee", "std_logic_1164"}}) {
            const auto l = sema::find_library(db, *db.symbols.lookup(lib));
            const sema::DeclId unit = db.libraries[*l].units.at(*db.symbols.lookup(pkg));
            regions.push_back(db.decls[unit].as<sema::PackageData>().region);
        }
        // A name missing from the symbol table is a different failure from a symbol that none of
        // the three regions declares as a type; the second one reaches the check after the loops.
        const auto symbol = db.symbols.lookup(name);
        VEXA_CHECK(symbol.has_value(), "a known type name");
        for (sema::RegionId r : regions)
            for (sema::DeclId d : db.regions[r].lookup(*symbol)) {
                // A name can have several declarations in a region, so those that are neither
                // types nor subtypes are passed over. The subtype branch serves names such as
                // natural and byte.
                if (const auto* t = db.decls[d].get_if<sema::TypeDeclData>()) return t->type;
                if (const auto* s = db.decls[d].get_if<sema::SubtypeData>()) return s->type;
            }
        VEXA_CHECK(false, "a known type name");
        return {};
    }
};

// The function-local static is built on the first call and then shared, so the package is analysed
// once per run. It is const because the tests must not see each other's changes.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// The parsed value as 'IMAGE writes it, with an array's bounds; "fails" for no value.
std::string parsed(std::string_view type, std::string_view text, const IndexStartFn& start = {}) {
    const Fixture& f = fixture();
    const sema::TypeId ty = f.type(type);
    // The inner parser returns an optional without a reason, so a failure can only be reported as
    // "fails" here; the wording of failures is tested through parse_generic_value further down.
    std::optional<Value> v = parse_generic_value_inner(f.design.db, ty, text, start);
    if (!v) return "fails";
    std::string out = composite_image(f.design.db, ty, *v);
    // Only the left bound and the direction are added, as the printed elements already show the
    // length: 0101 becomes "0101" [0 to].
    if (v->is_array()) {
        const Array& a = as_array(*v);
        out += fmt::format(" [{} {}]", a.left, a.dir == Dir::To ? "to" : "downto");
    }
    return out;
}

// The rows run without a start callback, so arrays begin at 0 and ascend. Physical values are
// counted in the primary unit: 1.5 us is 1500000000 fs, and 0.4 fs comes out as 0. The limit is 64
// bits after scaling: 2 Hr gives 7200000000000000000 fs and fits, while 9223372036854776 ns would
// need a million times that number in fs and fails. In "10 xns" the unit ns matches, but "10 x" is
// left over and is no number.
TEST(GenericValue, TextsOfEveryTypeKind) {
    struct Case {
        const char* type;
        const char* text;
        const char* expected;
    };
    // Some array rows are easy to misread. 8X"F" is padded on the left to eight elements,
    // 00001111. For string, x"41" yields the eight characters 01000001 and not the character with
    // that code, and the blanks around hi are kept, although boolean ignores them. byte accepts
    // the single element 1, so the parser does not compare the length with the subtype's eight.
    // The integer rows likewise reach down to the lowest 64-bit value.
    const Case cases[] = {
        // enumerations: identifiers ignore case, character literals match exactly or bare
        {"boolean", " True ", "true"},
        {"boolean", "TRUE", "true"},
        {"boolean", "1", "fails"},
        {"bit", "1", "'1'"},
        {"bit", "'1'", "'1'"},
        {"std_ulogic", "X", "'X'"},
        {"std_ulogic", "'x'", "fails"},
        {"std_ulogic", "x", "fails"},
        {"ab", "a", "a"},
        {"ab", "'a'", "'a'"},
        {"ab", "B", "b"},
        {"character", "é", "'é'"},
        // integers: a sign, then an abstract literal; the most negative value fits
        {"integer", "16#FF#", "255"},
        {"integer", "1e3", "1000"},
        {"integer", "1_000", "1000"},
        {"integer", "-7", "-7"},
        {"integer", "+5", "5"},
        {"integer", "- 7", "fails"},
        {"integer", "1.0", "fails"},
        {"integer", "1__0", "fails"},
        {"integer", "1_", "fails"},
        {"integer", "-2147483648", "-2147483648"},
        {"integer", "-9223372036854775808", "-9223372036854775808"},
        {"integer", "-16#8000000000000000#", "-9223372036854775808"},
        {"integer", "9223372036854775808", "fails"},
        {"integer", "-9223372036854775809", "fails"},
        {"integer", "", "fails"},
        // reals: abstract literals, then a plain decimal form
        {"real", "2", "2.0"},
        {"real", "-0.25", "-0.25"},
        {"real", "16#F.8#", "15.5"},
        {"real", "1e-3", "0.001"},
        {"real", "-1e-3", "-0.001"},
        {"real", "99999999999999999999", "1.0e+20"},
        {"real", "1.", "fails"},
        {"real", ".5", "fails"},
        {"real", "1.e3", "fails"},
        {"real", "1_0.5", "10.5"},
        // physical: the longest unit that ends the text, s for sec
        {"time", "10 ns", "10000000 fs"},
        {"time", "10ns", "10000000 fs"},
        {"time", "10 NS", "10000000 fs"},
        {"time", "+10 ns", "10000000 fs"},
        {"time", "- 5 ns", "-5000000 fs"},
        {"time", "ns", "1000000 fs"},
        {"time", "1 sec", "1000000000000000 fs"},
        {"time", "1 s", "1000000000000000 fs"},
        {"time", "2 Hr", "7200000000000000000 fs"},
        {"time", "1.5 us", "1500000000 fs"},
        {"time", "0.4 fs", "0 fs"},
        {"time", "10", "fails"},
        {"time", "1e-3 ns", "fails"},
        {"time", "10 xns", "fails"},
        {"time", "10_ns", "fails"},
        {"time", "-9223372036854775808 fs", "-9223372036854775808 fs"},
        {"time", "9223372036854775808 fs", "fails"},
        {"time", "9223372036854776 ns", "fails"},
        {"weight", "2 KG", "2000 g"},
        {"span", "2 s", "2 sec"},
        {"span", "1 min", "60 sec"},
        // arrays of characters: bare, quoted, bit strings
        {"std_logic_vector", "0101", "\"0101\" [0 to]"},
        {"std_logic_vector", "\"0101\"", "\"0101\" [0 to]"},
        {"std_logic_vector", "b\"0101\"", "\"0101\" [0 to]"},
        {"std_logic_vector", "x\"A5\"", "\"10100101\" [0 to]"},
        {"std_logic_vector", "8X\"F\"", "\"00001111\" [0 to]"},
        {"std_logic_vector", "(0, 1)", "fails"},
        {"std_logic_vector", "01 01", "fails"},
        {"std_logic_vector", "x\"G\"", "fails"},
        {"byte", "1", "\"1\" [0 to]"},
        {"string", "hello", "\"hello\" [0 to]"},
        {"string", "\"a\"\"b\"", "\"a\"\"b\" [0 to]"},
        {"string", "x\"41\"", "\"01000001\" [0 to]"},
        {"string", " hi ", "\" hi \" [0 to]"},
        {"string", "", "\"\" [0 to]"},
        {"letters", "x", "'x'"},
        // other arrays: positional aggregates, elements by their own grammar
        {"int_vec", "(1, 2, 3)", "(1,2,3) [0 to]"},
        {"int_vec", " (-1,16#A#) ", "(-1,10) [0 to]"},
        {"int_vec", "1, 2", "fails"},
        {"int_vec", "()", "fails"},
        {"int_vec", "(1, x)", "fails"},
        {"time_vec", "(1 ns, 2ps)", "(1000000 fs,2000 fs) [0 to]"},
        {"pairs", "((1, 0), (2, '1'))", "((1,'0'),(2,'1')) [0 to]"},
        {"matrix", "((0, 1), (1, 0))", "fails"},
        // records
        {"pair", "(1, '0')", "(1,'0')"},
        {"pair", "(-3,1)", "(-3,'1')"},
        {"pair", "(1)", "fails"},
        {"pair", "(1, 0, 1)", "fails"},
        {"pair", "1, 0", "fails"},
        {"ptr", "1", "fails"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each bad row, named by
    // the streamed type and text.
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.type, c.text), c.expected) << c.type << " " << c.text;
}

TEST(GenericValue, ArraysTakeTheirStartFromTheCallback) {
    // Supplies left bound 7 and a descending direction whatever type it is asked about. The text
    // then fixes the length: 10 has two elements, at indices 7 and 6.
    const auto downto = [](sema::TypeId) {
        return std::optional{std::pair<int64_t, Dir>{7, Dir::Downto}};
    };
    // An empty result means the start is not known, and the array falls back to 0 and ascending,
    // as with no callback.
    const auto unknown = [](sema::TypeId) { return std::optional<std::pair<int64_t, Dir>>{}; };
    EXPECT_EQ(parsed("std_logic_vector", "10", downto), "\"10\" [7 downto]");
    EXPECT_EQ(parsed("int_vec", "(4)", downto), "(4) [7 downto]");
    EXPECT_EQ(parsed("string", "ab", unknown), "\"ab\" [0 to]");
}

TEST(GenericValue, FailuresNameTheTextTheTypeAndWhatToWrite) {
    const Fixture& f = fixture();
    // A text that parses by mistake gives "parsed", which equals none of the expected messages, so
    // its row fails.
    const auto message = [&](std::string_view type, std::string_view text) {
        auto r = parse_generic_value(f.design.db, f.type(type), text, {});
        return r ? std::string("parsed") : r.error();
    };
    struct Case {
        const char* type;
        const char* text;
        const char* message;
    };
    // The advice depends on the type. BIT lists its two literals and CHARACTER only its first
    // three, and the note on quotes is absent for BOOLEAN, which has no character literals. WEIGHT
    // builds its example from its own unit g. Array types describe the element: int_vec says an
    // integer, time_vec a number and a unit, and pairs only a value of its type.
    const Case cases[] = {
        {"natural", "abc",
         "`abc` is not a value of type NATURAL: give an integer, such as 42, -7, 1_000, 1e3 or "
         "16#FF#"},
        {"bit", "2",
         "`2` is not a value of type BIT: give one of '0', '1' (a character literal also without "
         "its quotes)"},
        {"boolean", "yes", "`yes` is not a value of type BOOLEAN: give one of false, true"},
        {"character", "ab",
         "`ab` is not a value of type CHARACTER: give one of its literals, such as nul, soh, stx "
         "(a character literal also without its quotes)"},
        {"real", "x",
         "`x` is not a value of type REAL: give a number, such as 1.5, -0.25, 2.0e-3, 16#F.8# or "
         "2"},
        {"time", "10",
         "`10` is not a value of type TIME: give a number and a unit, such as 20 ns, 20ns or 1.5 "
         "us "
         "(the units: fs, ps, ns, us, ms, sec, min, hr)"},
        {"weight", "3",
         "`3` is not a value of type WEIGHT: give a number and a unit, such as 10 g, 10g or 1.5 g "
         "(the units: g, kg)"},
        {"pair", "1",
         "`1` is not a value of type PAIR: give a positional aggregate with a value for each "
         "field, "
         "in order, such as (1, '0')"},
        {"matrix", "0",
         "`0` is not a value of type MATRIX: a generic of a multidimensional array type cannot be "
         "set "
         "on the command line; give it a default value in the design"},
        {"byte", "2",
         "`2` is not a value of type BYTE: give its elements as they are (0101) or in double "
         "quotes "
         "(\"0101\"), or a bit string literal (x\"A5\", b\"0101\", o\"17\", 8x\"F\")"},
        {"string", "x\"1_\"",
         "`x\"1_\"` is not a value of type STRING: give its elements as they are (0101) or in "
         "double quotes (\"0101\"), or a bit string literal (x\"A5\", b\"0101\", o\"17\", "
         "8x\"F\")"},
        {"letters", "z",
         "`z` is not a value of type LETTERS: give one of 'x', 'y' (a character literal also "
         "without its quotes)"},
        {"int_vec", "1",
         "`1` is not a value of type INT_VEC: give a positional aggregate of its elements, such as "
         "(a, b, c), each an integer"},
        {"time_vec", "1",
         "`1` is not a value of type TIME_VEC: give a positional aggregate of its elements, such "
         "as "
         "(a, b, c), each a number and a unit"},
        {"pairs", "1",
         "`1` is not a value of type PAIRS: give a positional aggregate of its elements, such as "
         "(a, b, c), each a value of its type"},
        {"ptr", "1",
         "`1` is not a value of type PTR: a generic of this type cannot be set on the command "
         "line; "
         "give it a default value in the design"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message(c.type, c.text), c.message) << c.type << " " << c.text;
}

TEST(GenericValue, AbstractLiterals) {
    using K = AbstractLiteral::Kind;
    // The third field is a double for both kinds and is not read for None. 16#F.8# is 15 + 8/16 =
    // 15.5. A sign is not part of an abstract literal, so -1 is None here although the integer
    // type accepts -7.
    const std::tuple<const char*, K, double> literals[] = {
        {"42", K::Integer, 42},     {"2#101#", K::Integer, 5}, {"1.5", K::Real, 1.5},
        {"16#F.8#", K::Real, 15.5}, {"1.", K::None, 0},        {"1.e3", K::None, 0},
        {"-1", K::None, 0},         {"1 0", K::None, 0},       {"x1", K::None, 0},
    };
    for (const auto& [text, kind, value] : literals) {
        const AbstractLiteral lit = parse_abstract_literal_text(text);
        EXPECT_EQ(lit.kind, kind) << text;
        if (kind == K::Integer) {
            EXPECT_EQ(static_cast<double>(lit.integer), value) << text;
        }
        // Exact comparison works because 1.5 and 15.5 have exact binary forms; a row such as 0.1
        // would depend on rounding.
        if (kind == K::Real) {
            EXPECT_EQ(lit.real, value) << text;
        }
    }
}

}  // namespace
}  // namespace vexa::sim
