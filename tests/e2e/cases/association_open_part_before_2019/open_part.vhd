-- A part of a formal associated in parts may be left open only from VHDL-2019 on.
entity leaf is
  port (i : in bit_vector(3 downto 0); o : out bit_vector(3 downto 0));
end entity;
architecture a of leaf is
begin
  o <= i;
end architecture;

entity open_part is
end entity;
architecture a of open_part is
  signal x : bit_vector(1 downto 0) := "01";
  signal y : bit_vector(3 downto 0);
begin
  u: entity work.leaf
    port map (i(3 downto 2) => x, i(1 downto 0) => "10",
              o(3 downto 2) => y(1 downto 0), o(1 downto 0) => open);
  process
  begin
    wait for 1 ns;
    report "y = " & to_string(y);
    wait;
  end process;
end architecture;
