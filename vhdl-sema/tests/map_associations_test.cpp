// Generic and port maps of component instantiations and block headers.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/concurrent.h"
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
    {"TooManyPositionalIsSilent", k08, "  u : c port map (s, t, s, t, s);\n", {}},
    {"InFromOutPortBefore2008", k02, "  u : c port map (i => po, o => t, io => pio, b => pb);\n",
     {"t.vhd:20:9: error[association] port `i` of mode in cannot be associated with a port of "
      "mode out [LRM 6.5.6.3]"}},
    {"InFromOutPortIn2008", k08, "  u : c port map (i => po, o => t, io => pio, b => pb);\n",
     {}},
    {"InoutFromBufferIn1993", k93, "  u : c port map (i => pi, o => po, io => pb, b => pb);\n",
     {"t.vhd:20:9: error[association] port `io` of mode inout cannot be associated with a port "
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
     {"t.vhd:20:9: error[association] before VHDL-2008 the actual of port `i` is a static signal "
      "name or a globally static expression [LRM 6.5.6.3]"}},
    {"NonStaticActualIn2008", k08, "  u : c port map (i => w(n));\n", {}},
    {"OpenActual", k08, "  u : c port map (i => s, o => OPEN);\n", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, PortMaps, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ConcurrentPart* arch_part(AnalysisHarness& h) {
    Db& db = h.db();
    auto lib = *h.library("work");
    auto it = db.libraries[lib].architectures.find(
        {intern_identifier(db, "top"), intern_identifier(db, "a")});
    return it == db.libraries[lib].architectures.end() ? nullptr
                                                        : statement_part(db, it->second);
}

TEST(PortMaps, RecordsPerFormal) {
    AnalysisHarness h;
    h.add("t.vhd", std::string(kPrelude) +
                       "  u1 : v port map (ov(7 downto 4) => w(3 downto 0), ov(3 downto 0) => "
                       "w(7 downto 4), iv => w);\n"
                       "  u2 : c port map (i => s, o => open);\n"
                       "  u3 : c port map (s, t, s, t, s);\n"
                       "end;\n");
    expect_lines(h.rendered(), {});
    const ConcurrentPart* part = arch_part(h);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->statements.size(), 2u);  // u3 has no port list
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
