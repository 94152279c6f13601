-- One diagnostic per fault, each where it is: a failed condition does not hide its branch,
-- every bad record element and every unknown formal is reported.
entity leaf is
  port (i : in bit; o : out bit);
end entity;

architecture rtl of leaf is
begin
  o <= i;
end architecture;

entity cascade_errors is
end entity;

architecture rtl of cascade_errors is
  type pair is record
    a : no_such_type;
    b : bit;
    c : other_missing_type;
  end record;
  signal x, y : bit;
begin
  process
    variable v : bit;
  begin
    if missing_condition then
      v := missing_value;
    end if;
    wait;
  end process;

  u : entity work.leaf port map (i => x, bad_one => y, bad_two => y);
end architecture;
