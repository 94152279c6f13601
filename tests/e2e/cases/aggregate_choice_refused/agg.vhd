-- A static choice lies in the index subtype, even where the aggregate takes its bounds from its
-- choices; a null range choice may lie outside it.
entity agg is end entity;
architecture a of agg is
  type int_vec is array (integer range <>) of integer;
  type nat_vec is array (natural range <>) of integer;
  constant null_ok : nat_vec := (-1 downto 0 => 0);
  constant c : int_vec := (6 => 7) & (1152921504606846976 => 2, 7 => 9);
  constant d : nat_vec := (-3 to 2 => 1);
  constant e : nat_vec := (1 => 1, -1 => 2);
begin
end architecture;
