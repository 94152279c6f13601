-- An aggregate written as the actual of a whole unconstrained port is no slice of it: the port
-- takes the aggregate's range, in the direction of the index subtype, whatever the choices' direction.
entity sub_agg is
  port (d : in bit_vector);
end entity;
architecture a of sub_agg is
begin
  process begin
    report "d'left=" & integer'image(d'left) & " d'right=" & integer'image(d'right) &
      " ascending=" & boolean'image(d'ascending) & " d=" & to_string(d);
    wait;
  end process;
end architecture;
entity whole_aggregate is end entity;
architecture a of whole_aggregate is
begin
  u: entity work.sub_agg port map (d => (3 downto 0 => '0'));
  v: entity work.sub_agg port map (d => (5 downto 4 => '1', 3 downto 2 => '0'));
end architecture;
