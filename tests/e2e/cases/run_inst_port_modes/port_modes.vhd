library ieee;
use ieee.std_logic_1164.all;
entity counter is
  port (clk : in std_logic; q : buffer natural := 0; even : out boolean);
end entity;
architecture rtl of counter is
begin
  q <= q + 1 when rising_edge(clk);
  even <= q mod 2 = 0;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity bidir is
  port (io : inout std_logic; drive : in boolean; seen : out std_logic);
end entity;
architecture rtl of bidir is
begin
  io <= '0' when drive else 'Z';
  seen <= io;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity link is
  port (l : linkage std_logic; o : out integer := 7);
end entity;
architecture rtl of link is begin end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  signal clk : std_logic := '0';
  signal count : natural;
  signal even : boolean;
  signal wire : std_logic;
  signal drive1, drive2 : boolean := false;
  signal seen1, seen2 : std_logic;
  signal linked : integer;
  signal tied : std_logic;
begin
  u_count: entity work.counter port map (clk => clk, q => count, even => even);
  wire <= 'H';
  u_bi1: entity work.bidir port map (io => wire, drive => drive1, seen => seen1);
  u_bi2: entity work.bidir port map (io => wire, drive => drive2, seen => seen2);
  u_link: entity work.link port map (l => tied, o => linked);
  check: process
  begin
    for i in 1 to 3 loop
      clk <= '1';
      wait for 1 ns;
      clk <= '0';
      wait for 1 ns;
    end loop;
    report "buffer " & integer'image(count) & " " & boolean'image(even);
    report "inout " & std_logic'image(wire) & std_logic'image(seen1) & std_logic'image(seen2) &
           ", linkage " & integer'image(linked) &
           std_logic'image(tied);
    drive2 <= true;
    wait for 1 ns;
    report "inout " & std_logic'image(wire) & std_logic'image(seen1) & std_logic'image(seen2);
    wait;
  end process;
end architecture;
