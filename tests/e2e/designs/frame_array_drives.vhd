-- Signals driven by a process from its array variables: slices of a vector at bounds computed
-- at run time a constant apart, elements of an array of vectors at run-time indexes, whole
-- arrays of vectors and integer arrays, into whole signals, slices and elements at run-time
-- indexes. Generic `which` ends the run on an error after the drives before it took effect:
-- 1 an element index outside the array, 2 a slice outside the vector, 3 a target element
-- outside the signal.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity frame_array_drives is
  generic (which : natural := 0);
end;

architecture a of frame_array_drives is
  type mem_t is array (0 to 3) of std_logic_vector(7 downto 0);
  type umem_t is array (1 to 2) of unsigned(3 downto 0);
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal s : std_logic_vector(7 downto 0) := (others => '0');
  signal h : std_logic_vector(3 downto 0) := (others => '0');
  signal u : unsigned(7 downto 0) := (others => '0');
  signal iv : integer_vector(0 to 2) := (0, 0, 0);
  signal ms : mem_t := (others => (others => '0'));
  signal um : umem_t := (others => (others => '0'));
begin
  clk <= not clk after 5 ns when not done;
  done <= true after 100 ns;

  p : process
    variable pv : std_logic_vector(7 downto 0) := x"81";
    variable wv : integer_vector(0 to 2) := (1, 2, 3);
    variable mv : mem_t := (x"01", x"02", x"03", x"04");
    variable uv : umem_t := ("0001", "0010");
    variable j : integer := 0;
  begin
    for i in 0 to 3 loop
      wait until rising_edge(clk);
      pv := pv(0) & pv(7 downto 1);
      h <= pv(i + 3 downto i);
      s(i + 3 downto i) <= pv(3 downto 0) after 1 ns;
      wv(i mod 3) := i * 7;
      iv <= wv;
      mv(i) := pv;
      ms <= mv after 2 ns;
      ms(i) <= mv(3 - i) after 3 ns;
      u <= unsigned(mv(i));
      uv(1 + i mod 2) := uv(1) + 3;
      um <= uv;
      um(2) <= uv(1 + i mod 2) after 1 ns;
      wait until rising_edge(clk);
      s <= mv(i);
      h <= pv(7 - i downto 4 - i) after 2 ns;
      if i = 2 then
        j := 5;
        case which is
          when 1 => s <= mv(j);
          when 2 => h <= pv(j + 3 downto j);
          when 3 => ms(j - 7) <= mv(0);
          when others => null;
        end case;
      end if;
    end loop;
    wait;
  end process;

  mon : process (s, h, iv, ms, u, um)
  begin
    report to_string(s) & " " & to_string(h) & " " & integer'image(iv(0)) & " " & integer'image(iv(1)) & " "
      & integer'image(iv(2)) & " " & to_string(ms(0)) & " " & to_string(ms(3)) & " " & to_string(u) & " "
      & to_string(um(1)) & " " & to_string(um(2));
  end process;
end;
