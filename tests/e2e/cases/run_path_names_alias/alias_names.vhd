entity alias_names is end entity;
architecture a of alias_names is
  signal s : bit_vector(3 downto 0);
  alias top_bit is s(3);
begin
  p: process
    variable v : integer;
    alias va is v;
  begin
    report top_bit'simple_name & " " & top_bit'path_name & " " & va'simple_name & " " & va'instance_name;
    wait;
  end process;
end architecture;
