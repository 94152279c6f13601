library ieee; use ieee.std_logic_1164.all;
entity leaf is
  port (a : in std_logic; \o/p\ : out std_logic; r : out std_logic_vector(1 downto 0) := "HL");
end;
architecture rtl of leaf is
  signal \in/ner\ : std_logic;
begin
  \in/ner\ <= a;
  \o/p\ <= not \in/ner\;
  named: process (a) begin
    report leaf'path_name & " " & named'path_name & " " & \in/ner\'path_name;
  end process;
end;
entity top is end;
library ieee; use ieee.std_logic_1164.all;
architecture a of top is
  type rec is record x : std_logic; y : std_logic_vector(1 downto 0); end record;
  type arr is array (0 to 1) of std_logic;
  signal r : rec;
  signal v : arr;
  signal c : std_logic := '0';
  signal \my/sig\ : std_logic_vector(3 downto 0);
begin
  g: for i in 0 to 1 generate
    u: entity work.leaf port map (a => c, \o/p\ => v(i), r => \my/sig\(2*i+1 downto 2*i));
  end generate;
  b: block
    port (p : out std_logic);
    port map (p => r.x);
  begin
    p <= c;
  end block;
  r.y <= "01";
  process begin
    c <= '1' after 1 ns, '0' after 2 ns;
    wait for 3 ns;
    report std_logic'image(v(0)) & std_logic'image(r.x) & to_string(\my/sig\);
    wait;
  end process;
end;
