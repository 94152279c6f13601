-- Range records: 'range'record and 'range'value give a record of left, right and direction.
entity range_record is
end entity;

architecture sim of range_record is
  subtype small is integer range 10 downto 2;
begin
  process
    constant r : small'range'record := small'range'value;
    variable d : direction;
  begin
    d := r.direction;
    assert r.left = 10 and r.right = 2 and d = descending;
    wait;
  end process;
end architecture;
