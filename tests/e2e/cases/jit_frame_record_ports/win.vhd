-- Record ports over elements of an array of records: each stage drives fields of its output
-- port and reads fields of its input port, both windows of their actuals. Fields of elements of
-- arrays of records at generate parameters and at indexes computed at run time.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package win_pkg is
  type link_t is record
    data : std_ulogic_vector(7 downto 0);
    valid : std_ulogic;
    tag : std_ulogic_vector(1 downto 0);
  end record;
  type links_t is array (natural range <>) of link_t;
end package;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.win_pkg.all;
entity stage is
  generic (step : natural);
  port (clk : in std_ulogic; i : in link_t; o : out link_t);
end;
architecture a of stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      o.data <= std_ulogic_vector(unsigned(i.data) + step);
      o.valid <= i.valid;
      o.tag(1) <= i.tag(0);
      o.tag(0) <= i.valid xor i.tag(1);
    end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.win_pkg.all;
entity win is end;
architecture a of win is
  signal clk : std_ulogic := '0';
  signal links : links_t(0 to 3) := (others => (x"00", '0', "00"));
  signal copies, marks : links_t(0 to 3) := (others => (x"00", '0', "00"));
begin
  clk <= not clk after 5 ns when now < 120 ns;
  source: process (clk)
  begin
    if rising_edge(clk) then
      links(0).data <= std_ulogic_vector(unsigned(links(0).data) + 1);
      links(0).valid <= not links(0).valid;
      links(0).tag <= links(3).tag;
    end if;
  end process;
  chain: for k in 1 to 3 generate
    s: entity work.stage generic map (step => 2) port map (clk, links(k - 1), links(k));
  end generate;
  copy: for k in 0 to 3 generate
    process (clk)
    begin
      if rising_edge(clk) then
        copies(k).data <= links(k).data xor x"0F";
        copies(k).valid <= links(k).valid;
        copies(k).tag(1) <= links(3 - k).tag(0);
      end if;
    end process;
  end generate;
  mark: process (clk)
    variable j : natural range 0 to 3 := 0;
  begin
    if falling_edge(clk) then
      marks(j).data <= copies(j).data;
      marks(j).tag <= copies(3 - j).tag(1) & links(j).valid;
      marks(j).valid <= not marks(j).valid;
      j := (j + 1) mod 4;
    end if;
  end process;
  show: process (clk)
  begin
    if falling_edge(clk) then
      report to_hstring(links(1).data) & " " & to_hstring(links(2).data) & " " & to_hstring(links(3).data) & " " &
             std_ulogic'image(links(3).valid) & " " & to_string(links(3).tag) &
             " copies " & to_hstring(copies(2).data) & to_string(copies(1).tag) &
             " marks " & to_hstring(marks(0).data) & to_string(marks(1).tag) & std_ulogic'image(marks(2).valid);
    end if;
  end process;
end;
