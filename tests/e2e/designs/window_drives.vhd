-- Ports that are slices of one resolved vector, each driven whole by its own process: at zero
-- delay, twice in one activation, after a delay, transport, whole then one element and the
-- reverse in the same activation, released to 'Z' by turns, and a transport drive of zero
-- delay; another process drives two of the bits too. The one-bit and/or/xor/nand/nor/xnor of
-- std_logic signals over all nine values of each operand.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity wslot is
  generic (mode : natural);
  port (clk : in std_logic; q : out std_logic_vector(3 downto 0));
end entity;

architecture a of wslot is
begin
  process (clk)
    variable n : unsigned(3 downto 0) := to_unsigned(mode, 4);
  begin
    if rising_edge(clk) then
      n := n + 1;
      case mode is
        when 0 => q <= std_logic_vector(n);
        when 1 => q <= std_logic_vector(n); q <= not std_logic_vector(n);
        when 2 => q <= std_logic_vector(n) after 2 ns;
        when 3 => q <= transport std_logic_vector(n) after 1 ns;
        when 4 => q <= std_logic_vector(n); q(0) <= 'Z';
        when 5 => q(3) <= 'H'; q <= std_logic_vector(n);
        when 6 =>
          if n(0) = '1' then q <= (others => 'Z'); else q <= std_logic_vector(n); end if;
        when others => q <= transport std_logic_vector(n);
      end case;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity window_drives is
end entity;

architecture a of window_drives is
  signal clk : std_logic := '0';
  signal lanes : std_logic_vector(31 downto 0);
  signal x, y, r_and, r_or, r_xor, r_nand, r_nor, r_xnor : std_logic := 'U';
begin
  g : for i in 0 to 7 generate
    s : entity work.wslot generic map (mode => i) port map (clk => clk, q => lanes(4 * i + 3 downto 4 * i));
  end generate;

  -- Two bits of lane 0 and of lane 6 have a second driver.
  other : process (clk)
    variable k : natural := 0;
  begin
    if falling_edge(clk) then
      k := k + 1;
      case k mod 3 is
        when 0 => lanes(1 downto 0) <= "ZZ"; lanes(25 downto 24) <= "LH";
        when 1 => lanes(1 downto 0) <= "LH"; lanes(25 downto 24) <= "ZZ";
        when others => lanes(1 downto 0) <= "11"; lanes(25 downto 24) <= "0Z";
      end case;
    end if;
  end process;

  clock : process
  begin
    for i in 1 to 120 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      wait for 5 ns;
    end loop;
    wait;
  end process;

  show : process (clk)
    variable k : natural := 0;
  begin
    if falling_edge(clk) then
      k := k + 1;
      if k mod 8 = 1 or k > 112 then
        report to_string(lanes);
      end if;
    end if;
  end process;

  logic : process (x, y)
  begin
    r_and <= x and y;
    r_or <= x or y;
    r_xor <= x xor y;
    r_nand <= x nand y;
    r_nor <= x nor y;
    r_xnor <= x xnor y;
  end process;

  pairs : process
    variable line_out : string(1 to 9 * 7);
  begin
    wait for 1300 ns;
    for a in std_ulogic loop
      for b in std_ulogic loop
        x <= a;
        y <= b;
        wait for 1 ns;
        line_out(7 * std_ulogic'pos(b) + 1 to 7 * std_ulogic'pos(b) + 7) :=
          std_ulogic'image(r_and)(2) & std_ulogic'image(r_or)(2) & std_ulogic'image(r_xor)(2) &
          std_ulogic'image(r_nand)(2) & std_ulogic'image(r_nor)(2) & std_ulogic'image(r_xnor)(2) & ' ';
      end loop;
      report std_ulogic'image(a) & " " & line_out;
    end loop;
    wait;
  end process;
end architecture;
