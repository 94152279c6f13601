// The analysis cache: primitive encodings and their decoding errors, temporary names, the round
// trip of analysed designs, damaged files and the checks that make a stored analysis stale.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/adt.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "vhdl-sema/analysis_cache.h"
#include "vhdl-sema/db_fields.h"
#include "vhdl-sema/generic_records.h"

namespace vexa::sema {
namespace {

// Tests the binary form of a stored analysis, from single values up to files on disk. Primitive
// tests compare written bytes and decoding errors with fixed tables. Design tests analyse VHDL
// text, encode and decode it under one fingerprint, and compare dumps, bytes and file tables.
// Damage tests alter either the encoded bytes or the design before encoding; resealing with a
// fresh checksum lets altered bytes reach the decoder proper. Staleness tests compare a decoded
// analysis with requests that differ in one respect, and the save tests do the same work through
// real files in a folder of their own.
std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) out += fmt::format("{}{:02X}", out.empty() ? "" : " ", c);
    return out;
}

TEST(CachePrimitives, EncodingsMatchTheirByteForms) {
    struct Case {
        std::function<void(CacheWriter&)> write;
        const char* bytes;
    };
    // Unsigned values are written seven bits at a time, lowest first, with the top bit set while
    // more bytes follow: 128 has low bits 0, giving 80, then 01. Signed values are folded first so
    // that small magnitudes stay short: 0, -1, 1, -2 become 0, 1, 2, 3, and INT64_MIN becomes the
    // largest uint64_t, ten bytes long. A double is its eight IEEE bytes, lowest first, and text
    // carries its length in front.
    const std::vector<Case> cases = {
        {[](CacheWriter& w) { w.u32(0); }, "00"},
        {[](CacheWriter& w) { w.u32(127); }, "7F"},
        {[](CacheWriter& w) { w.u32(128); }, "80 01"},
        {[](CacheWriter& w) { w.u32(16383); }, "FF 7F"},
        {[](CacheWriter& w) { w.u32(16384); }, "80 80 01"},
        {[](CacheWriter& w) { w.u32(UINT32_MAX); }, "FF FF FF FF 0F"},
        {[](CacheWriter& w) { w.u64(uint64_t(1) << 63); }, "80 80 80 80 80 80 80 80 80 01"},
        {[](CacheWriter& w) { w.i64(0); }, "00"},
        {[](CacheWriter& w) { w.i64(-1); }, "01"},
        {[](CacheWriter& w) { w.i64(1); }, "02"},
        {[](CacheWriter& w) { w.i64(-2); }, "03"},
        {[](CacheWriter& w) { w.i64(INT64_MIN); }, "FF FF FF FF FF FF FF FF FF 01"},
        {[](CacheWriter& w) { w.f64(1.0); }, "00 00 00 00 00 00 F0 3F"},
        {[](CacheWriter& w) { w.text("ab"); }, "02 61 62"},
        {[](CacheWriter& w) { w.boolean(true); }, "01"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        CacheWriter w;
        cases[i].write(w);
        EXPECT_EQ(hex(w.bytes), cases[i].bytes) << "case " << i;
    }
}

// Takes int because a byte such as 0xE5 would be a narrowing error in a list of signed char.
// Appending one by one also keeps zero bytes, where a string made from a plain literal would end.
std::string bytes_of(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

TEST(CachePrimitives, ReadsValuesAndRefusesBadForms) {
    using Read = std::function<uint64_t(CacheReader&)>;
    const Read u32 = [](CacheReader& r) { return r.u32(); };
    const Read u64 = [](CacheReader& r) { return r.u64(); };
    // The cast keeps the bit pattern, so a negative result fits the table's unsigned column:
    // INT64_MIN is expected as 2^63.
    const Read i64 = [](CacheReader& r) { return static_cast<uint64_t>(r.i64()); };
    const Read f64 = [](CacheReader& r) { return static_cast<uint64_t>(r.f64()); };
    // Text and raw bytes are judged by length in bytes, not characters: C3 A9 is one character and
    // gives 2.
    const Read text = [](CacheReader& r) { return r.utf8().size(); };
    const Read raw = [](CacheReader& r) { return r.bytes().size(); };
    const Read boolean = [](CacheReader& r) { return uint64_t(r.boolean()); };
    const Read tag = [](CacheReader& r) { return uint64_t(r.option_tag()); };
    const Read count = [](CacheReader& r) { return r.count(); };
    const Read index4 = [](CacheReader& r) { return r.index(4); };
    struct Case {
        std::string input;
        Read read;
        // Empty means that the read must succeed; only then is value compared.
        std::optional<DecodeError> error;
        uint64_t value = 0;
    };
    // In the first row E5 8E 26 gives 101 + 14 * 128 + 38 * 16384 = 624485. The fifth byte of a
    // u32 has room for four bits, so 0F is accepted and 10, which would be bit 32, is not; the
    // tenth byte of a u64 has room for one. A longer form than needed, 80 00 for zero, is
    // accepted. The bound given to index is exclusive: with 4, the value 3 passes and 4 fails.
    const std::vector<Case> cases = {
        {bytes_of({0xE5, 0x8E, 0x26}), u32, {}, 624485},
        {bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), u32, {}, UINT32_MAX},
        {bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0x10}), u32, DecodeError::BadVarint},
        {bytes_of({0x80, 0x80, 0x80, 0x80, 0x80}), u32, DecodeError::BadVarint},
        {bytes_of({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), u64, {},
         uint64_t(1) << 63},
        {bytes_of({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}), u64,
         DecodeError::BadVarint},
        {bytes_of({0x80}), u32, DecodeError::EndOfInput},
        {bytes_of({0x80, 0x00}), u32, {}, 0},
        {bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), i64, {},
         uint64_t(INT64_MIN)},
        {bytes_of({4}), i64, {}, 2},
        {std::string(7, '\0'), f64, DecodeError::EndOfInput},
        {bytes_of({5, 'a'}), text, DecodeError::EndOfInput},
        {bytes_of({2, 0xC3, 0x28}), text, DecodeError::BadUtf8},
        {bytes_of({2, 0xC3, 0xA9}), text, {}, 2},
        {bytes_of({0}), text, {}, 0},
        {bytes_of({3, 0xFF, 0x00, 0xC3}), raw, {}, 3},
        {bytes_of({2}), boolean, DecodeError::BadBool},
        {bytes_of({2}), tag, DecodeError::BadOptionTag},
        {bytes_of({4}), index4, DecodeError::InvalidValue},
        {bytes_of({3}), index4, {}, 3},
        // A count of 2^40 with three bytes behind it cannot be complete.
        {bytes_of({0x80, 0x80, 0x80, 0x80, 0x80, 0x20, 1, 2, 3}), count, DecodeError::EndOfInput},
        {bytes_of({3, 1, 2, 3}), count, {}, 3},
        {std::string(), u32, DecodeError::EndOfInput},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        CacheReader r(cases[i].input);
        uint64_t v = cases[i].read(r);
        EXPECT_EQ(r.error(), cases[i].error) << "case " << i;
        if (!cases[i].error) {
            EXPECT_EQ(v, cases[i].value) << "case " << i;
        }
    }
    // The count to reserve is capped, so a damaged length cannot demand memory for 2^40 elements
    // at once. For elements of 4 bytes the cap is 262144, which makes 1 MiB; a count of 10 lies
    // below it and is returned unchanged.
    EXPECT_EQ(reservation_count(uint64_t(1) << 40, 4), 262144u);
    EXPECT_EQ(reservation_count(10, 4), 10u);
}

TEST(CacheFrame, TemporaryNames) {
    // The last extension of the file name gives way to the two numbers and .tmp, and the folder
    // stays the same. A leading dot, as in .cache, starts a name and not an extension, and a dot
    // in a folder name is ignored. Targets that name no file, out/.. and the empty path, come back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"out/design.cache", "out/design.4242-0.tmp"},
        {"cachefile", "cachefile.4242-0.tmp"},
        {".cache", ".cache.4242-0.tmp"},
        {"a.b.c", "a.b.4242-0.tmp"},
        {"dir.x/file", "dir.x/file.4242-0.tmp"},
        {"out/..", "out/.."},
        {"", ""},
    };
    for (const auto& [target, tmp] : cases)
        EXPECT_EQ(cache_temporary_path(target, 4242, 0), tmp) << target;
    EXPECT_EQ(cache_temporary_path("d.cache", 7, 1), "d.7-1.tmp");
}

TEST(CacheFrame, FingerprintNamesTheProgramAndTheBuild) {
    const std::string f = program_fingerprint();
    // The prefix is six characters long, which is where the 6 in the searches below comes from.
    // Its text has to follow the program's version number.
    ASSERT_TRUE(f.starts_with("0.8.0 ")) << f;
    // The time, then the build id.
    const size_t space = f.find(' ', 6);
    ASSERT_NE(space, std::string::npos) << f;
    // A time that does not begin with digits makes stoull throw, which fails the test as well.
    EXPECT_GT(std::stoull(f.substr(6, space - 6)), 0u) << f;
    // Requires at least 17 characters after the second space.
    EXPECT_GT(f.size(), space + 17) << f;
}

// ---------------------------------------------------------------------------------------------
// Designs

struct Source {
    const char* library;
    const char* path;
    const char* text;
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

// Builds a design from the sources in list order, so a unit must be listed after those it uses.
// Errors do not stop it: they are left in the design's diagnostics for the caller to check. The
// PSL switch is set before the first file is added, because adding a file is what analyses it.
Design analyse(const std::vector<Source>& sources, bool psl = false) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    d.db.psl_comments = psl;
    for (const Source& s : sources)
        add_source_file(d, s.library, s.path, s.text, false, s.version);
    return d;
}

// Encoding and decoding must name the same fingerprint, and a fixed one keeps these tests
// independent of the running build.
constexpr const char* kFingerprint = "test fingerprint";

// The dump of the stored fields (the others start empty on loading).
std::string stored_dump(const Db& db) {
    // The fold visits the field table and gathers the names of those not marked as stored.
    std::vector<std::string_view> dropped;
    std::apply([&](const auto&... f) { ((f.stored ? void() : dropped.push_back(f.name)), ...); },
               kDbFields);
    const std::string all = dump_db(db);
    std::string out;
    bool keep = true;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string_view line(all.data() + at, end - at);
        // A line without indentation opens a field, with its name before the colon; indented lines
        // belong to the field opened last. The decision is therefore made on the heading alone and
        // kept until the next one, which drops a field together with its contents.
        if (!line.starts_with("  ")) {
            const std::string_view name = line.substr(0, line.find(':'));
            keep = std::find(dropped.begin(), dropped.end(), name) == dropped.end();
        }
        if (keep) {
            out += line;
            out += '\n';
        }
        at = end + 1;
    }
    return out;
}

// The first line where two texts differ, with its number; empty when they are equal.
std::string first_difference(std::string_view a, std::string_view b) {
    size_t line = 1, start = 0;
    // Only the common length is walked. When one text is a prefix of the other, the loop finds
    // nothing and the lengths are reported instead: ab against abc gives lengths 2 and 3.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            // One start serves both texts, since everything before position i is equal. Without a
            // further newline find returns npos, and substr then clamps the huge count to the end
            // of the text.
            auto end_of = [&](std::string_view s) { return s.substr(start, s.find('\n', i) - start); };
            return fmt::format("line {} offset {}:\n  {}\n  {}", line, i, end_of(a), end_of(b));
        }
        if (a[i] == '\n') ++line, start = i + 1;
    }
    return a.size() == b.size() ? "" : fmt::format("lengths {} and {}", a.size(), b.size());
}

// Encoded, decoded and encoded again: the same dump and the same bytes.
void expect_round_trip(const Design& d, const std::string& what) {
    const std::string bytes = encode_analysis(d, {}, kFingerprint);
    auto loaded = decode_analysis(bytes, kFingerprint);
    // A failed ASSERT leaves this helper only, so a caller's loop goes on to its next case; the
    // text in what tells the cases apart.
    ASSERT_TRUE(loaded.has_value()) << what << ": error " << int(loaded.error());
    EXPECT_EQ(first_difference(stored_dump(loaded->design->db), stored_dump(d.db)), "") << what;
    // The checksum aside (it differs with the first byte that does).
    const std::string again = encode_analysis(*loaded->design, {}, kFingerprint);
    // Equal sizes are settled first, so the comparison below can report a differing byte. Both
    // texts lose their first 25 bytes there, so a reported offset counts from byte 25 of the
    // encoding.
    ASSERT_EQ(again.size(), bytes.size()) << what;
    EXPECT_EQ(first_difference(again.substr(25), bytes.substr(25)), "") << what;
    // The dump covers the Db only. The file table belongs to the design around it and needs a
    // check of its own.
    EXPECT_EQ(file_table_snapshot(*loaded->design), file_table_snapshot(d)) << what;
}

// Spreads over many kinds of types, subprograms, sequential and concurrent statements, generates
// and a configuration; a construct absent from these sources is not covered by the round trip. It
// must analyse without an error, and its units must stay in order: p, leaf, top, then cfg. The bit
// flips and cuts of the damage test work on its encoding too.
const char* const kStatements = R"(
library ieee;
use ieee.std_logic_1164.all;
package p is
  type state is (idle, run, stop);
  type rec is record a : integer; b : std_logic_vector(3 downto 0); end record;
  type arr is array (natural range <>) of rec;
  type ptr is access rec;
  type dist is range 0 to 1000 units um; mm = 1000 um; end units;
  subtype small is integer range 0 to 7;
  constant c : arr(0 to 1) := (others => (a => 1, b => "0101"));
  function f(x : integer; y : real := 1.5) return integer;
  procedure pr(signal s : out std_logic; v : inout integer);
  type prot is protected
    procedure inc;
    impure function get return integer;
  end protected;
  alias st is state;
  attribute mark : string;
  attribute mark of f [integer, real return integer] : function is "m";
  group pair is (signal, signal);
  file fh : std.textio.text;
end package;
package body p is
  function f(x : integer; y : real := 1.5) return integer is
    variable v : integer := x;
  begin
    for i in 0 to 3 loop
      next when i = 1;
      exit when i = 3;
      v := v + i;
    end loop;
    while v > 100 loop v := v / 2; end loop;
    case v is
      when 0 | 1 => return 0;
      when 2 to 5 => return 1;
      when others => null;
    end case;
    return v ** 2 mod 7 + integer(y);
  end function;
  procedure pr(signal s : out std_logic; v : inout integer) is
  begin
    s <= '1', '0' after 1 ns;
    s <= reject 1 ns inertial 'Z' after 2 ns;
    s <= transport 'X';
    v := v + 1;
    wait for 1 ns;
    wait until v > 0 for 2 ns;
    assert v > 0 report "neg" severity warning;
    report "r" & integer'image(v);
    if v = 1 then v := 2; elsif v = 2 then v := 3; else v := 4; end if;
  end procedure;
  type prot is protected body
    variable n : integer := 0;
    procedure inc is begin n := n + 1; end procedure;
    impure function get return integer is begin return n; end function;
  end protected body;
end package body;
library ieee;
use ieee.std_logic_1164.all;
use work.p.all;
entity leaf is
  generic (w : positive := 4);
  port (clk : in std_logic; d : in std_logic_vector(w - 1 downto 0);
        q : out std_logic_vector(w - 1 downto 0));
end entity;
architecture rtl of leaf is
  signal r : std_logic_vector(w - 1 downto 0) := (others => '0');
  shared variable sv : prot;
begin
  process (clk) begin
    if rising_edge(clk) then r <= d; sv.inc; end if;
  end process;
  q <= r when clk = '1' else (others => 'Z');
  with clk select q <= d when '1', r when others;
  b : block (clk = '1') is
    signal g : std_logic;
  begin
    g <= guarded d(0);
  end block;
  gen : for i in 0 to w - 1 generate
    signal t : std_logic;
  begin
    t <= d(i) xor r(i);
  end generate;
  ig : if w > 2 generate
    assert true;
  else generate
  end generate;
  cg : case w generate
    when 4 => x: assert w = 4;
    when others =>
  end generate;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  component leaf is
    generic (w : positive := 4);
    port (clk : in std_logic; d : in std_logic_vector(w - 1 downto 0);
          q : out std_logic_vector(w - 1 downto 0));
  end component;
  signal clk : std_logic := '0';
  signal d, q : std_logic_vector(3 downto 0);
  for u1 : leaf use entity work.leaf(rtl) generic map (w => 4);
begin
  u1 : leaf generic map (w => 4) port map (clk => clk, d => d, q => q);
  u2 : entity work.leaf(rtl) port map (clk, d, open);
  clk <= not clk after 5 ns;
end architecture;
configuration cfg of top is
  for a
    for u1 : leaf use entity work.leaf(rtl); end for;
  end for;
end configuration;
)";

// Instantiates a generic package, function and entity, and passes types, a subprogram and values
// as actuals. The damage test also needs this text to fill generic_subprograms, so a generic
// subprogram has to remain in it.
const char* const kGenerics = R"(
package gp is
  generic (type t; function eq(a, b : t) return boolean; n : natural := 2);
  function same(a, b : t) return boolean;
end package;
package body gp is
  function same(a, b : t) return boolean is begin return eq(a, b); end function;
end package body;
package ip is new work.gp generic map (t => integer, eq => "=", n => 3);
entity ge is
  generic (type el; init : el);
end entity;
architecture a of ge is
  signal s : el := init;
begin
end architecture;
entity gt is end entity;
architecture a of gt is
  function gen_f generic (type x) parameter (v : x) return x is begin return v; end function;
  function int_f is new gen_f generic map (x => integer);
  constant k : integer := int_f(3);
begin
  u : entity work.ge generic map (el => bit, init => '1');
end architecture;
)";

// The directives sit in VHDL comments, so the table row that uses this text must set psl;
// otherwise the round trip would have no properties to carry.
const char* const kPsl = R"(
entity pt is end entity;
architecture a of pt is
  signal clk, req, ack : bit;
begin
  -- psl default clock is rising_edge(clk);
  -- psl p1 : assert always (req -> next ack);
  -- psl c1 : cover {req; ack[*1 to 3]; not req};
  -- psl a2 : assert always {req} |=> {ack} abort ack;
  -- psl s3 : assert never (req and ack);
  clk <= not clk after 1 ns;
end architecture;
)";

TEST(CacheRoundTrip, DesignsComeBackWhole) {
    struct Case {
        const char* name;
        std::vector<Source> sources;
        bool psl = false;
    };
    // Library lib1 is listed before the unit that uses it, as files are analysed in order. The
    // name context is reserved from VHDL-2008 on and an ordinary identifier in 1993, so the rows
    // that declare it depend on their own version although the design's default is 2008.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"statements and units", {{"work", "s.vhd", kStatements}}},
        {"generics", {{"work", "g.vhd", kGenerics}}},
        {"psl", {{"work", "p.vhd", kPsl}}, true},
        {"two libraries and versions",
         {{"lib1", "a.vhd", "package pa is constant k : integer := 1; end package;"},
          {"work", "b.vhd",
           "library lib1; use lib1.pa.all; entity eb is end entity; architecture x of eb is "
           "signal context : integer := k; begin end architecture;",
           VhdlVersion::Vhdl1993}}},
        {"built-in libraries",
         {{"work", "b.vhd",
           "library ieee; use ieee.std_logic_1164.all, ieee.numeric_std.all, ieee.numeric_bit.all,"
           " ieee.numeric_std_unsigned.all, ieee.math_real.all, ieee.math_complex.all,"
           " ieee.fixed_pkg.all, ieee.float_pkg.all, ieee.std_logic_textio.all;"
           " use std.env.all, std.textio.all;"
           " entity eb is end entity; architecture a of eb is begin end architecture;"}}},
        {"a warning",
         {{"work", "w.vhd",
           "entity w is end; architecture a of w is signal context : bit; begin end;",
           VhdlVersion::Vhdl1993}}},
    };
    for (const Case& c : cases) {
        Design d = analyse(c.sources, c.psl);
        // Warnings are allowed, errors are not: a source that failed to analyse would leave a
        // smaller design that could still round-trip and hide the gap.
        for (const RecordedDiagnostic& r : d.diagnostics)
            EXPECT_NE(r.diagnostic.level, syntax::DiagLevel::Error)
                << c.name << ": " << format_diagnostic(d, r);
        expect_round_trip(d, c.name);
    }
}

// Name maps of every form and history: one name, a few, many; names hidden and declared again,
// which leaves a large map whose layout its history made.
TEST(CacheRoundTrip, NameMapsKeepTheirLayout) {
    struct Case {
        const char* name;
        uint32_t names;
        std::vector<uint32_t> hidden;
        uint32_t again;
    };
    // With 60 names, the hidden n3 is declared again by the second round, n0 to n6, while n17,
    // n18, n40 and n59 stay hidden. In the last row 30 further declarations fall on the same seven
    // names, so n0 and n1 gain five each and n2 to n6 four each.
    const std::vector<Case> cases = {
        {"one", 1, {}, 0},
        {"a few, one hidden", 5, {2}, 1},
        {"many", 40, {}, 0},
        {"many, some hidden and declared again", 60, {3, 17, 18, 40, 59}, 7},
        {"overloads", 30, {1, 2}, 30},
    };
    for (const Case& c : cases) {
        Design d = new_design(VhdlVersion::Vhdl2008);
        const FileId file = register_file(d, "n.vhd", "", false);
        const RegionId region = new_region(d.db, RegionKind::Package, kLibraryRegion);
        std::vector<DeclId> decls;
        auto add = [&](uint32_t i) {
            Decl decl;
            decl.name = intern(d.db, fmt::format("n{}", i));
            decl.data = LabelData{};
            decls.push_back(declare(d.db, region, std::move(decl), file));
        };
        for (uint32_t i = 0; i < c.names; ++i) add(i);
        // The first round declares name i at position i, so a hidden number is also an index here.
        // Hiding precedes the second round so that names enter a map that has already lost some.
        for (uint32_t i : c.hidden) ASSERT_TRUE(hide_decl(d.db, region, decls[i])) << c.name;
        for (uint32_t i = 0; i < c.again; ++i) add(i % 7);
        expect_round_trip(d, c.name);
    }
}

TEST(CacheRoundTrip, ShownWarningsComeBackWithTheirFields) {
    Design d = analyse({{"work", "w.vhd",
                         "entity w is end; architecture a of w is signal context : bit; begin end;",
                         VhdlVersion::Vhdl1993}});
    std::vector<RecordedDiagnostic> shown;
    for (const RecordedDiagnostic& r : d.diagnostics)
        if (r.diagnostic.level == syntax::DiagLevel::Warning) shown.push_back(r);
    ASSERT_FALSE(shown.empty());
    auto loaded = decode_analysis(encode_analysis(d, shown, kFingerprint), kFingerprint);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->shown.size(), shown.size());
    // Each diagnostic is formatted against its own design, so equal text also shows that what it
    // refers to was restored.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(format_diagnostic(*loaded->design, loaded->shown[i]),
                  format_diagnostic(d, shown[i]));
}

TEST(CacheDamage, DamagedFilesAreRefusedWithoutHarm) {
    Design d = analyse({{"work", "s.vhd", kStatements}});
    const std::string good = encode_analysis(d, {}, kFingerprint);
    ASSERT_TRUE(decode_analysis(good, kFingerprint).has_value());
    // Resealing intact bytes must still decode; otherwise the refusals further down could come
    // from the resealing and not from the damage.
    ASSERT_TRUE(decode_analysis(with_fresh_checksum(good), kFingerprint).has_value());
    EXPECT_FALSE(decode_analysis(good, "another build").has_value());
    // Flipped bits: the checksum refuses them all.
    for (size_t at = 20; at < good.size(); at += good.size() / 97) {
        std::string bad = good;
        bad[at] ^= 0x10;
        EXPECT_FALSE(decode_analysis(bad, kFingerprint).has_value()) << at;
    }
    // Truncated and resealed: every cut is an error, never a crash.
    for (size_t cut = 30; cut < good.size(); cut += good.size() / 211 + 1) {
        auto r = decode_analysis(with_fresh_checksum(good.substr(0, cut)), kFingerprint);
        EXPECT_FALSE(r.has_value()) << cut;
    }
    // Bits flipped behind the checksum: a design or an error, never a crash.
    size_t decoded = 0;
    for (size_t at = 30; at < good.size(); at += good.size() / 307 + 1) {
        std::string bad = good;
        // The bit chosen moves with the position, so the flips do not all hit the same bit of a
        // byte. Some leave a valid design, which is why the outcome is not asserted.
        bad[at] ^= static_cast<char>(1u << (at % 8));
        if (decode_analysis(with_fresh_checksum(bad), kFingerprint)) ++decoded;
    }
    (void)decoded;
}

// Designs that no analysis makes, as a damaged file could describe them: each decodes to
// InvalidValue, not to a design that fails later.
TEST(CacheDamage, IdentifiersAndNestingAreChecked) {
    // Wraps a range constraint in depth index constraints, from the inside out; depth 0 gives the
    // range alone. Each outer level takes over the previous one by move, so c must be assigned
    // again before it is used.
    auto nested = [](uint32_t depth) {
        Constraint c = Constraint::of_range(RangeId(0));
        for (uint32_t i = 0; i < depth; ++i) {
            Constraint outer;
            outer.kind = ConstraintKind::Index;
            outer.element = Box<Constraint>(std::move(c));
            c = std::move(outer);
        }
        return c;
    };
    struct Case {
        const char* name;
        std::function<void(Design&)> damage;
        bool decodes;
    };
    // The damage is done to the design in memory and then encoded normally, so checksum and
    // framing are right and only the content is wrong. An identifier of 1u << 20, that is 1048576,
    // lies beyond the tables of such a small design.
    const std::vector<Case> cases = {
        {"as made", [](Design&) {}, true},
        {"a type past the table",
         [](Design& d) { add_type(d.db, TypeDef{AccessDef{TypeId(1u << 20)}, Symbol(0)}); }, false},
        {"a declaration named past the table",
         [](Design& d) { d.db.exprs.add_name(DeclId(1u << 20), kUniversalInteger, {}); }, false},
        {"an expression that contains itself",
         [](Design& d) {
             // The next node receives the current node count as its identifier, so the new
             // expression names itself as its operand.
             d.db.exprs.add_qualified(ExprId(d.db.exprs.node_count()), kUniversalInteger, {});
         },
         false},
        {"an expression's type past the table",
         [](Design& d) {
             // The literal is sound, which leaves the type as the only thing to refuse.
             const ExprId one = d.db.exprs.add_literal(lit_integer(1), kUniversalInteger, {});
             d.db.exprs.add_retyped(one, TypeId(1u << 20), {});
         },
         false},
        {"a call's argument made after it",
         [](Design& d) {
             // The call takes the identifier node_count and the literal added after it takes the
             // next. The argument therefore exists in the finished table, and only its order is
             // wrong: an operand must come before the expression that uses it.
             const ExprId later(d.db.exprs.node_count() + 1);
             d.db.exprs.add_call(DeclId(0), std::span(&later, 1), std::nullopt,
                                 kUniversalInteger, {});
             d.db.exprs.add_literal(lit_integer(1), kUniversalInteger, {});
         },
         false},
        {"a generic subprogram's node past its tree",
         [](Design& d) {
             // The base design holds one bare entity, so the generic subprogram to be damaged has
             // to be brought in first.
             add_source_file(d, "work", "g.vhd", kGenerics, false, VhdlVersion::Vhdl2008);
             ASSERT_FALSE(d.db.generic_subprograms.empty());
             d.db.generic_subprograms.begin()->second->decl_node = 1u << 20;
         },
         false},
        {"nesting at the limit's side",
         [&](Design& d) {
             // Guarantees that the range table has an entry for RangeId(0), which the innermost
             // constraint refers to; without one the row could fail for another reason than depth.
             d.db.exprs.add_explicit_range(ExprId(0), false, ExprId(0), kUniversalInteger);
             add_type(d.db, TypeDef{SubtypeDef{kUniversalInteger, nested(2000), {}}, Symbol(0)});
         },
         true},
        {"nesting past the limit",
         [&](Design& d) {
             d.db.exprs.add_explicit_range(ExprId(0), false, ExprId(0), kUniversalInteger);
             // The rows place the limit between 2000 and 5000 levels without fixing its exact
             // value.
             add_type(d.db, TypeDef{SubtypeDef{kUniversalInteger, nested(5000), {}}, Symbol(0)});
         },
         false},
    };
    // On a thread with the simulation's room for nesting: the deep cases recurse thousands of
    // levels, more than a test's main thread holds under the sanitizers.
    auto worker = platform::spawn_thread("cache", size_t{1} << 30, [&] {
        for (const Case& c : cases) {
            // A new design for each case keeps one case's damage out of the next.
            Design d = analyse({{"work", "a.vhd", "entity ea is end entity;"}});
            c.damage(d);
            auto loaded = decode_analysis(encode_analysis(d, {}, kFingerprint), kFingerprint);
            EXPECT_EQ(loaded.has_value(), c.decodes) << c.name;
            if (!c.decodes && !loaded) {
                EXPECT_EQ(loaded.error(), DecodeError::InvalidValue) << c.name;
            }
        }
    });
    ASSERT_TRUE(worker.has_value()) << worker.error().message;
    // The worker reads cases by reference, so it has to finish before the test returns.
    EXPECT_TRUE(worker->join().has_value());
}

TEST(CacheStaleness, EveryKeyOfTheRunCounts) {
    const std::string a = "entity ea is end entity;";
    const std::string b = "entity eb is end entity;";
    Design d = new_design(VhdlVersion::Vhdl2008);
    add_source_file(d, "work", "a.vhd", a, false, VhdlVersion::Vhdl2008);
    // The version differs from the design's default, so the row that leaves it out below really
    // asks for another one.
    add_source_file(d, "lib2", "b.vhd", b, false, VhdlVersion::Vhdl2019);
    auto loaded = decode_analysis(encode_analysis(d, {}, kFingerprint), kFingerprint);
    ASSERT_TRUE(loaded.has_value());

    // One trailing space: the same tokens, but not the same bytes.
    const std::string a2 = "entity ea is end entity; ";
    struct Case {
        const char* name;
        std::vector<CacheSource> sources;
        VhdlVersion default_version = VhdlVersion::Vhdl2008;
        std::vector<std::pair<syntax::Rule, syntax::RuleAction>> overrides{};
        bool compat = false;
        // False unless a row sets it, and only the first one does.
        bool matches = false;
    };
    // Library names are compared without regard to case, as LIB2 in the matching row shows. Paths
    // are compared as written: ./a.vhd names the same file as a.vhd and is still stale. So are the
    // same sources in another order.
    const std::vector<Case> cases = {
        {"same", {{"work", "a.vhd", a}, {"LIB2", "b.vhd", b, VhdlVersion::Vhdl2019}}, 
         VhdlVersion::Vhdl2008, {}, false, true},
        {"one byte", {{"work", "a.vhd", a2}, {"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}}},
        {"order", {{"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}, {"work", "a.vhd", a}}},
        {"library", {{"work", "a.vhd", a}, {"lib3", "b.vhd", b, VhdlVersion::Vhdl2019}}},
        {"file version", {{"work", "a.vhd", a}, {"lib2", "b.vhd", b}}},
        {"one source fewer", {{"work", "a.vhd", a}}},
        {"path", {{"work", "./a.vhd", a}, {"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}}},
        {"default version",
         {{"work", "a.vhd", a}, {"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}},
         VhdlVersion::Vhdl2019},
        {"an override",
         {{"work", "a.vhd", a}, {"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}},
         VhdlVersion::Vhdl2008,
         {{syntax::Rule::Undeclared, syntax::RuleAction::Warn}}},
        {"compat",
         {{"work", "a.vhd", a}, {"lib2", "b.vhd", b, VhdlVersion::Vhdl2019}},
         VhdlVersion::Vhdl2008, {}, true},
    };
    for (const Case& c : cases) {
        CacheRequest request;
        request.default_version = c.default_version;
        request.overrides.entries = c.overrides;
        request.overrides.compat = c.compat;
        request.sources = c.sources;
        EXPECT_EQ(analysis_matches(*loaded, request), c.matches) << c.name;
    }
}

TEST(CacheStaleness, OverridesInAnotherOrderAreStale) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    d.overrides.entries = {{syntax::Rule::Undeclared, syntax::RuleAction::Warn},
                           {syntax::Rule::Range, syntax::RuleAction::Allow}};
    auto loaded = decode_analysis(encode_analysis(d, {}, kFingerprint), kFingerprint);
    ASSERT_TRUE(loaded.has_value());
    CacheRequest request;
    request.overrides.entries = d.overrides.entries;
    // The control: no sources on either side and the same two entries match. Only the swap that
    // follows can then explain the refusal.
    EXPECT_TRUE(analysis_matches(*loaded, request));
    std::swap(request.overrides.entries[0], request.overrides.entries[1]);
    EXPECT_FALSE(analysis_matches(*loaded, request));
}

// Gives each test an empty folder named after the process id, so test processes running side by
// side do not share files.
class CacheSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              fmt::format("vexa_cache_test_{}", ::getpid());
        // A run that ended early may have left a folder under the same process id, and its files
        // would upset the exact listings.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted for comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::filesystem::path dir;
};

TEST_F(CacheSaveTest, SavesLoadsAndLeavesNothingBehind) {
    Design d = analyse({{"work", "a.vhd", "entity ea is end entity;"}});
    const std::string target = (dir / "d.cache").string();
    auto saved = save_analysis_cache(d, {}, target);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(*saved, CacheSave::Written);
    // The full listing is compared, so a temporary file left beside the target would fail here.
    EXPECT_EQ(names(), std::vector<std::string>{"d.cache"});
    const std::vector<CacheSource> sources = {{"work", "a.vhd", "entity ea is end entity;"}};
    CacheRequest request;
    request.sources = sources;
    auto loaded = load_analysis_cache(target, request);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(stored_dump(loaded->design->db), stored_dump(d.db));
}

// A file that analysis loaded from a compiled library is read again: a changed byte is stale.
TEST_F(CacheSaveTest, ACompiledLibraryFileThatChangedIsStale) {
    const std::string lib_file = (dir / "lib.vhd").string();
    ASSERT_TRUE(platform::write_file_atomic(lib_file, "package lp is end package;").has_value());
    Design d = analyse({{"work", "a.vhd", "entity ea is end entity;"}});
    const FileId f = register_file(d, lib_file, "package lp is end package;", false);
    // Entered by hand in place of a real library load. The request below lists only a.vhd, so a
    // change to lib.vhd can be noticed only through this record in the stored design.
    d.db.record_files.emplace_back(f, LibraryId(0));
    auto loaded = decode_analysis(encode_analysis(d, {}, kFingerprint), kFingerprint);
    ASSERT_TRUE(loaded.has_value());
    const std::vector<CacheSource> sources = {{"work", "a.vhd", "entity ea is end entity;"}};
    CacheRequest request;
    request.sources = sources;
    EXPECT_TRUE(analysis_matches(*loaded, request));
    ASSERT_TRUE(platform::write_file_atomic(lib_file, "package lp is end package; ").has_value());
    EXPECT_FALSE(analysis_matches(*loaded, request));
    // A file that can no longer be read counts as changed, not as a separate error.
    std::filesystem::remove(lib_file);
    EXPECT_FALSE(analysis_matches(*loaded, request));
}

// An analysis with an error or a protected file is not saved: an older file stays as it was.
TEST_F(CacheSaveTest, ErrorsAndProtectedFilesKeepTheOlderFileByteForByte) {
    const std::string target = (dir / "d.cache").string();
    Design good = analyse({{"work", "a.vhd", "entity ea is end entity;"}});
    ASSERT_TRUE(save_analysis_cache(good, {}, target).has_value());
    auto before = platform::read_file(target);
    ASSERT_TRUE(before.has_value());
    Design with_error = analyse({{"work", "a.vhd", "entity ea is end entity; oops"}});
    Design with_protected = analyse({{"work", "b.vhd", "entity eb is end entity;"}});
    // The source itself is free of errors, so this mark alone must cause the skip.
    with_protected.db.protected_files.push_back(FileId(1));
    for (const Design* d : {&with_error, &with_protected}) {
        auto saved = save_analysis_cache(*d, {}, target);
        ASSERT_TRUE(saved.has_value());
        // Skipping is a successful result with its own value; the error side is kept for saves
        // that were tried and failed.
        EXPECT_EQ(*saved, CacheSave::Skipped);
        auto after = platform::read_file(target);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, *before);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"d.cache"});
}

TEST_F(CacheSaveTest, AFolderAsTargetWarnsAndLeavesNoTemporaryFile) {
    // A folder with the target's name makes the final step of the save fail, after which the test
    // looks for leftovers.
    std::filesystem::create_directories(dir / "d.cache");
    Design d = analyse({{"work", "a.vhd", "entity ea is end entity;"}});
    const std::string target = (dir / "d.cache").string();
    auto saved = save_analysis_cache(d, {}, target);
    ASSERT_FALSE(saved.has_value());
    // The message names the target the caller gave, not the temporary path, and ends with the
    // system's text for the failure.
    EXPECT_EQ(saved.error(), fmt::format("cannot access {}: Is a directory", target));
    EXPECT_EQ(names(), std::vector<std::string>{"d.cache"});
}

}  // namespace
}  // namespace vexa::sema
