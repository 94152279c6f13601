-- Resolution functions called often enough to compile: an integer maximum, a std_ulogic
-- maximum, a vector resolved whole, a guarded bus whose drivers all go off, and a function
-- that reports.
library ieee;
use ieee.std_logic_1164.all;

entity hot is
end entity;

architecture a of hot is
  function imax(v : integer_vector) return integer is
  begin
    return maximum(v);
  end function;

  function umax(v : std_ulogic_vector) return std_ulogic is
  begin
    return maximum(v);
  end function;

  type byte_vec is array (natural range <>) of bit_vector(7 downto 0);
  function wor(v : byte_vec) return bit_vector is
    variable r : bit_vector(7 downto 0) := (others => '0');
  begin
    for i in v'range loop
      r := r or v(i);
    end loop;
    return r;
  end function;

  function isum(v : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    if s mod 997 = 0 then
      report "sum " & integer'image(s) & " of " & integer'image(v'length);
    end if;
    return s;
  end function;

  subtype rint is imax integer;
  subtype rlogic is umax std_ulogic;
  subtype rbyte is wor bit_vector(7 downto 0);
  subtype sint is isum integer;

  signal clk : bit := '0';
  signal n : integer := 0;
  signal m : rint := 0;
  signal u : rlogic := 'U';
  signal w : rbyte := x"00";
  signal g : rint bus := 0;
  signal t : sint := 0;
  signal en1, en2 : boolean := false;
  signal seen : integer := 0;
begin
  clk <= not clk after 5 ns when n < 30000;

  count : process (clk) begin
    if clk = '1' then n <= n + 1; end if;
  end process;

  m <= (n * 7) mod 1000;
  m <= (n * 13) mod 300 - 100;
  m <= n / 3;

  u <= '1' when n mod 3 = 0 else 'L';
  u <= 'Z' when n mod 5 = 0 else '0';
  u <= 'H' when n mod 7 = 0 else 'U' when n mod 11 = 0 else '-';

  w <= bit_vector'(x"01") when n mod 2 = 0 else x"10";
  w <= bit_vector'(x"02") when n mod 3 = 0 else x"20";
  w <= bit_vector'(x"04") when n mod 5 = 0 else x"00";

  en1 <= n mod 4 = 1;
  en2 <= n mod 6 = 2;
  b1 : block (en1) begin
    g <= guarded n;
  end block;
  b2 : block (en2) begin
    g <= guarded -n;
  end block;

  t <= n;
  t <= n * 2;
  t <= 5;

  watch : process (m, u, w, g, t)
    variable h : integer := 0;
  begin
    h := (h * 31 + m + g + t + std_ulogic'pos(u) * 7
         + bit'pos(w(0)) + 2 * bit'pos(w(4)) + 4 * bit'pos(w(5))) mod 1000003;
    seen <= h;
  end process;

  finish : process (n) begin
    if n mod 5000 = 0 or n = 30000 then
      report "n " & integer'image(n) & " m " & integer'image(m) & " u " & std_ulogic'image(u)
        & " w " & to_string(w) & " g " & integer'image(g) & " t " & integer'image(t)
        & " seen " & integer'image(seen);
    end if;
  end process;
end architecture;
