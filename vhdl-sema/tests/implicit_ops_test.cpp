#include <gtest/gtest.h>

#include "vhdl-sema/tests/expr_probe.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;
using Lines = std::vector<std::string>;

Lines cat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Lines equality(const std::string& t) {
    return {"\"=\" (" + t + ", " + t + ") return BOOLEAN", "\"/=\" (" + t + ", " + t + ") return BOOLEAN"};
}
Lines ordering(const std::string& t) {
    Lines out = equality(t);
    for (const char* op : {"<", "<=", ">", ">="})
        out.push_back(fmt::format("\"{}\" ({}, {}) return BOOLEAN", op, t, t));
    out.push_back(fmt::format("minimum ({}, {}) return {}", t, t, t));
    out.push_back(fmt::format("maximum ({}, {}) return {}", t, t, t));
    return out;
}
Lines logical(const std::string& t) {
    Lines out;
    for (const char* op : {"and", "or", "nand", "nor", "xor", "xnor"})
        out.push_back(fmt::format("\"{}\" ({}, {}) return {}", op, t, t, t));
    out.push_back(fmt::format("\"not\" ({}) return {}", t, t));
    return out;
}
Lines array_of(const std::string& t, const std::string& e) {
    return {fmt::format("minimum ({}) return {}", t, e), fmt::format("maximum ({}) return {}", t, e),
            fmt::format("\"&\" ({}, {}) return {}", t, t, t), fmt::format("\"&\" ({}, {}) return {}", t, e, t),
            fmt::format("\"&\" ({}, {}) return {}", e, t, t), fmt::format("\"&\" ({}, {}) return {}", e, e, t)};
}
Lines logical_array(const std::string& t, const std::string& e) {
    Lines out;
    for (const char* op : {"and", "or", "nand", "nor", "xor", "xnor"}) {
        out.push_back(fmt::format("\"{}\" ({}, {}) return {}", op, t, t, t));
        out.push_back(fmt::format("\"{}\" ({}, {}) return {}", op, t, e, t));
        out.push_back(fmt::format("\"{}\" ({}, {}) return {}", op, e, t, t));
        out.push_back(fmt::format("\"{}\" ({}) return {}", op, t, e));
    }
    out.push_back(fmt::format("\"not\" ({}) return {}", t, t));
    for (const char* op : {"sll", "srl", "sla", "sra", "rol", "ror"})
        out.push_back(fmt::format("\"{}\" ({}, INTEGER) return {}", op, t, t));
    return out;
}
Lines to_string(const std::string& t) {
    return {"to_string (" + t + ") return STRING"};
}

struct InventoryCase {
    const char* type;
    VhdlVersion version;  // of the design; STANDARD is analysed at 2008 below 2019
    Lines expected;
};

class ImplicitInventory : public ::testing::TestWithParam<InventoryCase> {};

TEST_P(ImplicitInventory, ExactOperations) {
    const InventoryCase& c = GetParam();
    testing::ExprProbe probe(c.version,
                             "type ft is file of integer;\n"
                             "type vt is file of bit_vector;\n"
                             "type rv is array (natural range <>) of real;\n"
                             "type ac is access integer;");
    EXPECT_TRUE(probe.declaration_lines().empty());
    bool in_standard = std::string_view(c.type) != "ft" && std::string_view(c.type) != "vt" &&
                       std::string_view(c.type) != "rv" && std::string_view(c.type) != "ac";
    RegionId region = in_standard ? *probe.db().standard_types.standard_region : probe.package_region();
    testing::expect_lines(testing::implicit_inventory(probe.db(), region, c.type), c.expected);
}

const Lines kIntegerArith = {
    "\"+\" (INTEGER, INTEGER) return INTEGER", "\"-\" (INTEGER, INTEGER) return INTEGER",
    "\"*\" (INTEGER, INTEGER) return INTEGER", "\"/\" (INTEGER, INTEGER) return INTEGER",
    "\"mod\" (INTEGER, INTEGER) return INTEGER", "\"rem\" (INTEGER, INTEGER) return INTEGER",
    "\"+\" (INTEGER) return INTEGER", "\"-\" (INTEGER) return INTEGER",
    "\"abs\" (INTEGER) return INTEGER", "\"**\" (INTEGER, INTEGER) return INTEGER"};
const Lines kRealArith = {
    "\"+\" (REAL, REAL) return REAL", "\"-\" (REAL, REAL) return REAL",
    "\"*\" (REAL, REAL) return REAL", "\"/\" (REAL, REAL) return REAL",
    "\"+\" (REAL) return REAL", "\"-\" (REAL) return REAL", "\"abs\" (REAL) return REAL",
    "\"**\" (REAL, INTEGER) return REAL"};
const Lines kTimeArith = {
    "\"+\" (TIME, TIME) return TIME", "\"-\" (TIME, TIME) return TIME",
    "\"mod\" (TIME, TIME) return TIME", "\"rem\" (TIME, TIME) return TIME",
    "\"+\" (TIME) return TIME", "\"-\" (TIME) return TIME", "\"abs\" (TIME) return TIME",
    "\"*\" (TIME, INTEGER) return TIME", "\"*\" (INTEGER, TIME) return TIME",
    "\"/\" (TIME, INTEGER) return TIME", "\"*\" (TIME, REAL) return TIME",
    "\"*\" (REAL, TIME) return TIME", "\"/\" (TIME, REAL) return TIME",
    "\"/\" (TIME, TIME) return UNIVERSAL_INTEGER"};
const Lines kBitMatching = {"\"??\" (BIT) return BOOLEAN",   "\"?=\" (BIT, BIT) return BIT",
                            "\"?/=\" (BIT, BIT) return BIT", "\"?<\" (BIT, BIT) return BIT",
                            "\"?<=\" (BIT, BIT) return BIT", "\"?>\" (BIT, BIT) return BIT",
                            "\"?>=\" (BIT, BIT) return BIT"};
const Lines kFileOps93 = {"file_open (FT, STRING, FILE_OPEN_KIND)",
                          "file_open (FILE_OPEN_STATUS, FT, STRING, FILE_OPEN_KIND)",
                          "file_close (FT)", "read (FT, INTEGER)", "write (FT, INTEGER)",
                          "endfile (FT) return BOOLEAN"};
const Lines kFileOps08 = {"file_open (FT, STRING, FILE_OPEN_KIND)",
                          "file_open (FILE_OPEN_STATUS, FT, STRING, FILE_OPEN_KIND)",
                          "file_close (FT)", "read (FT, INTEGER)", "write (FT, INTEGER)",
                          "flush (FT)", "endfile (FT) return BOOLEAN"};
const Lines kFileOps19 = {"file_open (FT, STRING, FILE_OPEN_KIND)",
                          "file_open (FILE_OPEN_STATUS, FT, STRING, FILE_OPEN_KIND)",
                          "file_open (FT, STRING, FILE_OPEN_KIND) return FILE_OPEN_STATUS",
                          "file_close (FT)", "read (FT, INTEGER)", "write (FT, INTEGER)",
                          "flush (FT)", "endfile (FT) return BOOLEAN", "file_rewind (FT)",
                          "file_seek (FT, INTEGER, FILE_ORIGIN_KIND)",
                          "file_truncate (FT, INTEGER, FILE_ORIGIN_KIND)",
                          "file_mode (FT) return FILE_OPEN_KIND",
                          "file_position (FT, FILE_ORIGIN_KIND) return INTEGER",
                          "file_size (FT) return INTEGER", "file_canseek (FT) return BOOLEAN",
                          "file_state (FT) return FILE_OPEN_STATE"};

INSTANTIATE_TEST_SUITE_P(
    Types, ImplicitInventory,
    ::testing::Values(
        InventoryCase{"boolean", VhdlVersion::Vhdl2008,
                      cat({ordering("BOOLEAN"), logical("BOOLEAN"), to_string("BOOLEAN")})},
        InventoryCase{"bit", VhdlVersion::Vhdl1993,
                      cat({ordering("BIT"), logical("BIT"), kBitMatching, to_string("BIT")})},
        InventoryCase{"character", VhdlVersion::Vhdl2019,
                      cat({ordering("CHARACTER"), to_string("CHARACTER")})},
        InventoryCase{"integer", VhdlVersion::Vhdl2008,
                      cat({ordering("INTEGER"), kIntegerArith, to_string("INTEGER")})},
        InventoryCase{"real", VhdlVersion::Vhdl2008,
                      cat({ordering("REAL"), kRealArith, to_string("REAL"),
                           {"to_string (REAL, NATURAL) return STRING",
                            "to_string (REAL, STRING) return STRING"}})},
        InventoryCase{"time", VhdlVersion::Vhdl2019,
                      cat({ordering("TIME"), kTimeArith, to_string("TIME"),
                           {"to_string (TIME, TIME) return STRING"}})},
        InventoryCase{"string", VhdlVersion::Vhdl2019,
                      cat({ordering("STRING"), array_of("STRING", "CHARACTER")})},
        InventoryCase{"bit_vector", VhdlVersion::Vhdl2002,
                      cat({ordering("BIT_VECTOR"), array_of("BIT_VECTOR", "BIT"),
                           logical_array("BIT_VECTOR", "BIT"),
                           {"\"?=\" (BIT_VECTOR, BIT_VECTOR) return BIT",
                            "\"?/=\" (BIT_VECTOR, BIT_VECTOR) return BIT"},
                           to_string("BIT_VECTOR")})},
        InventoryCase{"boolean_vector", VhdlVersion::Vhdl2008,
                      cat({ordering("BOOLEAN_VECTOR"), array_of("BOOLEAN_VECTOR", "BOOLEAN"),
                           logical_array("BOOLEAN_VECTOR", "BOOLEAN")})},
        InventoryCase{"boolean_vector", VhdlVersion::Vhdl2019,
                      cat({ordering("BOOLEAN_VECTOR"), array_of("BOOLEAN_VECTOR", "BOOLEAN"),
                           logical_array("BOOLEAN_VECTOR", "BOOLEAN"),
                           to_string("BOOLEAN_VECTOR")})},
        InventoryCase{"rv", VhdlVersion::Vhdl2008, cat({equality("RV"), array_of("RV", "REAL")})},
        InventoryCase{"rv", VhdlVersion::Vhdl2019,
                      cat({ordering("RV"), array_of("RV", "REAL"), to_string("RV")})},
        InventoryCase{"ac", VhdlVersion::Vhdl2008, cat({equality("AC"), {"deallocate (AC)"}})},
        InventoryCase{"ft", VhdlVersion::Vhdl1993, kFileOps93},
        InventoryCase{"ft", VhdlVersion::Vhdl2008, kFileOps08},
        InventoryCase{"ft", VhdlVersion::Vhdl2019, kFileOps19},
        InventoryCase{"vt", VhdlVersion::Vhdl2008,
                      {"file_open (VT, STRING, FILE_OPEN_KIND)",
                       "file_open (FILE_OPEN_STATUS, VT, STRING, FILE_OPEN_KIND)",
                       "file_close (VT)", "read (VT, BIT_VECTOR)", "read (VT, BIT_VECTOR, NATURAL)",
                       "write (VT, BIT_VECTOR)", "flush (VT)", "endfile (VT) return BOOLEAN"}}));

TEST(StandardAdditions, EdgeFunctionsStringConversionsAndVersionGates) {
    testing::ExprProbe probe(VhdlVersion::Vhdl2008);
    Db& db = probe.db();
    RegionId standard = *db.standard_types.standard_region;
    Lines edges;
    for (const char* name : {"rising_edge", "falling_edge", "to_hstring", "to_bstring"})
        for (DeclId d : db.regions[standard].lookup(*db.symbols.lookup(name)))
            edges.push_back(testing::render_subprogram(db, d));
    testing::expect_lines(edges, {"rising_edge (BIT) return BOOLEAN",
                                  "rising_edge (BOOLEAN) return BOOLEAN",
                                  "falling_edge (BIT) return BOOLEAN",
                                  "falling_edge (BOOLEAN) return BOOLEAN",
                                  "to_hstring (BIT_VECTOR) return STRING",
                                  "to_bstring (BIT_VECTOR) return STRING"});
    // The types declared before STRING have their operations after those of the universal
    // types; STRING's follow its declaration at once.
    auto first_op = [&](std::string_view type) {
        Symbol eq = *db.symbols.lookup("\"=\"");
        for (DeclId d : db.regions[standard].lookup(eq))
            if (base_type(db, db.decls[db.decls[d].as<SubprogramData>().params[0]].as<ObjectData>().type) ==
                base_type(db, *testing::ExprProbe::find_type(db, standard, type)))
                return d.value;
        return UINT32_MAX;
    };
    EXPECT_LT(first_op("universal_integer"), first_op("boolean"));
    EXPECT_LT(first_op("string"), first_op("boolean"));

    // Names of later versions are hidden from older files.
    struct Gate {
        const char* expr;
        const char* type;
        VhdlVersion version;
        bool visible;
    } gates[] = {{"(others => true)", "boolean_vector(0 to 1)", VhdlVersion::Vhdl2002, false},
                 {"ascending", "", VhdlVersion::Vhdl2008, false},
                 {"ascending", "", VhdlVersion::Vhdl2019, true},
                 {"file_origin_begin", "", VhdlVersion::Vhdl2008, false},
                 {"file_origin_begin", "", VhdlVersion::Vhdl2019, true},
                 {"read_mode", "", VhdlVersion::Vhdl1993, true},
                 {"0", "integer_vector(0 to 1)", VhdlVersion::Vhdl1993, false}};
    for (const Gate& g : gates) {
        testing::ExprProbe p(g.version);
        auto r = p.analyze(g.expr, g.type);
        bool undeclared = !r.messages.empty() && r.messages[0].find("is not declared") != std::string::npos;
        EXPECT_EQ(!undeclared, g.visible) << g.expr << " " << int(g.version) << " "
                                          << fmt::format("{}", fmt::join(r.messages, "; "));
    }
}

}  // namespace
}  // namespace vexa::sema
