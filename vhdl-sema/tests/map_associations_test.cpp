// Generic and port maps of component instantiations and block headers.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/map_associations.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/parser.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

struct MapCase {
    const char* name;
    VhdlVersion version;
    const char* statements;  // the architecture's statements
    std::vector<std::string> want;
};

// An entity with ports of every mode, components to instantiate, and conversion functions.
constexpr const char* kPrelude =
    "entity top is\n"
    "  port (pi : in bit; po : out bit; pio : inout bit; pb : buffer bit);\n"
    "end;\n"
    "architecture a of top is\n"
    "  component c is\n"
    "    generic (width : integer := 1);\n"
    "    port (i : in bit; o : out bit; io : inout bit; b : buffer bit);\n"
    "  end component;\n"
    "  component v is\n"
    "    port (ov : out bit_vector; iv : in bit_vector(7 downto 0));\n"
    "  end component;\n"
    "  subtype byte is bit_vector(7 downto 0);\n"
    "  function to_int(x : bit_vector) return integer is begin return 0; end;\n"
    "  function to_int8(x : byte) return integer is begin return 0; end;\n"
    "  function to_bit(x : integer) return bit is begin return '0'; end;\n"
    "  function inv(x : bit_vector) return bit_vector is begin return not x; end;"
    "  signal s, t : bit;\n"
    "  signal n : integer;\n"
    "  signal w : bit_vector(7 downto 0);\n"
    "begin\n";

class PortMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(PortMaps, Lines) {
    const MapCase& c = GetParam();
    AnalysisHarness h(c.version);
    std::string text = std::string(kPrelude) + c.statements + "end;\n";
    h.add("t.vhd", text, "work", c.version);
    expect_lines(h.rendered(), c.want);
}

constexpr auto k93 = VhdlVersion::Vhdl1993;
constexpr auto k02 = VhdlVersion::Vhdl2002;
constexpr auto k08 = VhdlVersion::Vhdl2008;

const MapCase kMapCases[] = {
    {"Accepted", k08, "  u : c generic map (width => 8) port map (s, t, pio, pb);\n", {}},
    {"AssociatedTwice", k08, "  u : c port map (i => s, i => t);\n",
     {"t.vhd:20:27: error[association] `i` is associated more than once [LRM 6.5.7.1]"}},
    {"NoSuchFormal", k08, "  u : c port map (q => s);\n",
     {"t.vhd:20:19: error[association] there is no generic or port named `q` [LRM 6.5.7]"}},
    {"TooManyPositionalActuals", k08, "  u : c port map (s, t, s, t, s);\n",
     {"t.vhd:20:31: error[association] this actual has no formal: the unit has 4 formals (help: "
      "remove the extra actuals, or name the formals they belong to) [LRM 6.5.7]"}},
    {"InFromOutPortBefore2008", k02, "  u : c port map (i => po, o => t, io => pio, b => pb);\n",
     {"t.vhd:20:19: error[association] port `i` of mode in cannot be associated with a port of "
      "mode out [LRM 6.5.6.3]"}},
    {"InFromOutPortIn2008", k08, "  u : c port map (i => po, o => t, io => pio, b => pb);\n",
     {}},
    {"InoutFromBufferIn1993", k93, "  u : c port map (i => pi, o => po, io => pb, b => pb);\n",
     {"t.vhd:20:37: error[association] port `io` of mode inout cannot be associated with a port "
      "of mode buffer [LRM 6.5.6.3]"}},
    {"InoutFromBufferIn2002", k02, "  u : c port map (i => pi, o => po, io => pb, b => pb);\n",
     {}},
    {"ConversionOfInPortRefused", k08, "  u : v port map (to_int(iv) => n, ov => w);\n",
     {"t.vhd:20:19: error[association] `iv` is a port of mode in: a conversion in the formal "
      "part is only for a port of mode out, inout, buffer or linkage (help: convert the actual "
      "instead: `iv => conversion(actual)`) [LRM 6.5.7.1]"}},
    {"ConversionOfUnconstrainedOutPort", k08, "  u : v port map (to_int(ov) => n, iv => w);\n",
     {"t.vhd:20:19: error[association] the conversion of an unconstrained port must take a "
      "constrained array subtype (help: give the function's parameter (or the type conversion) "
      "a constrained subtype; the port takes its index range from it) [LRM 5.3.2.2]"}},
    // An array actual gives the port its range: refused, but --compat may accept it.
    {"ConversionOfUnconstrainedOutPortToArray", k08, "  u : v port map (inv(ov) => w, iv => w);\n",
     {"t.vhd:20:19: error[unconstrained-port-conversion] the conversion of an unconstrained port "
      "must take a constrained array subtype (help: give the function's parameter (or the type "
      "conversion) a constrained subtype; the port takes its index range from it; or run with "
      "--compat, which accepts it and simulates it as written) [LRM 5.3.2.2]"}},
    {"ConversionWithConstrainedParameter", k08,
     "  u : v port map (to_int8(ov) => n, iv => w);\n", {}},
    {"AggregateForOutPort", k08, "  u : c port map (i => s, o => (s, t));\n",
     {"t.vhd:20:32: error[association] the actual of output port `o` is a signal name, not an "
      "aggregate (help: associate its elements one by one, such as `o(1) => a, o(0) => b`, or "
      "give it a signal of its type) [LRM 6.5.7.1]"}},
    {"PartsOfAFormal", k08, "  u : v port map (ov(7 downto 4) => w(3 downto 0), ov(3 downto 0) "
                           "=> w(7 downto 4), iv => w);\n",
     {}},
    {"NonStaticActualBefore2008", k02, "  u : c port map (i => w(n));\n",
     {"t.vhd:20:19: error[association] before VHDL-2008 the actual of port `i` is a static signal "
      "name or a globally static expression [LRM 6.5.6.3]"}},
    {"NonStaticActualIn2008", k08, "  u : c port map (i => w(n));\n", {}},
    {"OpenActual", k08, "  u : c port map (i => s, o => OPEN);\n", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, PortMaps, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ConcurrentPart* arch_part(AnalysisHarness& h) {
    Db& db = h.db();
    auto lib = *h.library("work");
    auto arch = library_architecture(db, db.libraries[lib], intern_identifier(db, "top"),
                                     intern_identifier(db, "a"));
    return arch ? statement_part(db, *arch) : nullptr;
}

TEST(GenericMaps, TypeGenericsAreLeftToTheInstantiation) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity g is generic (type t; n : integer := 1); end;\narchitecture a of g is begin end;\n"
          "entity top is end;\narchitecture a of top is\nbegin\n"
          "  u : entity work.g generic map (t => bit, n => 2);\nend;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = nullptr;
    Db& db = h.db();
    // The architecture of `top`: the only one with a statement (the instance's copy of `g`'s
    // architecture comes later and has none).
    for (uint32_t i = db.decls.size(); i-- > 0 && !part;)
        if (db.decls[DeclId(i)].get_if<ArchitectureData>())
            if (const ConcurrentPart* p = statement_part(db, DeclId(i)); p && !p->statements.empty())
                part = p;
    ASSERT_NE(part, nullptr);
    const ConcInstance* u = part->statements[0].get_if<ConcInstance>();
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->generic_map.size(), 1u);
    EXPECT_EQ(db.text(db.decls[u->generic_map[0].formal].name), "n");
}

// The type a generic type's actual gives, analysed from the value of a constant declaration.
std::optional<TypeId> generic_type_actual(AnalysisHarness& h, std::string_view actual,
                                          std::vector<std::string>& messages) {
    Design& design = h.design();
    std::string text = fmt::format("package q is constant c : integer := {}; end;\n", actual);
    FileId file = register_file(design, "actual.vhd", text, false);
    auto record = std::make_shared<SourceRecord>();
    record->text = design.files.text(file);
    record->tree = syntax::parse_design_file(*record->text, VhdlVersion::Vhdl2008, {}, false).tree;
    record->file = file;
    Analyzer a(h.db(), {}, file, *h.library("work"), VhdlVersion::Vhdl2008);
    a.file_tree = record;
    a.region = new_region(h.db(), RegionKind::Root, kRootRegion);
    add_use_entry(h.db(), a.region, UseEntry::of_region(*h.db().standard_types.standard_region));
    std::optional<TypeId> out;
    for (uint32_t i = 0; i < record->tree.nodes.size(); ++i)
        if (record->tree.nodes[i].kind == syntax::NodeKind::ConstantDecl) {
            std::optional<syntax::NodeRef> value;
            for (auto c : record->node(i).children()) value = c;
            out = analyze_generic_type_actual(a, *value);
        }
    for (const auto& [f, d] : a.diagnostics) messages.push_back(d.message);
    return out;
}

TEST(GenericTypeActuals, MarksAndConstrainedArrays) {
    AnalysisHarness h;
    Db& db = h.db();
    std::vector<std::string> messages;
    auto plain = generic_type_actual(h, "integer", messages);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, *db.standard_types.integer);
    auto constrained = generic_type_actual(h, "integer_vector(0 to 3)", messages);
    ASSERT_TRUE(constrained);
    const SubtypeDef* sub = db.types[*constrained].get_if<SubtypeDef>();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->constraint.kind, ConstraintKind::Index);
    EXPECT_TRUE(db.text(db.types[*constrained].name).empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(generic_type_actual(h, "nosuch", messages));
    EXPECT_EQ(messages.size(), 1u);
}

TEST(PortMaps, RecordsPerFormal) {
    AnalysisHarness h;
    h.add("t.vhd", std::string(kPrelude) +
                       "  u1 : v port map (ov(7 downto 4) => w(3 downto 0), ov(3 downto 0) => "
                       "w(7 downto 4), iv => w);\n"
                       "  u2 : c port map (i => s, o => open);\n"
                       "end;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = arch_part(h);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 2u);
    const ConcInstance* u1 = part->statements[0].get_if<ConcInstance>();
    ASSERT_NE(u1, nullptr);
    ASSERT_EQ(u1->port_map.size(), 2u);
    EXPECT_EQ(u1->port_map[0].elements.size(), 2u);
    EXPECT_EQ(u1->port_map[0].element_inertial.size(), 2u);
    EXPECT_TRUE(u1->port_map[0].actual.has_value());
    const ConcInstance* u2 = part->statements[1].get_if<ConcInstance>();
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ(u2->unit.kind, InstantiatedUnitKind::Component);
    ASSERT_EQ(u2->port_map.size(), 2u);
    EXPECT_FALSE(u2->port_map[1].actual.has_value());
}

}  // namespace
}  // namespace vexa::sema::testing
