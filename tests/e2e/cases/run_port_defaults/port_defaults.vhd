-- Output ports that no process drives give their signals their default values; where a port's
-- actual is the port of an enclosing instance, the inner port is the source.
library ieee; use ieee.std_logic_1164.all;
entity inner is
  port (io : out bit := '0'; iv : out bit_vector(1 downto 0) := "01";
        il : out std_logic := 'H'; lv : out std_logic_vector(1 downto 0) := "HL";
        k : buffer integer := 7);
end entity;
architecture rtl of inner is
begin
  process begin lv(1) <= '0'; wait; end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity outer is
  port (o : out bit := '1'; ov : out bit_vector(1 downto 0) := "10";
        ol : out std_logic := 'L'; olv : out std_logic_vector(1 downto 0) := "11";
        ok : out integer := 3);
end entity;
architecture rtl of outer is
begin
  u_in: entity work.inner port map (io => o, iv => ov, il => ol, lv => olv, k => ok);
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity part is
  port (q1 : out std_logic := '1'; q2 : out std_logic_vector(3 downto 0) := "10Z1";
        q3 : out std_logic; c : in std_logic);
end entity;
architecture rtl of part is
begin
  process begin q2(0) <= '0'; wait for 2 ns; q2(0) <= c; wait; end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity top is end entity;
architecture sim of top is
  signal s : bit;
  signal v : bit_vector(1 downto 0);
  signal l : std_logic;
  signal lv : std_logic_vector(1 downto 0);
  signal k : integer;
  signal a, b : std_logic;
  signal w : std_logic_vector(3 downto 0);
  signal c : std_logic := '1';
begin
  u_out: entity work.outer port map (o => s, ov => v, ol => l, olv => lv, ok => k);
  u_part: entity work.part port map (q1 => a, q2 => w, q3 => b, c => c);
  process begin
    wait for 1 ns;
    report "s=" & bit'image(s) & " v=" & to_string(v) & " l=" & std_logic'image(l) &
           " lv=" & to_string(lv) & " k=" & integer'image(k);
    report "a=" & std_logic'image(a) & " w=" & to_string(w) & " b=" & std_logic'image(b);
    wait for 2 ns;
    report "w=" & to_string(w);
    wait;
  end process;
end architecture;
