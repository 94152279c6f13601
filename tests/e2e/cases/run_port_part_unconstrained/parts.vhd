-- Unconstrained resolved formals whose actuals are parts of a port that is itself bound to a
-- part of a signal (a record element, an array element): each formal takes the actual's range.
library ieee; use ieee.std_logic_1164.all;
package parts_pkg is
  type bus_t is record
    valid : std_ulogic;
    data : std_ulogic_vector(15 downto 0);
  end record;
  type pair_t is record
    rd, wr : bus_t;
  end record;
  type bus_array is array (natural range <>) of bus_t;
end package;

library ieee; use ieee.std_logic_1164.all;
entity source is
  port (d : out std_logic_vector; v : out std_logic);
end entity;
architecture a of source is
begin
  process begin
    report source'path_name & " out " & integer'image(d'left) & " to " & integer'image(d'right);
    d <= (d'range => '1');
    v <= '1';
    wait;
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity sink is
  port (d : in std_logic_vector);
end entity;
architecture a of sink is
begin
  process begin
    wait for 1 ns;
    report sink'path_name & " in " & integer'image(d'length) & " = " & to_string(d);
    wait;
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all; use work.parts_pkg.all;
entity lane is
  generic (width : positive);
  port (o : out bus_t; i : in bus_t);
end entity;
architecture a of lane is
begin
  low : entity work.source port map (d => o.data(width - 1 downto 0), v => o.valid);
  seen : entity work.sink port map (d => i.data(11 downto 4));
  whole : entity work.sink port map (d => i.data);
end architecture;

library ieee; use ieee.std_logic_1164.all; use work.parts_pkg.all;
entity run_port_part_unconstrained is end entity;
architecture a of run_port_part_unconstrained is
  signal p : pair_t;
  signal arr : bus_array(0 to 2);
begin
  l1 : entity work.lane generic map (width => 8) port map (o => p.wr, i => p.wr);
  l2 : entity work.lane generic map (width => 4) port map (o => arr(1), i => arr(1));
  process begin
    wait for 2 ns;
    report "p.wr=" & to_string(p.wr.data) & " " & std_ulogic'image(p.wr.valid)
      & " arr(1)=" & to_string(arr(1).data) & " arr(2)=" & to_string(arr(2).data);
    wait;
  end process;
end architecture;
