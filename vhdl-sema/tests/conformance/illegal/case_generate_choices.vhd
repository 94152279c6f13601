-- The choices of a case generate statement are globally static: a signal is not.
entity case_generate_choices is
  generic (g : natural := 1);
end entity;

architecture a of case_generate_choices is
  signal s : natural;
  constant k : natural := 2;
begin
  gen : case g generate
    when s =>
    when k =>
    when others =>
  end generate;
end architecture;
