-- numeric_std's operators in clocked RTL: products, sums, differences, relations and
-- conversions over widths 1, 8, 32, 33 and 64, mixed widths, natural operands and null
-- vectors, with metavalues put into the operands now and then.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity numeric_rtl is
  generic (cycles : natural := 240);
end entity;

architecture rtl of numeric_rtl is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal a1, b1 : std_logic_vector(0 downto 0) := "0";
  signal a8, b8 : std_logic_vector(7 downto 0) := (others => '0');
  signal a32, b32 : std_logic_vector(31 downto 0) := (others => '0');
  signal a33 : std_logic_vector(32 downto 0) := (others => '0');
  signal a64, b64 : std_logic_vector(63 downto 0) := (others => '0');
  signal n : natural := 0;
  -- results
  signal mu1 : std_logic_vector(1 downto 0);
  signal mu8, ms8 : std_logic_vector(15 downto 0);
  signal mu32, ms32 : std_logic_vector(63 downto 0);
  signal ms33 : std_logic_vector(65 downto 0);
  signal mu64, ms64 : std_logic_vector(127 downto 0);
  signal mx : std_logic_vector(40 downto 0);
  signal mx2 : std_logic_vector(64 downto 0);
  signal au8, as8, su8 : std_logic_vector(7 downto 0);
  signal au33, ss33 : std_logic_vector(32 downto 0);
  signal au64, ss64 : std_logic_vector(63 downto 0);
  signal an8, sn32 : std_logic_vector(31 downto 0);
  signal ai8 : std_logic_vector(7 downto 0);
  signal rel : std_logic_vector(10 downto 0);
  signal ti8, ti31, ts32, ts8 : integer;
  signal nul : std_logic_vector(3 downto 0);
  signal nulrel : std_logic_vector(1 downto 0);
  signal mi1, mi2, mi3 : std_logic_vector(15 downto 0);
  signal mi4 : std_logic_vector(63 downto 0);
  signal mi5, mi6 : std_logic_vector(15 downto 0);
  signal mi7 : std_logic_vector(65 downto 0);
  signal acc : unsigned(47 downto 0) := (others => '0');
  constant null_v : unsigned(0 downto 1) := (others => '0');

  function b(x : boolean) return std_logic is
  begin
    if x then return '1'; end if;
    return '0';
  end function;
begin
  clk <= not clk after 5 ns when not done;

  -- Stimulus: an LFSR, with a metavalue put into some operands every few cycles.
  stim : process (clk)
    variable lfsr : unsigned(63 downto 0) := x"0123456789ABCDEF";
    variable k : natural := 0;
    variable m : std_logic;
  begin
    if falling_edge(clk) then
      lfsr := lfsr(62 downto 0) & (lfsr(63) xor lfsr(62) xor lfsr(60) xor lfsr(59));
      lfsr := lfsr(50 downto 0) & lfsr(63 downto 51);
      lfsr(7 downto 0) := lfsr(7 downto 0) xor lfsr(63 downto 56);
      k := k + 1;
      a1 <= std_logic_vector(lfsr(3 downto 3));
      b1 <= std_logic_vector(lfsr(9 downto 9));
      a8 <= std_logic_vector(lfsr(7 downto 0));
      b8 <= std_logic_vector(lfsr(15 downto 8));
      a32 <= std_logic_vector(lfsr(31 downto 0));
      b32 <= std_logic_vector(lfsr(63 downto 32));
      a33 <= std_logic_vector(lfsr(40 downto 8));
      a64 <= std_logic_vector(lfsr);
      b64 <= std_logic_vector(lfsr(31 downto 0) & lfsr(63 downto 32));
      n <= to_integer(lfsr(20 downto 0));
      if k mod 4 = 0 then a8 <= x"FF"; b8 <= x"80"; end if;
      if k mod 5 = 0 then a64 <= x"8000000000000000"; b64 <= x"FFFFFFFFFFFFFFFF"; end if;
      if k mod 7 = 0 then
        case (k / 7) mod 6 is
          when 0 => m := 'X';
          when 1 => m := 'U';
          when 2 => m := 'Z';
          when 3 => m := '-';
          when 4 => m := 'L';
          when others => m := 'H';
        end case;
        a8(k mod 8) <= m;
        b32(k mod 32) <= m;
        a33(32) <= m;
        a64(k mod 64) <= m;
        a1(0) <= m;
      end if;
    end if;
  end process;

  -- The design under test: one clocked process.
  dut : process (clk)
  begin
    if rising_edge(clk) then
      mu1 <= std_logic_vector(unsigned(a1) * unsigned(b1));
      mu8 <= std_logic_vector(unsigned(a8) * unsigned(b8));
      ms8 <= std_logic_vector(signed(a8) * signed(b8));
      mu32 <= std_logic_vector(unsigned(a32) * unsigned(b32));
      ms32 <= std_logic_vector(signed(a32) * signed(b32));
      ms33 <= std_logic_vector(signed(a33) * signed(a33));
      mu64 <= std_logic_vector(unsigned(a64) * unsigned(b64));
      ms64 <= std_logic_vector(signed(a64) * signed(b64));
      mx <= std_logic_vector(unsigned(a8) * unsigned(a33));
      mx2 <= std_logic_vector(signed(a1) * signed(b64));
      au8 <= std_logic_vector(unsigned(a8) + unsigned(b8));
      as8 <= std_logic_vector(signed(a8) + signed(b8));
      su8 <= std_logic_vector(unsigned(a8) - unsigned(b8));
      au33 <= std_logic_vector(unsigned(a33) + unsigned(a8));
      ss33 <= std_logic_vector(signed(b32) - signed(a33));
      au64 <= std_logic_vector(unsigned(a64) + unsigned(b64));
      ss64 <= std_logic_vector(signed(a64) - signed(b64));
      an8 <= std_logic_vector(unsigned(a32) + n);
      sn32 <= std_logic_vector(signed(b32) - 12345);
      ai8 <= std_logic_vector(200 - unsigned(a8));
      rel <= b(unsigned(a8) < unsigned(b8)) & b(signed(a8) < signed(b8)) &
             b(unsigned(a8) >= unsigned(a33)) & b(signed(a33) > signed(b32)) &
             b(unsigned(a64) = unsigned(b64)) & b(signed(a64) <= signed(b64)) &
             b(unsigned(a8) /= 7) & b(signed(a8) > -3) & b(n < unsigned(a32)) &
             b(unsigned(a1) = unsigned(b1)) & b(unsigned(a1) /= unsigned(a1));
      if unsigned(a8(2 downto 0)) = 7 then
        nulrel <= b(unsigned(a8) < null_v) & b(null_v = unsigned(a8));
      end if;
      ti8 <= to_integer(unsigned(a8));
      ti31 <= to_integer(unsigned(a32(30 downto 0)));
      ts32 <= to_integer(signed(b32));
      ts8 <= to_integer(signed(a8));
      nul <= std_logic_vector(resize(unsigned(a8) + null_v, 4));
      mi1 <= std_logic_vector(unsigned(a8) * 200);
      mi2 <= std_logic_vector(7 * unsigned(a8));
      mi3 <= std_logic_vector(signed(a8) * (-3));
      mi4 <= std_logic_vector((-100) * signed(b32));
      mi5 <= std_logic_vector(unsigned(a8) * (n mod 300));
      mi6 <= std_logic_vector((n mod 300 - 150) * signed(b8));
      mi7 <= std_logic_vector(signed(a33) * (n - 1000000));
      acc <= acc + unsigned(a8) * unsigned(b32(31 downto 0)(23 downto 0)) + unsigned(b8);
    end if;
  end process;

  check : process (clk)
    variable k : natural := 0;
  begin
    if falling_edge(clk) and k < cycles then
      k := k + 1;
      report to_string(mu1) & " " & to_string(mu8) & " " & to_hstring(ms8) & " " & to_hstring(mu32) & " " &
             to_hstring(ms32) & " " & to_hstring(ms33) & " " & to_hstring(mu64) & " " & to_hstring(ms64) & " " &
             to_hstring(mx) & " " & to_hstring(mx2);
      report to_string(au8) & " " & to_hstring(as8) & " " & to_hstring(su8) & " " & to_hstring(au33) & " " &
             to_hstring(ss33) & " " & to_hstring(au64) & " " & to_hstring(ss64) & " " & to_hstring(an8) & " " &
             to_hstring(sn32) & " " & to_hstring(ai8) & " " & to_string(rel) & " " & integer'image(ti8) & " " &
             integer'image(ti31) & " " & integer'image(ts32) & " " & integer'image(ts8) & " " & to_string(nul) & to_string(nulrel) &
             " " & to_hstring(acc);
      report to_hstring(mi1) & " " & to_hstring(mi2) & " " & to_hstring(mi3) & " " & to_hstring(mi4) & " " &
             to_hstring(mi5) & " " & to_hstring(mi6) & " " & to_hstring(mi7);
    elsif k = cycles then
      done <= true;
    end if;
  end process;
end architecture;
