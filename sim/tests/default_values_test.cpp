// The default values of the shown signals' subtypes, in their kernel bytes.

#include "sim/default_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/signal_bytes.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

// Each signal starts with a value other than its subtype's default, so a table filled from the
// initial values would fail. For example n starts at 7, but its subtype begins at 3.
const char* kDesign = R"(
library ieee;
use ieee.std_logic_1164.all;
entity inner is
  generic (hi : integer);
  port (p : in std_logic_vector(hi downto 0));
end entity;
architecture a of inner is
  signal down : integer range hi + 4 downto 0 := 1;
begin
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  type rec is record n : integer range 3 to 9; b : bit; l : std_logic; end record;
  type recs is array (0 to 1) of rec;
  subtype small is integer range 3 to 9;
  signal l : std_logic := '1';
  signal n : small := 7;
  signal v : std_logic_vector(3 downto 0) := "1010";
  signal r : rec := (5, '1', '0');
  signal rs : recs := (others => (8, '1', '1'));
  signal t : time := 5 ns;
  signal x01s : X01 := '1';
begin
  u : entity work.inner generic map (hi => 2) port map (p => v(2 downto 0));
end architecture;
)";

// Reads one 8-byte word. at is a byte offset, not a word number, so the second field of a record
// is at 8. Nothing here checks the range, which is why the tests assert the size first.
uint64_t word(std::span<const uint8_t> bytes, size_t at) {
    return load_image_word(bytes.data() + at);
}

TEST(SignalDefaults, TheSubtypeDefaultInTheSignalsBytes) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    // The flag after the text is false here; HiddenRowsHaveNone passes true for the same design
    // and gets no defaults.
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd", kDesign, false, sema::VhdlVersion::Vhdl2008));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, "t", {});
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const SignalDefaults table = signal_default_values(*r);
    const kernel::KernelState& state = r->kernel->state;
    // Finds a signal by its full path and copies its slice of the table, after checking that the
    // slice is as long as the signal's representation. An unknown name fails the test and gives an
    // empty vector, so the size assertions further down stop before a word is read past the end.
    auto bytes_of = [&](std::string_view name) {
        for (const SignalRow& row : r->signal_rows)
            if (kernel::signal_name(state, row.signal) == name) {
                std::span<const uint8_t> b = table.of(row.signal);
                EXPECT_EQ(b.size(), row.repr.byte_size()) << name;
                return std::vector<uint8_t>(b.begin(), b.end());
            }
        ADD_FAILURE() << "no signal " << name;
        return std::vector<uint8_t>{};
    };
    // std_ulogic's positions: 'U' 0, 'X' 1, '0' 2, '1' 3.
    EXPECT_EQ(bytes_of("/t/l"), std::vector<uint8_t>{0});
    EXPECT_EQ(bytes_of("/t/v"), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(bytes_of("/t/x01s"), std::vector<uint8_t>{1});  // X01's left is 'X'
    const std::vector<uint8_t> n = bytes_of("/t/n");
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(word(n, 0), 3u);
    const std::vector<uint8_t> t = bytes_of("/t/t");
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(word(t, 0), static_cast<uint64_t>(INT64_MIN));  // time'left
    // A record as one signal of words, and an array of records: every element its own default.
    const std::vector<uint8_t> rec = bytes_of("/t/r");
    // Three fields of 8 bytes each: n at 0, b at 8 and l at 16. A std_logic signal on its own
    // takes one byte, but inside this record it fills a word.
    ASSERT_EQ(rec.size(), 24u);
    EXPECT_EQ(word(rec, 0), 3u);
    EXPECT_EQ(word(rec, 8), 0u);   // '0'
    EXPECT_EQ(word(rec, 16), 0u);  // 'U'
    const std::vector<uint8_t> rs = bytes_of("/t/rs");
    ASSERT_EQ(rs.size(), 48u);
    EXPECT_EQ(word(rs, 0), 3u);
    // The second record starts after the three words of the first, at 24.
    EXPECT_EQ(word(rs, 24), 3u);
    // Bounds that name a generic are evaluated in the instance: hi + 4 = 6.
    const std::vector<uint8_t> down = bytes_of("/t/u/down");
    ASSERT_EQ(down.size(), 8u);
    // The default is the left bound, so a descending range gives its highest value, 6, and not 0.
    EXPECT_EQ(word(down, 0), 6u);
    // The reported size must cover at least the stored bytes.
    EXPECT_GE(table.size_bytes(), table.bytes.size());
}

TEST(SignalDefaults, HiddenRowsHaveNone) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd", kDesign, true, sema::VhdlVersion::Vhdl2008));
    ElabResult r = elaborate(design, "t", {});
    ASSERT_TRUE(r);
    const SignalDefaults table = signal_default_values(*r);
    EXPECT_TRUE(table.bytes.empty());
    // A row without a default still gets an answer from of(): an empty span.
    for (const SignalRow& row : r->signal_rows) EXPECT_TRUE(table.of(row.signal).empty());
}

}  // namespace
}  // namespace vexa::sim
