-- An aggregate whose choices span more elements than memory can hold: an error, not a crash.
entity agg is end entity;
architecture a of agg is
  type int_vec is array (integer range <>) of integer;
begin
  p: process
    variable c : int_vec(1 to 3);
  begin
    report "before";
    c := (6 => 7) & (1152921504606846976 => 2, 7 => 9);
    report "after";
    wait;
  end process;
end architecture;
