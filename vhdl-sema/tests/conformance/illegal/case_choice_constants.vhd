-- Case choices must be locally static: a constant whose subtype or value depends on a generic
-- is not.
entity case_choice_constants is
  generic (n : natural := 4);
end entity;

architecture a of case_choice_constants is
  subtype small is integer range 0 to n;
  constant of_generic_subtype : small := 1;
  constant of_generic_value : integer := n;
  constant fine : integer := 2 + 1;
  signal s : integer;
begin
  process (s)
  begin
    case s is
      when of_generic_subtype => null;
      when of_generic_value => null;
      when fine => null;
      when others => null;
    end case;
  end process;
end architecture;
